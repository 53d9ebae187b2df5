#pragma once

#include "engine/render/IRenderBackend.h"
#include "engine/render/SpanFiller.h"

#include <array>
#include <filesystem>
#include <list>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace figura::engine {

/// The SDL_Renderer half both backends share: texture uploads, triangle drawing, pixel reads.
class SdlRenderer {
public:
    /// Takes ownership of `renderer` (may be null: every call then fails soft).
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    [[nodiscard]] SDL_Renderer* Get() const { return renderer.get(); }
    [[nodiscard]] PixelSize OutputSize() const;
    void Clear(Color color);
    bool DrawTriangles(const Texture* texture, std::span<const ScreenVertex> vertices, std::span<const int> indices);
    bool ReadPixels(std::vector<uint8_t>& rgba, PixelSize& size);
    /// The software renderer's own target (ARGB8888, not locked; may be null): rotated textured triangles
    /// are then filled straight into it. The surface must outlive this renderer.
    void SetSoftwareTarget(SDL_Surface* surface);
    /// Runs everything drawn so far into the target (before presenting it).
    void Flush();
    /// Ends a frame: textures unused for a while are released.
    void EndFrame();
    /// Drops now the uploads of textures that no longer exist, instead of at the next sweep.
    void DropReleasedUploads() { Sweep(false); }

private:
    struct RendererDeleter {
        void operator()(SDL_Renderer* r) const;
    };
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const;
    };
    struct Entry {
        std::unique_ptr<SDL_Texture, TextureDeleter> texture;
        // a second copy used only with a tint: switching one texture between tinted and plain makes the
        // software renderer rebuild its blitter on every switch
        std::unique_ptr<SDL_Texture, TextureDeleter> tinted;
        uint64_t tintedVersion = 0;
        uint64_t version = 0;
        long lastUsed = 0;
    };
    /// A sprite region scaled once to its on-screen size, so drawing it is a plain 1:1 blit.
    struct ScaledKey {
        uint64_t texture = 0;
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0, dstW = 0, dstH = 0;
        uint32_t tint = 0xFFFFFFFFu; // RGBA, baked into the copy
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    /// A rectangle of a scaled copy drawn on its own: opaque ones are copied without blending, fully
    /// transparent ones are left out, the rest blends. Same pixels, less blending.
    struct Piece {
        int x = 0, y = 0, w = 0, h = 0;
        bool opaque = false;
    };
    struct Scaled {
        std::unique_ptr<SDL_Texture, TextureDeleter> texture; // null until the size is seen a second time
        std::vector<uint32_t> pixels; // ARGB, instead of a texture when we draw into our own target
        std::vector<Piece> pieces;
        [[nodiscard]] bool Kept() const { return texture || !pixels.empty(); }
        uint64_t version = 0;
        long lastUsed = 0;
        std::list<ScaledKey>::iterator lru;
    };
    SDL_Texture* Upload(const Texture& texture);
    /// The kept copy for `key` (null: draw it some other way this time).
    const Scaled* ScaledCopy(const Texture& t, const ScaledKey& key);
    void EvictScaled();
    void Sweep(bool idle);
    SDL_Texture* UploadTinted(const Texture& texture);
    SDL_Texture* MakeTexture(const Texture& t);
    bool Fill(SDL_Texture* target, const Texture& t);
    [[nodiscard]] bool CanFillDirectly(const Texture* texture) const; ///< null: untextured
    void ApplyClear();
    // runs what SDL holds, and the clear, before we write into the target ourselves
    void SettleSdl();

    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
    std::unordered_map<uint64_t, Entry> textures;                // looked up only, never iterated into output
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled; // looked up only, never iterated into output
    std::list<ScaledKey> scaledOrder;                            // most recently used first
    long scaledPixels = 0;
    bool softwareScaling = false; // pre-scaled copies match the software renderer's own scaling exactly
    std::vector<SDL_Vertex> vertexScratch;
    std::vector<uint8_t> scaledScratch;
    std::vector<uint8_t> uploadScratch;
    long frame = 0;
    bool drawErrorLogged = false;
    SpanTarget directTarget;
    bool sdlQueued = false; // SDL holds commands not yet run into the target
    bool clearPending = false;
    std::array<uint8_t, 3> clearColour{};
};

/// Writes RGBA8 rows to a PNG. False with one log line.
bool WritePng(const std::filesystem::path& path, std::span<const uint8_t> rgba, PixelSize size);

} // namespace figura::engine

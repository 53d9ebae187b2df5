#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace figura::engine {

/// An image in memory (RGBA8, rows top to bottom). Backends upload it on first use and again when its
/// version changes. Shared as std::shared_ptr<const Texture>; main thread only.
class Texture {
public:
    /// From tightly packed RGBA bytes (width * height * 4). Null with one log line if the sizes disagree.
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::span<const uint8_t> rgba,
                                               std::string name = "pixels");
    /// Largest image file read.
    static constexpr uint64_t MAX_FILE_BYTES = 64u << 20;
    /// A PNG file. Null with one log line when missing, unreadable, damaged or too large.
    static std::shared_ptr<Texture> LoadFile(const std::filesystem::path& path);
    /// Off by default. On: LoadFile keeps each decoded file's pixels for the process and hands later loads
    /// of the same unchanged file (path, size, modification time) a copy, for test processes that start many
    /// games on the same content. Off again forgets them.
    static void ShareDecodedFiles(bool on);
    /// A PNG already in memory: its chunk list is checked against its size before any decoding.
    /// `origin` names it in log lines (default `name`).
    static std::shared_ptr<Texture> LoadBytes(std::span<const uint8_t> file, std::string name,
                                              std::string_view origin = {});
    /// The magenta and black checker drawn in place of a missing image.
    static std::shared_ptr<Texture> MakePlaceholder(std::string name);
    /// A 1x1 white texture: untextured geometry samples it.
    static std::shared_ptr<Texture> MakeWhite();

    Texture(int width, int height, std::vector<uint8_t> rgba, std::string name);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// True while the texture with this id exists: backends drop the uploads of dead ones. Any thread.
    [[nodiscard]] static bool IsAlive(uint64_t id);

    [[nodiscard]] int Width() const { return width; }
    [[nodiscard]] int Height() const { return height; }
    [[nodiscard]] const std::string& Name() const { return name; }
    /// RGBA8 rows, top row first.
    [[nodiscard]] std::span<const uint8_t> Pixels() const { return rgba; }
    [[nodiscard]] bool IsPlaceholder() const { return placeholder; }
    /// Unique per process; backends key their upload cache on it.
    [[nodiscard]] uint64_t Id() const { return id; }
    /// Bumped by SetPixels, so backends re-upload (video frames, rendered text).
    [[nodiscard]] uint64_t Version() const { return version; }
    /// Replaces the pixels (same size). False with one log line when the size differs.
    bool SetPixels(std::span<const uint8_t> rgba);
    /// Nearest sampling keeps pixel art and tests crisp; default linear.
    bool nearestFilter = false;

private:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    std::string name;
    uint64_t id = 0;
    uint64_t version = 1;
    bool placeholder = false;
};

} // namespace figura::engine

#pragma once

#include <cairo.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace figura::bake {

struct BakeContext;

/// Owns a Cairo image surface.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

/// Packs named pictures into one PNG and writes the render module's atlas JSON beside it
/// ({"version", "image", "regions": {name: {"rect", "pivot", "border", "pixelsPerUnit"}}}). Shelf packing, tallest
/// first, with a transparent gutter so neighbours never bleed into each other.
class AtlasPacker {
public:
    struct Entry {
        std::string name;
        Surface image;
        std::array<int, 4> border{};           ///< nine-slice left, bottom, right, top (pixels); zeros: none
        std::array<double, 2> pivot{0.5, 0.5}; ///< normalised, (0, 0) bottom-left
        double pixelsPerUnit = 0;              ///< written when positive, so the sprite has its size in world units
    };

    void Add(std::string name, Surface image, std::array<int, 4> border = {});
    /// A picture drawn at `pixelsPerUnit` with its own pivot (world-space art: scenery, props).
    void Add(std::string name, Surface image, std::array<double, 2> pivot, double pixelsPerUnit);
    /// Writes `<relBase>.png` and `<relBase>.json` under the data folder and records each region as the
    /// sprite "<relBase>#name" in the context.
    void Write(BakeContext& ctx, const std::string& relBase, const std::string& sourceFile);

    /// Ends the picture at its widest shelf instead of a power of two. Only where every region is drawn
    /// whole and unrotated (a backdrop): other art samples a little differently in a narrower picture.
    bool tightWidth = false;

    static constexpr int GUTTER = 2;
    static constexpr int MAX_WIDTH = 2048;

private:
    std::vector<Entry> entries;
};

} // namespace figura::bake

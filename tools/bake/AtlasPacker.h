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
/// ({"version", "image", "regions": {name: {"rect", "pivot", "border"}}}). Shelf packing, tallest first,
/// with a transparent gutter so neighbours never bleed into each other.
class AtlasPacker {
public:
    struct Entry {
        std::string name;
        Surface image;
        std::array<int, 4> border{}; ///< nine-slice left, bottom, right, top (pixels); zeros: none
    };

    void Add(std::string name, Surface image, std::array<int, 4> border = {});
    /// Writes `<relBase>.png` and `<relBase>.json` under the data folder and records each region as the
    /// sprite "<relBase>#name" in the context.
    void Write(BakeContext& ctx, const std::string& relBase, const std::string& sourceFile);

    static constexpr int GUTTER = 2;
    static constexpr int MAX_WIDTH = 2048;

private:
    std::vector<Entry> entries;
};

} // namespace figura::bake

/*
 * Collects pictures, then arranges them on shelves, copies them into one image and writes it as a
 * PNG with a JSON list of regions. Write places every entry before it paints, because the image
 * size comes out of the layout. In the check pass it runs the same layout but stops before
 * painting, having recorded the sprite sizes and output paths for later steps to look up.
 */
#include "tools/bake/AtlasPacker.h"

#include "tools/bake/BakeContext.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

namespace figura::bake {

void AtlasPacker::Add(std::string name, Surface image, std::array<int, 4> border) {
    entries.push_back(Entry{std::move(name), std::move(image), border});
}

void AtlasPacker::Add(std::string name, Surface image, std::array<double, 2> pivot, double pixelsPerUnit) {
    entries.push_back(Entry{std::move(name), std::move(image), {}, pivot, pixelsPerUnit});
}

void AtlasPacker::Write(BakeContext& ctx, const std::string& relBase, const std::string& sourceFile) {
    // Indices are sorted instead of the entries, so place[i] and entries[i] go together. Names
    // must differ: with equal height and name the order is unspecified, and the later region would
    // replace the earlier in the JSON.
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    auto h = [&](size_t i) { return cairo_image_surface_get_height(entries[i].image.get()); };
    auto w = [&](size_t i) { return cairo_image_surface_get_width(entries[i].image.get()); };
    // tallest first, then by name, so the layout is the same on every run
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return h(a) != h(b) ? h(a) > h(b) : entries[a].name < entries[b].name; });
    int widest = 0;
    long area = 0;
    for (size_t i : order) {
        widest = std::max(widest, w(i) + 2 * GUTTER);
        area += static_cast<long>(w(i) + 2 * GUTTER) * (h(i) + 2 * GUTTER);
    }
    // Gutters count here, so the widest picture that passes is 2048 - 2 * 2 = 2044 pixels.
    if (widest > MAX_WIDTH)
        throw BakeError(sourceFile, "", fmt::format("a picture is wider than {} pixels", MAX_WIDTH));
    // Doubles until the widest cell fits and a square of that side holds the total area: for area
    // 300000, 512 squared is only 262144, so the width becomes 1024.
    int width = 256;
    while (width < MAX_WIDTH && (width < widest || static_cast<long>(width) * width < area)) width *= 2;

    struct Place {
        int x, y;
    };
    std::vector<Place> place(entries.size());
    int x = 0, y = 0, shelf = 0, used = 1;
    for (size_t i : order) {
        const int ew = w(i) + 2 * GUTTER, eh = h(i) + 2 * GUTTER;
        // At width 256, two cells of 104 end at 208 and a third would reach 312, so it opens a new
        // shelf.
        if (x + ew > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        place[i] = {x + GUTTER, y + GUTTER};
        x += ew;
        used = std::max(used, x);
        shelf = std::max(shelf, eh);
    }
    // the picture may end where its widest shelf does: the columns past it would only be decoded and uploaded
    if (tightWidth) width = used;
    const int height = std::max(1, y + shelf);
    if (ctx.checking) {
        for (size_t i = 0; i < entries.size(); ++i) ctx.sprites[relBase + "#" + entries[i].name] = {w(i), h(i)};
        (void)ctx.OutPath(relBase + ".png");
        (void)ctx.OutPath(relBase + ".json");
        return;
    }

    Surface atlas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_t* cr = cairo_create(atlas.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    Json regions = Json::object();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        cairo_set_source_surface(cr, e.image.get(), place[i].x, place[i].y);
        // Bounds the copy to this picture; painting the whole image with SOURCE would wipe the
        // pictures already placed.
        cairo_rectangle(cr, place[i].x, place[i].y, w(i), h(i));
        cairo_fill(cr);
        Json r{{"rect", {place[i].x, place[i].y, w(i), h(i)}}, {"pivot", {e.pivot[0], e.pivot[1]}}};
        if (e.pixelsPerUnit > 0) r["pixelsPerUnit"] = e.pixelsPerUnit;
        if (e.border != std::array<int, 4>{}) r["border"] = {e.border[0], e.border[1], e.border[2], e.border[3]};
        regions[e.name] = std::move(r);
        ctx.sprites[relBase + "#" + e.name] = {w(i), h(i)};
    }
    cairo_destroy(cr);
    const std::string png = relBase + ".png";
    const auto pngPath = ctx.OutPath(png);
    if (cairo_surface_write_to_png(atlas.get(), pngPath.string().c_str()) != CAIRO_STATUS_SUCCESS)
        throw BakeError(sourceFile, "", fmt::format("cannot write {}", pngPath.string()));
    const std::string imageName = std::filesystem::path(png).filename().string();
    ctx.WriteJson(relBase + ".json", Json{{"version", 1}, {"image", imageName}, {"regions", std::move(regions)}});
}

} // namespace figura::bake

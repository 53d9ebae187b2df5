// content/ui/UiArt.json: a palette and a list of pictures by kind; every picture is drawn by UiPainter
// and packed into one atlas, so the whole interface shares one look and one texture.
#include "tools/bake/AtlasPacker.h"
#include "tools/bake/BakeContext.h"
#include "tools/bake/Steps.h"
#include "tools/bake/UiPainter.h"

#include <fmt/format.h>

#include <map>
#include <set>

namespace figura::bake {

namespace {

// Turns the interface art source into one packed atlas. The palette is read before any sprite,
// because ArtReader looks colour names up in it while sprites are parsed. Each sprite's kind then
// selects one UiPainter call, and the picture it returns goes to the packer under the sprite's
// name. The packer's Write runs once, after the loop, so a bad entry stops the step before that
// call is reached.
constexpr const char* UI_ART_SOURCE = "ui/UiArt.json";

// Adds the checks this source needs on top of SourceReader. The palette starts empty and BakeUiArt
// fills it, so Color knows no names until that is done.
struct ArtReader {
    SourceReader src{UI_ART_SOURCE};
    std::map<std::string, Rgba, std::less<>> palette;

    // A string is tried as a palette name first and as a colour literal second, so a palette entry
    // wins if both would match. Values that are not strings skip the lookup and go straight to the
    // source reader.
    Rgba Color(const Json& obj, const std::string& key, const std::string& where) const {
        const Json& v = src.Require(obj, key, where);
        const std::string field = FieldPath(where, key);
        if (v.is_string()) {
            if (auto it = palette.find(v.get<std::string>()); it != palette.end()) return it->second;
            // Text that does not begin with # can only be a misspelt name here, so it gets an
            // error that says so instead of a colour parsing error.
            if (v.get<std::string>().rfind('#', 0) != 0)
                src.Fail(field, fmt::format("\"{}\" is neither a palette name nor a colour", v.get<std::string>()));
        }
        const auto c = src.Color(v, field);
        return {c[0], c[1], c[2], c[3]};
    }

    // Reads a number as a whole one within lo..hi, both ends included. 12.0 passes, while 12.5
    // casts to 12, differs from itself and fails.
    int Int(const Json& obj, const std::string& key, const std::string& where, int lo, int hi) const {
        const double v = src.Number(obj, key, where);
        if (v != static_cast<int>(v) || v < lo || v > hi)
            src.Fail(FieldPath(where, key), fmt::format("expected a whole number {}..{}", lo, hi));
        return static_cast<int>(v);
    }

    // Accepts one number for a square or a [width, height] pair: 64 gives {64, 64} and [200, 80]
    // gives {200, 80}. The single form goes through Int and so takes 64.0 as well, while the pair
    // form wants true JSON integers.
    std::array<int, 2> Size(const Json& obj, const std::string& where) const {
        const Json& v = src.Require(obj, "size", where);
        const std::string field = FieldPath(where, "size");
        if (v.is_number()) {
            const int s = Int(obj, "size", where, 4, 2048);
            return {s, s};
        }
        // The array and length tests come first because the later ones index v[0] and v[1].
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() ||
            v[0].get<int>() < 4 || v[1].get<int>() < 4 || v[0].get<int>() > 2048 || v[1].get<int>() > 2048)
            src.Fail(field, "expected a size in pixels or [width, height], 4..2048");
        return {v[0].get<int>(), v[1].get<int>()};
    }
};

} // namespace

void BakeUiArt(BakeContext& ctx) {
    const Json root = ctx.ReadJson(UI_ART_SOURCE);
    ArtReader r;
    r.src.RequireVersion(root);
    const std::string atlas = r.src.String(root, "atlas", "");
    const std::string font = r.src.String(root, "font", "");
    const auto fontFile = ctx.contentDir / font;
    // The font is checked for every source, even one with no logo sprite, so a wrong path shows up
    // before any drawing starts.
    if (!std::filesystem::is_regular_file(fontFile)) r.src.Fail("font", fmt::format("no font file \"{}\"", font));
    const Json& pal = r.src.Require(root, "palette", "");
    if (!pal.is_object()) r.src.Fail("palette", "expected an object of name: colour");
    for (auto it = pal.begin(); it != pal.end(); ++it) {
        // Palette values are read by the source reader's own Color, not by ArtReader's, so one
        // palette entry cannot name another.
        const auto c = r.src.Color(it.value(), FieldPath("palette", it.key()));
        r.palette[it.key()] = {c[0], c[1], c[2], c[3]};
    }
    const Json& sprites = r.src.Require(root, "sprites", "");
    if (!sprites.is_array()) r.src.Fail("sprites", "expected a list");

    AtlasPacker packer;
    // A global switch that Blur reads, so it has to be set before the first picture is drawn. A
    // checking run skips the blurring but still goes through each sprite's parsing and painting.
    UiPainter::draft = ctx.checking;
    std::set<std::string> names;
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Json& s = sprites[i];
        const std::string where = fmt::format("sprites[{}]", i);
        const std::string name = r.src.String(s, "name", where);
        // insert reports false for a name already in the set. Names are the keys the pictures are
        // packed under, so two sprites may not share one.
        if (!names.insert(name).second) r.src.Fail(FieldPath(where, "name"), fmt::format("\"{}\" is used twice", name));
        const std::string kind = r.src.String(s, "kind", where);
        Painted p;
        if (kind == "button") {
            const std::string shape = r.src.String(s, "shape", where);
            UiPainter::Shape sh = UiPainter::Shape::Circle;
            if (shape == "pill") sh = UiPainter::Shape::Pill;
            else if (shape == "roundrect") sh = UiPainter::Shape::RoundRect;
            else if (shape != "circle")
                r.src.Fail(FieldPath(where, "shape"), fmt::format("\"{}\" is not circle, pill or roundrect", shape));
            const auto size = r.Size(s, where);
            // A fractional depth is cut, not rounded: 6.9 becomes 6. The radius matters only for
            // roundrect, since Button works out its own for the other two shapes.
            p = UiPainter::Button(sh, size[0], size[1], r.Color(s, "color", where),
                                  static_cast<int>(r.src.Number(s, "depth", where, 6)),
                                  r.src.Number(s, "radius", where, 16));
        } else if (kind == "icon") {
            const std::string glyph = r.src.String(s, "glyph", where);
            const auto size = r.Size(s, where);
            const Rgba color = s.contains("color") ? r.Color(s, "color", where) : Rgba{};
            // Icons are square, so only the width is used: [64, 32] draws a 64 pixel icon. Icon
            // returns false for an unknown glyph, and the message then lists the known ones.
            if (!UiPainter::Icon(glyph, size[0], color, p))
                r.src.Fail(FieldPath(where, "glyph"), fmt::format("unknown glyph \"{}\" (known: {})", glyph,
                                                                  fmt::join(UiPainter::GlyphNames(), ", ")));
        } else if (kind == "heart" || kind == "star") {
            const auto size = r.Size(s, where);
            p = kind == "heart" ? UiPainter::Heart(size[0], r.Color(s, "color", where), r.Color(s, "ink", where))
                                : UiPainter::Star(size[0], r.Color(s, "color", where), r.Color(s, "ink", where));
        } else if (kind == "panel") {
            const auto size = r.Size(s, where);
            p = UiPainter::Panel(size[0], size[1], r.src.Number(s, "radius", where, 24), r.Color(s, "color", where),
                                 r.Color(s, "rim", where), r.src.Number(s, "rimWidth", where, 6),
                                 r.src.Number(s, "frameWidth", where, 0));
        } else if (kind == "logo") {
            std::vector<Rgba> colors;
            const Json& cs = r.src.Require(s, "colors", where);
            if (!cs.is_array() || cs.empty()) r.src.Fail(FieldPath(where, "colors"), "expected a list of colours");
            // Color looks a value up by key in an object, so each list element is wrapped in a
            // one-key object. That lets logo colours be palette names too, and the path still
            // tells which element was wrong.
            for (size_t k = 0; k < cs.size(); ++k)
                colors.push_back(r.Color(Json{{"c", cs[k]}}, "c", fmt::format("{}.colors[{}]", where, k)));
            const std::string text = r.src.String(s, "text", where);
            if (text.empty()) r.src.Fail(FieldPath(where, "text"), "must not be empty");
            p = UiPainter::Logo(text, r.Int(s, "height", where, 8, 400), colors, r.Color(s, "ink", where),
                                fontFile.string());
            // Logo gives back a picture without an image when FreeType cannot open the font. The
            // file is known to exist by now, so this catches one that is not a font.
            if (!p.image) r.src.Fail("font", fmt::format("cannot read \"{}\" as a font", font));
        } else if (kind == "ribbon") {
            const auto size = r.Size(s, where);
            p = UiPainter::Ribbon(size[0], size[1], r.Color(s, "color", where), r.Color(s, "ink", where));
        } else if (kind == "backdrop") {
            const auto size = r.Size(s, where);
            p = UiPainter::Backdrop(size[0], size[1], r.Color(s, "top", where), r.Color(s, "bottom", where),
                                    r.Color(s, "blob", where));
        } else if (kind == "shade") {
            const auto size = r.Size(s, where);
            p = UiPainter::Shade(size[0], size[1], r.src.Number(s, "radius", where, 16), r.Color(s, "color", where));
        } else if (kind == "square") {
            const auto size = r.Size(s, where);
            p = UiPainter::Square(size[0], size[1], s.contains("color") ? r.Color(s, "color", where) : Rgba{});
        } else {
            r.src.Fail(
                FieldPath(where, "kind"),
                fmt::format(
                    "\"{}\" is not one of button, icon, heart, star, panel, logo, ribbon, backdrop, shade, square",
                    kind));
        }
        // The image is moved out, which is fine because p is built afresh for the next sprite. The
        // border travels with it and is filled in by Button (except circles), Panel and Shade.
        packer.Add(name, std::move(p.image), p.border);
    }
    packer.Write(ctx, atlas, UI_ART_SOURCE);
}

} // namespace figura::bake

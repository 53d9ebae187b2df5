// content/scenery/Scenery.json: per chapter a palette and a backdrop made of a few element kinds drawn back to
// front (sky, wall, ground, hills, skyline, sea ...), and the props levels place. Everything is drawn in world
// units with Cairo so the baked atlas and the level previews share one picture.
#include "tools/bake/Scenery.h"

#include "tools/bake/BakeContext.h"
#include "tools/bake/Paint.h"
#include "tools/bake/SceneryPaint.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace figura::bake {

namespace scenery {

// Reads "#RRGGBB" by skipping the first character and splitting the number into bytes: "#8A90A0"
// has red 0x8A = 138, so 138 / 255 = 0.54. Alpha is 1. Text that does not parse leaves the value
// at 0, which is black, so this is meant for literals in the code; colours from the JSON go
// through SceneryReader.
Rgba Hex(const char* hex) {
    unsigned v = 0;
    std::sscanf(hex + 1, "%6x", &v);
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, 1};
}

// Blends all four channels, alpha included: t = 0 gives `a`, t = 1 gives `b`, and a channel going
// from 0.2 to 0.6 at t = 0.25 is 0.3. `t` is not clamped, so callers keep it within 0..1.
Rgba Mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Adds the outline to the current path and leaves painting to the caller. The radius is cut to
// half the shorter side, so a 0.9 by 0.12 box asked for 0.1 gets 0.06 and the corner arcs cannot
// overlap.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    constexpr double PI = std::numbers::pi;
    // Without a new sub-path Cairo would draw a straight line from the current point to the first
    // arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 1.5 * PI);
    cairo_close_path(cr);
}

// Appends a unit circle drawn under a stretched transform. The path keeps its shape after the
// restore, while a later stroke uses the unstretched transform and so has an even line width.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A zero radius would make the matrix singular, which puts the Cairo context into an error
    // state that stops all later drawing.
    cairo_scale(cr, std::max(rx, 1e-6), std::max(ry, 1e-6));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
}

void Poly(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts) {
    // one winding for every piece, so overlapping pieces of one body fill as a union
    std::vector<std::pair<double, double>> p(pts);
    // The shoelace sum gives twice the signed area. A negative sum means the points run the other
    // way round from cairo_arc and from a rectangle with positive sides, so they are reversed. For
    // (0,0), (0,1), (1,0) the sum is -1 and the order is flipped. Under the nonzero fill rule,
    // opposite directions would cut holes where pieces overlap.
    double area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        area += a.first * b.second - b.first * a.second;
    }
    if (area < 0) std::reverse(p.begin(), p.end());
    cairo_new_sub_path(cr);
    for (const auto& [x, y] : p) cairo_line_to(cr, x, y);
    cairo_close_path(cr);
}

// Advances the generator and returns a number from 0 up to, but not including, 1: with a 32-bit
// state, dropping the low 8 bits leaves 24, which are divided by 2^24. The sequence depends on the
// seed and on the number of earlier draws, so an added draw changes everything placed after it in
// the same element.
double Dice::Next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
}

// Looks up a named colour of the prop being drawn and falls back to the drawing's own default.
// `slots` may be null, and then the defaults are used throughout.
Rgba Pen::C(const char* slot, const char* def) const {
    if (slots)
        if (auto it = slots->find(slot); it != slots->end()) return it->second;
    return Hex(def);
}

// Draws one inked shape from a callback that adds path pieces. With a positive `shade` the
// callback runs a second time, so it must produce the same path on each call: a callback that
// draws random numbers may only be used with a shade of 0.
void Pen::Body(const std::function<void()>& path, Rgba fill, double shade) const {
    // ink first at twice the width, then the fill covers its inner half: overlapping pieces get one outline
    cairo_new_path(cr);
    path();
    if (line > 0) {
        SetColor(cr, ink);
        cairo_set_line_width(cr, 2 * line);
        // The path has to survive the stroke because it becomes the clip next.
        cairo_stroke_preserve(cr);
    }
    cairo_save(cr);
    cairo_clip(cr);
    // With shading, the whole shape is first painted in the darker tone, and the lit copy is laid
    // over it below.
    SetColor(cr, shade > 0 ? fill.Darker(0.82) : fill);
    cairo_paint(cr);
    if (shade > 0) {
        // The lit copy is shifted left and up within the clip, leaving a dark rim at the right and
        // bottom. For a box from x = 0 to 1 and a shade of 0.04 the copy ends at 0.96, so the last
        // 0.04 stays dark.
        cairo_translate(cr, -shade, shade);
        path();
        SetColor(cr, fill);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
}

void Pen::Flat(const std::function<void()>& path, Rgba fill) const { Body(path, fill, 0); }

// Paints the shape without any ink, for marks that lie inside an already outlined body.
void Pen::Fill(const std::function<void()>& path, Rgba fill) const {
    cairo_new_path(cr);
    path();
    SetColor(cr, fill);
    cairo_fill(cr);
}

void Pen::Line(double x0, double y0, double x1, double y1, double k) const { Stroke(x0, y0, x1, y1, ink, line * k); }

// Sets the width and the round cap on the context and does not put them back, so later strokes
// under the same save level inherit them.
void Pen::Stroke(double x0, double y0, double x1, double y1, Rgba c, double width) const {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

} // namespace scenery

using namespace scenery;

// The four lookups return what ReadElement stored, or the caller's default for a field left out.
// For fields marked as required in Kinds the default is just a filler, because a missing one has
// already stopped the load.
double SceneryElement::Num(std::string_view key, double def) const {
    auto it = numbers.find(key);
    return it == numbers.end() ? def : it->second;
}
std::array<double, 2> SceneryElement::Pair(std::string_view key, std::array<double, 2> def) const {
    auto it = pairs.find(key);
    return it == pairs.end() ? def : it->second;
}
Rgba SceneryElement::Col(std::string_view key, Rgba def) const {
    auto it = colors.find(key);
    return it == colors.end() ? def : it->second;
}
std::string SceneryElement::Text(std::string_view key, const std::string& def) const {
    auto it = texts.find(key);
    return it == texts.end() ? def : it->second;
}

namespace {

// ---- reading ----

enum class FieldType { Color, Number, Pair, Text, Colors, Prop };

// One row drives the whole check of a field: how its value is parsed, whether it may be missing
// and, for a text, which words it may hold. A null `choices` accepts any word.
struct FieldRule {
    const char* key;
    FieldType type;
    bool required;
    const char* choices = nullptr; ///< for text fields: the allowed words, space separated
};

struct KindRule {
    const char* kind;
    std::vector<FieldRule> fields;
};

using F = FieldType;

// The table of what each backdrop element may contain. A new kind needs a row here and an entry in
// DrawFor; with just the row it would load and then be skipped when drawn. "ink" is not listed
// because ReadElement accepts it for every kind.
const std::vector<KindRule>& Kinds() {
    static const std::vector<KindRule> kinds = {
        {"sky", {{"top", F::Color, true}, {"bottom", F::Color, true}, {"to", F::Number, false}}},
        {"wall",
         {{"color", F::Color, true},
          {"y", F::Number, false},
          {"top", F::Number, false},
          {"pattern", F::Text, false, "plain stripes dots tiles bricks"},
          {"line", F::Color, false},
          {"spacing", F::Number, false}}},
        {"band",
         {{"color", F::Color, true}, {"y", F::Number, true}, {"top", F::Number, true}, {"line", F::Color, false}}},
        {"ground",
         {{"color", F::Color, true},
          {"y", F::Number, true},
          {"edge", F::Color, false},
          {"pattern", F::Text, false, "plain grass planks tiles sand road moon"},
          {"line", F::Color, false},
          {"spacing", F::Number, false},
          {"seed", F::Number, false}}},
        {"sun",
         {{"pos", F::Pair, true}, {"radius", F::Number, true}, {"color", F::Color, true}, {"glow", F::Color, false}}},
        {"clouds",
         {{"color", F::Color, true},
          {"y", F::Pair, true},
          {"count", F::Number, false},
          {"seed", F::Number, false},
          {"scale", F::Number, false}}},
        {"hills",
         {{"color", F::Color, true},
          {"y", F::Number, true},
          {"height", F::Number, true},
          {"count", F::Number, false},
          {"seed", F::Number, false}}},
        {"treeline",
         {{"color", F::Color, true}, {"y", F::Number, true}, {"height", F::Number, true}, {"seed", F::Number, false}}},
        {"skyline",
         {{"color", F::Color, true},
          {"y", F::Number, true},
          {"height", F::Pair, true},
          {"window", F::Color, false},
          {"seed", F::Number, false}}},
        {"sea",
         {{"color", F::Color, true},
          {"y", F::Number, true},
          {"bottom", F::Number, true},
          {"wave", F::Color, false},
          {"foam", F::Color, false}}},
        {"stars",
         {{"color", F::Color, true}, {"y", F::Pair, true}, {"count", F::Number, false}, {"seed", F::Number, false}}},
        {"bunting",
         {{"y", F::Number, true},
          {"colors", F::Colors, true},
          {"sag", F::Number, false},
          {"line", F::Color, false},
          {"from", F::Number, false},
          {"to", F::Number, false}}},
        {"confetti",
         {{"colors", F::Colors, true},
          {"y", F::Pair, true},
          {"count", F::Number, false},
          {"seed", F::Number, false},
          {"alpha", F::Number, false}}},
        {"window",
         {{"pos", F::Pair, true},
          {"size", F::Pair, true},
          {"frame", F::Color, true},
          {"glass", F::Color, true},
          {"curtain", F::Color, false},
          {"view", F::Color, false}}},
        {"tents",
         {{"color", F::Color, true},
          {"stripe", F::Color, true},
          {"y", F::Number, true},
          {"height", F::Number, true},
          {"count", F::Number, false},
          {"seed", F::Number, false}}},
        {"spot",
         {{"pos", F::Pair, true}, {"radius", F::Number, true}, {"color", F::Color, true}, {"alpha", F::Number, false}}},
        {"prop",
         {{"name", F::Prop, true},
          {"pos", F::Pair, true},
          {"scale", F::Number, false},
          {"fade", F::Number, false},
          {"fadeTo", F::Color, false},
          {"flip", F::Number, false}}},
    };
    return kinds;
}

std::string KindNames() {
    std::vector<std::string> names;
    for (const KindRule& k : Kinds()) names.emplace_back(k.kind);
    return fmt::format("{}", fmt::join(names, ", "));
}

// Resolves colours against the palettes. `global` stays empty until LoadScenery has read the
// top-level palette, so the order of reading there decides which names can be used where.
struct SceneryReader {
    SourceReader src{SCENERY_SOURCE};
    std::map<std::string, Rgba, std::less<>> global;

    // A name is looked up in the local palette first and the global one second, so a chapter can
    // redefine a global name for its own backdrop. A string found in neither has to start with
    // '#'.
    Rgba Color(const Json& v, const std::string& field, const std::map<std::string, Rgba, std::less<>>* local) const {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if (local)
                if (auto it = local->find(s); it != local->end()) return it->second;
            if (auto it = global.find(s); it != global.end()) return it->second;
            if (s.rfind('#', 0) != 0) src.Fail(field, fmt::format("\"{}\" is neither a palette name nor a colour", s));
        }
        const auto c = src.Color(v, field);
        return {c[0], c[1], c[2], c[3]};
    }

    // Each entry is resolved before the result is handed back, so entries cannot refer to one
    // another. The global palette can therefore hold only literal colours, while chapter and prop
    // palettes may also use global names.
    std::map<std::string, Rgba, std::less<>> Palette(const Json& obj, const std::string& field,
                                                     const std::map<std::string, Rgba, std::less<>>* local) const {
        if (!obj.is_object()) src.Fail(field, "expected an object of name: colour");
        std::map<std::string, Rgba, std::less<>> out;
        for (auto it = obj.begin(); it != obj.end(); ++it)
            out[it.key()] = Color(it.value(), FieldPath(field, it.key()), local);
        return out;
    }

    std::array<double, 2> Pair(const Json& v, const std::string& field) const {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            src.Fail(field, "expected [a, b] numbers");
        return {v[0].get<double>(), v[1].get<double>()};
    }
};

// Limits for a numeric field, matched by key alone and therefore shared by every kind with a field
// of that name. A key without a range is checked just for being a finite number.
struct NumberRange {
    const char* key;
    double lo, hi;
    bool whole;
};

// Ranges that keep every drawing loop finite and every shape visible.
constexpr NumberRange RANGES[] = {
    {"spacing", 0.1, 10, false}, {"count", 1, 400, true},     {"seed", 0, 1000000, true},
    {"radius", 0.01, 20, false}, {"height", 0.01, 20, false}, {"scale", 0.05, 10, false},
    {"fade", 0, 1, false},       {"alpha", 0, 1, false},      {"sag", -5, 5, false},
};

// Reads one backdrop element against its row in Kinds and sorts the values into maps by type. The
// `palette` is the chapter's own, and `props` holds the names that a "prop" element may use, so
// the props must be read first.
SceneryElement ReadElement(const SceneryReader& r, const Json& e, const std::string& where,
                           const std::map<std::string, Rgba, std::less<>>& palette,
                           const std::set<std::string>& props) {
    if (!e.is_object()) r.src.Fail(where, "expected an object with a kind");
    SceneryElement out;
    out.kind = r.src.String(e, "kind", where);
    const auto rule =
        std::find_if(Kinds().begin(), Kinds().end(), [&](const KindRule& k) { return out.kind == k.kind; });
    if (rule == Kinds().end())
        r.src.Fail(FieldPath(where, "kind"), fmt::format("\"{}\" is not one of {}", out.kind, KindNames()));
    for (auto it = e.begin(); it != e.end(); ++it) {
        if (it.key() == "kind") continue;
        const std::string field = FieldPath(where, it.key());
        // Handled before the row is searched, since no row mentions it. The drawing functions get
        // it through SoftPen.
        if (it.key() == "ink") {
            if (!it.value().is_number() || it.value().get<double>() < 0 || it.value().get<double>() > 1)
                r.src.Fail(field, "expected an ink strength 0..1");
            out.numbers["ink"] = it.value().get<double>();
            continue;
        }
        const auto f = std::find_if(rule->fields.begin(), rule->fields.end(),
                                    [&](const FieldRule& s) { return it.key() == s.key; });
        if (f == rule->fields.end()) r.src.Fail(field, fmt::format("a {} has no field \"{}\"", out.kind, it.key()));
        switch (f->type) {
        case F::Color: out.colors[f->key] = r.Color(it.value(), field, &palette); break;
        case F::Number:
            if (!it.value().is_number() || !std::isfinite(it.value().get<double>()))
                r.src.Fail(field, "expected a number");
            out.numbers[f->key] = it.value().get<double>();
            for (const NumberRange& range : RANGES) {
                const double v = out.numbers[f->key];
                // Keys are compared as string views because comparing the two char pointers would
                // compare addresses. For "count", 2.5 fails the whole-number test and 0 fails the
                // lower limit of 1.
                if (std::string_view(range.key) == f->key &&
                    (v < range.lo || v > range.hi || (range.whole && v != std::floor(v))))
                    r.src.Fail(field, fmt::format("expected {}{}..{}", range.whole ? "a whole number " : "", range.lo,
                                                  range.hi));
            }
            break;
        case F::Pair:
            out.pairs[f->key] = r.Pair(it.value(), field);
            // "height" is a pair for a skyline and a single number for hills, tree lines and
            // tents. The single number is limited by RANGES, the pair here.
            if (std::string_view(f->key) == "size" || std::string_view(f->key) == "height") {
                const auto v = out.pairs[f->key];
                if (!(v[0] > 0.01 && v[1] > 0.01 && v[0] <= 20 && v[1] <= 20))
                    r.src.Fail(field, "expected two sizes 0.01..20");
            }
            break;
        case F::Text:
        case F::Prop: {
            if (!it.value().is_string()) r.src.Fail(field, "expected a string");
            const std::string s = it.value().get<std::string>();
            if (f->type == F::Prop && !props.count(s)) r.src.Fail(field, fmt::format("no prop \"{}\" in props", s));
            if (f->choices) {
                // Both the list and the word are padded with spaces, so "tile" is not accepted
                // just because "tiles" contains it.
                const std::string words = std::string(" ") + f->choices + " ";
                if (s.empty() || words.find(" " + s + " ") == std::string::npos)
                    r.src.Fail(field, fmt::format("\"{}\" is not one of {}", s, f->choices));
            }
            out.texts[f->key] = s;
            break;
        }
        case F::Colors:
            // An empty list is refused because Bunting and Confetti pick a colour by index modulo
            // the list's size.
            if (!it.value().is_array() || it.value().empty()) r.src.Fail(field, "expected a list of colours");
            for (size_t k = 0; k < it.value().size(); ++k)
                out.list.push_back(r.Color(it.value()[k], fmt::format("{}[{}]", field, k), &palette));
            break;
        }
    }
    // Missing fields are looked for after unknown ones, so a misspelt required field is reported
    // under the name the author typed.
    for (const FieldRule& f : rule->fields)
        if (f.required && !e.contains(f.key)) r.src.Fail(FieldPath(where, f.key), "missing");
    return out;
}

// ---- backdrop elements (world units, y up, origin at the level origin) ----

constexpr double L = -BACKDROP_HALF_W - 0.1, R = BACKDROP_HALF_W + 0.1, B = -BACKDROP_HALF_H - 0.1,
                 T = BACKDROP_HALF_H + 0.1;

// What the element functions share. The data is held by reference and belongs to the caller.
// Coordinates are world units with y up, set up by DrawSceneryBackdrop.
struct Ctx {
    cairo_t* cr;
    const SceneryData& data;
    double px; ///< one pixel in units
};

// Makes a pen whose outline grows with the element's ink strength. At 0 there is no line. Any
// higher value starts from 0.6 of the full ink width: 0.5 gives 0.8 of it, in a colour halfway
// between the darkened base and the ink, and 1 gives the full ink.
Pen SoftPen(const Ctx& c, const SceneryElement& e, Rgba base) {
    Pen p;
    p.cr = c.cr;
    const double k = e.Num("ink", 0);
    p.ink = Mix(base.Darker(0.75), c.data.ink, k);
    p.line = k > 0 ? c.data.inkWidth * (0.6 + 0.4 * k) : 0;
    return p;
}

// Fills everything within the clip, so it covers whatever was drawn before it. The gradient runs
// from the top edge down to "to", and below that Cairo continues with the last colour.
void Sky(const Ctx& c, const SceneryElement& e) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, T, 0, e.Num("to", -1.5));
    const Rgba top = e.Col("top", {}), bottom = e.Col("bottom", {});
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(c.cr, g);
    cairo_paint(c.cr);
    cairo_pattern_destroy(g);
}

void Wall(const Ctx& c, const SceneryElement& e) {
    const double y0 = e.Num("y", B), y1 = e.Num("top", T);
    const Rgba col = e.Col("color", {});
    cairo_save(c.cr);
    cairo_rectangle(c.cr, L, y0, R - L, y1 - y0);
    // The clip lets the patterns below run past the edges without having to cut their last stripe,
    // dot or tile.
    cairo_clip(c.cr);
    SetColor(c.cr, col);
    cairo_paint(c.cr);
    const std::string pattern = e.Text("pattern", "plain");
    const Rgba line = e.Col("line", col.Darker(0.93));
    const double s = e.Num("spacing", 0.6);
    SetColor(c.cr, line);
    if (pattern == "stripes") {
        // Each stripe is half the spacing wide, so stripes and gaps are equal.
        for (double x = L; x < R; x += s) cairo_rectangle(c.cr, x, y0, s / 2, y1 - y0);
        cairo_fill(c.cr);
    } else if (pattern == "dots") {
        int row = 0;
        // Odd rows are shifted by half the spacing. With rows 0.87 of the spacing apart, a dot's
        // neighbours in the next row are about as far away as those beside it: the root of 0.5² +
        // 0.87² is 1.00.
        for (double y = y0 + s / 2; y < y1; y += s * 0.87, ++row)
            for (double x = L + (row % 2 ? s / 2 : 0); x < R; x += s) Ellipse(c.cr, x, y, s * 0.09, s * 0.09);
        cairo_fill(c.cr);
    } else if (pattern == "tiles" || pattern == "bricks") {
        cairo_set_line_width(c.cr, 0.035);
        // Bricks are half as high as they are long, and every second course is shifted by half a
        // brick. Tiles are square with aligned joints.
        const double rowH = pattern == "bricks" ? s / 2 : s;
        int row = 0;
        for (double y = y0; y < y1; y += rowH, ++row) {
            cairo_move_to(c.cr, L, y);
            cairo_line_to(c.cr, R, y);
            const double off = pattern == "bricks" && row % 2 ? s / 2 : 0;
            for (double x = L + off; x < R; x += s) {
                cairo_move_to(c.cr, x, y);
                cairo_line_to(c.cr, x, std::min(y + rowH, y1));
            }
        }
        cairo_stroke(c.cr);
    }
    cairo_restore(c.cr);
}

void Band(const Ctx& c, const SceneryElement& e) {
    const double y0 = e.Num("y", 0), y1 = e.Num("top", 0);
    const Rgba col = e.Col("color", {});
    Pen p = SoftPen(c, e, col);
    p.Body([&] { cairo_rectangle(c.cr, L, y0, R - L, y1 - y0); }, col, 0);
    // The line is 0.06 thick and centred 0.03 below the band's top, so its upper edge meets the
    // top exactly.
    if (e.colors.count("line")) p.Stroke(L, y1 - 0.03, R, y1 - 0.03, e.Col("line", {}), 0.06);
}

// Fills from `y` down to the bottom of the backdrop and adds one pattern. The pattern is clipped
// to the ground, so nothing of it can reach above the horizon.
void Ground(const Ctx& c, const SceneryElement& e) {
    const double y = e.Num("y", 0);
    const Rgba col = e.Col("color", {});
    const Rgba line = e.Col("line", col.Darker(0.9));
    const std::string pattern = e.Text("pattern", "plain");
    const double s = e.Num("spacing", 0.8);
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_rectangle(cr, L, B, R - L, y - B);
    cairo_clip(cr);
    // lighter far away, a little darker towards the viewer
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, B);
    const Rgba near = col.Darker(0.94);
    cairo_pattern_add_color_stop_rgba(g, 0, col.r, col.g, col.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, near.r, near.g, near.b, 1);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    Dice dice(static_cast<unsigned>(e.Num("seed", 3)));
    SetColor(cr, line);
    // The point that floor lines run towards, 5 units above the horizon. Horizontal distances grow
    // in proportion to the distance below this point.
    const double vanishY = y + 5.0;
    if (pattern == "planks" || pattern == "tiles") {
        // boards run towards a point above the horizon so the floor reads as a floor
        cairo_set_line_width(cr, 0.03);
        for (double x = -12; x <= 12; x += s) {
            cairo_move_to(cr, x * 0.25, vanishY - 0.0 + (y - vanishY));
            // The factor by which a line has spread at the bottom edge compared with the horizon.
            // When the bottom is 5 units below the horizon, it is 10 units below the vanishing
            // point, against 5 for the horizon, so t = 2 and a line starting at 0.25 ends at 0.5.
            const double t = (B - vanishY) / (y - vanishY);
            cairo_move_to(cr, x * 0.25 * 1.0, y);
            cairo_line_to(cr, x * 0.25 * t, B);
        }
        cairo_stroke(cr);
        double step = s * 0.35;
        int row = 0;
        // Cross lines get farther apart towards the viewer. With the default spacing of 0.8 they
        // lie 0.28, 0.56 and 0.91 below the horizon. Tiles draw each of them, planks every second
        // one.
        for (double yy = y - step; yy > B; yy -= step, step *= 1.25, ++row) {
            if (pattern == "tiles" || row % 2 == 0) {
                cairo_move_to(cr, L, yy);
                cairo_line_to(cr, R, yy);
            }
        }
        cairo_stroke(cr);
        if (pattern == "tiles") {
            // a soft checker on alternate tiles
            SetColor(cr, line.WithAlpha(0.25));
            double top = y;
            double st = s * 0.35;
            for (int ry = 0; top > B; ++ry, top -= st, st *= 1.25) {
                const double bot = top - st;
                // The spread factors for the upper and lower edge of a row, by the same rule as
                // the board lines, so each tile widens towards the viewer.
                const double t0 = (top - vanishY) / (y - vanishY), t1 = (bot - vanishY) / (y - vanishY);
                for (int ix = -24; ix < 24; ++ix) {
                    // Skips cells whose indices add up to an even number. The test also works for
                    // negative columns: -1 % 2 is -1 in C++, which is not 0.
                    if ((ix + ry) % 2 == 0) continue;
                    const double xa = ix * s * 0.25, xb = (ix + 1) * s * 0.25;
                    Poly(cr, {{xa * t0, top}, {xb * t0, top}, {xb * t1, bot}, {xa * t1, bot}});
                }
            }
            cairo_fill(cr);
        }
    } else if (pattern == "grass") {
        cairo_set_line_width(cr, 0.035);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 60; ++i) {
            // Tufts grow towards the viewer: 0.35 below the horizon the scale is 0.63, and 5 units
            // below it is 1. The ranges keep tufts away from the ground's upper and lower edges.
            const double x = dice.Range(L, R), yy = dice.Range(B + 0.2, y - 0.35), k = 0.6 + (y - yy) * 0.08;
            cairo_move_to(cr, x - 0.08 * k, yy);
            cairo_line_to(cr, x - 0.11 * k, yy + 0.13 * k);
            cairo_move_to(cr, x, yy);
            cairo_line_to(cr, x, yy + 0.18 * k);
            cairo_move_to(cr, x + 0.08 * k, yy);
            cairo_line_to(cr, x + 0.11 * k, yy + 0.13 * k);
        }
        cairo_stroke(cr);
    } else if (pattern == "sand") {
        for (int i = 0; i < 140; ++i) Ellipse(cr, dice.Range(L, R), dice.Range(B, y - 0.15), 0.035, 0.025);
        cairo_fill(cr);
        cairo_set_line_width(cr, 0.04);
        for (int i = 0; i < 9; ++i) {
            // A ripple is 0.9 long, so starting at least 1 unit before the right end keeps it
            // whole.
            const double x = dice.Range(L, R - 1), yy = dice.Range(B + 0.5, y - 0.5);
            cairo_move_to(cr, x, yy);
            cairo_curve_to(cr, x + 0.3, yy + 0.08, x + 0.6, yy - 0.08, x + 0.9, yy);
        }
        cairo_stroke(cr);
    } else if (pattern == "road") {
        // a kerb, the pavement slabs, then the road with its dashes
        const double kerb = y - s * 2.6;
        cairo_set_line_width(cr, 0.03);
        for (double yy = y - s * 0.6; yy > kerb; yy -= s * 0.7) {
            cairo_move_to(cr, L, yy);
            cairo_line_to(cr, R, yy);
        }
        for (double x = L; x < R; x += s * 1.2) {
            cairo_move_to(cr, x, y);
            // The slab joints lean outwards by 15 percent on their way down, which hints at depth
            // without a full perspective.
            cairo_line_to(cr, x * 1.15, kerb);
        }
        cairo_stroke(cr);
        SetColor(cr, col.Lighter(0.35));
        cairo_rectangle(cr, L, kerb - 0.18, R - L, 0.18);
        cairo_fill(cr);
        // Four fifths fixed grey and one fifth the ground's line colour, so the road keeps a trace
        // of the chapter's colours.
        SetColor(cr, Mix(line, Hex("#8A90A0"), 0.8));
        cairo_rectangle(cr, L, B, R - L, kerb - 0.18 - B);
        cairo_fill(cr);
        SetColor(cr, Hex("#F4F1E4").WithAlpha(0.8));
        // Dashes are 0.9 long and start every 1.6, leaving gaps of 0.7. Half their 0.12 height is
        // subtracted to centre them between the kerb's foot and the bottom edge.
        for (double x = L + 0.2; x < R; x += 1.6) RoundRect(cr, x, (kerb - 0.18 + B) / 2 - 0.06, 0.9, 0.12, 0.05);
        cairo_fill(cr);
    } else if (pattern == "moon") {
        // Each crater is filled on its own, rim first and then bowl, so a later crater covers an
        // earlier one properly. The bowl sits slightly low: above it 0.21 r of rim shows, below it
        // just 0.03 r.
        for (int i = 0; i < 14; ++i) {
            const double x = dice.Range(L, R), yy = dice.Range(B + 0.3, y - 0.3),
                         r = dice.Range(0.12, 0.4) * (1 + (y - yy) * 0.1);
            SetColor(cr, line);
            Ellipse(cr, x, yy, r, r * 0.38);
            cairo_fill(cr);
            SetColor(cr, col.Lighter(0.25));
            Ellipse(cr, x, yy - r * 0.09, r * 0.8, r * 0.26);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    // Painted after all patterns so that none of them can draw over the edge strip.
    if (e.colors.count("edge")) {
        SetColor(cr, e.Col("edge", {}));
        cairo_rectangle(cr, L, y - 0.12, R - L, 0.12);
        cairo_fill(cr);
    }
}

void Sun(const Ctx& c, const SceneryElement& e) {
    const auto pos = e.Pair("pos", {});
    const double r = e.Num("radius", 1);
    const Rgba col = e.Col("color", {});
    const Rgba glow = e.Col("glow", col.Lighter(0.5).WithAlpha(0.35));
    // Three halos, the largest first: radii 2.05, 1.7 and 1.35 times the disc with a sixth, a
    // quarter and half of the glow's alpha. Because they overlap, the light builds up towards the
    // disc.
    for (int i = 3; i >= 1; --i) {
        SetColor(c.cr, glow.WithAlpha(glow.a * (0.5 / i)));
        Ellipse(c.cr, pos[0], pos[1], r * (1 + 0.35 * i), r * (1 + 0.35 * i));
        cairo_fill(c.cr);
    }
    Pen p = SoftPen(c, e, col);
    p.Body([&] { Ellipse(c.cr, pos[0], pos[1], r, r); }, col, 0);
}

// Adds three puffs and a base as one path, which the caller fills. All pieces have the same
// direction, so they merge into one outline. The cloud reaches from 0.87 s left of `x` to 0.95 s
// right of it, and its underside is flat at 0.3 s below `y`.
void CloudShape(cairo_t* cr, double x, double y, double s) {
    Ellipse(cr, x - 0.45 * s, y, 0.42 * s, 0.3 * s);
    Ellipse(cr, x + 0.05 * s, y + 0.15 * s, 0.5 * s, 0.42 * s);
    Ellipse(cr, x + 0.55 * s, y, 0.4 * s, 0.3 * s);
    RoundRect(cr, x - 0.85 * s, y - 0.3 * s, 1.8 * s, 0.35 * s, 0.17 * s);
}

void Clouds(const Ctx& c, const SceneryElement& e) {
    const auto yr = e.Pair("y", {});
    const int n = std::max(1, static_cast<int>(e.Num("count", 4)));
    const double scale = e.Num("scale", 1);
    Dice dice(static_cast<unsigned>(e.Num("seed", 1)));
    const Rgba col = e.Col("color", {});
    Pen p = SoftPen(c, e, col);
    for (int i = 0; i < n; ++i) {
        // The width is divided into equal slots with one cloud near the middle of each, moved by
        // up to half a unit. This spreads the clouds evenly where free random positions would
        // bunch up.
        const double x = L + (i + 0.5) * (R - L) / n + dice.Range(-0.5, 0.5);
        const double y = dice.Range(yr[0], yr[1]), s = scale * dice.Range(0.8, 1.25);
        p.Body([&] { CloudShape(c.cr, x, y, s); }, col, 0.0);
        // A slightly darker strip near the underside. It has no outline because it lies inside the
        // cloud.
        p.Fill([&] { Ellipse(c.cr, x + 0.05 * s, y - 0.2 * s, 0.72 * s, 0.07 * s); }, col.Darker(0.97));
    }
}

void Hills(const Ctx& c, const SceneryElement& e) {
    const double y = e.Num("y", 0), h = e.Num("height", 1);
    const int n = std::max(1, static_cast<int>(e.Num("count", 3)));
    Dice dice(static_cast<unsigned>(e.Num("seed", 2)));
    const Rgba col = e.Col("color", {});
    Pen p = SoftPen(c, e, col);
    // The random numbers are drawn inside the callback, which is sound just because the shade is 0
    // and Body calls it once. With shading, the second call would draw different hills.
    p.Body(
        [&] {
            const double span = (R - L) / n;
            for (int i = 0; i < n; ++i) {
                const double x = L + (i + 0.5) * span + dice.Range(-0.3, 0.3) * span;
                Ellipse(c.cr, x, y, span * dice.Range(0.65, 0.9), h * dice.Range(0.75, 1.1));
            }
            // The block below `y` hides the lower halves of the ellipses and joins them, so the
            // ridge gets a single outline.
            cairo_rectangle(c.cr, L, B, R - L, y - B);
        },
        col, 0);
}

void Treeline(const Ctx& c, const SceneryElement& e) {
    const double y = e.Num("y", 0), h = e.Num("height", 1);
    Dice dice(static_cast<unsigned>(e.Num("seed", 5)));
    const Rgba col = e.Col("color", {});
    Pen p = SoftPen(c, e, col);
    p.Body(
        [&] {
            // Each crown moves on by 1.3 of its radius, less than its width, so neighbours overlap
            // and leave no gaps. The loop ends because the radius is at least 0.35 of the height,
            // and RANGES keeps the height above zero. As in Hills, the random draws need a shade
            // of 0.
            for (double x = L - 0.3; x < R + 0.3;) {
                const double r = h * dice.Range(0.35, 0.55);
                // Puts the crown's top near y + h whatever its radius: the centre is 1.1 r lower
                // and the half-height is 1.05 r. The random part then moves it by up to 15 percent
                // of the height.
                Ellipse(c.cr, x, y + h - r * 1.1 + dice.Range(-0.15, 0.15) * h, r, r * 1.05);
                x += r * 1.3;
            }
            // The solid part behind the crowns, from half a unit below the line up to 0.6 of the
            // height, closes the view between the trunks' places.
            cairo_rectangle(c.cr, L, y - 0.5, R - L, h * 0.6 + 0.5);
        },
        col, 0);
}

void Skyline(const Ctx& c, const SceneryElement& e) {
    const double y = e.Num("y", 0);
    const auto hr = e.Pair("height", {});
    Dice dice(static_cast<unsigned>(e.Num("seed", 4)));
    const Rgba col = e.Col("color", {});
    const bool windows = e.colors.count("window") > 0;
    const Rgba win = e.Col("window", {});
    Pen p = SoftPen(c, e, col);
    int i = 0;
    // Buildings are placed from left to right until the edge is passed. Each is at least 0.8 wide,
    // so the loop ends. Width, height and gap are drawn outside the callback, which keeps the
    // callback repeatable.
    for (double x = L - 0.2; x < R; ++i) {
        const double w = dice.Range(0.8, 1.4), h = dice.Range(hr[0], hr[1]);
        // Neighbours alternate between two tones so they stay distinct even without ink, and every
        // third building gets a small block on its roof.
        const Rgba shade = i % 2 ? col : col.Lighter(0.1);
        p.Body(
            [&] {
                cairo_rectangle(c.cr, x, y - 0.2, w, h + 0.2);
                if (i % 3 == 1) cairo_rectangle(c.cr, x + w * 0.3, y + h, w * 0.3, 0.2);
            },
            shade, 0);
        if (windows) {
            SetColor(c.cr, win);
            // Windows start 0.35 below the roof and stop above the street. A column is added while
            // it leaves 0.08 to the right wall: a building 1.2 wide gets columns at 0.16, 0.46 and
            // 0.76, and one at 1.06 would stick out.
            for (double wy = y + h - 0.35; wy > y + 0.25; wy -= 0.42)
                for (double wx = x + 0.16; wx + 0.16 < x + w - 0.08; wx += 0.3)
                    cairo_rectangle(c.cr, wx, wy, 0.16, 0.2);
            cairo_fill(c.cr);
        }
        x += w + dice.Range(0.0, 0.12);
    }
}

void Sea(const Ctx& c, const SceneryElement& e) {
    const double y = e.Num("y", 0), bottom = e.Num("bottom", -1);
    const Rgba col = e.Col("color", {});
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, bottom);
    // Lighter at the horizon and the full colour at the near edge. Both stops are opaque, so an
    // alpha in the sea's colour has no effect here.
    const Rgba far = col.Lighter(0.25);
    cairo_pattern_add_color_stop_rgba(g, 0, far.r, far.g, far.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, col.r, col.g, col.b, 1);
    cairo_set_source(c.cr, g);
    cairo_rectangle(c.cr, L, bottom, R - L, y - bottom);
    cairo_fill(c.cr);
    cairo_pattern_destroy(g);
    const Rgba wave = e.Col("wave", col.Lighter(0.45));
    SetColor(c.cr, wave);
    cairo_set_line_width(c.cr, 0.04);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    // The seed is fixed because the sea has no "seed" field; two seas of the same size get the
    // same waves.
    Dice dice(9);
    // Rows are 0.3 apart with a random start each. A wave is 0.36 long and the next begins at
    // least 1.1 later, so waves in a row never touch.
    for (double yy = y - 0.25; yy > bottom + 0.15; yy -= 0.3)
        for (double x = L + dice.Range(0, 0.8); x < R; x += dice.Range(1.1, 1.8)) {
            cairo_move_to(c.cr, x, yy);
            cairo_curve_to(c.cr, x + 0.12, yy + 0.08, x + 0.24, yy + 0.08, x + 0.36, yy);
        }
    cairo_stroke(c.cr);
    if (e.colors.count("foam")) {
        SetColor(c.cr, e.Col("foam", {}));
        // A scalloped strip along the near edge: humps half a unit long on top, closed a little
        // below the water so that the sea's straight lower edge is covered.
        cairo_move_to(c.cr, L, bottom + 0.08);
        for (double x = L; x < R; x += 0.5)
            cairo_curve_to(c.cr, x + 0.15, bottom + 0.2, x + 0.35, bottom + 0.2, x + 0.5, bottom + 0.08);
        cairo_line_to(c.cr, R, bottom - 0.1);
        cairo_line_to(c.cr, L, bottom - 0.1);
        cairo_close_path(c.cr);
        cairo_fill(c.cr);
    }
}

void Stars(const Ctx& c, const SceneryElement& e) {
    const auto yr = e.Pair("y", {});
    const int n = std::max(1, static_cast<int>(e.Num("count", 30)));
    Dice dice(static_cast<unsigned>(e.Num("seed", 6)));
    const Rgba col = e.Col("color", {});
    for (int i = 0; i < n; ++i) {
        const double x = dice.Range(L, R), y = dice.Range(yr[0], yr[1]), r = dice.Range(0.025, 0.06);
        SetColor(c.cr, col.WithAlpha(col.a * dice.Range(0.5, 1.0)));
        // Every fifth star is a twinkle, so 30 stars include 6. Both control points of each curve
        // lie in the centre, which pulls the sides inwards and leaves four sharp points.
        if (i % 5 == 0) {
            // a few twinkles
            const double k = r * 2.6;
            cairo_move_to(c.cr, x, y + k);
            cairo_curve_to(c.cr, x, y, x, y, x + k, y);
            cairo_curve_to(c.cr, x, y, x, y, x, y - k);
            cairo_curve_to(c.cr, x, y, x, y, x - k, y);
            cairo_curve_to(c.cr, x, y, x, y, x, y + k);
            cairo_fill(c.cr);
        } else {
            Ellipse(c.cr, x, y, r, r);
            cairo_fill(c.cr);
        }
    }
}

// Hangs a string between "from" and "to" and flags along it. Both use the same curve, so the flags
// stay attached whatever the sag.
void Bunting(const Ctx& c, const SceneryElement& e) {
    const double y = e.Num("y", 0), sag = e.Num("sag", 0.5), x0 = e.Num("from", L), x1 = e.Num("to", R);
    const Rgba line = e.Col("line", c.data.ink.Lighter(0.3));
    // A parabola that is 0 at both ends and reaches the full sag in the middle. With y = 3 and a
    // sag of 0.5 the height is 3 at t = 0, 2.625 at t = 0.25 and 2.5 at t = 0.5. A negative sag
    // bends it upwards.
    auto at = [&](double t) { return std::pair{x0 + (x1 - x0) * t, y - sag * 4 * t * (1 - t)}; };
    cairo_new_path(c.cr);
    for (int i = 0; i <= 40; ++i) {
        const auto [x, yy] = at(i / 40.0);
        // The first call has no current point, and Cairo then treats it as a move, so no separate
        // start is needed.
        cairo_line_to(c.cr, x, yy);
    }
    SetColor(c.cr, line);
    cairo_set_line_width(c.cr, 0.03);
    cairo_stroke(c.cr);
    Pen p = SoftPen(c, e, line);
    // About one flag per half unit, and at least two on a short string. The absolute value allows
    // "from" to lie right of "to"; Poly then puts the reversed corners in order.
    const int flags = std::max(2, static_cast<int>(std::abs(x1 - x0) / 0.5));
    for (int i = 0; i < flags; ++i) {
        // A flag covers the middle 80 percent of its slot. Its corners are taken from the curve,
        // so it tilts with the string.
        const auto a = at((i + 0.1) / flags), b = at((i + 0.9) / flags);
        const double mx = (a.first + b.first) / 2, my = (a.second + b.second) / 2;
        const Rgba col = e.list[i % e.list.size()];
        p.Body([&] { Poly(c.cr, {{a.first, a.second}, {b.first, b.second}, {mx, my - 0.42}}); }, col, 0);
    }
}

void Confetti(const Ctx& c, const SceneryElement& e) {
    const auto yr = e.Pair("y", {});
    const int n = std::max(1, static_cast<int>(e.Num("count", 40)));
    const double alpha = e.Num("alpha", 0.6);
    Dice dice(static_cast<unsigned>(e.Num("seed", 8)));
    for (int i = 0; i < n; ++i) {
        // Half a turn is enough, since both shapes look the same after 180 degrees.
        const double x = dice.Range(L, R), y = dice.Range(yr[0], yr[1]), a = dice.Range(0, PI);
        const Rgba col = e.list[i % e.list.size()];
        SetColor(c.cr, col.WithAlpha(alpha));
        cairo_save(c.cr);
        cairo_translate(c.cr, x, y);
        cairo_rotate(c.cr, a);
        if (i % 3 == 0) Ellipse(c.cr, 0, 0, 0.05, 0.05);
        else cairo_rectangle(c.cr, -0.06, -0.025, 0.12, 0.05);
        // The rotation is undone before the fill. The path has already been placed, so the piece
        // keeps its angle.
        cairo_restore(c.cr);
        cairo_fill(c.cr);
    }
}

void Window(const Ctx& c, const SceneryElement& e) {
    const auto pos = e.Pair("pos", {}), size = e.Pair("size", {});
    const Rgba frame = e.Col("frame", {}), glass = e.Col("glass", {});
    const double x = pos[0] - size[0] / 2, y = pos[1] - size[1] / 2, w = size[0], h = size[1];
    // Windows are outlined at half strength unless the element says otherwise. The default goes
    // into a copy because the element is const, and an explicit 0 is kept as "no ink".
    SceneryElement inked = e;
    if (!inked.numbers.count("ink")) inked.numbers["ink"] = 0.5;
    Pen p = SoftPen(c, inked, frame);
    // The frame is painted as a full slab 0.12 larger on each side; the glass then covers its
    // middle.
    p.Body([&] { RoundRect(c.cr, x - 0.12, y - 0.12, w + 0.24, h + 0.24, 0.1); }, frame, 0.04);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + h, 0, y);
    const Rgba top = glass.Darker(0.97), bottom = glass.Lighter(0.35);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, 1);
    cairo_rectangle(c.cr, x, y, w, h);
    cairo_set_source(c.cr, g);
    cairo_fill(c.cr);
    cairo_pattern_destroy(g);
    if (e.colors.count("view")) {
        // The hills and the cloud are larger than the pane in places, so they are clipped to the
        // glass.
        cairo_save(c.cr);
        cairo_rectangle(c.cr, x, y, w, h);
        cairo_clip(c.cr);
        SetColor(c.cr, e.Col("view", {}));
        Ellipse(c.cr, x + w * 0.3, y, w * 0.6, h * 0.3);
        Ellipse(c.cr, x + w * 0.9, y, w * 0.5, h * 0.22);
        cairo_fill(c.cr);
        SetColor(c.cr, Rgba{1, 1, 1, 0.75});
        CloudShape(c.cr, x + w * 0.7, y + h * 0.72, std::min(w, h) * 0.22);
        cairo_fill(c.cr);
        cairo_restore(c.cr);
    }
    // A pale slanted streak in the upper left as a reflection. It comes after the view and before
    // the bars, so it appears to lie on the glass behind the frame.
    p.Fill(
        [&] {
            Poly(c.cr, {{x + w * 0.1, y + h},
                        {x + w * 0.3, y + h},
                        {x + w * 0.05, y + h * 0.55},
                        {x, y + h * 0.55},
                        {x, y + h * 0.85}});
        },
        Rgba{1, 1, 1, 0.25});
    p.Body(
        [&] {
            cairo_rectangle(c.cr, x + w / 2 - 0.05, y, 0.1, h);
            cairo_rectangle(c.cr, x, y + h / 2 - 0.05, w, 0.1);
        },
        frame, 0);
    p.Body([&] { RoundRect(c.cr, x - 0.25, y - 0.2, w + 0.5, 0.16, 0.05); }, frame.Lighter(0.1), 0.02);
    if (e.colors.count("curtain")) {
        const Rgba cur = e.Col("curtain", {});
        for (double side : {-1.0, 1.0}) {
            // One loop draws both curtains by mirroring with `side`. Each hangs from 0.3 outside
            // the pane to 18 percent of the width inside it, then narrows to a hem 0.13 wide.
            const double cx = side < 0 ? x - 0.3 : x + w + 0.3, inner = side < 0 ? x + w * 0.18 : x + w * 0.82;
            p.Body(
                [&] {
                    cairo_move_to(c.cr, cx, y + h + 0.25);
                    cairo_line_to(c.cr, inner, y + h + 0.25);
                    cairo_curve_to(c.cr, inner, y + h * 0.5, cx + side * -0.05, y + h * 0.3, cx - side * 0.05, y - 0.3);
                    cairo_line_to(c.cr, cx + side * 0.08, y - 0.3);
                    cairo_close_path(c.cr);
                },
                cur, 0.05);
        }
        // The rod comes last, so it covers the curtains' upper edges.
        p.Body([&] { RoundRect(c.cr, x - 0.45, y + h + 0.22, w + 0.9, 0.1, 0.05); }, frame.Darker(0.85), 0);
    }
}

void Tents(const Ctx& c, const SceneryElement& e) {
    const double y = e.Num("y", 0), h = e.Num("height", 1.5);
    const int n = std::max(1, static_cast<int>(e.Num("count", 3)));
    Dice dice(static_cast<unsigned>(e.Num("seed", 10)));
    const Rgba col = e.Col("color", {}), stripe = e.Col("stripe", {});
    Pen p = SoftPen(c, e, col);
    // Tents stand in equal slots like the clouds, each slightly shifted. The walls reach up to
    // half the tent's height and 0.3 below the ground line; the roof overhangs them on both sides.
    for (int i = 0; i < n; ++i) {
        const double x = L + (i + 0.5) * (R - L) / n + dice.Range(-0.3, 0.3), w = h * dice.Range(0.9, 1.2),
                     th = h * dice.Range(0.85, 1.1);
        const double bodyTop = y + th * 0.5;
        auto body = [&] { cairo_rectangle(c.cr, x - w / 2, y - 0.3, w, th * 0.5 + 0.3); };
        p.Body(body, col.Lighter(0.2), 0);
        auto roof = [&] { Poly(c.cr, {{x - w * 0.62, bodyTop}, {x + w * 0.62, bodyTop}, {x, y + th}}); };
        p.Body(roof, col, 0);
        cairo_save(c.cr);
        // Roof and walls together become the clip, so the stripes can be drawn as plain wedges
        // that are cut to the tent's shape.
        cairo_new_path(c.cr);
        roof();
        body();
        cairo_clip(c.cr);
        SetColor(c.cr, stripe);
        // Takes every second of the wedges, k = -3, -1, 1 and 3, leaving the tent's own colour
        // between them. They are wide at the foot and almost meet at the tip.
        for (int k = -3; k <= 3; k += 2)
            Poly(c.cr, {{x + k * w * 0.62 / 3.5, bodyTop - th},
                        {x + (k + 1) * w * 0.62 / 3.5, bodyTop - th},
                        {x + (k + 1) * 0.02, y + th},
                        {x + k * 0.02, y + th}});
        cairo_fill(c.cr);
        cairo_restore(c.cr);
        p.Body([&] { Poly(c.cr, {{x, y + th}, {x + 0.3, y + th + 0.15}, {x, y + th + 0.3}}); }, stripe, 0);
        // The doorway is a translucent dark triangle, so the stripes still show through it.
        SetColor(c.cr, col.Darker(0.6).WithAlpha(0.5));
        Poly(c.cr, {{x - w * 0.15, y - 0.3}, {x + w * 0.15, y - 0.3}, {x, bodyTop - 0.05}});
        cairo_fill(c.cr);
    }
}

void Spot(const Ctx& c, const SceneryElement& e) {
    const auto pos = e.Pair("pos", {});
    const double r = e.Num("radius", 1), alpha = e.Num("alpha", 0.5);
    const Rgba col = e.Col("color", {});
    // Same colour at both stops with the alpha falling to 0 at the radius. Cairo extends the last
    // stop outwards, so painting the whole clip changes nothing beyond the circle. "alpha" is used
    // instead of the colour's own alpha.
    cairo_pattern_t* g = cairo_pattern_create_radial(pos[0], pos[1], 0, pos[0], pos[1], r);
    cairo_pattern_add_color_stop_rgba(g, 0, col.r, col.g, col.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, col.r, col.g, col.b, 0);
    cairo_set_source(c.cr, g);
    cairo_paint(c.cr);
    cairo_pattern_destroy(g);
}

void DrawPropUnits(cairo_t* cr, const SceneryData& data, const SceneryProp& prop, double scale);

// Places a prop in the backdrop. ReadElement has already refused unknown names, so the early
// return covers data that did not come through it.
void PropElement(const Ctx& c, const SceneryElement& e) {
    const auto it = c.data.props.find(e.Text("name", ""));
    if (it == c.data.props.end()) return;
    const auto pos = e.Pair("pos", {});
    const double fade = std::clamp(e.Num("fade", 0), 0.0, 1.0);
    cairo_save(c.cr);
    cairo_translate(c.cr, pos[0], pos[1]);
    // Mirrors around the prop's own position, because the translation has been applied before.
    if (e.Num("flip", 0) != 0) cairo_scale(c.cr, -1, 1);
    // The prop is drawn into a separate group first. The tint below affects just what the group
    // already contains; without the group it would colour the whole backdrop behind the prop.
    cairo_push_group(c.cr);
    DrawPropUnits(c.cr, c.data, it->second, e.Num("scale", 1));
    if (fade > 0) {
        // distant things sink into the air colour
        const Rgba to = e.Col("fadeTo", Rgba{1, 1, 1, 1});
        // ATOP paints where there is already something and keeps its coverage. A fade of 0.3
        // leaves 70 percent of the prop's colour and adds 30 percent of "fadeTo", whose own alpha
        // is not used.
        cairo_set_operator(c.cr, CAIRO_OPERATOR_ATOP);
        cairo_set_source_rgba(c.cr, to.r, to.g, to.b, fade);
        cairo_paint(c.cr);
    }
    cairo_pop_group_to_source(c.cr);
    cairo_paint(c.cr);
    cairo_restore(c.cr);
}

using ElementDraw = void (*)(const Ctx&, const SceneryElement&);

// Returns null for a kind without a drawing function, and DrawSceneryBackdrop skips such elements.
// The names have to match those in Kinds.
ElementDraw DrawFor(const std::string& kind) {
    static const std::map<std::string, ElementDraw, std::less<>> table = {
        {"sky", Sky},       {"wall", Wall},        {"band", Band},         {"ground", Ground},   {"sun", Sun},
        {"clouds", Clouds}, {"hills", Hills},      {"treeline", Treeline}, {"skyline", Skyline}, {"sea", Sea},
        {"stars", Stars},   {"bunting", Bunting},  {"confetti", Confetti}, {"window", Window},   {"tents", Tents},
        {"spot", Spot},     {"prop", PropElement},
    };
    auto it = table.find(kind);
    return it == table.end() ? nullptr : it->second;
}

// Draws a prop in world units, used for both backdrop elements and single props. The caller has
// already set the position and the direction of y.
void DrawPropUnits(cairo_t* cr, const SceneryData& data, const SceneryProp& prop, double scale) {
    Pen pen;
    pen.cr = cr;
    pen.ink = data.ink;
    // Dividing by the scale cancels the scaling below, so a resized prop keeps the same ink as its
    // neighbours: with an ink width of 0.04 and a scale of 2 the pen is 0.02 wide and appears as
    // 0.04.
    pen.line = data.inkWidth / std::max(scale, 0.05);
    pen.slots = &prop.colors;
    // keep the ink inside the box so the picture is exactly the stated size
    const double m = data.inkWidth;
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, 0, m);
    // The drawing gets the stated size less one ink width on each side: a prop 1 unit wide with
    // 0.04 ink is drawn 0.92 wide. The lower limit keeps the size positive for tiny props with
    // thick ink.
    DrawPropArt(pen, prop.art, std::max(0.01, prop.width - 2 * m), std::max(0.01, prop.height - 2 * m));
    cairo_restore(cr);
}

// The one scenery that the public drawing functions use. UseScenery replaces it, so it has to be
// called before anything is drawn.
SceneryData& Current() {
    static SceneryData data;
    return data;
}

} // namespace

// Reads and checks the whole source before returning, so the drawing code can do without most
// checks. The order matters: the global palette comes before all other colours, and the props come
// before the chapters that name them.
SceneryData LoadScenery(const BakeContext& ctx) {
    const Json root = ctx.ReadJson(SCENERY_SOURCE);
    SceneryReader r;
    r.src.RequireVersion(root);
    SceneryData out;
    // The value already in `out` is passed as the default, so a field left out of the source keeps
    // the default declared in SceneryData. The numbers below work the same way.
    out.atlas = r.src.String(root, "atlas", "", out.atlas);
    if (out.atlas.empty() || out.atlas.find("..") != std::string::npos || out.atlas.front() == '/')
        r.src.Fail("atlas", "expected a plain resource path such as \"Atlases/Scenery\"");
    out.backdropPixelsPerUnit = r.src.Number(root, "backdropPixelsPerUnit", "", out.backdropPixelsPerUnit);
    out.propPixelsPerUnit = r.src.Number(root, "propPixelsPerUnit", "", out.propPixelsPerUnit);
    for (const char* key : {"backdropPixelsPerUnit", "propPixelsPerUnit"}) {
        const double v = key[0] == 'b' ? out.backdropPixelsPerUnit : out.propPixelsPerUnit;
        // Written as a negated range so that a value which is not a number fails too.
        if (!(v >= 16 && v <= 200)) r.src.Fail(key, "expected 16..200 pixels a unit");
    }
    if (root.contains("palette")) r.global = r.Palette(root["palette"], "palette", nullptr);
    if (root.contains("ink")) out.ink = r.Color(root["ink"], "ink", nullptr);
    out.inkWidth = r.src.Number(root, "inkWidth", "", out.inkWidth);
    if (root.contains("font")) {
        const std::string font = r.src.String(root, "font", "");
        if (font.find("..") != std::string::npos) r.src.Fail("font", "expected a path inside the content folder");
        // only the contact sheet's labels use it: without the file the sheet has no labels
        if (std::filesystem::is_regular_file(ctx.contentDir / font)) out.fontFile = (ctx.contentDir / font).string();
    }
    if (!(out.inkWidth > 0 && out.inkWidth < 0.2)) r.src.Fail("inkWidth", "expected 0..0.2 world units");

    const Json& props = r.src.Require(root, "props", "");
    if (!props.is_object() || props.empty()) r.src.Fail("props", "expected an object of name: {size}");
    std::set<std::string> propNames;
    for (auto it = props.begin(); it != props.end(); ++it) {
        const std::string where = FieldPath("props", it.key());
        const Json& p = it.value();
        if (!p.is_object()) r.src.Fail(where, "expected an object with a size");
        SceneryProp prop;
        prop.name = it.key();
        // The drawing defaults to the prop's own name. "art" lets several props share one drawing
        // with different sizes and colours.
        prop.art = r.src.String(p, "art", where, it.key());
        if (!HasPropArt(prop.art))
            r.src.Fail(FieldPath(where, p.contains("art") ? "art" : ""),
                       fmt::format("no drawing \"{}\" (known: {})", prop.art, fmt::join(SceneryArtNames(), ", ")));
        const auto size = r.Pair(r.src.Require(p, "size", where), FieldPath(where, "size"));
        if (!(size[0] > 0.05 && size[1] > 0.05 && size[0] <= 10 && size[1] <= 10))
            r.src.Fail(FieldPath(where, "size"), "expected [width, height] in world units, 0.05..10");
        prop.width = size[0];
        prop.height = size[1];
        if (p.contains("colors")) prop.colors = r.Palette(p["colors"], FieldPath(where, "colors"), nullptr);
        for (auto k = p.begin(); k != p.end(); ++k)
            if (k.key() != "size" && k.key() != "art" && k.key() != "colors")
                r.src.Fail(FieldPath(where, k.key()), "unknown field (size, art, colors)");
        propNames.insert(prop.name);
        out.props[prop.name] = std::move(prop);
    }

    const Json& chapters = r.src.Require(root, "chapters", "");
    if (!chapters.is_array()) r.src.Fail("chapters", "expected a list");
    // All chapters get their slot in advance and are filled by number, so the source may list them
    // in any order. The size does not change afterwards, which keeps the reference taken in the
    // loop valid.
    out.chapters.resize(SCENERY_CHAPTERS);
    std::set<int> seen;
    for (size_t i = 0; i < chapters.size(); ++i) {
        const Json& ch = chapters[i];
        const std::string where = fmt::format("chapters[{}]", i);
        if (!ch.is_object()) r.src.Fail(where, "expected an object");
        const double n = r.src.Number(ch, "chapter", where);
        // Rejects fractions as well as numbers out of range, because the value becomes an index.
        if (n != static_cast<int>(n) || n < 1 || n > SCENERY_CHAPTERS)
            r.src.Fail(FieldPath(where, "chapter"), fmt::format("expected 1..{}", SCENERY_CHAPTERS));
        if (!seen.insert(static_cast<int>(n)).second)
            r.src.Fail(FieldPath(where, "chapter"), fmt::format("chapter {} is listed twice", n));
        SceneryChapter& c = out.chapters[static_cast<size_t>(n) - 1];
        c.chapter = static_cast<int>(n);
        c.theme = r.src.String(ch, "theme", where, "");
        std::map<std::string, Rgba, std::less<>> palette;
        // The chapter's palette is read before its elements, which may use its names. It is not
        // kept in the result: elements store finished colours.
        if (ch.contains("palette")) palette = r.Palette(ch["palette"], FieldPath(where, "palette"), nullptr);
        const Json& backdrop = r.src.Require(ch, "backdrop", where);
        if (!backdrop.is_array() || backdrop.empty())
            r.src.Fail(FieldPath(where, "backdrop"), "expected a list of elements");
        for (size_t k = 0; k < backdrop.size(); ++k)
            c.elements.push_back(
                ReadElement(r, backdrop[k], fmt::format("{}.backdrop[{}]", where, k), palette, propNames));
    }
    // Together with the duplicate check this guarantees exactly one entry for each chapter from 1
    // to the last.
    for (int n = 1; n <= SCENERY_CHAPTERS; ++n)
        if (!seen.count(n)) r.src.Fail("chapters", fmt::format("chapter {} has no backdrop", n));
    return out;
}

// With the atlas "Atlases/Scenery", chapter 3 gives "Atlases/Scenery_3", and the props share
// "Atlases/SceneryProps".
std::string SceneryBackdropAtlas(const SceneryData& s, int chapter) { return fmt::format("{}_{}", s.atlas, chapter); }
std::string SceneryPropsAtlas(const SceneryData& s) { return s.atlas + "Props"; }

void UseScenery(SceneryData data) { Current() = std::move(data); }
// The reference is to the shared scenery, so its contents change with the next UseScenery.
const SceneryData& CurrentScenery() { return Current(); }

// Draws a chapter with the level origin at pixel (cx, cy). An unknown chapter or a scale that is
// not positive draws nothing. The context's state is restored at the end, so callers can go on
// drawing.
void DrawSceneryBackdrop(cairo_t* cr, int chapter, double pxPerUnit, double cx, double cy) {
    const SceneryData& data = Current();
    if (chapter < 1 || chapter > static_cast<int>(data.chapters.size()) || pxPerUnit <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The negative y scale turns Cairo's y-down pixels into y-up world units: at 50 pixels a unit
    // the point (1, 2) lands at (cx + 50, cy - 100).
    cairo_scale(cr, pxPerUnit, -pxPerUnit);
    // Elements run 0.1 beyond the backdrop on each side, so their outlines at the outer edges are
    // cut off here instead of showing as a border.
    cairo_rectangle(cr, -BACKDROP_HALF_W, -BACKDROP_HALF_H, 2 * BACKDROP_HALF_W, 2 * BACKDROP_HALF_H);
    cairo_clip(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const Ctx c{cr, data, 1 / pxPerUnit};
    for (const SceneryElement& e : data.chapters[static_cast<size_t>(chapter) - 1].elements)
        if (ElementDraw draw = DrawFor(e.kind)) {
            // Each element gets its own save level, so a line cap, clip or transform set by one
            // does not carry over to the next.
            cairo_save(cr);
            draw(c, e);
            cairo_restore(cr);
        }
    cairo_restore(cr);
}

// Draws a prop at its natural size with its origin at pixel (x, y) and the same flip of y as the
// backdrop. An unknown name is ignored, so a caller that needs an error has to check the name
// itself.
void DrawSceneryProp(cairo_t* cr, const std::string& prop, double pxPerUnit, double x, double y) {
    const SceneryData& data = Current();
    const auto it = data.props.find(prop);
    if (it == data.props.end() || pxPerUnit <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, pxPerUnit, -pxPerUnit);
    DrawPropUnits(cr, data, it->second, 1.0);
    cairo_restore(cr);
}

} // namespace figura::bake

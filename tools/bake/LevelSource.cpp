// Level sources: a chapter table with the cast, homes and props every level of the chapter starts from, and
// one short file per level naming its poses, winning poses and settle spots.
#include "tools/bake/LevelSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace figura::bake {

namespace {

// Loads the whole LevelSet and checks it while reading, so that later steps can rely on names,
// poses and hints that fit together. ReadLevelSources drives it: ReadChapters comes first because
// ReadLevel copies each character from its chapter's cast and lays the level's own values over the
// copy, and the variants come last because they copy finished levels. Errors go through
// SourceReader::Fail with the field's path, and the code after a check relies on that call not
// returning.
constexpr const char* CHAPTERS_FILE = "levels/Chapters.json";
constexpr const char* VARIANTS_FILE = "levels/Variants.json";

// The cast entries here hold name, rig, code, home and scale only; the poses, the winning poses,
// the settle spot and the error path stay empty until ReadLevel fills its copy.
struct ChapterDefaults {
    double scale = 1;
    std::vector<LevelCharSource> cast;
    std::vector<LevelProp> props;
};

std::array<double, 2> Pair(const SourceReader& r, const Json& v, const std::string& field) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) r.Fail(field, "expected [x, y]");
    return {v[0].get<double>(), v[1].get<double>()};
}

// An empty list is an error, so ReadLevel may take the first pose as the starting pose without a
// check. Repeated names pass here; ReadLevel looks for them in the poses and the hints itself.
std::vector<std::string> Names(const SourceReader& r, const Json& obj, const std::string& key, const std::string& at) {
    const Json& v = r.Require(obj, key, at);
    if (!v.is_array() || v.empty()) r.Fail(FieldPath(at, key), "expected a non-empty list of names");
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_string()) r.Fail(fmt::format("{}[{}]", FieldPath(at, key), i), "expected a text");
        out.push_back(v[i].get<std::string>());
    }
    return out;
}

// Keeps the list's order, which matters because props are named by position, as in "Prop1_lamp".
// An empty list is accepted.
std::vector<LevelProp> Props(const SourceReader& r, const Json& v, const std::string& field) {
    if (!v.is_array()) r.Fail(field, "expected a list of {\"prop\", \"at\"}");
    std::vector<LevelProp> out;
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string at = fmt::format("{}[{}]", field, i);
        LevelProp p;
        p.prop = r.String(v[i], "prop", at);
        p.at = Pair(r, r.Require(v[i], "at", at), FieldPath(at, "at"));
        p.scale = r.Number(v[i], "scale", at, 1);
        if (!(p.scale > 0.05 && p.scale < 10)) r.Fail(FieldPath(at, "scale"), "expected 0.05..10");
        p.flip = v[i].value("flip", false);
        out.push_back(std::move(p));
    }
    return out;
}

// Keyed by chapter number, so the file may list the chapters in any order. The range and duplicate
// check and the closing loop together guarantee that 1 to 7 are each there exactly once.
std::map<int, ChapterDefaults> ReadChapters(const BakeContext& ctx) {
    const Json root = ctx.ReadJson(CHAPTERS_FILE);
    SourceReader r(CHAPTERS_FILE);
    r.RequireVersion(root);
    const Json& list = r.Require(root, "chapters", "");
    if (!list.is_array()) r.Fail("chapters", "expected a list");
    std::map<int, ChapterDefaults> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = fmt::format("chapters[{}]", i);
        const int chapter = static_cast<int>(r.Number(list[i], "chapter", at));
        if (chapter < 1 || chapter > 7 || out.contains(chapter))
            r.Fail(FieldPath(at, "chapter"), "expected 1..7, once each");
        ChapterDefaults d;
        d.scale = r.Number(list[i], "scale", at, 1);
        if (!(d.scale >= 0.5 && d.scale <= 1.5)) r.Fail(FieldPath(at, "scale"), "expected 0.5..1.5");
        const Json& cast = r.Require(list[i], "cast", at);
        if (!cast.is_array() || cast.empty()) r.Fail(FieldPath(at, "cast"), "expected a list of characters");
        for (size_t c = 0; c < cast.size(); ++c) {
            const std::string cat = fmt::format("{}.cast[{}]", at, c);
            LevelCharSource ch;
            ch.name = r.String(cast[c], "name", cat);
            ch.rig = r.String(cast[c], "rig", cat, ch.name);
            ch.code = r.String(cast[c], "code", cat);
            ch.home = Pair(r, r.Require(cast[c], "home", cat), FieldPath(cat, "home"));
            ch.scale = d.scale;
            d.cast.push_back(std::move(ch));
        }
        if (list[i].contains("props")) d.props = Props(r, list[i]["props"], FieldPath(at, "props"));
        out[chapter] = std::move(d);
    }
    for (int s = 1; s <= 7; ++s)
        if (!out.contains(s)) r.Fail("chapters", fmt::format("chapter {} is missing", s));
    return out;
}

// Works in the order the checks need: the chapter, the type, the characters with their poses, and
// then the hints, which are tested against the finished character list.
LevelSource ReadLevel(const BakeContext& ctx, int n, const std::map<int, ChapterDefaults>& chapters) {
    LevelSource lv;
    lv.level = n;
    lv.file = fmt::format("levels/Level_{}.json", n);
    const Json root = ctx.ReadJson(lv.file);
    SourceReader r(lv.file);
    r.RequireVersion(root);
    lv.chapter = static_cast<int>(r.Number(root, "chapter", ""));
    // Level 12 gives (12 + 9) / 10 = 2 and level 70 gives 79 / 10 = 7, in whole numbers. Once the
    // file agrees with this, the at() below cannot miss, since ReadChapters returns all seven
    // chapters.
    if (lv.chapter != ChapterOf(n)) r.Fail("chapter", fmt::format("level {} belongs to chapter {}", n, ChapterOf(n)));
    const ChapterDefaults& def = chapters.at(lv.chapter);
    const std::string type = r.String(root, "type", "", "Level");
    if (type == "Level") lv.levelType = 0;
    else if (type == "SpecialEnd") lv.levelType = 2;
    else r.Fail("type", "expected \"Level\" or \"SpecialEnd\"");

    const Json& chars = r.Require(root, "characters", "");
    if (!chars.is_array() || chars.empty()) r.Fail("characters", "expected a list of characters");
    for (size_t i = 0; i < chars.size(); ++i) {
        const std::string at = fmt::format("characters[{}]", i);
        const std::string name = r.String(chars[i], "name", at);
        auto it =
            std::find_if(def.cast.begin(), def.cast.end(), [&](const LevelCharSource& c) { return c.name == name; });
        if (it == def.cast.end())
            r.Fail(FieldPath(at, "name"), fmt::format("\"{}\" is not in chapter {}'s cast", name, lv.chapter));
        // A copy, so the level's own values do not reach the chapter's cast, which the chapter's
        // other levels start from.
        LevelCharSource ch = *it;
        ch.field = at;
        for (const LevelCharSource& other : lv.chars)
            if (other.name == name) r.Fail(FieldPath(at, "name"), fmt::format("\"{}\" twice", name));
        ch.poses = Names(r, chars[i], "poses", at);
        ch.win = Names(r, chars[i], "win", at);
        // Compares each pose with the earlier ones only, so the error names the repeat: ["idle",
        // "wave", "idle"] fails at poses[2].
        for (size_t p = 0; p < ch.poses.size(); ++p)
            for (size_t q = 0; q < p; ++q)
                if (ch.poses[p] == ch.poses[q])
                    r.Fail(fmt::format("{}.poses[{}]", at, p), fmt::format("pose \"{}\" twice", ch.poses[p]));
        // The poses hold no repeats by now, so a winning name has a single position, and position
        // 0 is surely the starting pose.
        for (size_t w = 0; w < ch.win.size(); ++w) {
            auto pos = std::find(ch.poses.begin(), ch.poses.end(), ch.win[w]);
            if (pos == ch.poses.end())
                r.Fail(fmt::format("{}.win[{}]", at, w), fmt::format("\"{}\" is not one of the poses", ch.win[w]));
            if (pos == ch.poses.begin())
                r.Fail(fmt::format("{}.win[{}]", at, w), "the starting pose cannot win: the level would need no tap");
        }
        if (chars[i].contains("home")) ch.home = Pair(r, chars[i]["home"], FieldPath(at, "home"));
        ch.settle = Pair(r, r.Require(chars[i], "settle", at), FieldPath(at, "settle"));
        // The copy still carries the chapter's scale, which serves as the default: with 0.9 there,
        // a level that gives 1.1 gets 1.1, not the product.
        ch.scale = r.Number(chars[i], "scale", at, ch.scale);
        lv.chars.push_back(std::move(ch));
    }
    // A level's own list replaces the chapter's instead of adding to it, so "props": [] gives a
    // level without props.
    lv.props = root.contains("props") ? Props(r, root["props"], "props") : def.props;
    if (root.contains("hints")) {
        lv.hints = Names(r, root, "hints", "");
        for (size_t i = 0; i < lv.hints.size(); ++i) {
            const std::string at = fmt::format("hints[{}]", i);
            if (std::none_of(lv.chars.begin(), lv.chars.end(),
                             [&](const LevelCharSource& c) { return c.name == lv.hints[i]; }))
                r.Fail(at, fmt::format("the level has no character \"{}\"", lv.hints[i]));
            // Searches only the entries before i; getting the end of that range back means there
            // is no earlier match. With ["Boy", "Girl", "Boy"] the third entry finds index 0 and
            // fails.
            if (std::find(lv.hints.begin(), lv.hints.begin() + static_cast<long>(i), lv.hints[i]) !=
                lv.hints.begin() + static_cast<long>(i))
                r.Fail(at, fmt::format("\"{}\" twice", lv.hints[i]));
        }
        // With the two checks above, this makes the hints a reordering of the characters, each
        // named exactly once.
        for (const LevelCharSource& c : lv.chars)
            if (std::find(lv.hints.begin(), lv.hints.end(), c.name) == lv.hints.end())
                r.Fail("hints", fmt::format("\"{}\" has no hint; every character to place needs one", c.name));
    } else {
        for (const LevelCharSource& c : lv.chars) lv.hints.push_back(c.name);
    }
    return lv;
}

// A missing key gives an empty list, so the section is optional. The integer test comes before the
// range test so that 12.5 is refused rather than cut to 12 by get<int>.
std::vector<int> LevelList(const SourceReader& r, const Json& root, const std::string& key) {
    std::vector<int> out;
    if (!root.contains(key)) return out;
    const Json& v = root[key];
    if (!v.is_array()) r.Fail(key, "expected a list of level numbers");
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number_integer() || v[i].get<int>() < 1 || v[i].get<int>() > TOTAL_LEVELS)
            r.Fail(fmt::format("{}[{}]", key, i), "expected a level number 1..70");
        out.push_back(v[i].get<int>());
    }
    return out;
}

} // namespace

LevelSet ReadLevelSources(const BakeContext& ctx) {
    const auto chapters = ReadChapters(ctx);
    LevelSet set;
    {
        // Reads the chapter file a second time, for the sounds; ReadChapters has already checked
        // its version.
        const Json root = ctx.ReadJson(CHAPTERS_FILE);
        SourceReader r(CHAPTERS_FILE);
        if (root.contains("levelSound")) {
            set.winSound = r.String(root["levelSound"], "win", "levelSound", "");
            set.loseSound = r.String(root["levelSound"], "lose", "levelSound", "");
        }
    }
    for (int n = 1; n <= TOTAL_LEVELS; ++n) set.levels.push_back(ReadLevel(ctx, n, chapters));
    const Json variants = ctx.ReadJson(VARIANTS_FILE);
    SourceReader r(VARIANTS_FILE);
    r.RequireVersion(variants);
    const Json& ads = r.Require(variants, "ads", "");
    if (!ads.is_array()) r.Fail("ads", "expected a list of {\"level\", \"win\": {character: pose}}");
    for (size_t i = 0; i < ads.size(); ++i) {
        const std::string at = fmt::format("ads[{}]", i);
        const Json& level = r.Require(ads[i], "level", at);
        if (!level.is_number_integer() || level.get<int>() < 1 || level.get<int>() > TOTAL_LEVELS)
            r.Fail(FieldPath(at, "level"), "expected a level number 1..70");
        AdsVariantSource v;
        v.level = level.get<int>();
        // Copied by value, so new winning poses leave the base level as it is. The range check
        // above keeps the index valid, and the copy's file and levelType remain those of the base
        // level.
        v.source = set.levels[static_cast<size_t>(v.level - 1)];
        if (ads[i].contains("win")) {
            const Json& win = ads[i]["win"];
            if (!win.is_object()) r.Fail(FieldPath(at, "win"), "expected {character: pose}");
            for (const auto& [name, pose] : win.items()) {
                const std::string field = FieldPath(FieldPath(at, "win"), name);
                auto c = std::find_if(v.source.chars.begin(), v.source.chars.end(),
                                      // named capture: clang 14 cannot capture a structured binding
                                      [&key = name](const LevelCharSource& ch) { return ch.name == key; });
                if (c == v.source.chars.end()) r.Fail(field, fmt::format("level {} has no \"{}\"", v.level, name));
                if (!pose.is_string()) r.Fail(field, "expected a pose name");
                auto p = std::find(c->poses.begin(), c->poses.end(), pose.get<std::string>());
                if (p == c->poses.end())
                    r.Fail(field, fmt::format("\"{}\" is not one of its poses", pose.get<std::string>()));
                if (p == c->poses.begin()) r.Fail(field, "the starting pose cannot win");
                // Replaces the character's whole winning list: ["wave", "sit"] with the variant
                // pose "sit" becomes ["sit"]. Characters the variant does not name keep the
                // level's winning poses.
                c->win = {pose.get<std::string>()};
            }
        }
        set.ads.push_back(std::move(v));
    }
    set.noIntro = LevelList(r, variants, "noIntro");
    return set;
}

} // namespace figura::bake

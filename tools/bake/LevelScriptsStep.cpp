// The "behaviours" section of a level source (all keys optional):
//   "spot": [x, y]                     the bonus spot leading to the level's advertisement variant
//   "spider": {"top": [x, y], "hang": h}  a spider hanging h units under the top of its drawn thread
//   "hidden": ["Prop1_lamp"]            objects of the level that start inactive (a delayed spawner shows them)
//   "scripts": [{"on": "Prop1_lamp", "type": "SwapSprite", "fields": {...}}]
//                                      script components; "on" names a child of the level (default: a
//                                      "Scripts" object of their own)
//   "onWin": [{"target", "component", "operation"}]   calls added to the level's win events
// The spot, the scripts and the extra win calls belong to the level as first played; the advertisement
// variant keeps the spider and records its visit instead.
#include "tools/bake/AtlasPacker.h"
#include "tools/bake/LevelScripts.h"
#include "tools/bake/LevelSource.h"
#include "tools/bake/Paint.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

namespace figura::bake {

// named, not anonymous: the baker's sources are compiled together and share helper names
namespace level_scripts {

// Builds a level's extra objects, components and win calls as JSON and edits them into the root
// object of an already baked level. Add drives it: it reads the level's source file again, bakes
// the shared art, then applies the spider, the spot, the hidden objects, the scripts and the win
// calls in that order. Objects refer to each other by name, and Child finds them in the root, so
// what a source names must be there before its step runs. The code after a check relies on
// SourceReader::Fail not returning.
constexpr const char* ATLAS = "Atlases/LevelScripts";
constexpr const char* SPOT_SKELETON = "Skeletons/BonusSpot";
constexpr const char* THREAD = "Levels/Parts/SpiderThread";
constexpr double SPOT_RADIUS = 0.42;
constexpr int SPOT_ORDER = 60;
constexpr int SPIDER_ORDER = 70;
constexpr int ADS_LEVEL = 1;

// AddScripts rejects a type that is not listed here, so a misspelt name stops the bake; a new
// script class needs its name added before a source can use it.
const std::set<std::string, std::less<>> SCRIPT_TYPES{
    "Level_1_Delay",  "Level_21_Delay", "Level_31",   "Level_16_Delay", "Level_18_Delay",
    "Level_41_Delay", "Level_11",       "Level_12",   "Level_15_Sp",    "Level_16",
    "Level_18",       "Level_43",       "SwapSprite", "RotateSprite",   "LevelAction"};

Json V(double x, double y) { return Json::array({x, y}); }

// The picture is 96 pixels square and the skeleton shows it 0.96 units wide, so 100 pixels make a
// unit; a new size here needs the width and height in BakeScriptArt changed with it.
Surface Gift() {
    const int s = 96;
    Surface img = NewSurface(s, s);
    cairo_t* cr = cairo_create(img.get());
    // a soft halo so the spot reads as something to tap
    cairo_pattern_t* halo = cairo_pattern_create_radial(48, 50, 10, 48, 50, 47);
    cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.95, 0.6, 0.75);
    cairo_pattern_add_color_stop_rgba(halo, 1, 1, 0.95, 0.6, 0);
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    RoundRectPath(cr, 22, 40, 52, 40, 6);
    SetColor(cr, {0.88, 0.25, 0.3, 1});
    cairo_fill_preserve(cr);
    SetColor(cr, {0.35, 0.08, 0.12, 1});
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    RoundRectPath(cr, 18, 30, 60, 14, 4);
    SetColor(cr, {0.95, 0.35, 0.38, 1});
    cairo_fill_preserve(cr);
    SetColor(cr, {0.35, 0.08, 0.12, 1});
    cairo_stroke(cr);
    SetColor(cr, {1, 0.84, 0.3, 1});
    cairo_rectangle(cr, 43, 30, 10, 50);
    cairo_fill(cr);
    for (int side : {-1, 1}) {
        // The squashed scale is needed only while the arc is added. Cairo keeps the path across a
        // restore, so the circle of radius 7 is filled as an ellipse reaching 9.8 pixels sideways
        // and 5.6 up and down, centred at x 38 and 58.
        cairo_save(cr);
        cairo_translate(cr, 48 + side * 10, 24);
        cairo_scale(cr, 1.4, 0.8);
        cairo_arc(cr, 0, 0, 7, 0, 2 * PI);
        cairo_restore(cr);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return img;
}

Surface AdTag() {
    const int w = 48, h = 30;
    Surface img = NewSurface(w, h);
    cairo_t* cr = cairo_create(img.get());
    RoundRectPath(cr, 2, 2, w - 4, h - 4, 7);
    SetColor(cr, {0.18, 0.55, 0.95, 1});
    cairo_fill_preserve(cr);
    SetColor(cr, {1, 1, 1, 1});
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // a play mark: the spot costs one video
    cairo_move_to(cr, 19, 8);
    cairo_line_to(cr, 32, 15);
    cairo_line_to(cr, 19, 22);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    return img;
}

Surface Spider() {
    const int s = 72;
    Surface img = NewSurface(s, s);
    cairo_t* cr = cairo_create(img.get());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, {0.16, 0.13, 0.2, 1});
    cairo_set_line_width(cr, 3.5);
    for (int side : {-1, 1})
        for (int i = 0; i < 4; ++i) {
            // Worked example for the right side: leg 0 runs from (36, 30) over a knee at (54, 22)
            // to a foot at (64, 36), and leg 3 from (36, 48) over (58, 49) to (67, 63), which
            // still fits the 72-pixel picture.
            const double y = 30 + i * 6;
            cairo_move_to(cr, 36, y);
            cairo_line_to(cr, 36 + side * (18 + (i % 2) * 4), y - 8 + i * 3);
            cairo_line_to(cr, 36 + side * (28 + i), y + 6 + i * 3);
            cairo_stroke(cr);
        }
    // The body and head come after the legs so that they cover the legs' inner ends.
    cairo_arc(cr, 36, 40, 14, 0, 2 * PI);
    cairo_fill(cr);
    cairo_arc(cr, 36, 24, 9, 0, 2 * PI);
    cairo_fill(cr);
    for (int side : {-1, 1}) {
        SetColor(cr, {1, 1, 1, 1});
        cairo_arc(cr, 36 + side * 4, 23, 3.2, 0, 2 * PI);
        cairo_fill(cr);
        SetColor(cr, {0.1, 0.1, 0.1, 1});
        cairo_arc(cr, 36 + side * 4, 23.5, 1.5, 0, 2 * PI);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return img;
}

/// The shared pictures, the bonus spot's skeleton and the spider's thread, once per bake pass.
void BakeScriptArt(BakeContext& ctx) {
    // Only the atlas name is looked up, and it stands for the skeleton and the thread as well,
    // because all three are written by the same call.
    if (ctx.made.contains(std::string(ATLAS) + ".json")) return;
    AtlasPacker packer;
    packer.Add("spot-gift", Gift(), {0.5, 0.5}, 100);
    packer.Add("spot-ad", AdTag(), {0.5, 0.5}, 100);
    packer.Add("spider", Spider(), {0.5, 0.5}, 100);
    packer.Write(ctx, ATLAS, "levels/Chapters.json");

    // "ad-on": the gift bobs with its video tag; "ad-off": paid for, the tag is gone
    const Json bob = {
        {"rotate",
         Json::array({{{"time", 0}, {"value", -4}}, {{"time", 0.6}, {"value", 4}}, {{"time", 1.2}, {"value", -4}}})},
        {"scale", Json::array({{{"time", 0}, {"x", 1}, {"y", 1}},
                               {{"time", 0.6}, {"x", 1.06}, {"y", 1.06}},
                               {{"time", 1.2}, {"x", 1}, {"y", 1}}})}};
    // The tag's slot hangs on the gift bone, so it swings and grows with the gift and needs no
    // movement keys of its own. Both animations share bob, whose first and last keys are equal, so
    // the loop of 1.2 seconds closes without a jump.
    Json skeleton{{"version", 1},
                  {"atlas", ATLAS},
                  {"defaultMix", 0.1},
                  {"bones", Json::array({{{"name", "root"}}, {{"name", "gift"}, {"parent", "root"}}})},
                  {"slots", Json::array({{{"name", "gift"}, {"bone", "gift"}, {"attachment", "spot-gift"}},
                                         {{"name", "tag"}, {"bone", "gift"}, {"attachment", "spot-ad"}}})},
                  {"skins",
                   {{"default",
                     {{"gift", {{"spot-gift", {{"width", 0.96}, {"height", 0.96}}}}},
                      {"tag", {{"spot-ad", {{"x", 0.3}, {"y", -0.3}, {"width", 0.48}, {"height", 0.3}}}}}}}}},
                  {"animations",
                   {{"ad-on", {{"duration", 1.2}, {"bones", {{"gift", bob}}}}},
                    {"ad-off",
                     {{"duration", 1.2},
                      {"bones", {{"gift", bob}}},
                      {"slots", {{"tag", {{"attachment", Json::array({{{"time", 0}, {"name", ""}}})}}}}}}}}}};
    ctx.WriteJson(std::string(SPOT_SKELETON) + ".json", skeleton);

    // One order below the spider, 69 against 70, so the body covers the end of the thread.
    Json line{{"width", 0.025}, {"color", "#f4f1ea"}, {"sortingOrder", SPIDER_ORDER - 1}};
    ctx.WriteJson(std::string(THREAD) + ".json",
                  Json{{"version", 1},
                       {"root",
                        {{"name", "SpiderThread"},
                         {"components", Json::array({{{"type", "LineRenderer"}, {"fields", line}}})}}}});
}

Json Node(const std::string& name, double x, double y) { return Json{{"name", name}, {"position", V(x, y)}}; }
Json Comp(const char* type, Json fields) { return Json{{"type", type}, {"fields", std::move(fields)}}; }

// Checks shape before range, since v[0] and v[1] may be read only once the size is known to be 2.
// The limits are inclusive: [3.2, -6] passes, [3.3, 0] fails.
std::array<double, 2> Point(const SourceReader& r, const Json& v, const std::string& field) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) r.Fail(field, "expected [x, y]");
    const std::array<double, 2> p{v[0].get<double>(), v[1].get<double>()};
    if (std::abs(p[0]) > 3.2 || std::abs(p[1]) > 6) r.Fail(field, "lies off the screen");
    return p;
}

// Looks at direct children only and returns the first match, or null. The pointer leads into the
// children array, so adding another child can leave it dangling; use it before the next push_back.
Json* Child(Json& root, std::string_view name) {
    for (Json& c : root["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

/// A prop the source places: it is missing from the level only when the scenery was not baked.
bool DeclaredProp(const LevelSource& level, std::string_view name) {
    // The names count from 1 in list order: a first prop "lamp" is "Prop1_lamp". Reordering a
    // source's props therefore changes the names its behaviours must use.
    for (size_t i = 0; i < level.props.size(); ++i)
        if (name == fmt::format("Prop{}_{}", i + 1, level.props[i].prop)) return true;
    return false;
}

Json SpotNode(std::array<double, 2> at) {
    Json spot = Node("BonusSpot", at[0], at[1]);
    spot["components"] = Json::array({Comp("SpriteRenderer", {{"sortingOrder", SPOT_ORDER - 1}}),
                                      Comp("CircleCollider2D", {{"isTrigger", true}, {"radius", SPOT_RADIUS}}),
                                      Comp("LevelAction", Json::object())});
    Json badge = Node("Badge", 0, 0);
    badge["components"] = Json::array({Comp("SkeletonAnimation", {{"skeletonData", SPOT_SKELETON},
                                                                  {"initialAnimation", "ad-on"},
                                                                  {"loop", true},
                                                                  {"sortingOrder", SPOT_ORDER}})});
    spot["children"] = Json::array({badge});
    return spot;
}

// Adds the thread's top, the spider and the object that animates them as three children of the
// level. With top [1, 4] and no "hang", the default of 0.8 puts the spider at [1, 3.2].
void AddSpider(const SourceReader& r, const Json& spider, Json& root) {
    const std::array<double, 2> top = Point(r, r.Require(spider, "top", "behaviours.spider"), "behaviours.spider.top");
    const double hang = r.Number(spider, "hang", "behaviours.spider", 0.8);
    if (hang <= 0 || hang > 3) r.Fail("behaviours.spider.hang", "expected a length between 0 and 3");
    Json topNode = Node("SpiderThreadTop", top[0], top[1]);
    Json body = Node("Spider", top[0], top[1] - hang);
    body["components"] = Json::array(
        {Comp("SpriteRenderer", {{"sprite", std::string(ATLAS) + "#spider"}, {"sortingOrder", SPIDER_ORDER}})});
    Json holder = Node("SpiderAnim", 0, 0);
    // These texts must stay equal to the node names above and to the path BakeScriptArt writes the
    // thread under, as they are the only link between the objects.
    holder["components"] = Json::array(
        {Comp("Level_59_SpecialAnim",
              {{"objectToMove", "Spider"}, {"webTemplate", THREAD}, {"webStartPoint", "SpiderThreadTop"}})});
    root["children"].push_back(std::move(topNode));
    root["children"].push_back(std::move(body));
    root["children"].push_back(std::move(holder));
}

// Appends the components in list order. Several entries may name the same object, and entries
// without "on" share one "Scripts" object, created by the first of them and found by Child for the
// rest.
void AddScripts(const SourceReader& r, const LevelSource& level, const Json& list, Json& root) {
    if (!list.is_array()) r.Fail("behaviours.scripts", "expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = fmt::format("behaviours.scripts[{}]", i);
        const std::string type = r.String(list[i], "type", at);
        if (!SCRIPT_TYPES.contains(type)) r.Fail(FieldPath(at, "type"), fmt::format("unknown script \"{}\"", type));
        const std::string on = r.String(list[i], "on", at, "Scripts");
        Json fields = list[i].value("fields", Json::object());
        if (!fields.is_object()) r.Fail(FieldPath(at, "fields"), "expected an object");
        Json* node = Child(root, on);
        // The type and the fields were checked before this, so a bad entry is reported even when
        // its prop is left out of the bake.
        if (!node && on != "Scripts" && DeclaredProp(level, on)) continue;
        if (!node && on != "Scripts") r.Fail(FieldPath(at, "on"), fmt::format("the level has no object \"{}\"", on));
        if (!node) {
            root["children"].push_back(Node("Scripts", 0, 0));
            // Taken after the push, as growing the array can move its elements.
            node = &root["children"].back();
        }
        if (!node->contains("components")) (*node)["components"] = Json::array();
        (*node)["components"].push_back(Json{{"type", type}, {"fields", std::move(fields)}});
    }
}

/// The tutorial levels: a tap on the tutorial character arms the checker that hides the hand after a drag.
void AddTutorialChecker(Json& root) {
    if (!Child(root, "Tutorial")) return;
    Json checker = Node("TutorialChecker", 0, 0);
    checker["components"] = Json::array({Comp("TutorialChecker", Json::object())});
    root["children"].push_back(std::move(checker));
    // The root's first component is taken to be the level's own, holding charList and the win
    // events in its fields; Add relies on the same position for "onWin".
    const Json& level = root["components"][0]["fields"];
    if (!level.contains("charList") || level["charList"].empty()) return;
    Json* ch = Child(root, level["charList"][0].get<std::string>());
    if (!ch) return;
    for (Json& c : (*ch)["components"])
        if (c.value("type", "") == "CharController")
            c["fields"]["OnFirstPosSetEvent"].push_back(Json{
                {"target", "TutorialChecker"}, {"component", "TutorialChecker"}, {"operation", "HasClickedTheChar"}});
}

void Add(BakeContext& ctx, const LevelSource& level, const std::string& resource, int levelType, Json& root) {
    // The type and the name must agree: "Level_12_Ads" with type 1 counts as a variant, "Level_12"
    // does not.
    const bool ads = levelType == ADS_LEVEL && resource.ends_with("_Ads");
    // Appended at the back, so the level's component stays at index 0. This and the tutorial step
    // come before the early return because they also apply to levels without a "behaviours"
    // section.
    if (ads) root["components"].push_back(Comp("LevelAds", Json::object()));
    if (!ads) AddTutorialChecker(root);
    // An advertisement variant's source is a copy of its level's, file path included, so both read
    // the same section.
    const Json source = ctx.ReadJson(level.file);
    const auto it = source.find("behaviours");
    if (it == source.end()) return;
    const SourceReader r(level.file);
    const Json& b = *it;
    if (!b.is_object()) r.Fail("behaviours", "expected an object");
    BakeScriptArt(ctx);
    if (b.contains("spider")) AddSpider(r, b["spider"], root);
    if (ads) return;
    if (b.contains("spot")) root["children"].push_back(SpotNode(Point(r, b["spot"], "behaviours.spot")));
    // Runs after the spider and the spot, whose objects can thus be hidden by name too, but before
    // AddScripts adds the shared "Scripts" object.
    if (b.contains("hidden")) {
        if (!b["hidden"].is_array()) r.Fail("behaviours.hidden", "expected a list of object names");
        for (size_t i = 0; i < b["hidden"].size(); ++i) {
            const Json& name = b["hidden"][i];
            Json* node = name.is_string() ? Child(root, name.get<std::string>()) : nullptr;
            if (!node && name.is_string() && DeclaredProp(level, name.get<std::string>())) continue;
            if (!node) r.Fail(fmt::format("behaviours.hidden[{}]", i), "the level has no such object");
            (*node)["active"] = false;
        }
    }
    if (b.contains("scripts")) AddScripts(r, level, b["scripts"], root);
    if (b.contains("onWin")) {
        if (!b["onWin"].is_array()) r.Fail("behaviours.onWin", "expected a list of calls");
        // Extends the calls the level already has; with none there, the first push_back turns the
        // missing entry into a list.
        Json& onWin = root["components"][0]["fields"]["OnWinEvent"];
        for (const Json& call : b["onWin"]) onWin.push_back(call);
    }
}

} // namespace level_scripts

void AddLevelScripts(BakeContext& ctx, const LevelSource& level, const std::string& resource, int levelType,
                     Json& root) {
    level_scripts::Add(ctx, level, resource, levelType, root);
}

} // namespace figura::bake

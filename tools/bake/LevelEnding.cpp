// The "ending" section of a level source: which ending component closes the level, the win event that starts
// it, the playfield pictures it fades, and its own pieces (scenery props and figures, inactive until the ending
// when they are the ending object). Figures are skeletons baked from a character rig with the animations the
// section names, each drawn from a pose of the library.
//
//   "ending": {"component": "LevelEndAnim_38", "on": "OnWinEvent", "fadeDuration": 0.5,
//              "fade": ["Shape", "Prop1_car"], "characters": ["Boy"],
//              "first": {"pose": "bow", "form": "win"}, "second": {"pose": "reach-up"},
//              "object": "EndingFly", "figure": "Policeman", "firstAnim": "...", "secondAnim": "...",
//              "pieces": [{"name": "Policeman", "rig": "Policeman", "at": [x, y], "scale": 0.8, "idle": "a",
//                          "animations": [{"name": "a", "pose": "stand", "kind": "pose"}]},
//                         {"name": "EndingFly", "prop": "balloons", "at": [x, y], "children": [...],
//                          "falls": true, "skin": true, "active": false, "order": 80}]}
#include "tools/bake/LevelEnding.h"

#include "tools/bake/CharacterBake.h"
#include "tools/bake/Rig.h"
#include "tools/bake/Scenery.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace figura::bake {

namespace {

// Turns the ending section into nodes, components and an event call in the level's JSON tree,
// checking each value on the way. AddLevelEnding first picks a row of KINDS, which decides the
// fields to write, then has PieceNode build the pieces and append them to the root. PieceNode also
// records paths and animation names in EndingPieces, and the later keys are resolved against that
// record. The pieces must therefore be in the tree before the fade list and the ending object are
// looked up. Last come the ending component and its call from the chosen win event.
constexpr int FIGURE_ORDER = 90; ///< behind the level's characters, in front of the scenery
constexpr int PROP_ORDER = 80;

// One row of the table of ending components. The flags are independent, and each one switches on a
// block of AddLevelEnding that reads its own keys from the section. figureField is used only when
// figure is true.
struct EndingKind {
    const char* component;
    bool namedObject; ///< the ending object is picked from a list by name
    bool figure;      ///< has a second figure, and its field
    const char* figureField;
    bool characterAnims; ///< first / second animation of the characters
    bool objectAnims;    ///< first / second animation of the ending object's skeleton
    bool fadeDuration;
};

// The component and figureField strings are written to the baked level exactly as spelled here.
// LevelEndAnim_38, for example, gets its object as a single path, its figure's path under
// "extraSkeletonAnimation" and an optional fadeDuration, but no animation names.
constexpr EndingKind KINDS[] = {
    {"LevelEndAnim", true, false, "", true, false, false},
    {"LevelEndAnim_8", true, true, "secondrayObjectSkeletonAnim", true, false, true},
    {"LevelEndAnim_24", false, false, "", false, false, true},
    {"LevelEndAnim_38", false, true, "extraSkeletonAnimation", false, false, true},
    {"LevelEndAnim_40", false, false, "", false, true, true},
    {"LevelEndAnim_64", false, false, "", false, false, true},
};

constexpr const char* EVENTS[] = {"OnWinEvent", "OnSpecialWinEvent", "OnSpecialWinPreBlockEvent"};

Json EndingV(const std::array<double, 2>& v) { return Json::array({v[0], v[1]}); }

// The shape is checked before either element is read, so a short list or a text coordinate is
// reported under its field name. Whole numbers are accepted as well as fractions.
std::array<double, 2> EndingPair(const SourceReader& r, const Json& v, const std::string& field) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) r.Fail(field, "expected [x, y]");
    return {v[0].get<double>(), v[1].get<double>()};
}

// The match is exact and case-sensitive. The lookup relies on Fail not returning, since the
// iterator is dereferenced right after it.
AnimRequest::Kind KindOf(const SourceReader& r, const std::string& kind, const std::string& field) {
    static const std::map<std::string, AnimRequest::Kind> kinds{{"pose", AnimRequest::Kind::Pose},
                                                                {"win", AnimRequest::Kind::Win},
                                                                {"lose", AnimRequest::Kind::Lose},
                                                                {"before-lose", AnimRequest::Kind::BeforeLose}};
    const auto it = kinds.find(kind);
    if (it == kinds.end()) r.Fail(field, "expected \"pose\", \"win\", \"lose\" or \"before-lose\"");
    return it->second;
}

/// The name of one of a character's own animations: its pose "p<i>" in the "pose", "win" or "lose" form.
std::string CharacterAnim(const SourceReader& r, const LevelSource& lv, const LevelCharSource& c, const Json& v,
                          const std::string& field) {
    if (!v.is_object()) r.Fail(field, "expected {\"pose\", \"form\"}");
    const std::string pose = r.String(v, "pose", field);
    // The position in the character's own pose list, counted from 0, becomes the number in the
    // animation name, so reordering that list changes the names.
    const auto at = std::find(c.poses.begin(), c.poses.end(), pose);
    if (at == c.poses.end())
        r.Fail(FieldPath(field, "pose"), fmt::format("\"{}\" is not one of {}'s poses", pose, c.name));
    const std::string form = r.String(v, "form", field, "pose");
    // Chapter 2, level 8, code "b" and the third pose give "z-s2-08-b-p2"; the form "win" makes it
    // "z-s2-08-b-p2-win". The name must match what the character's own bake produced.
    const std::string base = fmt::format("z-s{}-{:02d}-{}-p{}", lv.chapter, lv.level, c.code, at - c.poses.begin());
    if (form == "pose") return base;
    if (form == "win" || form == "lose") return base + "-" + form;
    r.Fail(FieldPath(field, "form"), "expected \"pose\", \"win\" or \"lose\"");
}

// Filled by PieceNode through the whole recursion and read by AddLevelEnding afterwards. The two
// maps have different keys: a name is first turned into a path through paths, and that path then
// finds the animations.
struct EndingPieces {
    std::map<std::string, std::string> paths;                   ///< piece name -> path below the root
    std::map<std::string, std::vector<std::string>> animations; ///< figure path -> its animations
};

// Builds the node of one piece and, by calling itself, those of its children, passing its own path
// down as their prefix. A "Policeman" under "EndingFly" gets the path "EndingFly/Policeman". The
// caller attaches the returned node; only out and the bake context are changed on the way.
Json PieceNode(BakeContext& ctx, const SourceReader& r, const LevelSource& lv, const Json& v, const std::string& field,
               const std::string& parentPath, EndingPieces& out) {
    const std::string name = r.String(v, "name", field);
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    // Names must be unique over all pieces, nested ones included, because the section refers to a
    // piece by its bare name. Registering before the children are built also stops a child from
    // reusing its parent's name.
    if (out.paths.contains(name)) r.Fail(FieldPath(field, "name"), fmt::format("\"{}\" twice", name));
    out.paths[name] = path;
    Json node{{"name", name}, {"position", EndingV(EndingPair(r, r.Require(v, "at", field), FieldPath(field, "at")))}};
    const double scale = r.Number(v, "scale", field, 1);
    // Both limits are excluded. Written as a negated range, the test rejects NaN too.
    if (!(scale > 0.05 && scale < 10)) r.Fail(FieldPath(field, "scale"), "expected 0.05..10");
    node["scale"] = Json::array({scale, scale});
    if (v.contains("active")) node["active"] = v["active"].get<bool>();
    Json comps = Json::array();
    // The two sides are equal when both keys are given or neither is, so this one test catches
    // both mistakes.
    if (v.contains("prop") == v.contains("rig")) r.Fail(field, "expected either \"prop\" or \"rig\"");
    const int order = static_cast<int>(r.Number(v, "order", field, v.contains("rig") ? FIGURE_ORDER : PROP_ORDER));
    if (v.contains("prop")) {
        const std::string prop = r.String(v, "prop", field);
        // checked against the props this bake drew (a bake of the levels alone keeps the earlier sheet)
        const std::string sheet = SceneryPropsAtlas(CurrentScenery()) + "#";
        // The sprite keys are sorted, so lower_bound lands on the first key at or after
        // "<atlas>#". Only if that key carries the prefix has this bake drawn the sheet, and only
        // then does a missing prop count as an error.
        const auto drawn = ctx.sprites.lower_bound(sheet);
        if (drawn != ctx.sprites.end() && drawn->first.starts_with(sheet) && !ctx.sprites.contains(sheet + prop))
            r.Fail(FieldPath(field, "prop"), fmt::format("the scenery has no prop \"{}\"", prop));
        const std::string sprite = SceneryPropSprite(ctx, lv.chapter, prop);
        comps.push_back({{"type", "SpriteRenderer"},
                         {"fields", {{"sprite", sprite}, {"flipX", v.value("flip", false)}, {"sortingOrder", order}}}});
    } else {
        const std::string rigName = r.String(v, "rig", field);
        const Rig rig = LoadRig(ctx, rigName);
        const Json& list = r.Require(v, "animations", field);
        if (!list.is_array() || list.empty()) r.Fail(FieldPath(field, "animations"), "expected a list of animations");
        std::vector<AnimRequest> requests;
        // Creates the entry for this figure. A prop never gets one, which is how the check of the
        // ending object's animations later tells that it has none.
        std::vector<std::string>& names = out.animations[path];
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = fmt::format("{}.animations[{}]", field, i);
            AnimRequest a{r.String(list[i], "name", at), r.String(list[i], "pose", at),
                          KindOf(r, r.String(list[i], "kind", at, "pose"), FieldPath(at, "kind"))};
            if (!rig.poses.contains(a.pose))
                r.Fail(FieldPath(at, "pose"), fmt::format("{} has no pose \"{}\"", rigName, a.pose));
            // The name is copied before the request is moved away on the next line; the other
            // order would read a moved-from string.
            names.push_back(a.name);
            requests.push_back(std::move(a));
        }
        const std::string idle = r.String(v, "idle", field, "");
        if (!idle.empty() && std::find(names.begin(), names.end(), idle) == names.end())
            r.Fail(FieldPath(field, "idle"), fmt::format("\"{}\" is not one of its animations", idle));
        // The skeleton is named after level and piece, as in "L08_Policeman" for level 8. All
        // poses and the idle name have been checked by now, so bad data stops before the bake.
        const std::string skeleton = BakeSkeleton(ctx, rig, fmt::format("L{:02d}_{}", lv.level, name), requests);
        comps.push_back(
            {{"type", "SkeletonAnimation"},
             {"fields",
              {{"skeletonData", skeleton}, {"initialAnimation", idle}, {"loop", true}, {"sortingOrder", order}}}});
    }
    // a figure of the main character wears the player's shop skin
    if (v.value("skin", false)) {
        if (!v.contains("rig")) r.Fail(FieldPath(field, "skin"), "only a figure wears a skin");
        comps.push_back({{"type", "SkinLoop"}, {"fields", Json::object()}});
    }
    // The component is given the path of the very piece it sits on.
    if (v.value("falls", false)) comps.push_back({{"type", "Level_64_Apple"}, {"fields", {{"objectToFadeIn", path}}}});
    node["components"] = std::move(comps);
    if (v.contains("children")) {
        const Json& kids = v["children"];
        if (!kids.is_array()) r.Fail(FieldPath(field, "children"), "expected a list of pieces");
        Json children = Json::array();
        // The field text grows with the depth, as in "ending.pieces[1].children[0]", so an error
        // points to the exact piece.
        for (size_t i = 0; i < kids.size(); ++i)
            children.push_back(PieceNode(ctx, r, lv, kids[i], fmt::format("{}.children[{}]", field, i), path, out));
        node["children"] = std::move(children);
    }
    return node;
}

/// The node at `path` below `root`, or null.
const Json* FindNode(const Json& root, const std::string& path) {
    const Json* at = &root;
    size_t from = 0;
    // Takes one path part per round. For "EndingFly/Policeman" the first round finds "EndingFly"
    // and moves from to 10; the second finds no slash and stops. The result points into root's own
    // tree, so it must not be kept across changes to it.
    while (from <= path.size()) {
        const size_t slash = path.find('/', from);
        const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        const Json* next = nullptr;
        // The scan does not stop at a match, so among siblings of the same name the last one wins.
        if (at->contains("children"))
            for (const Json& c : (*at)["children"])
                if (c.value("name", "") == part) next = &c;
        if (!next) return nullptr;
        at = next;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return at;
}

bool HasComponent(const Json& node, const char* type) {
    if (!node.contains("components")) return false;
    return std::any_of(node["components"].begin(), node["components"].end(),
                       [&](const Json& c) { return c.value("type", "") == type; });
}

} // namespace

void AddLevelEnding(BakeContext& ctx, const LevelSource& lv, Json& root) {
    // The section is read from the level's source file here. A level without it returns before
    // root is touched.
    const Json source = ctx.ReadJson(lv.file);
    if (!source.contains("ending")) return;
    const SourceReader r(lv.file);
    const Json& e = source["ending"];
    const std::string at = "ending";
    if (!e.is_object()) r.Fail(at, "expected an object");

    const std::string component = r.String(e, "component", at);
    const auto kind =
        std::find_if(std::begin(KINDS), std::end(KINDS), [&](const EndingKind& k) { return component == k.component; });
    if (kind == std::end(KINDS))
        r.Fail(FieldPath(at, "component"), fmt::format("\"{}\" is not an ending component", component));
    const std::string on = r.String(e, "on", at, "OnWinEvent");
    if (std::find(std::begin(EVENTS), std::end(EVENTS), on) == std::end(EVENTS))
        r.Fail(FieldPath(at, "on"), "expected \"OnWinEvent\", \"OnSpecialWinEvent\" or \"OnSpecialWinPreBlockEvent\"");

    EndingPieces pieces;
    // Pieces are appended after the level's own children, so they come last in the list FindNode
    // searches.
    Json& children = root["children"];
    if (e.contains("pieces")) {
        const Json& list = e["pieces"];
        if (!list.is_array()) r.Fail(FieldPath(at, "pieces"), "expected a list of pieces");
        for (size_t i = 0; i < list.size(); ++i)
            children.push_back(PieceNode(ctx, r, lv, list[i], fmt::format("{}.pieces[{}]", at, i), "", pieces));
    }
    // Turns the piece name under a key of the section into its path below the root. Nested pieces
    // are given by bare name too, without their parents.
    auto piecePath = [&](const char* key) {
        const std::string name = r.String(e, key, at);
        const auto it = pieces.paths.find(name);
        if (it == pieces.paths.end())
            r.Fail(FieldPath(at, key), fmt::format("\"{}\" is not one of the ending's pieces", name));
        return it->second;
    };

    Json fields = Json::object();
    Json sprites = Json::array();
    if (e.contains("fade")) {
        const Json& fade = e["fade"];
        if (!fade.is_array()) r.Fail(FieldPath(at, "fade"), "expected a list of object paths");
        for (size_t i = 0; i < fade.size(); ++i) {
            const std::string f = fmt::format("{}.fade[{}]", at, i);
            if (!fade[i].is_string()) r.Fail(f, "expected an object path");
            // The search covers the whole tree, so a fade path may name one of the level's own
            // pictures or a piece just added. The node itself must carry the SpriteRenderer; one
            // on a child does not count.
            const Json* node = FindNode(root, fade[i].get<std::string>());
            if (!node || !HasComponent(*node, "SpriteRenderer"))
                r.Fail(f, fmt::format("the level has no picture \"{}\"", fade[i].get<std::string>()));
            sprites.push_back(fade[i]);
        }
    }
    fields["spriteRenderers"] = std::move(sprites);

    std::vector<const LevelCharSource*> chars;
    if (e.contains("characters")) {
        const Json& list = e["characters"];
        if (!list.is_array()) r.Fail(FieldPath(at, "characters"), "expected a list of character names");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string f = fmt::format("{}.characters[{}]", at, i);
            const std::string name = list[i].is_string() ? list[i].get<std::string>() : "";
            const auto c = std::find_if(lv.chars.begin(), lv.chars.end(),
                                        [&](const LevelCharSource& ch) { return ch.name == name; });
            if (c == lv.chars.end()) r.Fail(f, fmt::format("the level has no character \"{}\"", name));
            chars.push_back(&*c);
        }
    } else {
        // Without a "characters" list the ending takes all characters of the level, in source
        // order.
        for (const LevelCharSource& c : lv.chars) chars.push_back(&c);
    }
    Json skeletons = Json::array();
    for (const LevelCharSource* c : chars) skeletons.push_back(c->name);
    fields["skeletonAnimations"] = std::move(skeletons);

    const std::string object = piecePath("object");
    // The lookup finds the node because piecePath accepts only pieces, which were added above. A
    // node without "active" counts as active, so the source has to say false explicitly.
    if (FindNode(root, object)->value("active", true))
        r.Fail(FieldPath(at, "object"), "the ending object must start inactive (\"active\": false)");
    // A piece "EndingFly" nested in "Sky" gives the list ["Sky/EndingFly"] plus the bare name
    // "EndingFly" to pick it by; the other kinds take the path as a plain string.
    if (kind->namedObject) {
        fields["objectsToActivate"] = Json::array({object});
        fields["objectNameCriteria"] = r.String(e, "object", at);
    } else {
        fields["objectsToActivate"] = object;
    }
    if (kind->figure) fields[kind->figureField] = piecePath("figure");
    if (kind->characterAnims) {
        // every character plays the same names: the section is for one-character endings
        if (chars.size() != 1) r.Fail(FieldPath(at, "characters"), "name exactly one character");
        fields["firstRequestedAnimName"] =
            CharacterAnim(r, lv, *chars.front(), r.Require(e, "first", at), FieldPath(at, "first"));
        fields["secondRequestedAnimName"] =
            CharacterAnim(r, lv, *chars.front(), r.Require(e, "second", at), FieldPath(at, "second"));
    }
    if (kind->objectAnims) {
        // Looked up by path, not by name. For a prop this yields an empty list, so whatever
        // animation is named fails below.
        const auto& names = pieces.animations[object];
        for (const char* key : {"firstAnim", "secondAnim"}) {
            const std::string name = r.String(e, key, at);
            if (std::find(names.begin(), names.end(), name) == names.end())
                r.Fail(FieldPath(at, key), fmt::format("the ending object has no animation \"{}\"", name));
        }
        fields["firstAnimName"] = r.String(e, "firstAnim", at);
        fields["secondAnimName"] = r.String(e, "secondAnim", at);
    }
    // Left out, the field is not written at all. A kind without this flag ignores the key, and
    // both 0 and 10 are allowed.
    if (kind->fadeDuration && e.contains("fadeDuration")) {
        const double d = r.Number(e, "fadeDuration", at);
        if (!(d >= 0 && d <= 10)) r.Fail(FieldPath(at, "fadeDuration"), "expected 0..10 seconds");
        fields["fadeDuration"] = d;
    }
    // The component goes on the root itself, which is why the event call below targets ".".
    root["components"].push_back({{"type", component}, {"fields", std::move(fields)}});

    for (Json& c : root["components"])
        if (c.value("type", "") == "Level") {
            // Indexing creates a missing event as null, which then becomes an empty list. Calls
            // already on the event stay, and the ending's call runs on from the end of that list.
            Json& list = c["fields"][on];
            if (!list.is_array()) list = Json::array();
            list.push_back({{"target", "."}, {"component", component}, {"operation", "PlaySpecialEndAnim"}});
        }
}

} // namespace figura::bake

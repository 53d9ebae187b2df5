// content/scene/Main.json -> Scenes/Main.json. The source is the engine's object description plus a few
// shorthands that keep screens readable:
//   "rect":   {"anchor" | "anchorMin"/"anchorMax", "pivot", "pos", "size", "stretch", "inset", "clip"}
//             (no size on an object with a sprite: the sprite's own size, times "nativeScale")
//   "image":  "sprite" or {"sprite", "color", "sliced", "preserveAspect", "raycast"}
//   "text":   "words" or {"text", "size", "color", "bold", "align", "wrap", "outline", "outlineWidth"}
//   "onClick": [{"call": "Type.Operation", "target": "path", "arg": ...}]  (a Button; "button" adds fields)
//   "press":  true or BaseButton fields: the button swells briefly first and runs its onClick calls after
//   "group":  CanvasGroup fields;  "tweens": [TweenAnimation fields]
// Sprites are atlas region names (or "@name" inside component fields); colours may be palette names.
// content/scene/prefabs/<Name>.json (object descriptions instantiated at run time, such as the level
// list's cells) use the same shorthands and become Prefabs/<Name>.json; inside them "." is their root.
// Every call target, sprite, sound ("Sounds/...") and prefab ("Prefabs/...") is checked here, so a typo
// fails the build instead of a run.
#include "tools/bake/BakeContext.h"
#include "tools/bake/Steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace figura::bake {

namespace {

// The source path is relative to the content folder. It is also the default name SceneBaker gives
// its error reader, which BakeDescription replaces with the description it is baking.
constexpr const char* SCENE_SOURCE = "scene/Main.json";
constexpr const char* PREFAB_DIR = "scene/prefabs";
constexpr const char* UI_ATLAS = "Atlases/UI";
constexpr const char* BOLD_FONT = "Fonts/DejaVuSans-Bold";

// Object rejects a key outside this set, so a new shorthand has to be added here as well as
// handled there. "note" is accepted but never copied to the output, which makes it a place for
// remarks in the source.
const std::set<std::string, std::less<>> OBJECT_KEYS = {
    "name", "active", "tag",  "layer",   "position", "rotation", "scale", "components", "children", "instance",
    "rect", "image",  "text", "onClick", "button",   "press",    "group", "tweens",     "note"};

// The numbers run row by row, three to a row: row * 3 + column. "lowerLeft" is row 2, column 0, so
// 6, and "right" is row 1, column 2, so 5.
const std::map<std::string, int, std::less<>> ALIGN = {{"upperLeft", 0}, {"upper", 1},  {"upperRight", 2},
                                                       {"left", 3},      {"center", 4}, {"right", 5},
                                                       {"lowerLeft", 6}, {"lower", 7},  {"lowerRight", 8}};

// Holds the state for baking one description. Collect records which components each object path
// has, Object then writes the baked tree and queues the calls it meets, and CheckCalls compares
// the queue with the record. BakeDescription makes a fresh one per file, so paths of one file are
// not visible to another.
struct SceneBaker {
    const BakeContext& ctx;
    SourceReader src{SCENE_SOURCE};
    // Borrowed from the JSON that BakeScene keeps alive while it bakes. It is null when UiArt.json
    // has no palette object, and then any colour that does not start with '#' fails.
    const Json* palette = nullptr;
    /// Prefab resource paths baked before the scene ("Prefabs/LevelRow").
    const std::set<std::string, std::less<>>* prefabs = nullptr;
    /// object path (below the root) -> component types it carries, from the source
    std::map<std::string, std::set<std::string>, std::less<>> objects;
    // A call waiting to be checked. The target is kept as it was written, and `field` is the place
    // in the source that an error message should point to.
    struct PendingCall {
        std::string target, component, field;
    };
    // Calls appends to this while Object walks the tree, and CheckCalls reads it when the walk is
    // over.
    std::vector<PendingCall> calls;

    // The root's path is empty, so its children get no leading slash: Join("", "Menu") is "Menu"
    // and Join("Menu", "Play") is "Menu/Play". Targets of calls are looked up in this same form.
    static std::string Join(const std::string& parent, const std::string& name) {
        return parent.empty() ? name : parent + "/" + name;
    }

    // Turns a sprite name into a resource path. A bare name belongs to the interface atlas, so
    // "Star" becomes "Atlases/UI#Star", while a name with a slash is taken as a full path. The
    // existence check covers paths that begin with the interface atlas; other paths pass through
    // unchecked.
    std::string Sprite(const std::string& name, const std::string& field) const {
        const std::string path = name.find('/') == std::string::npos ? std::string(UI_ATLAS) + "#" + name : name;
        if (path.rfind(UI_ATLAS, 0) == 0 && !ctx.sprites.contains(path))
            src.Fail(field, fmt::format("no sprite \"{}\" in the interface atlas", name));
        return path;
    }

    // Resolves a colour to the JSON value to store. A string without '#' has to be a palette name
    // and is replaced by the palette's entry. Everything else is parsed once just to reject bad
    // input, and the original value is returned, so the source's notation survives in the baked
    // file.
    Json Color(const Json& v, const std::string& field) const {
        if (v.is_string() && v.get<std::string>().rfind('#', 0) != 0) {
            const std::string name = v.get<std::string>();
            if (palette && palette->contains(name)) return (*palette)[name];
            src.Fail(field, fmt::format("\"{}\" is not a palette colour of ui/UiArt.json", name));
        }
        (void)src.Color(v, field);
        return v;
    }

    // Lists the components an object will have once baked. This has to match what Object emits: if
    // a shorthand adds a component there but not here, calls aimed at that component fail in
    // CheckCalls. Malformed entries in "components" are skipped without a word because Object
    // reports them with their position.
    static std::set<std::string> ImpliedTypes(const Json& o) {
        std::set<std::string> t;
        if (o.contains("rect")) t.insert("RectTransform");
        if (o.contains("image")) t.insert("Image");
        if (o.contains("text")) t.insert("Text");
        if (o.contains("onClick") || o.contains("button")) t.insert("Button");
        if (o.contains("press")) t.insert("BaseButton");
        if (o.contains("group")) t.insert("CanvasGroup");
        if (o.contains("tweens")) t.insert("TweenAnimation");
        if (auto it = o.find("components"); it != o.end() && it->is_array())
            for (const Json& c : *it)
                if (c.is_object() && c.contains("type") && c["type"].is_string())
                    t.insert(c["type"].get<std::string>());
        return t;
    }

    /// First pass: every object's path, so references may point forwards.
    void Collect(const Json& o, const std::string& where, const std::string& path) {
        if (!o.is_object()) src.Fail(where, "expected an object");
        // The root is stored under the empty path, which is what CheckCalls turns "." into.
        objects[path] = ImpliedTypes(o);
        auto it = o.find("children");
        if (it == o.end()) return;
        if (!it->is_array()) src.Fail(FieldPath(where, "children"), "expected a list");
        // One set per parent: the same name may appear under different parents, since their paths
        // differ.
        std::set<std::string> seen;
        for (size_t i = 0; i < it->size(); ++i) {
            const std::string w = fmt::format("{}.children[{}]", where, i);
            const std::string name = src.String((*it)[i], "name", w);
            // A slash inside a name would look like one more level in a path, and an empty name
            // would leave a path segment that a target cannot sensibly spell.
            if (name.empty() || name.find('/') != std::string::npos)
                src.Fail(FieldPath(w, "name"), "must be non-empty and without '/'");
            if (!seen.insert(name).second)
                src.Fail(FieldPath(w, "name"),
                         fmt::format("\"{}\" has a sibling of the same name; paths would be ambiguous", name));
            Collect((*it)[i], w, Join(path, name));
        }
    }

    // Gives the pixel size of the object's sprite, or {0, 0} when there is no image, no sprite
    // name or no such sprite. Rect treats a zero width as "no size known" and fails, so the zeros
    // never reach the output.
    std::array<int, 2> NativeSize(const Json& o) const {
        auto it = o.find("image");
        if (it == o.end()) return {0, 0};
        const Json& img = *it;
        const std::string name = img.is_string() ? img.get<std::string>() : img.value("sprite", std::string());
        if (name.empty()) return {0, 0};
        const std::string path = name.find('/') == std::string::npos ? std::string(UI_ATLAS) + "#" + name : name;
        auto s = ctx.sprites.find(path);
        return s == ctx.sprites.end() ? std::array<int, 2>{0, 0} : s->second;
    }

    // Checks the shape of a pair and returns the JSON unchanged, so whole numbers stay whole in
    // the baked file.
    Json Vec(const Json& v, const std::string& field) const {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            src.Fail(field, "expected [x, y]");
        return v;
    }

    // Builds the RectTransform in layers, where a later key replaces what an earlier one wrote:
    // first the stretch defaults, then anchors, pivot and position, then the size. Reordering the
    // steps changes which key wins.
    Json Rect(const Json& o, const std::string& where) const {
        const Json& r = o["rect"];
        const std::string w = FieldPath(where, "rect");
        if (!r.is_object()) src.Fail(w, "expected an object");
        static const std::set<std::string, std::less<>> keys = {
            "anchor", "anchorMin", "anchorMax", "pivot", "pos", "size", "stretch", "inset", "clip", "nativeScale"};
        for (auto it = r.begin(); it != r.end(); ++it)
            if (!keys.contains(it.key())) src.Fail(FieldPath(w, it.key()), "unknown rect key");
        Json f = Json::object();
        const bool stretch = r.value("stretch", false);
        if (stretch) {
            f["anchorMin"] = {0, 0};
            f["anchorMax"] = {1, 1};
            double l = 0, b = 0, rr = 0, t = 0;
            if (r.contains("inset")) {
                const Json& in = r["inset"];
                if (!in.is_array() || in.size() != 4)
                    src.Fail(FieldPath(w, "inset"), "expected [left, bottom, right, top]");
                for (const Json& e : in)
                    if (!e.is_number()) src.Fail(FieldPath(w, "inset"), "expected numbers");
                l = in[0].get<double>(), b = in[1].get<double>(), rr = in[2].get<double>(), t = in[3].get<double>();
            }
            // The size delta is relative to the parent's size, so insets shrink it, and the centre
            // moves by half the difference of opposite insets. An inset of [10, 0, 30, 20] gives a
            // delta of (-40, -20) and a position of (-10, -10).
            f["sizeDelta"] = {-(l + rr), -(b + t)};
            f["anchoredPosition"] = {(l - rr) / 2, (b - t) / 2};
        }
        // "anchor" sets both corners to one point. The two keys below can then move one corner
        // alone, also for a stretched rect: "stretch" with "anchorMax": [1, 0.5] fills the lower
        // half.
        if (r.contains("anchor")) f["anchorMin"] = f["anchorMax"] = Vec(r["anchor"], FieldPath(w, "anchor"));
        if (r.contains("anchorMin")) f["anchorMin"] = Vec(r["anchorMin"], FieldPath(w, "anchorMin"));
        if (r.contains("anchorMax")) f["anchorMax"] = Vec(r["anchorMax"], FieldPath(w, "anchorMax"));
        if (r.contains("pivot")) f["pivot"] = Vec(r["pivot"], FieldPath(w, "pivot"));
        if (r.contains("pos")) f["anchoredPosition"] = Vec(r["pos"], FieldPath(w, "pos"));
        // An explicit size also replaces the delta worked out from a stretch. Without either, the
        // sprite's size is used: a 120 by 80 sprite with "nativeScale" 0.5 becomes 60 by 40.
        if (r.contains("size")) {
            f["sizeDelta"] = Vec(r["size"], FieldPath(w, "size"));
        } else if (!stretch) {
            const auto n = NativeSize(o);
            if (n[0] == 0)
                src.Fail(FieldPath(w, "size"), "missing, and the object has no sprite to take its size from");
            const double k = src.Number(r, "nativeScale", w, 1.0);
            f["sizeDelta"] = {n[0] * k, n[1] * k};
        }
        if (r.contains("clip")) f["clipChildren"] = r["clip"];
        return Json{{"type", "RectTransform"}, {"fields", f}};
    }

    // A plain string is the sprite name and nothing else. The object form may leave the sprite
    // out, which gives an Image with no sprite field, for example a plain coloured box.
    Json Image(const Json& o, const std::string& where) const {
        const Json& img = o["image"];
        const std::string w = FieldPath(where, "image");
        Json f = Json::object();
        if (img.is_string()) {
            f["sprite"] = Sprite(img.get<std::string>(), w);
        } else if (img.is_object()) {
            static const std::set<std::string, std::less<>> keys = {"sprite", "color", "sliced", "preserveAspect",
                                                                    "raycast"};
            for (auto it = img.begin(); it != img.end(); ++it)
                if (!keys.contains(it.key())) src.Fail(FieldPath(w, it.key()), "unknown image key");
            if (img.contains("sprite")) f["sprite"] = Sprite(src.String(img, "sprite", w), FieldPath(w, "sprite"));
            if (img.contains("color")) f["color"] = Color(img["color"], FieldPath(w, "color"));
            // The type is written just for sliced images; otherwise the field is absent and the
            // component's own default applies.
            if (img.value("sliced", false)) f["type"] = 1;
            if (img.contains("preserveAspect")) f["preserveAspect"] = img["preserveAspect"];
            if (img.contains("raycast")) f["raycastTarget"] = img["raycast"];
        } else {
            src.Fail(w, "expected a sprite name or an object");
        }
        return Json{{"type", "Image"}, {"fields", f}};
    }

    Json Text(const Json& o, const std::string& where) const {
        const Json& t = o["text"];
        const std::string w = FieldPath(where, "text");
        // Texts start out white and ignore raycasts. Colour can be overridden below, but the
        // shorthand has no key for raycasts.
        Json f{{"raycastTarget", false}, {"color", "#ffffff"}};
        if (t.is_string()) {
            f["text"] = t;
        } else if (t.is_object()) {
            static const std::set<std::string, std::less<>> keys = {"text",  "size", "color",   "bold",
                                                                    "align", "wrap", "outline", "outlineWidth"};
            for (auto it = t.begin(); it != t.end(); ++it)
                if (!keys.contains(it.key())) src.Fail(FieldPath(w, it.key()), "unknown text key");
            f["text"] = src.String(t, "text", w, "");
            if (t.contains("size")) f["fontSize"] = src.Number(t, "size", w);
            if (t.contains("color")) f["color"] = Color(t["color"], FieldPath(w, "color"));
            if (t.value("bold", false)) {
                // The font is checked here because the shorthand names it implicitly: the author
                // writes "bold" and would not expect an error about a path he never typed.
                if (!ctx.fonts.contains(BOLD_FONT))
                    src.Fail(FieldPath(w, "bold"), "the bold font is not in content/fonts");
                f["font"] = BOLD_FONT;
            }
            if (t.contains("align")) {
                const std::string a = src.String(t, "align", w);
                auto it = ALIGN.find(a);
                // The dereference on the next line relies on Fail not returning, as do many checks
                // in this struct.
                if (it == ALIGN.end()) src.Fail(FieldPath(w, "align"), fmt::format("\"{}\" is not an alignment", a));
                f["alignment"] = it->second;
            }
            if (t.contains("wrap")) f["wrap"] = t["wrap"];
            // The value of "outline" is the colour, and giving it also switches the outline on.
            // "outlineWidth" alone sets a width but leaves the switch untouched.
            if (t.contains("outline")) {
                f["outline"] = true;
                f["outlineColor"] = Color(t["outline"], FieldPath(w, "outline"));
            }
            if (t.contains("outlineWidth")) f["outlineWidth"] = src.Number(t, "outlineWidth", w);
        } else {
            src.Fail(w, "expected a text or an object");
        }
        return Json{{"type", "Text"}, {"fields", f}};
    }

    // Converts a list of calls to the engine's form and queues each target for CheckCalls. It is
    // not const for that reason, and neither are Object and PressEffect, which use it.
    Json Calls(const Json& list, const std::string& w) {
        if (!list.is_array()) src.Fail(w, "expected a list of calls");
        Json out = Json::array();
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            const std::string cw = fmt::format("{}[{}]", w, i);
            std::string component, operation;
            if (c.contains("call")) {
                const std::string call = src.String(c, "call", cw);
                const size_t dot = call.find('.');
                // Both halves must be non-empty. The split is at the first dot, so "Menu.Open"
                // gives component "Menu" and operation "Open", while ".Open" and "Menu." are
                // rejected.
                if (dot == std::string::npos || dot == 0 || dot + 1 == call.size())
                    src.Fail(FieldPath(cw, "call"), fmt::format("\"{}\" is not Type.Operation", call));
                component = call.substr(0, dot);
                operation = call.substr(dot + 1);
            } else {
                // The long form names component and operation separately, so nothing has to be
                // split.
                component = src.String(c, "component", cw);
                operation = src.String(c, "operation", cw);
            }
            const std::string target = src.String(c, "target", cw);
            Json e{{"target", target}, {"component", component}, {"operation", operation}};
            if (c.contains("arg")) e["arg"] = c["arg"];
            calls.push_back({target, component, FieldPath(cw, "target")});
            out.push_back(std::move(e));
        }
        return out;
    }

    /// "@name" strings inside component fields become sprite paths; sound and prefab paths must exist.
    Json Fields(const Json& f, const std::string& w) const {
        // Walks a component's fields recursively and rebuilds them, extending the field path at
        // each step so an error names the exact element. Numbers, booleans and nulls fall through
        // to the end and are returned as they are.
        if (f.is_string()) {
            const std::string s = f.get<std::string>();
            if (s.rfind("Sounds/", 0) == 0) {
                if (!ctx.Has(s + ".wav") && !ctx.Has(s + ".ogg"))
                    src.Fail(w, fmt::format("no sound \"{}\" (content/sounds/Sounds.json makes them)", s));
            }
            // The set is null while prefabs themselves are baked, because it is still being filled
            // then; the check therefore runs for the scene.
            if (s.rfind("Prefabs/", 0) == 0 && prefabs && !prefabs->contains(s))
                src.Fail(w, fmt::format("no prefab \"{}\" in content/scene/prefabs", s));
            // A lone "@" has no name after it and stays an ordinary string.
            return s.size() > 1 && s[0] == '@' ? Json(Sprite(s.substr(1), w)) : f;
        }
        if (f.is_array()) {
            Json a = Json::array();
            for (size_t i = 0; i < f.size(); ++i) a.push_back(Fields(f[i], fmt::format("{}[{}]", w, i)));
            return a;
        }
        if (f.is_object()) {
            Json o = Json::object();
            for (auto it = f.begin(); it != f.end(); ++it) o[it.key()] = Fields(it.value(), FieldPath(w, it.key()));
            return o;
        }
        return f;
    }

    /// `path` is the object's own path below the description's root ("" for the root).
    Json Object(const Json& o, const std::string& where, const std::string& path) {
        // Unknown keys are caught before any component is built, so a misspelt shorthand is
        // reported instead of being dropped from the output.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!OBJECT_KEYS.contains(it.key())) src.Fail(FieldPath(where, it.key()), "unknown key");
        Json out = Json::object();
        for (const char* k : {"name", "active", "tag", "layer", "position", "rotation", "scale", "instance"})
            if (o.contains(k)) out[k] = o[k];
        // Components are emitted in a fixed order: rect, image, text, press effect, button, group,
        // tweens and then the explicit list. The order in which keys appear in the source has no
        // influence.
        Json comps = Json::array();
        if (o.contains("rect")) comps.push_back(Rect(o, where));
        if (o.contains("image")) comps.push_back(Image(o, where));
        if (o.contains("text")) comps.push_back(Text(o, where));
        if (o.contains("onClick") || o.contains("button")) {
            // The "button" fields are the base, and the click list set below replaces an "onClick"
            // written inside them.
            Json f = o.contains("button") ? Fields(o["button"], FieldPath(where, "button")) : Json::object();
            if (!f.is_object()) src.Fail(FieldPath(where, "button"), "expected an object of Button fields");
            if (o.contains("press")) {
                comps.push_back(PressEffect(o, where));
                // With a press effect the button calls just its own BaseButton, and the author's
                // calls move to that component's completion callback. For an object at "Menu/Play"
                // the click target is "Menu/Play"; for the root it is ".". This call is not queued
                // for checking because the component was added on the line before.
                f["onClick"] = Json::array({Json{
                    {"target", path.empty() ? "." : path}, {"component", "BaseButton"}, {"operation", "ButtonClick"}}});
            } else if (o.contains("onClick")) {
                f["onClick"] = Calls(o["onClick"], FieldPath(where, "onClick"));
            }
            comps.push_back(Json{{"type", "Button"}, {"fields", f}});
        } else if (o.contains("press")) {
            // Reached when there is neither "onClick" nor "button". A press effect next to
            // "button" but without "onClick" is refused in PressEffect instead.
            src.Fail(FieldPath(where, "press"), "a press effect needs the button's onClick calls");
        }
        if (o.contains("group")) {
            if (!o["group"].is_object())
                src.Fail(FieldPath(where, "group"), "expected an object of CanvasGroup fields");
            comps.push_back(Json{{"type", "CanvasGroup"}, {"fields", o["group"]}});
        }
        if (o.contains("tweens")) {
            const Json& tw = o["tweens"];
            if (!tw.is_array()) src.Fail(FieldPath(where, "tweens"), "expected a list");
            for (size_t i = 0; i < tw.size(); ++i) {
                const std::string w = fmt::format("{}.tweens[{}]", where, i);
                if (!tw[i].is_object()) src.Fail(w, "expected an object of TweenAnimation fields");
                // Works on a copy, since the source is const and the two callback lists are
                // replaced by their converted form. The other tween fields are kept as written.
                Json f = tw[i];
                for (const char* list : {"onStart", "onComplete"})
                    if (f.contains(list)) f[list] = Calls(f[list], FieldPath(w, list));
                comps.push_back(Json{{"type", "TweenAnimation"}, {"fields", f}});
            }
        }
        if (auto it = o.find("components"); it != o.end()) {
            if (!it->is_array()) src.Fail(FieldPath(where, "components"), "expected a list");
            for (size_t i = 0; i < it->size(); ++i) {
                const std::string w = fmt::format("{}.components[{}]", where, i);
                Json c = (*it)[i];
                (void)src.String(c, "type", w);
                // Just the "fields" part is rewritten. Other keys of the entry are carried over as
                // they stand.
                if (c.contains("fields")) c["fields"] = Fields(c["fields"], FieldPath(w, "fields"));
                comps.push_back(std::move(c));
            }
        }
        if (!comps.empty()) out["components"] = std::move(comps);
        if (auto it = o.find("children"); it != o.end()) {
            Json kids = Json::array();
            // The children are known to be a list of objects with valid names because Collect has
            // already walked the same tree. Calling Object without Collect first would lose those
            // checks.
            for (size_t i = 0; i < it->size(); ++i)
                kids.push_back(Object((*it)[i], fmt::format("{}.children[{}]", where, i),
                                      Join(path, (*it)[i].value("name", std::string()))));
            out["children"] = std::move(kids);
        }
        return out;
    }

    /// The BaseButton of a "press" object: its fields, and the button's own calls run after the effect.
    Json PressEffect(const Json& o, const std::string& where) {
        const Json& p = o["press"];
        const std::string w = FieldPath(where, "press");
        Json f = Json::object();
        // Accepts an object of fields or a literal true. A literal false is an error rather than
        // "no effect"; to have none, the key is left out.
        if (p.is_object()) {
            for (auto it = p.begin(); it != p.end(); ++it)
                if (it.key() != "percentScale" && it.key() != "isSound")
                    src.Fail(FieldPath(w, it.key()), "unknown press key");
            f = p;
        } else if (!p.is_boolean() || !p.get<bool>()) {
            src.Fail(w, "expected true or an object of BaseButton fields");
        }
        if (!o.contains("onClick")) src.Fail(w, "a press effect needs the button's onClick calls");
        // Set after the author's fields are copied, so the callback always comes from "onClick".
        f["completedAnimCallback"] = Calls(o["onClick"], FieldPath(where, "onClick"));
        return Json{{"type", "BaseButton"}, {"fields", f}};
    }

    void CheckCalls() const {
        for (const PendingCall& c : calls) {
            // A target with a leading slash starts with the root's name, which the recorded paths
            // leave out. "/Canvas/Menu/Play" is cut after the second slash and looked up as
            // "Menu/Play". The root's name itself is not compared.
            std::string path =
                c.target.size() > 1 && c.target[0] == '/' ? c.target.substr(c.target.find('/', 1) + 1) : c.target;
            if (path == ".") path.clear();
            auto it = objects.find(path);
            if (it == objects.end()) src.Fail(c.field, fmt::format("no object \"{}\" in the scene", c.target));
            // Finding the object is not enough: the call also needs the named component on it,
            // either from a shorthand or from the "components" list.
            if (!it->second.contains(c.component))
                src.Fail(c.field, fmt::format("object \"{}\" has no {} component", c.target, c.component));
        }
    }
};

} // namespace

namespace {

/// One description file -> its baked form.
Json BakeDescription(const BakeContext& ctx, const std::string& source, const Json* palette,
                     const std::set<std::string, std::less<>>* prefabs) {
    const Json root = ctx.ReadJson(source);
    // The values follow the declaration order of SceneBaker's members, so reordering those members
    // means reordering this list too. The last two start out empty: the object record and the call
    // queue.
    SceneBaker b{ctx, SourceReader(source), palette, prefabs, {}, {}};
    b.src.RequireVersion(root);
    const Json& top = b.src.Require(root, "root", "");
    // Has to run before Object, which relies on its checks of children and names, and before
    // CheckCalls, which needs the complete record to resolve targets that appear later in the file
    // than the call.
    b.Collect(top, "root", "");
    Json out{{"version", root["version"]},
             {"name", b.src.String(root, "name", "", "Main")},
             {"root", b.Object(top, "root", "")}};
    // Runs last because the queue is filled while the tree above is built.
    b.CheckCalls();
    return out;
}

} // namespace

// Bakes the prefabs directly in the folder, then those in subfolders, then the scene. Only the
// first group's paths go into the set that the scene's "Prefabs/" strings are checked against.
void BakeScene(BakeContext& ctx) {
    const Json art = ctx.ReadJson("ui/UiArt.json");
    // Points into `art`, so that document must stay alive until the last description is baked.
    const Json* palette = art.contains("palette") && art["palette"].is_object() ? &art["palette"] : nullptr;
    // prefabs first, in name order, so the scene can name them
    std::set<std::string, std::less<>> prefabs;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With an error code, opening a missing folder gives an empty range instead of an exception,
    // so a project without prefabs still bakes its scene.
    for (const auto& e : std::filesystem::directory_iterator(ctx.contentDir / PREFAB_DIR, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified. Sorting makes the order of work, and so the first error
    // reported, the same on each machine.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        const std::string name = f.stem().string();
        ctx.WriteJson("Prefabs/" + name + ".json",
                      BakeDescription(ctx, std::string(PREFAB_DIR) + "/" + f.filename().string(), palette, nullptr));
        // Stored without the extension, in the form that component fields use to name a prefab.
        prefabs.insert("Prefabs/" + name);
    }
    // a folder of prefabs keeps its own resource folder: prefabs/CrossAds/CrossAds.json -> CrossAds/CrossAds
    std::vector<std::filesystem::path> nested;
    for (const auto& dir : std::filesystem::directory_iterator(ctx.contentDir / PREFAB_DIR, ec))
        if (dir.is_directory())
            for (const auto& e : std::filesystem::directory_iterator(dir.path(), ec))
                if (e.is_regular_file() && e.path().extension() == ".json") nested.push_back(e.path());
    std::sort(nested.begin(), nested.end());
    for (const auto& f : nested) {
        const std::string folder = f.parent_path().filename().string();
        // The resource path takes the subfolder as its first part and has no "Prefabs/" in front,
        // so the prefab check in Fields does not apply to it.
        const std::string resource = folder + "/" + f.stem().string();
        ctx.WriteJson(resource + ".json",
                      BakeDescription(ctx, std::string(PREFAB_DIR) + "/" + folder + "/" + f.filename().string(),
                                      palette, nullptr));
    }
    // Comes last because it needs the finished set of prefab paths.
    ctx.WriteJson("Scenes/Main.json", BakeDescription(ctx, SCENE_SOURCE, palette, &prefabs));
}

} // namespace figura::bake

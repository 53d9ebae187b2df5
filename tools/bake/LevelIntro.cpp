// The story intro of a level: its characters walk in from one side of the screen to their homes.
//
// Every character starts the same distance from its home, so with one speed they all arrive in the same
// frame: the first character's arrival frees the input and takes the skip button away, and each one plays
// its chapter's idle row when it is home. The character may start in another pose than its first (the
// idle row of level 1 is a pose of its own), so what the player sees when the walk ends is what is judged.
#include "tools/bake/LevelIntro.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace figura::bake {

namespace {

constexpr double OFF_SCREEN_X = 4.2; ///< past the widest screen the game lays out for (3:4)
constexpr double HALF_BODY = 1.3;    ///< a character's reach to either side of its root, with room
constexpr double DEFAULT_SPEED = 3.5;
constexpr int INTRO_CANVAS_ORDER = -1; ///< under the scene's canvas, so the screen fade covers it
constexpr const char* INTRO_CANVAS = "IntroCanvas";
constexpr const char* SKIP_BUTTON = "IntroCanvas/BtnSkipIntro";

Json IntroCall(const std::string& target, const char* component, const char* op) {
    return Json{{"target", target}, {"component", component}, {"operation", op}};
}

Json IntroComp(const char* type, Json fields) { return Json{{"type", type}, {"fields", std::move(fields)}}; }

Json* FindIntroComponent(Json& node, const std::string& type) {
    if (!node.contains("components")) return nullptr;
    for (Json& c : node["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

Json& IntroFields(Json& comp) {
    if (!comp.contains("fields")) comp["fields"] = Json::object();
    return comp["fields"];
}

Json IntroSkipButtonNode(Json onClick) {
    Json label{{"name", "Label"},
               {"components", Json::array({IntroComp("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}}),
                                           IntroComp("Text", {{"text", "SKIP INTRO"},
                                                              {"fontSize", 24},
                                                              {"font", "Fonts/DejaVuSans-Bold"},
                                                              {"color", "#ffffff"},
                                                              {"outline", true},
                                                              {"outlineColor", "#7a4a12"},
                                                              {"outlineWidth", 2.5},
                                                              {"raycastTarget", false}})})}};
    return Json{{"name", "BtnSkipIntro"},
                {"components", Json::array({IntroComp("RectTransform", {{"anchorMin", {1, 0}},
                                                                        {"anchorMax", {1, 0}},
                                                                        {"anchoredPosition", {-115, 300}},
                                                                        {"sizeDelta", {190, 76}}}),
                                            IntroComp("Image", {{"sprite", "Atlases/UI#btn_pill_sun"}, {"type", 1}}),
                                            IntroComp("Button", {{"onClick", std::move(onClick)}})})},
                {"children", Json::array({std::move(label)})}};
}

} // namespace

void AddLevelIntro(const BakeContext& ctx, const LevelSource& lv, const std::string& variantTag, Json& levelRoot) {
    if (!variantTag.empty()) return;
    const Json source = ctx.ReadJson(lv.file);
    if (!source.contains("intro")) return;
    SourceReader r(lv.file);
    const Json& intro = source["intro"];
    if (!intro.is_object()) r.Fail("intro", "expected {\"from\", \"speed\", \"start\"}");
    const std::string from = r.String(intro, "from", "intro", "left");
    if (from != "left" && from != "right") r.Fail("intro.from", "expected \"left\" or \"right\"");
    const double speed = r.Number(intro, "speed", "intro", DEFAULT_SPEED);
    if (!(speed > 0.1 && speed < 50)) r.Fail("intro.speed", "expected units a second, above 0.1 and below 50");

    // one distance for all: the character nearest the entry side starts just off screen
    double nearest = from == "left" ? -1e9 : 1e9;
    for (const LevelCharSource& c : lv.chars)
        nearest = from == "left" ? std::max(nearest, c.home[0]) : std::min(nearest, c.home[0]);
    const double dx = from == "left" ? -(OFF_SCREEN_X + HALF_BODY + nearest) : OFF_SCREEN_X + HALF_BODY - nearest;

    if (intro.contains("start")) {
        if (!intro["start"].is_object()) r.Fail("intro.start", "expected {character: pose}");
        for (const auto& [name, pose] : intro["start"].items())
            if (std::none_of(lv.chars.begin(), lv.chars.end(),
                             // named capture: clang 14 cannot capture a structured binding
                             [&key = name](const LevelCharSource& c) { return c.name == key; }))
                r.Fail(FieldPath("intro.start", name), fmt::format("the level has no character \"{}\"", name));
    }
    Json& children = levelRoot["children"];
    Json skips = Json::array();
    for (size_t i = 0; i < lv.chars.size(); ++i) {
        const LevelCharSource& c = lv.chars[i];
        auto node = std::find_if(children.begin(), children.end(), [&](const Json& n) {
            return n.value("name", "") == c.name && n.contains("components");
        });
        if (node == children.end()) r.Fail("intro", fmt::format("the level has no character \"{}\"", c.name));
        Json* cc = FindIntroComponent(*node, "CharController");
        Json* skel = FindIntroComponent(*node, "SkeletonAnimation");
        if (!cc || !skel) r.Fail("intro", fmt::format("\"{}\" is not a posable character", c.name));

        if (intro.contains("start") && intro["start"].contains(c.name)) {
            const std::string field = FieldPath("intro.start", c.name);
            const Json& p = intro["start"][c.name];
            if (!p.is_string()) r.Fail(field, "expected a pose name");
            auto at = std::find(c.poses.begin(), c.poses.end(), p.get<std::string>());
            if (at == c.poses.end()) r.Fail(field, fmt::format("\"{}\" is not one of its poses", p.get<std::string>()));
            if (std::find(c.win.begin(), c.win.end(), *at) != c.win.end())
                r.Fail(field, "a winning pose cannot be the start: the level would need no tap");
            const auto index = static_cast<size_t>(at - c.poses.begin());
            const std::string anim = IntroFields(*cc)["posAnimNameHolderList"].at(index).get<std::string>();
            IntroFields(*cc)["currentAnimIndex"] = index;
            IntroFields(*cc)["currentAnimName"] = anim;
            IntroFields(*skel)["initialAnimation"] = anim;
        }

        const std::string home = "IntroHome_" + c.name;
        Json arrive = Json::array({IntroCall(c.name, "CharMovePoint", "SwitchIdlePos")});
        if (i == 0) {
            Json free = IntroCall(".", "GrabAndMove", "SetFreezeState");
            free["arg"] = false;
            arrive.push_back(std::move(free));
            arrive.push_back(IntroCall(INTRO_CANVAS, "IntroSkipButton", "HideSkipButton"));
        }
        Json freeze = IntroCall(".", "GrabAndMove", "SetFreezeState");
        freeze["arg"] = true;
        (*node)["components"].push_back(IntroComp("CharMovePoint", {{"targetTransform", home},
                                                                    {"moveSpeed", speed},
                                                                    {"OnStartMoveToTarget", Json::array({freeze})},
                                                                    {"OnTargetReach", std::move(arrive)}}));
        (*node)["position"] = Json::array({c.home[0] + dx, c.home[1]});
        children.push_back(Json{{"name", home}, {"position", Json::array({c.home[0], c.home[1]})}});
        skips.push_back(IntroCall(c.name, "CharMovePoint", "SkipIntro"));
    }

    // level 1 skips behind its short fade; the others jump straight home
    Json canvasComps = Json::array({
        IntroComp(
            "Canvas",
            {{"referenceResolution", {540, 960}}, {"matchWidthOrHeight", 0.5}, {"sortOrder", INTRO_CANVAS_ORDER}}),
        IntroComp("IntroCanvas", {{"skipBtn", SKIP_BUTTON}}),
        IntroComp("IntroSkipButton", {{"skipIntroButton", SKIP_BUTTON}}),
    });
    Json onClick = skips;
    if (lv.level == 1) {
        canvasComps.push_back(IntroComp("StorySkip", {{"OnWithoutIntro", skips}}));
        onClick = Json::array({IntroCall(".", "Level", "SkipIntro")});
    }
    // gone at the first tap: a second one during level 1's fade would skip twice
    onClick.push_back(IntroCall(INTRO_CANVAS, "IntroSkipButton", "HideSkipButton"));
    children.push_back(Json{{"name", INTRO_CANVAS},
                            {"components", std::move(canvasComps)},
                            {"children", Json::array({IntroSkipButtonNode(std::move(onClick))})}});
    if (Json* level = FindIntroComponent(levelRoot, "Level")) IntroFields(*level)["introCanvas"] = INTRO_CANVAS;
}

} // namespace figura::bake

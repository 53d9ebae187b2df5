// The driver works between frames: a command reads the scene as the last frame left it, queues pointer
// events on the input system (the player's path) and runs the frames they need. Nothing here knows a game
// component: objects and fields come from the component registry.
#include "app/Driver.h"

#include "app/GameApp.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Clock.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/services/BaseButton.h"
#include "sdk/ServiceHub.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <variant>

namespace figura {

using namespace engine;
using Json = nlohmann::json;

namespace {

// Seconds per frame: the exact step of a headless frame, and in a window the pace that Step sleeps
// to and the length of its first frame.
constexpr float FRAME_DT = 1.0f / Clock::FRAME_RATE;
constexpr size_t MAX_FOUND = 500;

Json Fail(std::string error) { return Json{{"ok", false}, {"error", std::move(error)}}; }

Json ToJson(Vec2 v) { return Json::array({v.x, v.y}); }

/// A whole number in [0, max] under `key`.
std::optional<long> ReadCount(const Json& c, const char* key, long max, std::string& error) {
    auto it = c.find(key);
    // The comma expression stores the message first and then yields the empty result, so a caller
    // that gets nothing finds the reason in `error`. The other readers use the same form.
    if (it == c.end()) return error = fmt::format("missing \"{}\"", key), std::nullopt;
    if (!it->is_number_integer()) return error = fmt::format("\"{}\" must be a whole number", key), std::nullopt;
    // The JSON parser keeps a non-negative number as unsigned, so it is compared as unsigned
    // first: 9223372036854775808 would turn negative as a long long and slip under the limit. The
    // signed branch catches values such as -1.
    if (it->is_number_unsigned() ? it->get<unsigned long long>() > static_cast<unsigned long long>(max)
                                 : (it->get<long long>() < 0 || it->get<long long>() > max))
        return error = fmt::format("\"{}\" must be between 0 and {}", key, max), std::nullopt;
    return static_cast<long>(it->get<long long>());
}

/// Seconds in [0, MAX_SECONDS] under `key`; `def` when absent (no default: required).
std::optional<double> ReadSeconds(const Json& c, const char* key, std::optional<double> def, std::string& error) {
    auto it = c.find(key);
    if (it == c.end()) {
        if (!def) error = fmt::format("missing \"{}\"", key);
        return def;
    }
    if (!it->is_number()) return error = fmt::format("\"{}\" must be a number", key), std::nullopt;
    const double s = it->get<double>();
    // A NaN is neither below 0 nor above the limit, so only the finite test can reject it.
    if (!std::isfinite(s) || s < 0.0 || s > Driver::MAX_SECONDS)
        return error = fmt::format("\"{}\" must be between 0 and {}", key, Driver::MAX_SECONDS), std::nullopt;
    return s;
}

const std::string* ReadText(const Json& c, const char* key, std::string& error) {
    auto it = c.find(key);
    if (it == c.end()) return error = fmt::format("missing \"{}\"", key), nullptr;
    if (!it->is_string()) return error = fmt::format("\"{}\" must be a text", key), nullptr;
    return it->get_ptr<const std::string*>();
}

std::optional<float> ReadCoordinate(const Json& v, std::string& error) {
    if (!v.is_number()) return error = "coordinates must be numbers", std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > Driver::MAX_COORDINATE)
        return error = fmt::format("coordinates must lie within +-{}", Driver::MAX_COORDINATE), std::nullopt;
    return static_cast<float>(d);
}

std::optional<Vec2> ReadPair(const Json& v, std::string& error) {
    if (!v.is_array() || v.size() != 2) return error = "a point is [x, y]", std::nullopt;
    auto x = ReadCoordinate(v[0], error);
    auto y = x ? ReadCoordinate(v[1], error) : std::nullopt;
    if (!y) return std::nullopt;
    return Vec2{*x, *y};
}

/// Every object depth first from the roots, inactive ones too.
void ForEachObject(const Scene& scene, const std::function<void(GameObject&)>& f) {
    // The stack pops from its end, so roots and children are pushed in reverse to be visited in
    // their own order. With roots A and B, and A1 under A, the visits run A, A1, B.
    std::vector<GameObject*> stack(scene.Roots().rbegin(), scene.Roots().rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // A destroyed object is dropped together with its subtree, since its children are not
        // pushed.
        if (o->IsDestroyed()) continue;
        f(*o);
        const auto& kids = o->Children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
}

// Walks up the parents from `hit`, so a label inside a button counts as the button; a null `hit`
// gives false.
bool IsSelfOrBelow(const GameObject* hit, const GameObject& root) {
    for (const GameObject* o = hit; o; o = o->Parent())
        if (o == &root) return true;
    return false;
}

// Widens the box to enclose `r` as well; an empty box becomes `r`. For x, y, w, h of 0, 0, 2, 2
// and 1, -1, 3, 1 the result is 0, -1, 4, 3.
void Grow(std::optional<Rect>& box, const Rect& r) {
    if (!box) {
        box = r;
        return;
    }
    const float x0 = std::min(box->x, r.x), y0 = std::min(box->y, r.y);
    const float x1 = std::max(box->x + box->w, r.x + r.w), y1 = std::max(box->y + box->h, r.y + r.h);
    box = Rect{x0, y0, x1 - x0, y1 - y0};
}

/// World box of what the object draws or collides with (its own parts, else its active descendants').
std::optional<Rect> WorldBox(const GameObject& obj) {
    std::optional<Rect> box;
    auto own = [&](const GameObject& o) {
        for (const auto& c : o.Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (const auto* s = dynamic_cast<const SpriteRenderer*>(c.get())) Grow(box, s->WorldBounds());
            else if (const auto* col = dynamic_cast<const Collider2D*>(c.get())) Grow(box, col->Bounds());
        }
    };
    own(obj);
    if (box) return box;
    std::vector<const GameObject*> stack(obj.Children().begin(), obj.Children().end());
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        if (!o->ActiveInHierarchy()) continue;
        own(*o);
        for (const GameObject* k : o->Children()) stack.push_back(k);
    }
    return box;
}

} // namespace

Driver::Driver(GameApp& a) : app(a) {}

// Text that does not parse is answered here, without an id, because there is no object to read one
// from. A parsed value of the wrong kind, such as [1], goes on to Execute, which refuses it.
Json Driver::ExecuteLine(std::string_view line) {
    Json c = ParseJson<Json>(line);
    if (c.is_discarded()) {
        Json a = Fail(fmt::format("not a JSON line (or nested deeper than {})", MAX_JSON_DEPTH));
        a["frame"] = app.FrameCount();
        return a;
    }
    return Execute(c);
}

// Looks the command's name up in a table of member functions and runs it to the end, frames
// included, before returning. The paths meet again at the bottom, so refusals too carry the frame
// count and the id.
Json Driver::Execute(const Json& c) {
    using Handler = Json (Driver::*)(const Json&);
    static const std::pair<const char*, Handler> HANDLERS[] = {
        {"frames", &Driver::Frames},
        {"wait", &Driver::Wait},
        {"find", &Driver::Find},
        {"get", &Driver::Get},
        {"tap", &Driver::Tap},
        {"pointer", &Driver::Pointer},
        {"drag", &Driver::Drag},
        {"prefs", &Driver::Prefs},
        {"events", &Driver::Events},
        {"ad", &Driver::Ad},
        {"screenshot", &Driver::Screenshot},
        {"info", &Driver::Info},
        {"network", &Driver::Network},
        {"adnet", &Driver::AdNet},
        {"app", &Driver::AppSwitch},
    };
    Json answer;
    if (!c.is_object()) answer = Fail("a command is a JSON object");
    else if (auto it = c.find("cmd"); it == c.end() || !it->is_string()) answer = Fail("missing \"cmd\" text");
    else {
        const std::string& name = it->get_ref<const std::string&>();
        if (name == "quit") {
            quit = true;
            answer = Json{{"ok", true}};
        } else {
            const auto h =
                std::find_if(std::begin(HANDLERS), std::end(HANDLERS), [&](const auto& p) { return name == p.first; });
            if (h == std::end(HANDLERS)) answer = Fail(fmt::format("unknown command \"{}\"", name));
            else {
                try {
                    answer = (this->*(h->second))(c);
                } catch (const std::exception& e) {
                    // a command must never take the game down; the answer says what went wrong
                    answer = Fail(fmt::format("{} failed: {}", name, e.what()));
                }
            }
        }
    }
    // Read after the handler, so this counts the frames the command itself ran.
    answer["frame"] = app.FrameCount();
    if (c.is_object())
        if (auto id = c.find("id"); id != c.end()) answer["id"] = *id;
    return answer;
}

// Runs one frame of the game. Headless frames follow each other at once with a fixed step, so game
// time does not depend on the machine's speed. In a window the measured time is used, and the call
// sleeps until the next frame is due.
void Driver::Step() {
    if (quit) return;
    if (app.Options().headless) {
        if (!app.Frame(FRAME_DT)) quit = true;
        return;
    }
    using clock = std::chrono::steady_clock;
    const auto now = clock::now();
    float dt = FRAME_DT;
    // Time runs from the start of the last frame to the start of this one, so time spent between
    // commands counts too. The first frame has no predecessor and takes FRAME_DT.
    if (stepped) dt = std::chrono::duration<float>(now - lastStep).count();
    else nextStep = now;
    stepped = true;
    lastStep = now;
    if (!app.Frame(dt)) quit = true;
    // The due time advances from the previous due time, not from now, so sleeping a little too
    // long does not add up to a slower rate.
    nextStep += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(FRAME_DT));
    const auto after = clock::now();
    if (nextStep > after) std::this_thread::sleep_until(nextStep);
    else nextStep = after; // fell behind: no burst to catch up
}

void Driver::StepFrames(long n) {
    for (long i = 0; i < n && !quit; ++i) Step();
}

Json Driver::Frames(const Json& c) {
    std::string error;
    const auto n = ReadCount(c, "n", MAX_FRAMES, error);
    if (!n) return Fail(error);
    StepFrames(*n);
    return Json{{"ok", true}};
}

// Headless waiting is counted in frames, windowed waiting in real time. The elapsed time in the
// answer comes from the scene's clock in both cases, so it may differ from the seconds asked for.
Json Driver::Wait(const Json& c) {
    std::string error;
    const auto s = ReadSeconds(c, "seconds", std::nullopt, error);
    if (!s) return Fail(error);
    const double start = app.GetScene().clock.Time();
    // Rounding up covers a part of a frame with a whole one. The small subtraction absorbs
    // floating-point error: a product of 18.0000000001 gives 18 frames rather than 19, while 17.5
    // still gives 18.
    if (app.Options().headless) StepFrames(static_cast<long>(std::ceil(*s * Clock::FRAME_RATE - 1e-6)));
    else {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(*s);
        while (!quit && std::chrono::steady_clock::now() < until) Step();
    }
    return Json{{"ok", true}, {"elapsed", app.GetScene().clock.Time() - start}};
}

// Without a main camera the coordinates pass through unchanged, and HitAt does the same in the
// other direction.
Vec2 Driver::WorldToScreen(Vec2 world) const {
    const Camera* cam = Camera::Main(app.GetScene());
    return cam ? cam->WorldToScreenPoint(world) : world;
}

// Finds the object's place on the screen in three tries: the interface rectangle, the projected
// box of what it draws or collides with, and last its bare position. Tap and the points given by
// path aim at the centre of the result.
Rect Driver::ScreenBox(const GameObject& obj) const {
    if (const auto* rect = obj.GetComponent<RectTransform>()) return rect->ScreenRect();
    if (const auto box = WorldBox(obj)) {
        const Vec2 a = WorldToScreen({box->x, box->y});
        const Vec2 b = WorldToScreen({box->x + box->w, box->y + box->h});
        // The projection may swap which corner is lower, as with a y axis that points down, so the
        // smaller values become the origin and the size stays positive.
        return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }
    const Vec2 p = WorldToScreen(obj.transform.Position());
    // A box of zero size still has a centre, so such an object can be reported and aimed at.
    return Rect{p.x, p.y, 0.0f, 0.0f};
}

Json Driver::Describe(const GameObject& obj) const {
    const Rect box = ScreenBox(obj);
    Json components = Json::array();
    for (const auto& c : obj.Components())
        if (const ComponentTypeInfo* t = app.Registry().TypeOf(*c)) components.push_back(t->name);
    return Json{{"path", obj.Path()},
                {"name", obj.Name()},
                {"active", obj.ActiveInHierarchy()},
                {"world", ToJson(obj.transform.Position())},
                {"screen", ToJson(box.Center())},
                {"size", Json::array({box.w, box.h})},
                {"components", std::move(components)}};
}

Json Driver::Find(const Json& c) {
    const bool byName = c.contains("name");
    const bool byComponent = c.contains("component");
    // Equal flags mean that both keys are there or neither is, and both cases are refused.
    if (byName == byComponent) return Fail("find takes \"name\" or \"component\"");
    std::string error;
    const std::string* key = ReadText(c, byName ? "name" : "component", error);
    if (!key) return Fail(error);
    const ComponentTypeInfo* type = nullptr;
    if (byComponent && !(type = app.Registry().Find(*key))) return Fail(fmt::format("unknown component \"{}\"", *key));
    Json found = Json::array();
    bool truncated = false;
    ForEachObject(app.GetScene(), [&](GameObject& o) {
        if (byName ? o.Name() != *key : type->find(o) == nullptr) return;
        // The flag needs one match beyond the cap: exactly 500 matches fill the list without it.
        // The walk itself goes on to the end.
        if (found.size() >= MAX_FOUND) truncated = true;
        else found.push_back(Describe(o));
    });
    Json a{{"ok", true}, {"objects", std::move(found)}};
    if (truncated) a["truncated"] = true;
    return a;
}

// Settles the component type, then the optional field, then the instance, so a misspelt type or
// field is reported before the scene is searched. Without a field, all the registered ones are
// read.
Json Driver::Get(const Json& c) {
    std::string error;
    const std::string* typeName = ReadText(c, "component", error);
    if (!typeName) return Fail(error);
    const ComponentTypeInfo* type = app.Registry().Find(*typeName);
    if (!type) return Fail(fmt::format("unknown component \"{}\"", *typeName));
    const FieldBinding* field = nullptr;
    if (c.contains("field")) {
        const std::string* fieldName = ReadText(c, "field", error);
        if (!fieldName) return Fail(error);
        if (!(field = type->Field(*fieldName))) {
            std::string known;
            for (const auto& f : type->fields) known += (known.empty() ? "" : ", ") + f.name;
            return Fail(fmt::format("{} has no registered field \"{}\" (fields: {})", *typeName, *fieldName,
                                    known.empty() ? "none" : known));
        }
    }
    const Component* comp = nullptr;
    if (c.contains("path")) {
        const std::string* path = ReadText(c, "path", error);
        if (!path) return Fail(error);
        const GameObject* obj = app.GetScene().FindPath(*path);
        if (!obj) return Fail(fmt::format("no object at \"{}\"", *path));
        if (!(comp = type->find(*obj))) return Fail(fmt::format("\"{}\" has no {}", *path, *typeName));
    } else {
        // the live one first: an inactive copy of a screen rarely is what a script means
        for (const Component* k : app.GetScene().AllComponents())
            if (type->is(*k) && (!comp || (k->IsActiveAndEnabled() && !comp->IsActiveAndEnabled()))) comp = k;
        // An inactive component is accepted when no live one exists; among equals the first in the
        // scene's order stays.
        if (!comp) return Fail(fmt::format("no {} in the scene", *typeName));
    }
    Json a{{"ok", true}, {"path", comp->Owner().Path()}, {"component", *typeName}};
    if (field) {
        a["field"] = field->name;
        a["value"] = field->write(*comp);
    } else {
        Json all = Json::object();
        for (const auto& f : type->fields) all[f.name] = f.write(*comp);
        a["fields"] = std::move(all);
    }
    return a;
}

// Names what lies under a screen point without sending any input: the interface first, then the
// physics world, so a panel hides the objects behind it. A null answer means nothing was hit.
Json Driver::HitAt(Vec2 screen) {
    Scene& s = app.GetScene();
    if (auto* events = s.GetSystem<EventSystem>())
        if (const RaycastHit hit = events->Raycast(screen); hit.object)
            return Json{{"path", hit.object->Path()}, {"layer", "ui"}};
    if (auto* physics = s.GetSystem<PhysicsWorld>()) {
        const Camera* cam = Camera::Main(s);
        const auto cols = physics->OverlapPoint(cam ? cam->ScreenToWorldPoint(screen) : screen);
        if (!cols.empty()) return Json{{"path", cols.front()->Owner().Path()}, {"layer", "world"}};
    }
    return nullptr;
}

// The press and the release each get a frame of their own, so the game runs once with the pointer
// down before it lifts.
void Driver::TapAt(Vec2 p) {
    auto* input = app.GetScene().GetSystem<Input>();
    input->InjectPointer(PointerAction::Down, p.x, p.y);
    StepFrames(1);
    input->InjectPointer(PointerAction::Up, p.x, p.y);
    StepFrames(1);
}

// With a path, the named object is pressed as it stands. With a bound operation, the press goes to
// the first button that calls it, is interactable and is not covered, so a script need not know
// where the button sits.
Json Driver::Tap(const Json& c) {
    const bool byPath = c.contains("path");
    if (byPath == c.contains("bound")) return Fail("tap takes \"path\" or \"bound\"");
    std::string error;
    const GameObject* target = nullptr;
    if (byPath) {
        const std::string* path = ReadText(c, "path", error);
        if (!path) return Fail(error);
        target = app.GetScene().FindPath(*path);
        if (!target) return Fail(fmt::format("no object at \"{}\"", *path));
        if (!target->ActiveInHierarchy()) return Fail(fmt::format("\"{}\" is inactive", *path));
    } else {
        const std::string* bound = ReadText(c, "bound", error);
        if (!bound) return Fail(error);
        // The last dot splits the text, so A.B.Run means operation Run of component A.B; an empty
        // part on either side is refused.
        const auto dot = bound->rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == bound->size())
            return Fail("\"bound\" is \"Component.Operation\"");
        const std::string typeName = bound->substr(0, dot), opName = bound->substr(dot + 1);
        const ComponentTypeInfo* type = app.Registry().Find(typeName);
        if (!type) return Fail(fmt::format("unknown component \"{}\"", typeName));
        if (!type->Operation(opName)) return Fail(fmt::format("{} has no operation \"{}\"", typeName, opName));
        std::string blocked;
        for (Button* b : app.GetScene().FindObjectsOfType<Button>()) {
            auto callsIt = [&](const EventList& list) {
                return std::any_of(list.calls.begin(), list.calls.end(), [&](const BoundCall& k) {
                    return k.type && k.op && k.type->name == typeName && k.op->name == opName;
                });
            };
            // a button with a press effect runs its calls after the effect
            const BaseButton* effect = b->Owner().GetComponent<BaseButton>();
            const bool calls = callsIt(b->onClick) || (effect && callsIt(effect->completedAnimCallback));
            if (!calls) continue;
            const GameObject& obj = b->Owner();
            if (!b->IsInteractable()) {
                blocked = fmt::format("button \"{}\" is not interactable", obj.Path());
                continue;
            }
            // The test uses the same centre that the tap will press. A hit on a child, such as the
            // button's label, still counts as the button.
            const Json hit = HitAt(ScreenBox(obj).Center());
            const GameObject* over = hit.is_null() ? nullptr : app.GetScene().FindPath(hit["path"].get<std::string>());
            if (!over || !IsSelfOrBelow(over, obj)) {
                blocked = fmt::format("button \"{}\" is covered by {}", obj.Path(),
                                      hit.is_null() ? "nothing it draws" : hit["path"].get<std::string>());
                continue;
            }
            target = &obj;
            break;
        }
        if (!target) return Fail(blocked.empty() ? fmt::format("no active button calls {}", *bound) : blocked);
    }
    const Vec2 p = ScreenBox(*target).Center();
    // Taken before the tap, which may change what lies there. For a tap by path it shows the
    // script whether something else was on top.
    const Json hit = HitAt(p);
    const std::string path = target->Path(); // the tap may destroy it
    TapAt(p);
    return Json{{"ok", true}, {"target", path}, {"screen", ToJson(p)}, {"hit", hit}};
}

// Turns each accepted form of a point into screen coordinates. Inside an object "world" is looked
// at first, then "path", then "x" with "y", and later keys are ignored once an earlier one is
// found.
std::optional<Vec2> Driver::ReadPoint(const Json& v, std::string& error) {
    if (v.is_array()) return ReadPair(v, error);
    if (!v.is_object())
        return error = "a point is [x, y], {\"x\",\"y\"}, {\"world\":[x, y]} or {\"path\":...}", std::nullopt;
    if (v.contains("world")) {
        auto w = ReadPair(v["world"], error);
        if (!w) return std::nullopt;
        const Vec2 s = WorldToScreen(*w);
        if (!std::isfinite(s.x) || !std::isfinite(s.y)) return error = "world point is off any screen", std::nullopt;
        return s;
    }
    if (v.contains("path")) {
        const std::string* path = ReadText(v, "path", error);
        if (!path) return std::nullopt;
        const GameObject* obj = app.GetScene().FindPath(*path);
        if (!obj) return error = fmt::format("no object at \"{}\"", *path), std::nullopt;
        return ScreenBox(*obj).Center();
    }
    if (!v.contains("x") || !v.contains("y")) return error = "a point needs \"x\" and \"y\"", std::nullopt;
    auto x = ReadCoordinate(v["x"], error);
    auto y = x ? ReadCoordinate(v["y"], error) : std::nullopt;
    if (!y) return std::nullopt;
    return Vec2{*x, *y};
}

// Sends one pointer event and runs one frame. Nothing here lifts a press, so the script sends its
// own up and can build longer gestures from several commands.
Json Driver::Pointer(const Json& c) {
    std::string error;
    const std::string* action = ReadText(c, "action", error);
    if (!action) return Fail(error);
    PointerAction a;
    if (*action == "down") a = PointerAction::Down;
    else if (*action == "move") a = PointerAction::Move;
    else if (*action == "up") a = PointerAction::Up;
    else return Fail("\"action\" is down, move or up");
    // The whole command serves as the point, so "x" and "y", "world" or "path" stand beside
    // "action".
    const auto p = ReadPoint(c, error);
    if (!p) return Fail(error);
    const Json hit = HitAt(*p);
    app.GetScene().GetSystem<Input>()->InjectPointer(a, p->x, p->y);
    StepFrames(1);
    return Json{{"ok", true}, {"screen", ToJson(*p)}, {"hit", hit}};
}

// Presses at one point, moves in a straight line with one event a frame, and releases at the
// other, which takes the move frames plus two.
Json Driver::Drag(const Json& c) {
    std::string error;
    if (!c.contains("from") || !c.contains("to")) return Fail("drag needs \"from\" and \"to\"");
    const auto from = ReadPoint(c["from"], error);
    const auto to = from ? ReadPoint(c["to"], error) : std::nullopt;
    if (!to) return Fail(error);
    const auto seconds = ReadSeconds(c, "seconds", 0.3, error);
    if (!seconds) return Fail(error);
    const Json hit = HitAt(*from);
    auto* input = app.GetScene().GetSystem<Input>();
    input->InjectPointer(PointerAction::Down, from->x, from->y);
    StepFrames(1);
    // At least one move is made even for 0 seconds, so the pointer reaches the target before it is
    // released. With 4 steps the moves lie at 0.25, 0.5, 0.75 and 1 of the way.
    const long steps = std::max(1L, std::lround(*seconds * Clock::FRAME_RATE));
    for (long i = 1; i <= steps && !quit; ++i) {
        const Vec2 p = Lerp(*from, *to, static_cast<float>(i) / static_cast<float>(steps));
        input->InjectPointer(PointerAction::Move, p.x, p.y);
        StepFrames(1);
    }
    input->InjectPointer(PointerAction::Up, to->x, to->y);
    StepFrames(1);
    return Json{{"ok", true}, {"from", ToJson(*from)}, {"to", ToJson(*to)}, {"hit", hit}};
}

Json Driver::Prefs(const Json&) { return Json{{"ok", true}, {"prefs", app.Prefs().Entries()}}; }

// Lists the events kept by the local analytics service. Passing the highest number already seen as
// "since" gives only newer ones: after 5, the list starts at the first event numbered above 5.
Json Driver::Events(const Json& c) {
    auto* hub = app.GetScene().GetSystem<sdk::ServiceHub>();
    if (!hub) return Fail("no services in this game");
    long since = 0;
    if (c.contains("since")) {
        std::string error;
        const auto s = ReadCount(c, "since", std::numeric_limits<long>::max(), error);
        if (!s) return Fail(error);
        since = *s;
    }
    Json events = Json::array();
    for (const sdk::SentEvent& e : hub->LocalAnalyticsService().SentEvents()) {
        if (e.seq <= since) continue;
        Json params = Json::object();
        // Each value keeps its own JSON type; if a name occurs twice, the later value stays.
        for (const sdk::AnalyticsParam& p : e.params) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
        events.push_back(Json{{"seq", e.seq}, {"time", e.time}, {"name", e.name}, {"params", std::move(params)}});
    }
    return Json{{"ok", true}, {"events", std::move(events)}};
}

// Sets how advertisements end and settles the one on screen, if there is one. Watch takes it to
// its end; close and none both close it.
Json Driver::Ad(const Json& c) {
    std::string error;
    const std::string* action = ReadText(c, "action", error);
    if (!action) return Fail(error);
    const auto decision = sdk::ParseAdDecision(*action);
    if (!decision) return Fail("\"action\" is watch, close or none");
    auto* hub = app.GetScene().GetSystem<sdk::ServiceHub>();
    if (!hub) return Fail("no services in this game");
    sdk::LocalAdStage& stage = hub->AdStage();
    // the decision holds for the ads to come; an ad on screen now ends the way it says
    stage.SetDecision(*decision);
    Json ended = nullptr;
    if (stage.IsShowing()) {
        if (*decision == sdk::AdDecision::Watch) {
            stage.WatchToEnd();
            ended = "watched";
        } else {
            stage.CloseCurrent();
            ended = "closed";
        }
    }
    return Json{{"ok", true}, {"decision", sdk::AdDecisionName(*decision)}, {"ended", ended}};
}

// Without "reachability" this only reports. The forced mode and the resulting state are separate
// values, because auto alone does not say whether the network is reachable.
Json Driver::Network(const Json& c) {
    auto* hub = app.GetScene().GetSystem<sdk::ServiceHub>();
    if (!hub) return Fail("no services in this game");
    engine::Reachability& network = hub->Network();
    if (c.contains("reachability")) {
        std::string error;
        const std::string* text = ReadText(c, "reachability", error);
        if (!text) return Fail(error);
        const auto mode = engine::Reachability::ParseMode(*text);
        if (!mode) return Fail("\"reachability\" is auto, reachable or unreachable");
        network.Force(*mode);
    }
    return Json{{"ok", true},
                {"reachability", engine::Reachability::ModeName(network.Forced())},
                {"reachable", network.IsReachable()}};
}

Json Driver::AdNet(const Json& c) {
    auto* hub = app.GetScene().GetSystem<sdk::ServiceHub>();
    if (!hub) return Fail("no services in this game");
    sdk::LocalAdStage& stage = hub->AdStage();
    std::string error;
    std::optional<sdk::AdFormat> format;
    if (c.contains("format")) {
        const std::string* f = ReadText(c, "format", error);
        if (!f) return Fail(error);
        for (sdk::AdFormat k :
             {sdk::AdFormat::Interstitial, sdk::AdFormat::Rewarded, sdk::AdFormat::Banner, sdk::AdFormat::AppOpen})
            if (*f == sdk::AdFormatName(k)) format = k;
        if (!format) return Fail("\"format\" is INTER, REWARDED, BANNER or APPOPEN");
    }
    // Only these four settings belong to one network; the latency, worker and clock settings are
    // made without one.
    const bool needsNetwork =
        c.contains("fill") || c.contains("fillRate") || c.contains("failLoads") || c.contains("failInits");
    std::string network;
    if (needsNetwork) {
        const std::string* n = ReadText(c, "network", error);
        if (!n) return Fail(error);
        // The name must match one of the hub's three ad services, so a misspelt one is refused
        // here instead of silently setting up a network that nothing uses.
        if (*n != hub->Max().Name() && *n != hub->Admob().Name() && *n != hub->FallbackAds().Name())
            return Fail(fmt::format("unknown network \"{}\"", *n));
        network = *n;
    }
    if (auto it = c.find("fill"); it != c.end()) {
        if (!it->is_boolean()) return Fail("\"fill\" must be true or false");
        stage.SetFill(network, format, it->get<bool>());
    }
    if (auto it = c.find("fillRate"); it != c.end()) {
        if (!it->is_number() || !(it->get<double>() >= 0.0 && it->get<double>() <= 1.0))
            return Fail("\"fillRate\" is a number from 0 to 1");
        stage.SetFillRate(network, format, it->get<double>());
    }
    if (c.contains("failLoads")) {
        const auto n = ReadCount(c, "failLoads", 1000, error);
        if (!n) return Fail(error);
        stage.FailNextLoads(network, format, static_cast<int>(*n));
    }
    if (c.contains("failInits")) {
        const auto n = ReadCount(c, "failInits", 1000, error);
        if (!n) return Fail(error);
        stage.FailNextInitializations(network, static_cast<int>(*n));
    }
    if (c.contains("latency")) {
        const auto s = ReadSeconds(c, "latency", std::nullopt, error);
        if (!s) return Fail(error);
        stage.SetLoadDelay(static_cast<float>(*s));
    }
    if (auto it = c.find("worker"); it != c.end()) {
        if (!it->is_boolean()) return Fail("\"worker\" must be true or false");
        stage.SetCallbackThread(it->get<bool>());
    }
    // Negative values are refused, so the clock can only move forward. The upper limit of 30 * 24
    // * 3600 comes to 2592000 seconds.
    if (auto it = c.find("advanceClock"); it != c.end()) {
        // hours, for the expiry of loaded ads; no frames run
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0.0 ||
            it->get<double>() > 30.0 * 24 * 3600)
            return Fail("\"advanceClock\" is seconds between 0 and 30 days");
        stage.AdvanceClock(it->get<double>());
    }
    Json overlay = nullptr;
    if (auto o = stage.Overlay())
        overlay = Json{{"format", sdk::AdFormatName(o->format)}, {"network", o->network}, {"remaining", o->remaining}};
    Json banners = Json::array();
    for (const sdk::VisibleBanner& b : stage.VisibleBanners()) banners.push_back(b.network);
    return Json{{"ok", true},
                {"overlay", std::move(overlay)},
                {"banners", std::move(banners)},
                {"bannerViews", stage.BannerViewCount()},
                {"shown", stage.ShownCount()},
                {"paused", app.GetScene().clock.IsPausedFor(PauseReason::Advertisement)},
                {"clock", stage.Now()}};
}

Json Driver::AppSwitch(const Json& c) {
    std::string error;
    const std::string* state = ReadText(c, "state", error);
    if (!state) return Fail(error);
    if (*state != "background" && *state != "foreground") return Fail("\"state\" is background or foreground");
    // as the window or the phone tells it: the game's listeners hear the move
    app.GetScene().appState.Raise(*state == "background" ? AppState::Background : AppState::Foreground);
    return Json{{"ok", true}, {"state", *state}};
}

Json Driver::Screenshot(const Json& c) {
    std::string error;
    const std::string* file = ReadText(c, "file", error);
    if (!file) return Fail(error);
    if (file->empty()) return Fail("\"file\" is empty");
    // JSON can carry a NUL inside a text, and file functions that take C strings would stop there
    // and use a shortened name.
    if (file->find('\0') != std::string::npos) return Fail("\"file\" holds a NUL character");
    if (app.FrameCount() == 0) return Fail("nothing drawn yet: run a frame first");
    if (!app.SaveScreenshot(*file)) return Fail(fmt::format("could not save a screenshot to \"{}\"", *file));
    return Json{{"ok", true}, {"file", *file}};
}

Json Driver::Info(const Json&) {
    const Scene& s = app.GetScene();
    Vec2 size{static_cast<float>(app.Options().width), static_cast<float>(app.Options().height)};
    if (const Camera* cam = Camera::Main(s)) {
        const PixelSize px = cam->ScreenSize();
        size = {static_cast<float>(px.width), static_cast<float>(px.height)};
    }
    return Json{{"ok", true},
                {"time", s.clock.Time()},
                {"headless", app.Options().headless},
                {"screen", ToJson(size)},
                {"saveDir", app.Options().saveDir.string()}};
}

namespace {

/// Lines from a file descriptor, each at most Driver::MAX_LINE_BYTES; a longer one is dropped and comes
/// back, in its place in the order, as TooLong.
class LineReader {
public:
    explicit LineReader(int fd) : fd(fd) {}

    // Nothing is only possible without waiting; End means that the input is over and its lines
    // have been handed out.
    enum class Got { Line, TooLong, Nothing, End };

    /// The next complete line; `wait` blocks until one arrives or the input ends.
    Got Next(std::string& line, bool wait) {
        // Each pass first hands out a queued line, then deals with the end of the input, and only
        // then asks for more data. One read can bring several lines, and they must go out before
        // the next read or the End.
        for (;;) {
            if (!ready.empty()) {
                Entry e = std::move(ready.front());
                ready.pop_front();
                if (e.tooLong) return Got::TooLong;
                line = std::move(e.text);
                return Got::Line;
            }
            if (ended) {
                // An unfinished last line is queued like a complete one. Resetting both conditions
                // makes a later pass return End instead of queueing it again.
                if (!buffer.empty() || skipping) {
                    ready.push_back({std::move(buffer), skipping}); // a last line without its newline
                    buffer.clear();
                    skipping = false;
                    continue;
                }
                return Got::End;
            }
            pollfd p{fd, POLLIN, 0};
            // A timeout of -1 blocks, while 0 only looks, so a quiet input does not hold up the
            // game window.
            const int r = ::poll(&p, 1, wait ? -1 : 0);
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) return Got::Nothing;
            char chunk[4096];
            const ssize_t n = r < 0 ? -1 : ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            // End of file and errors, a failed poll among them, end the input; what is left in the
            // buffer is still delivered.
            if (n <= 0) {
                ended = true;
                continue;
            }
            Append(std::string_view(chunk, static_cast<size_t>(n)));
        }
    }

private:
    struct Entry {
        std::string text;
        bool tooLong = false;
    };

    // Splits the data at newlines and keeps the unfinished rest for the next read. With "ab" in
    // the buffer, the data "c", newline, "de" queues "abc" and leaves "de".
    void Append(std::string_view data) {
        while (!data.empty()) {
            const auto nl = data.find('\n');
            const std::string_view part = data.substr(0, nl);
            // Checked before appending, so the buffer stays within the limit however long the line
            // is. The rest of the line is then discarded until its newline.
            if (!skipping && buffer.size() + part.size() > Driver::MAX_LINE_BYTES) {
                skipping = true;
                buffer.clear();
                buffer.shrink_to_fit();
            }
            if (!skipping) buffer.append(part);
            if (nl == std::string_view::npos) return;
            ready.push_back({std::move(buffer), skipping});
            // A moved-from string has no guaranteed content, so it is cleared before the next line
            // starts.
            buffer.clear();
            skipping = false;
            data.remove_prefix(nl + 1);
        }
    }

    int fd;
    // The line read so far, without its newline; empty while skipping.
    std::string buffer;
    std::deque<Entry> ready;
    // Set while an overlong line is being dropped, and cleared at its newline or at the end of the
    // input.
    bool skipping = false;
    bool ended = false;
};

// Writes one answer as one line: the indent of -1 keeps the JSON compact, and newlines inside
// texts are escaped.
void WriteLine(std::FILE* out, const Json& answer) {
    // object names are outside text: bad UTF-8 is replaced rather than failing the answer
    const std::string text = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::fputs(text.c_str(), out);
    std::fputc('\n', out);
    // A script at the other end of a pipe may wait for this answer before it goes on, so it must
    // not stay in the buffer.
    std::fflush(out);
}

} // namespace

// Answers commands in the order they arrive, one line each, until the input ends, the quit command
// comes or the game itself stops. Returns 0 in each of these cases.
int Driver::Run(int inFd, std::FILE* out) {
    Log::Info("driver: reading commands on standard input");
    LineReader reader(inFd);
    const bool headless = app.Options().headless;
    std::string line;
    while (!quit) {
        // Headless, the game moves only when a command steps it, so the reader may block. With a
        // window the reader only looks, and the Nothing case keeps the game going.
        switch (reader.Next(line, headless)) {
        case LineReader::Got::Line:
            if (line.find_first_not_of(" \t\r") == std::string::npos) break; // blank lines get no answer
            WriteLine(out, ExecuteLine(line));
            break;
        case LineReader::Got::TooLong: {
            Json a = Fail(fmt::format("command line longer than {} bytes", MAX_LINE_BYTES));
            a["frame"] = app.FrameCount();
            WriteLine(out, a);
            break;
        }
        // Step sleeps until the next frame is due, so this polling does not spin.
        case LineReader::Got::Nothing:
            Step(); // a window keeps running between commands
            break;
        case LineReader::Got::End: quit = true; break;
        }
    }
    Log::Info("driver stopped after {} frames", app.FrameCount());
    return 0;
}

} // namespace figura

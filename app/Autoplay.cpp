// The autoplayer is a player with perfect knowledge of the level: it reads the characters, their poses, the
// winning poses and the settle points from the loaded components, but acts only through pointer events,
// one frame at a time. Per level: open it the way the level list does, wait for each character to rest,
// tap it in its change zone until its pose is a winning one, drag it to its settle point in small steps,
// release, and wait for the silhouette to accept it; then wait for the win screen. Every wait is bounded
// by the level's budget, so a level that cannot be won is reported, never hangs.
#include "app/Autoplay.h"

#include "app/GameApp.h"
#include "engine/core/Clock.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/LosePopup.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"
#include "game/model/SectionSettings.h"
#include "game/puzzle/AreaSubCheck.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/CharMovePoint.h"
#include "game/puzzle/EdgeColliderManagerShape.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/ParentHolder.h"
#include "game/puzzle/TargetShape.h"
#include "game/select/LevelCellView.h"
#include "game/select/RateController.h"
#include "game/select/RatePopup.h"
#include "game/services/Bridge.h"
#include "game/services/CrossAdsEvent.h"
#include "game/show/EndingTweens.h"
#include "game/show/LevelAction.h"
#include "game/show/LevelEndAnim.h"
#include "game/show/LevelEndAnim_24.h"
#include "game/show/LevelEndAnim_38.h"
#include "game/show/LevelEndAnim_40.h"
#include "game/show/LevelEndAnim_64.h"
#include "game/show/LevelEndAnim_8.h"
#include "sdk/LocalAdStage.h"
#include "sdk/ServiceHub.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

namespace figura {

using namespace engine;
using Json = nlohmann::json;

namespace {

/// World units the pointer moves a frame while dragging (about 19 pixels on a 960-pixel-high screen).
constexpr float DRAG_STEP = 0.2f;
// A short drag is stretched to this many moves: 0.5 units would need 3 steps of 0.2 and gets 6
// smaller ones instead.
constexpr int MIN_DRAG_FRAMES = 6;
/// Frames the pointer rests over the settle point before the release, so the sensors report the silhouette.
constexpr int HOLD_FRAMES = 3;
/// Frames a character must keep its place to count as at rest.
constexpr int REST_FRAMES = 3;
// World units between two successive checks; a slower drift than this passes for standing still.
constexpr float REST_EPSILON = 1e-4f;
// Limit shared by three waits: the intro ending, a character coming to rest, and a free point to
// press appearing.
constexpr double READY_SECONDS = 15.0;
/// From the win to the ending object of a level's closing scene (the slowest comes on about 1 s after the win).
constexpr double ENDING_SECONDS = 6.0;

/// The objects the level's closing scenes switch on; none for a level without one.
std::vector<ObjectRef> EndingObjects(const GameObject& root) {
    std::vector<ObjectRef> out;
    // Works for both component types because they use the same field names. A level without the
    // component passes null here and adds nothing.
    auto named = [&](const auto* e) {
        if (GameObject* o = e ? FindNamed(e->objectsToActivate, e->objectNameCriteria) : nullptr)
            out.push_back(o->Ref());
    };
    named(root.GetComponent<LevelEndAnim>());
    named(root.GetComponent<LevelEndAnim_8>());
    // These scenes hold one direct reference instead of a list searched by name; an empty
    // reference is skipped, so nobody waits for it.
    auto single = [&](const auto* e) {
        if (e && e->objectsToActivate.Get()) out.push_back(e->objectsToActivate);
    };
    single(root.GetComponent<LevelEndAnim_24>());
    single(root.GetComponent<LevelEndAnim_38>());
    single(root.GetComponent<LevelEndAnim_40>());
    single(root.GetComponent<LevelEndAnim_64>());
    return out;
}
// From the release over the silhouette until the level's placed count or its wrong-answer count
// goes up.
constexpr double JUDGE_SECONDS = 3.0;
// From the release of a wrong pose until the level counts the lost life.
constexpr double WRONG_DROP_SECONDS = 2.0;
// Bounds the wait for the win screen after the closing scene, and in LoseLevel the wait for the
// lose screen.
constexpr double WIN_SCREEN_SECONDS = 12.0;
/// From the bonus spot's tap to its advertisement, and from its end to the variant.
constexpr double SPOT_AD_SECONDS = 10.0;
/// Longest wait for a rewarded advertisement to load once advertisements are on again.
constexpr double REWARDED_LOAD_SECONDS = 70.0;
/// Margin kept inside the drag input's tap and grab radii.
constexpr float RADIUS_MARGIN = 0.1f;
// The search for a pressable point widens in circles this far apart, in world units.
constexpr float RING_STEP = 0.1f;
constexpr int RING_POINTS = 16;

std::string Point(Vec2 v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }

// Formats a list for failure messages: two poses come out as "[a, b]", an empty list as "[]".
std::string Names(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list) out += (out.empty() ? "" : ", ") + s;
    return "[" + out + "]";
}

bool Contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Projects p onto the line through a and b and clamps the result to the segment. With a (0,0), b
// (4,0) and p (5,3), t is 20/16 = 1.25, clamped to 1, which gives (4,0). A segment of zero length
// returns a, avoiding a division by zero.
Vec2 NearestOnSegment(Vec2 a, Vec2 b, Vec2 p) {
    const Vec2 ab = b - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    if (len2 <= 0.0f) return a;
    const float t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Used to explain a rejected placement: Place reports whether the settle point itself lies in a
// change zone.
bool InChangeZone(PhysicsWorld& physics, Vec2 p) {
    for (const Collider2D* c : physics.OverlapPoint(p, Layers::ALL))
        if (c->Owner().CompareTag("ChangeZone")) return true;
    return false;
}

// The whole text must be a number from 1 to TotalLevel. "7x" fails because parsing stops before
// the end, and the limit of three characters rules out overflow. Leading zeros pass, so "007"
// reads as 7.
std::optional<int> ReadLevelNumber(std::string_view s) {
    if (s.empty() || s.size() > 3) return std::nullopt;
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    if (v < 1 || v > SectionSettings::TotalLevel) return std::nullopt;
    return v;
}

} // namespace

// Expands the list in the order given and keeps duplicates: "3,1-2" gives 3, 1, 2. On failure the
// result is empty and error holds the message; on success error is left untouched.
std::optional<std::vector<int>> Autoplay::ParseLevels(std::string_view text, std::string& error) {
    std::vector<int> out;
    const auto bad = [&](std::string_view part) {
        error = fmt::format("--autoplay: \"{}\" is not a level list; give levels 1 to {} like \"1-70\", \"5\" or "
                            "\"1,3,10-12\"",
                            part, SectionSettings::TotalLevel);
        return std::nullopt;
    };
    if (text.empty()) return bad(text);
    size_t start = 0;
    // The comparison includes the end of the text so that a trailing comma is caught: for "1," the
    // second pass starts at 2, finds an empty part and rejects the list.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view part = text.substr(start, comma - start);
        const size_t dash = part.find('-');
        const auto first = ReadLevelNumber(part.substr(0, dash));
        // Without a dash both ends are the same number. A second dash, as in "1-2-3", leaves "2-3"
        // for the upper end, which does not parse, and the part is rejected.
        const auto last = dash == std::string_view::npos ? first : ReadLevelNumber(part.substr(dash + 1));
        // A reversed range such as "5-3" is an error rather than an empty range. An empty part has
        // nothing to quote, so the message shows the whole text.
        if (!first || !last || *last < *first) return bad(part.empty() ? text : part);
        for (int n = *first; n <= *last; ++n) out.push_back(n);
        start = comma + 1;
    }
    return out;
}

Autoplay::Autoplay(GameApp& a) : app(a), driver(a) {
    // a full-screen advertisement would swallow the presses; the stand-in ad stage then has none to show
    driver.Execute(Json{{"cmd", "ad"}, {"action", "none"}});
}

// The scene's clock, so limits and reported seconds are game time; Run measures wall time
// separately.
double Autoplay::Now() const { return app.GetScene().clock.Time(); }

// Advances one frame of waiting. Pointer events run their own frame through the driver and do not
// pass here, so the rating question is looked for while waiting, not in the middle of a drag.
void Autoplay::Step() {
    DismissRatePopup();
    driver.Step();
}

void Autoplay::DismissRatePopup() {
    // a player asked for a rating closes the question with its own button once it takes the tap
    const RateController* rate = RateController::instance;
    const RatePopup* popup = rate ? rate->ratePopup.Get() : nullptr;
    // The tap is held back until the popup accepts a closing click; until then the following steps
    // look again.
    if (!popup || !popup->Owner().ActiveInHierarchy() || !popup->allowClickClose) return;
    driver.Execute(Json{{"cmd", "tap"}, {"path", popup->Owner().Path() + "/Container/BtnClose"}});
}

// Keeps the first reason, the one nearest the cause, while callers further out add theirs in vain.
// Callers with a better explanation must clear stop.reason beforehand. Returning false lets them
// write "return Fail(...)".
bool Autoplay::Fail(std::string reason) {
    if (stop.reason.empty()) stop.reason = std::move(reason);
    return false;
}

// Runs frames until done() holds. The condition is tested before the first frame, so one that
// already holds costs no time. Many conditions also return true when their object has gone, to end
// the wait early, so success here does not prove the event happened: callers must check what they
// waited for.
bool Autoplay::WaitUntil(const std::function<bool()>& done, double seconds, std::string_view what) {
    const double until = Now() + seconds;
    while (!done()) {
        if (driver.QuitRequested()) return Fail("the game was closed");
        // levelStart is shared by the waits of one level, so several waits that stay within their
        // own limits still cannot add up to more than MAX_LEVEL_SECONDS before one of them gives
        // up.
        if (Now() - levelStart > MAX_LEVEL_SECONDS)
            return Fail(fmt::format("gave up after {:.0f} s waiting for {}", MAX_LEVEL_SECONDS, what));
        if (Now() > until) return Fail(fmt::format("{} did not happen within {:.1f} s", what, seconds));
        Step();
    }
    return true;
}

void Autoplay::Pointer(const char* action, Vec2 world) {
    // the driver converts through the main camera, injects the event and runs one frame
    driver.Execute(Json{{"cmd", "pointer"}, {"action", action}, {"world", Json::array({world.x, world.y})}});
}

// Looked up afresh rather than kept, because a frame may unload or replace the level. Null when
// there is no controller or no level.
Level* Autoplay::CurrentLevel() const {
    const GameController* gc = GameController::instance;
    return gc ? gc->CurrentLevel() : nullptr;
}

// Brings up a level and returns once its intro is over. The order matters: progress and current
// level are set first, then open screens are closed, then the normal level is started, and a
// variant is loaded over it last.
bool Autoplay::Open(int level, Variant variant) {
    GameController* gc = GameController::instance;
    if (!gc) return Fail("the scene has no GameController");
    // the progress a player would have to reach this level
    if (SectionSettings::BiggestPlayLevel() < level) SectionSettings::SetBiggestPlayLevel(level);
    SectionSettings::SetCurrentLevel(level);
    gc->isAdUnlockedLevel = false;
    // from whatever screen is up to the level list (as its buttons do), then the level's cell
    if (UIController* ui = UIController::instance) {
        // OnClose is called for a popup that is showing; one that exists but is hidden is left
        // alone.
        if (WinPopup* w = ui->winPopup.Get(); w && w->Owner().ActiveInHierarchy()) w->OnClose();
        if (LosePopup* l = ui->losePopup.Get(); l && l->Owner().ActiveInHierarchy()) l->OnClose();
        ui->HideMainMenu();
        if (CrossAdsEvent* ads = ui->crossAds.Get()) ads->HideCrossAds();
    }
    LevelCellView::StartLevel(level);
    Step(); // the level wakes and starts
    // The variant is asked for after the normal level has had its first frame, and then needs a
    // frame of its own below before CurrentLevel is read.
    if (variant == Variant::Ads) gc->LoadLevelAds(level);
    if (variant == Variant::NoIntro) gc->LoadLevelSkipIntro(level);
    if (variant != Variant::Level) Step();
    const Level* lv = CurrentLevel();
    if (!lv) return Fail(fmt::format("{} did not load", ResourceName(level, variant)));
    // These two checks are preconditions for later code: WrongDropPoint and PlayLevel follow both
    // references without testing them again.
    if (!lv->grabAndMoveScript) return Fail("the level has no drag input (grabAndMoveScript)");
    if (!lv->targetShapeHolderScript) return Fail("the level has no silhouette (targetShapeHolderScript)");
    return WaitIntro();
}

// The intro counts as over when the drag input is no longer frozen and no CharMovePoint of the
// level is still moving a character.
bool Autoplay::WaitIntro() {
    return WaitUntil(
        [&] {
            const Level* lv = CurrentLevel();
            if (!lv) return true; // told by the caller
            const GrabAndMove* drag = lv->grabAndMoveScript.Get();
            return (!drag || !drag->isScriptFreeze) && !CharMovePoint::AnyMoving(lv->Owner());
        },
        READY_SECONDS, "the story intro to end");
}

// Waits until the character stands still and a press would be taken: input enabled, not frozen, no
// drag under way and no move-back tween running. Called before taps and drags, since a point found
// on a moving character would be stale by the time it is pressed.
bool Autoplay::WaitReady(CharController& cc) {
    const ObjectRef who = cc.Owner().Ref();
    const std::string name = cc.Owner().Name();
    Vec2 last = cc.GetTransform().Position();
    int still = 0;
    const bool ready = WaitUntil(
        [&] {
            const Level* lv = CurrentLevel();
            const GrabAndMove* drag = lv ? lv->grabAndMoveScript.Get() : nullptr;
            const GameObject* obj = who.Get();
            if (!drag || !obj) return true; // told below
            const Vec2 now = obj->transform.Position();
            // Counts successive checks without movement; one jump starts again at zero. The first
            // check compares the position with itself and counts as 1 before a frame has run, so a
            // resting character with free input costs two frames, not three.
            still = Distance(now, last) < REST_EPSILON ? still + 1 : 0;
            last = now;
            return still >= REST_FRAMES && drag->IsActiveAndEnabled() && !drag->isScriptFreeze && !drag->isDragging &&
                   !drag->moveBackTween.IsPlaying();
        },
        READY_SECONDS, fmt::format("{} to come to rest with the input free", name));
    // Has to come before the result is used, because the wait also ends with true when the
    // character or level is gone.
    if (!who.Get() || !CurrentLevel()) return Fail(fmt::format("{} or its level went away", name));
    return ready;
}

// Predicts whether a press at this world point would grab this character, without pressing. It
// checks in turn that the point is on screen, not under the interface, and on a draggable
// collider, and then whose character the game would pick.
bool Autoplay::PressReaches(CharController& cc, Vec2 world) {
    Scene& s = app.GetScene();
    const Camera* cam = Camera::Main(s);
    auto* physics = s.GetSystem<PhysicsWorld>();
    const Level* lv = CurrentLevel();
    const GrabAndMove* drag = lv ? lv->grabAndMoveScript.Get() : nullptr;
    if (!cam || !physics || !drag) return false;
    const Vec2 screen = cam->WorldToScreenPoint(world);
    const PixelSize px = cam->ScreenSize();
    // Keeps one pixel clear of the screen border. Written as a negated "inside" test, it also
    // turns away coordinates that are not numbers, since comparisons with those are false.
    if (!(screen.x >= 1.0f && screen.y >= 1.0f && screen.x < static_cast<float>(px.width) - 1.0f &&
          screen.y < static_cast<float>(px.height) - 1.0f))
        return false;
    if (auto* events = s.GetSystem<EventSystem>(); events && !events->RaycastAll(screen).empty()) return false;
    // judged where the game will read it: back from pixels
    const Vec2 p = cam->ScreenToWorldPoint(screen);
    // A ray with no direction tests the single point p against the draggable layers.
    const RaycastHit2D hit = physics->Raycast(p, Vec2{}, PhysicsWorld::UNLIMITED, drag->draggableLayer);
    const GameObject* obj = hit ? &hit.collider->Owner() : nullptr;
    if (!obj || !obj->CompareTag(drag->draggableTag) || (drag->draggableLayer & Layers::Mask(obj->Layer())) == 0)
        return false;
    // With one character the object that was hit must be the character itself; the sensor
    // comparison below is for levels with several.
    if (!drag->isMultiCharLevel) return obj == &cc.Owner();
    // several characters: the press picks the nearest sensor centre
    const GameObject* chosen = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (Collider2D* c : physics->OverlapPoint(p, Layers::ALL)) {
        const auto* holder = c->Owner().GetComponent<ParentHolder>();
        const GameObject* root = holder ? holder->parentTransformHolder.Get() : nullptr;
        if (!root) continue;
        // Sensors of a character that is inactive or disabled do not compete, so a live character
        // under them can still be chosen.
        if (const auto* rc = root->GetComponent<CharController>(); rc && (!rc->isActive || !rc->Enabled())) continue;
        const float d = Distance(c->Bounds().Center(), p);
        // Strictly nearer wins, so at equal distance the sensor listed first by the overlap query
        // is kept.
        if (d < best) {
            best = d;
            chosen = root;
        }
    }
    return chosen == &cc.Owner();
}

// Tries the grab point, then circles of growing radius, and returns the first point that works, so
// the press stays as near the grab point as the circles allow. A radius of 0.3 means up to 1 + 3 ×
// 16 = 49 tries. Nothing is returned if the character is covered throughout.
std::optional<Vec2> Autoplay::PressPoint(CharController& cc, float radius) {
    const Vec2 g = cc.GrabPoint();
    // The small allowance keeps the outermost circle in the search although repeated adding of 0.1
    // can land slightly above the radius.
    for (float r = 0.0f; r <= radius + 1e-4f; r += RING_STEP) {
        const int n = r == 0.0f ? 1 : RING_POINTS;
        for (int k = 0; k < n; ++k) {
            // Splits a full turn into equal angles: with 16 points, k = 4 is a quarter turn,
            // straight above the grab point.
            const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
            const Vec2 p{g.x + r * std::cos(a), g.y + r * std::sin(a)};
            if (PressReaches(cc, p)) return p;
        }
    }
    return std::nullopt;
}

// Repeats the search once a frame until a point is free. On failure stop.reason is set: either the
// character went away or the message names the interface object on top of its grab point.
std::optional<Vec2> Autoplay::WaitPressPoint(CharController& cc, float radius) {
    const ObjectRef who = cc.Owner().Ref();
    const std::string name = cc.Owner().Name();
    std::optional<Vec2> p;
    // a player waits for a fade or a popup to clear
    WaitUntil(
        [&] {
            if (!who.Get()) return true;
            p = PressPoint(cc, radius);
            return p.has_value();
        },
        READY_SECONDS, fmt::format("a free point near {}'s grab point", name));
    if (!who.Get()) {
        Fail(fmt::format("{} went away", name));
        return std::nullopt;
    }
    if (p) return p;
    stop.reason.clear(); // the timeout says less than what lies there
    std::string cover = "nothing of the interface";
    const Camera* cam = Camera::Main(app.GetScene());
    if (auto* events = app.GetScene().GetSystem<EventSystem>(); events && cam)
        if (const RaycastHit hit = events->Raycast(cam->WorldToScreenPoint(cc.GrabPoint())); hit.object)
            cover = hit.object->Path();
    Fail(fmt::format("no point within {:.1f} of {}'s grab point {} reaches it (on top there: {}; or off screen or "
                     "off its draggable collider)",
                     radius, name, Point(cc.GrabPoint()), cover));
    return std::nullopt;
}

// Compares pose names only; where the character stands plays no part. False when there is no level
// or silhouette.
bool Autoplay::IsWinning(const CharController& cc) const {
    const Level* lv = CurrentLevel();
    const TargetShape* shape = lv ? lv->targetShapeHolderScript.Get() : nullptr;
    return shape && Contains(shape->requiredWinningPos, cc.currentAnimName);
}

// Tells whether tapping can lead to a winning pose at all. PlayLevel uses this to pass over
// scenery, and LoseLevel to choose a character worth dropping.
bool Autoplay::HasWinningPose(const CharController& cc) const {
    const Level* lv = CurrentLevel();
    const TargetShape* shape = lv ? lv->targetShapeHolderScript.Get() : nullptr;
    if (!shape) return false;
    return std::any_of(cc.posAnimNameHolderList.begin(), cc.posAnimNameHolderList.end(),
                       [&](const std::string& p) { return Contains(shape->requiredWinningPos, p); });
}

// Taps the character until its pose is a winning one, or until it is not when winning is false. A
// pose that already fits needs no tap.
bool Autoplay::PoseTo(CharController& cc, bool winning) {
    const ObjectRef who = cc.Owner().Ref();
    const std::string name = cc.Owner().Name();
    const size_t poses = cc.posAnimNameHolderList.size();
    if (poses == 0) return Fail(fmt::format("{} has no poses to cycle", name));
    const Level* lv = CurrentLevel();
    const GrabAndMove* drag = lv ? lv->grabAndMoveScript.Get() : nullptr;
    // A press must land within the radius the drag input uses, which differs between single and
    // multi-character levels; the margin keeps rounding from putting it just outside.
    const float radius =
        (drag && drag->isMultiCharLevel ? GrabAndMove::GRAB_RADIUS : GrabAndMove::TAP_RADIUS) - RADIUS_MARGIN;
    // Checks once more than it taps: with 3 poses there are at most 3 taps and 4 checks, enough to
    // go round the whole cycle and judge the last pose too.
    for (size_t tap = 0; tap <= poses; ++tap) {
        if (!who.Get() || !CurrentLevel()) return Fail(fmt::format("{} or its level went away", name));
        if (IsWinning(cc) == winning) return true;
        if (tap == poses) break;
        if (!WaitReady(cc)) return false;
        if (!cc.canChange)
            return Fail(fmt::format("{} is not in a change zone at {}, so taps cannot change its pose", name,
                                    Point(cc.GetTransform().Position())));
        const auto p = WaitPressPoint(cc, radius);
        if (!p) return false;
        // Down and up at the same point in successive frames make a tap; movement in between could
        // turn it into a drag.
        Pointer("down", *p);
        Pointer("up", *p);
    }
    const TargetShape* shape = CurrentLevel()->targetShapeHolderScript.Get();
    return Fail(fmt::format("{} never showed {} pose: poses {}, winning poses {}", name,
                            winning ? "a winning" : "a non-winning", Names(cc.posAnimNameHolderList),
                            shape ? Names(shape->requiredWinningPos) : "[]"));
}

// Moves the character so that its own position, not the pointer, ends on target. True means it was
// grabbed and released there; whether the silhouette accepts it is for the caller to find out.
bool Autoplay::DragTo(CharController& cc, Vec2 target) {
    const std::string name = cc.Owner().Name();
    if (!WaitReady(cc)) return false;
    const auto p0 = WaitPressPoint(cc, GrabAndMove::GRAB_RADIUS - RADIUS_MARGIN);
    if (!p0) return false;
    // The press is usually off the character's position, and that offset is kept to the end. A
    // character at (1,1) pressed at (1.3,1) and bound for (4,2) needs the pointer to finish at
    // (4.3,2).
    const Vec2 pointerTo = target + (*p0 - cc.GetTransform().Position());
    const ObjectRef who = cc.Owner().Ref();
    Pointer("down", *p0);
    // Fetched after the press because that ran a frame, in which the level may have changed.
    const Level* lv = CurrentLevel();
    const GrabAndMove* drag = lv ? lv->grabAndMoveScript.Get() : nullptr;
    // The input must hold this very character; a neighbour grabbed by mistake counts as failure.
    // The pointer is lifted before giving up so that no press stays down for what follows.
    if (!drag || !drag->isDragging || !who.Get() || drag->grabbedObjectTransform.Get() != who.Get()) {
        Pointer("up", *p0);
        return Fail(fmt::format("pressing {} at {} did not grab it", name, Point(*p0)));
    }
    // From (1.3,1) to (4.3,2) is about 3.16 units, or 15.8 steps of 0.2, rounded up to 16. The
    // moves start at i = 1, since the press already stands at the start, and the last one lands
    // exactly on pointerTo.
    const int steps = std::max(MIN_DRAG_FRAMES, static_cast<int>(std::ceil(Distance(*p0, pointerTo) / DRAG_STEP)));
    for (int i = 1; i <= steps; ++i) Pointer("move", Lerp(*p0, pointerTo, static_cast<float>(i) / steps));
    for (int i = 0; i < HOLD_FRAMES; ++i) Pointer("move", pointerTo);
    Pointer("up", pointerTo);
    return true;
}

// Gives the character a winning pose, drags it to its settle point and waits for the verdict. A
// wrong answer ends the wait as well as an accepted one, so a rejection is reported at once
// instead of after the full limit.
bool Autoplay::Place(CharController& cc) {
    Level* lv = CurrentLevel();
    const std::string name = cc.Owner().Name();
    if (!cc.dataHolderScriptableObj) return Fail(fmt::format("{} has no character data (settle point)", name));
    const Vec2 settle = cc.dataHolderScriptableObj->winSettelPosition;
    if (!PoseTo(cc, true)) return false;
    // Both counts are taken before the drag, because the verdict is read from which of them rises.
    // Read after the release, they might already include it.
    const int placedBefore = lv->currentCharToBePoseCount;
    const int wrongBefore = lv->currentWrongAnswer;
    const ObjectRef who = cc.Owner().Ref();
    if (!DragTo(cc, settle)) return false;
    const bool ok = WaitUntil(
        [&] {
            const Level* l = CurrentLevel();
            return !l || !who.Get() || l->currentCharToBePoseCount > placedBefore ||
                   l->currentWrongAnswer > wrongBefore;
        },
        JUDGE_SECONDS, fmt::format("the silhouette accepting {}", name));
    lv = CurrentLevel();
    if (!lv || !who.Get()) return Fail(fmt::format("the level or {} went away while it was judged", name));
    if (ok && lv->currentCharToBePoseCount > placedBefore) return true;
    stop.reason.clear(); // the timeout says less than what the judge saw
    auto* physics = app.GetScene().GetSystem<PhysicsWorld>();
    const bool inZone = physics && InChangeZone(*physics, settle);
    const TargetShape* shape = lv->targetShapeHolderScript.Get();
    const EdgeColliderManagerShape* edge = shape ? shape->edgeColliderManagerShapeScript.Get() : nullptr;
    return Fail(fmt::format("{} in pose {} released at its settle point {} was {}: on the silhouette {}, settle point "
                            "in a change zone {}, closeness {:.0f}% (needs {:.0f}%), outline touched {}, placed {}/{}",
                            name, cc.currentAnimName, Point(settle),
                            lv->currentWrongAnswer > wrongBefore ? "rejected (a life lost)" : "not accepted",
                            cc.isAroundShapeHolder ? "yes" : "no", inZone ? "yes" : "no",
                            shape ? shape->currentClossnesObject : 0.0f, shape ? shape->desiredWinPercentage : 0.0f,
                            edge && edge->IsColliding() ? "yes" : "no", lv->currentCharToBePoseCount,
                            lv->charToBePoseCount));
}

// Places one character outside PlayLevel. It therefore clears the old reason and starts a fresh
// time budget itself; otherwise the waits would measure from the previous level's start.
bool Autoplay::PlaceCharacter(CharController& cc) {
    stop = {};
    levelStart = Now();
    if (!CurrentLevel()) return Fail("no level is loaded");
    if (Place(cc)) return true;
    Log::Error("autoplay: {} could not be placed: {}", cc.Owner().Name(), stop.reason);
    return false;
}

// Finds where to release a wrong pose so that it costs a life. The result is a position for the
// character, ready for DragTo, or nothing if the data, sensor or outline is lacking. With a single
// character the settle point itself will do.
std::optional<Vec2> Autoplay::WrongDropPoint(CharController& cc) const {
    if (!cc.dataHolderScriptableObj) return std::nullopt;
    const Vec2 settle = cc.dataHolderScriptableObj->winSettelPosition;
    const Level* lv = CurrentLevel();
    if (!lv || !lv->grabAndMoveScript->isMultiCharLevel) return settle;
    // alone on a multi-character silhouette a wrong pose costs a life only while it touches the outline:
    // its sensor's centre on the outline point nearest to where that sensor sits when placed
    const TargetShape* shape = lv->targetShapeHolderScript.Get();
    const EdgeColliderManagerShape* edge = shape ? shape->edgeColliderManagerShapeScript.Get() : nullptr;
    const Collider2D* sensor = nullptr;
    // The first collider whose object has an AreaSubCheck serves as the sensor; others on the
    // character are ignored.
    for (const auto& ref : cc.colliders)
        if (const Collider2D* c = ref.Get(); c && c->Owner().GetComponent<AreaSubCheck>()) {
            sensor = c;
            break;
        }
    if (!edge || !sensor) return std::nullopt;
    // Measured where the character stands now and reused at the settle point, which holds because
    // dragging shifts character and sensor by the same amount.
    const Vec2 sensorOffset = sensor->Bounds().Center() - cc.GetTransform().Position();
    const Vec2 placedSensor = settle + sensorOffset;
    std::optional<Vec2> best;
    // Goes through the components one by one because the outline object may carry several edge
    // colliders, and the nearest point may be on a later one.
    for (const auto& comp : edge->Owner().Components()) {
        const auto* e = dynamic_cast<const EdgeCollider2D*>(comp.get());
        if (!e || !e->IsActiveAndEnabled()) continue;
        // Written as i + 1 < size so that an empty point list gives no passes; size - 1 would wrap
        // around to a huge number.
        for (size_t i = 0; i + 1 < e->points.size(); ++i) {
            const Vec2 a = e->Owner().transform.TransformPoint(e->points[i] + e->offset);
            const Vec2 b = e->Owner().transform.TransformPoint(e->points[i + 1] + e->offset);
            const Vec2 w = NearestOnSegment(a, b, placedSensor);
            if (!best || Distance(w, placedSensor) < Distance(*best, placedSensor)) best = w;
        }
    }
    if (!best) return std::nullopt;
    // Turns the sensor's place back into the character's. With offset (0,0.5) and settle point
    // (2,1) the sensor would sit at (2,1.5); if the outline is nearest at (2.6,1.5), the character
    // goes to (2.6,1).
    return *best - sensorOffset;
}

// Loses one life on purpose with a non-winning pose. The count before the drag shows whether the
// life was really taken; if it was not, the drop is a failure and does not enter wrongDrops.
bool Autoplay::WrongDrop(CharController& cc, Vec2 target) {
    Level* lv = CurrentLevel();
    const std::string name = cc.Owner().Name();
    if (!PoseTo(cc, false)) return false;
    const int wrongBefore = lv->currentWrongAnswer;
    const ObjectRef who = cc.Owner().Ref();
    if (!DragTo(cc, target)) return false;
    if (!WaitUntil(
            [&] {
                const Level* l = CurrentLevel();
                return !l || l->currentWrongAnswer > wrongBefore;
            },
            WRONG_DROP_SECONDS, fmt::format("a wrong pose of {} on the silhouette costing a life", name)))
        return false;
    ++wrongDrops;
    if (!who.Get()) return Fail(fmt::format("{} went away", name));
    // After the last life there is no waiting for free input, as that wait would run into its
    // limit.
    if (const Level* l = CurrentLevel(); l && l->currentWrongAnswer >= l->maxWrongAnswer)
        return true;      // input stays frozen
    return WaitReady(cc); // back home, input free again
}

// Plays one level from opening to win screen. Steps that fail leave their text in stop.reason and
// lead to finish(), which builds the result from it.
Autoplay::LevelResult Autoplay::PlayLevel(int level, Variant variant) {
    LevelResult r;
    r.level = level;
    r.variant = variant;
    playingLevel = level;
    stop = {};
    wrongDrops = 0;
    levelStart = Now();
    r.throughSpot = viaSpot;
    const double began = levelStart; // the wait for the spot's advertisement resets levelStart
    // Winning is defined as having no failure reason, so a reason left over from a recovered
    // problem would turn a win into a loss.
    const auto finish = [&] {
        r.seconds = Now() - began;
        r.wrongDrops = wrongDrops;
        r.reason = stop.reason;
        r.won = r.reason.empty();
        return r;
    };
    // Through the bonus spot, the normal level is opened first and the tap then replaces it with
    // the variant; TapBonusSpot is not tried if opening failed.
    if (!(viaSpot ? Open(level, Variant::Level) && TapBonusSpot() : Open(level, variant))) return finish();
    // Noted now for Run, which asks after the level has ended and may be gone.
    hadSpot = BonusSpot() != nullptr;

    Level* lv = CurrentLevel();
    // The level and characters are held through references that turn null when the object is
    // destroyed, since frames run between one use and the next.
    const ComponentRef<Level> levelRef(lv);
    std::vector<ComponentRef<CharController>> chars;
    for (const ObjectRef& ref : lv->charList)
        if (GameObject* o = ref.Get())
            if (auto* cc = o->GetComponent<CharController>()) chars.emplace_back(cc);
    if (chars.empty()) {
        Fail("the level lists no characters with a CharController (charList)");
        return finish();
    }

    if (onOpened) {
        // The hook runs after the first character is at rest, so it sees the level settled and
        // open to input.
        if (!WaitReady(*chars.front().Get())) return finish();
        onOpened();
    }
    // The debt carries over: if this level has a single life or no suitable drop point, the flag
    // stays set and the next level that allows it pays.
    if (level % WRONG_DROP_EVERY == 0) wrongDropOwed = true;
    // At least two lives must remain so that the deliberate mistake cannot lose the level: 3
    // allowed and 0 used passes, 1 allowed does not.
    if (wrongDropOwed && lv->maxWrongAnswer - lv->currentWrongAnswer > 1) {
        CharController* first = chars.front().Get();
        const auto target = first && first->isActive && HasWinningPose(*first) ? WrongDropPoint(*first) : std::nullopt;
        if (target) {
            wrongDropOwed = false;
            if (!WaitReady(*first) || !WrongDrop(*first, *target)) return finish();
        }
    }

    // characters in the level's order; those without a winning pose are scenery
    std::string unposable;
    for (const auto& ref : chars) {
        lv = levelRef.Get();
        if (!lv) {
            Fail("the level went away");
            return finish();
        }
        // A level may list more characters than it needs; the rest are left alone once the count
        // is reached.
        if (lv->currentCharToBePoseCount >= lv->charToBePoseCount) break;
        CharController* cc = ref.Get();
        if (!cc || !cc->isActive || !cc->Enabled()) continue;
        if (!WaitReady(*cc)) return finish();
        if (!HasWinningPose(*cc)) {
            // Collected but not yet a failure, since scenery is normal. It is reported below if
            // too few characters could be placed.
            unposable +=
                fmt::format("; {} never shows a winning pose: poses {}, winning poses {}", cc->Owner().Name(),
                            Names(cc->posAnimNameHolderList), Names(lv->targetShapeHolderScript->requiredWinningPos));
            continue;
        }
        if (!Place(*cc)) return finish();
    }
    lv = levelRef.Get();
    if (onPlaced && lv && lv->currentCharToBePoseCount >= lv->charToBePoseCount) onPlaced();
    if (lv && lv->currentCharToBePoseCount < lv->charToBePoseCount) {
        Fail(fmt::format("placed {} of the {} characters the level needs{}", lv->currentCharToBePoseCount,
                         lv->charToBePoseCount, unposable.empty() ? "; no other character to place" : unposable));
        return finish();
    }
    // a player watches the level's closing scene before the win screen comes
    for (const ObjectRef& ending : lv ? EndingObjects(lv->Owner()) : std::vector<ObjectRef>{})
        if (!WaitUntil(
                [&] {
                    const GameObject* o = ending.Get();
                    // An ending object that has been destroyed stops the wait; otherwise a level
                    // replaced early would count as an ending that did not come.
                    return !o || o->ActiveInHierarchy();
                },
                ENDING_SECONDS, "the level's ending"))
            return finish();
    WaitUntil(
        [&] {
            const UIController* ui = UIController::instance;
            const WinPopup* w = ui ? ui->winPopup.Get() : nullptr;
            const Level* l = levelRef.Get();
            // Losing the level or its disappearance ends the wait too; the lines below tell these
            // cases apart from a win.
            return (w && w->Owner().ActiveInHierarchy()) || !l || l->isLose;
        },
        WIN_SCREEN_SECONDS, "the win screen");
    if (stop.reason.empty()) {
        const Level* l = levelRef.Get();
        // an advertisement variant of the frontier level hands over to the normal level instead
        if (!l && variant != Variant::Ads) Fail("the level went away before its win screen");
        else if (l && l->isLose) Fail("the level was lost");
    }
    return finish();
}

// Searches the level and its children. Null when there is no level or it has no bonus spot.
LevelAction* Autoplay::BonusSpot() const {
    const Level* lv = CurrentLevel();
    return lv ? lv->Owner().GetComponentInChildren<LevelAction>() : nullptr;
}

void Autoplay::EndShownAd(const char* action) { driver.Execute(Json{{"cmd", "ad"}, {"action", action}}); }

// Turns advertisements on, taps the spot, sees its advertisement through, turns them off again and
// waits for the variant. The paths that give up after switching them on also end with "none",
// because a later full-screen advertisement would take the autoplayer's presses.
bool Autoplay::TapBonusSpot() {
    LevelAction* spot = BonusSpot();
    if (!spot) return Fail("the level has no bonus spot");
    const ComponentRef<LevelAction> spotRef(spot);
    auto* hub = app.GetScene().GetSystem<sdk::ServiceHub>();
    if (!hub) return Fail("no advertisement services");
    sdk::LocalAdStage& stage = hub->AdStage();
    // the spot costs one rewarded advertisement: this one is watched to its end
    EndShownAd("watch");
    // loads failed while advertisements were off are retried after a back-off of up to a minute
    const double until = Now() + REWARDED_LOAD_SECONDS;
    // A plain loop rather than WaitUntil, because running out of time is no failure here: the tap
    // is made regardless and the checks after it decide. It also stays clear of the level's time
    // budget, which is restarted below.
    while (!(Bridge::Instance() && Bridge::Instance()->IsRewardedAdReady()) && Now() < until && !driver.QuitRequested())
        Step();
    levelStart = Now(); // the wait is not the level's
    // Read before the tap. A spot already recorded as paid is not expected to show an
    // advertisement, so that wait is skipped.
    const bool paidBefore = LevelAction::CheckIfPrefExists(spot->levelNumber);
    const Vec2 at = spot->Owner().transform.Position();
    Pointer("down", at);
    Pointer("up", at);
    // The reference is tested first because the tap runs frames in which the spot may be
    // destroyed.
    if (!spotRef || !spotRef->isActivated) {
        EndShownAd("none");
        return Fail(fmt::format("the tap at {} did not reach the bonus spot", Point(at)));
    }
    const bool watched =
        paidBefore || WaitUntil([&] { return stage.IsShowing(); }, SPOT_AD_SECONDS, "the bonus spot's advertisement");
    if (stage.IsShowing()) EndShownAd("watch");
    // back to no advertisements before the variant's interstitial is asked for
    EndShownAd("none");
    if (!watched) return false;
    // The level type, not the tap, proves success: the normal level may stay up for some frames
    // before the variant replaces it. Its intro then has to finish like that of another level.
    return WaitUntil(
               [&] {
                   const Level* l = CurrentLevel();
                   return l && l->levelType == LevelType::AdsLevel;
               },
               SPOT_AD_SECONDS, "the advertisement variant to load") &&
           WaitIntro();
}

// viaSpot changes how PlayLevel opens the level and marks the result. It is cleared afterwards, or
// the next ordinary level would also be entered through its spot.
Autoplay::LevelResult Autoplay::PlaySpotVariant(int level) {
    viaSpot = true;
    const LevelResult r = PlayLevel(level, Variant::Ads);
    viaSpot = false;
    return r;
}

// Uses up the lives with wrong drops of one character and reports whether the lose screen came.
// That screen alone decides the result.
bool Autoplay::LoseLevel(int level) {
    stop = {};
    wrongDrops = 0;
    levelStart = Now();
    if (!Open(level, Variant::Level)) {
        Log::Error("autoplay: level {} could not be opened to lose it: {}", level, stop.reason);
        return false;
    }
    Level* lv = CurrentLevel();
    const ComponentRef<Level> levelRef(lv);
    ComponentRef<CharController> who;
    // Takes the first active character that has a winning pose. If there is none, the loop below
    // stops at once and the wait for the lose screen runs out.
    for (const ObjectRef& ref : lv->charList)
        if (GameObject* o = ref.Get())
            if (auto* cc = o->GetComponent<CharController>(); cc && cc->isActive && HasWinningPose(*cc)) {
                who = cc;
                break;
            }
    for (int i = 0; i < lv->maxWrongAnswer; ++i) {
        CharController* cc = who.Get();
        const Level* l = levelRef.Get();
        if (!cc || !l || l->isLose) break;
        const auto target = WrongDropPoint(*cc);
        if (!target || !WaitReady(*cc)) break;
        WrongDrop(*cc, *target); // the last one ends with the input frozen for the lose sequence
        // The result of a single drop is not judged. Clearing the reason also matters because Fail
        // keeps the first one, which would hide the final wait's message.
        stop = {};
    }
    if (onLivesGone) onLivesGone();
    const bool shown = WaitUntil(
        [] {
            const UIController* ui = UIController::instance;
            const LosePopup* p = ui ? ui->losePopup.Get() : nullptr;
            return p && p->Owner().ActiveInHierarchy();
        },
        WIN_SCREEN_SECONDS, "the lose screen");
    if (!shown) Log::Error("autoplay: level {} was not lost: {}", level, stop.reason);
    return shown;
}

// Gives one line per level, for example "level 12 (ads): won in 34.5 s (game time), 1 wrong drop".
// The reason is added when the level was not won.
std::string Autoplay::Describe(const LevelResult& r) {
    const std::string drops =
        r.wrongDrops == 0 ? "" : fmt::format(", {} wrong drop{}", r.wrongDrops, r.wrongDrops == 1 ? "" : "s");
    const char* variant = r.variant == Variant::Ads ? (r.throughSpot ? " (ads, through its bonus spot)" : " (ads)")
                          : r.variant == Variant::NoIntro ? " (no intro)"
                                                          : "";
    if (r.won) return fmt::format("level {}{}: won in {:.1f} s (game time){}", r.level, variant, r.seconds, drops);
    return fmt::format("level {}{}: NOT won after {:.1f} s (game time){}: {}", r.level, variant, r.seconds, drops,
                       r.reason);
}

// Names the level in messages: level 7 gives "Levels/Level_7", and its advertisement variant
// "Levels/LevelAds/Level_7_Ads".
std::string Autoplay::ResourceName(int level, Variant variant) {
    switch (variant) {
    case Variant::Ads: return fmt::format("Levels/LevelAds/Level_{}_Ads", level);
    case Variant::NoIntro: return fmt::format("Levels/NonIntro/Level_{}_NoIntro", level);
    case Variant::Level: break;
    }
    return fmt::format("Levels/Level_{}", level);
}

// Plays the levels in order, printing and flushing a line after each so that progress survives an
// abrupt end. Returns 0 if the listed levels and the spot variants tried were won, otherwise 1; an
// empty list returns 0.
int Autoplay::Run(const std::vector<int>& levels, std::FILE* out) {
    const auto wallStart = std::chrono::steady_clock::now();
    Step(); // creation and start passes of the scene
    int won = 0, spots = 0, spotsWon = 0;
    double gameSeconds = 0.0;
    for (int level : levels) {
        const LevelResult r = PlayLevel(level);
        won += r.won ? 1 : 0;
        gameSeconds += r.seconds;
        std::fprintf(out, "%s\n", Describe(r).c_str());
        std::fflush(out);
        if (driver.QuitRequested()) break;
        // A variant is tried after a won level with a bonus spot. It has its own tally, so the
        // first number in the summary still compares with the list's length.
        if (!r.won || !hadSpot) continue;
        // the level's bonus spot, tapped once, and the advertisement variant it opens
        const LevelResult v = PlaySpotVariant(level);
        ++spots;
        spotsWon += v.won ? 1 : 0;
        gameSeconds += v.seconds;
        std::fprintf(out, "%s\n", Describe(v).c_str());
        std::fflush(out);
        if (driver.QuitRequested()) break;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const std::string viaSpots =
        spots == 0 ? "" : fmt::format(", {}/{} advertisement variants won through their bonus spots", spotsWon, spots);
    std::fprintf(out, "autoplay: %d/%zu won%s, %.1f s game time, %.1f s wall time\n", won, levels.size(),
                 viaSpots.c_str(), gameSeconds, wall);
    std::fflush(out);
    // Compared with the full list, not with the levels played, so closing the game before the end
    // gives 1 even if the levels so far were won.
    return won == static_cast<int>(levels.size()) && spotsWon == spots ? 0 : 1;
}

} // namespace figura

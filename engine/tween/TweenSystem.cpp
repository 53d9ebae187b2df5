/*
 * Creates tweens, advances them by frame time and kills them, writing interpolated values to
 * transforms, fadeable components or setter functions. Factory methods check their input and take
 * a slot through Allocate. Advance then walks the active list, using StepPlain for simple
 * transform tweens and Step and Goto for the rest, where Capture fixes the start values and Apply
 * writes the result. byObject maps an object to the slots bound to it, so its destruction can
 * reach them. Killing only marks a tween; the end of Advance frees the slot and changes its
 * generation, which makes old handles stale.
 */
#include "engine/tween/TweenSystem.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

// Playback model: a tween's state is a function of one number, its position (seconds, delay and loops
// included). Top-level tweens consume frame time with Step(remaining), which hands back what is left past
// the end, and Goto() derives the cycle and the value from the position, so loops never drift. Sequences
// place their steps on a timeline and Goto() them to absolute positions (TweenSystemSequence.cpp).
// Slots live in a deque and are freed only after the frame's pass, so a callback can kill or create
// anything without pulling memory from under the tween that called it.

namespace figura::engine {

using tween_detail::Cold;
using tween_detail::NONE;

namespace {

// Index in the high 32 bits and generation in the low ones, so a new object that reuses an index
// gets a different key.
uint64_t KeyOf(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }

bool Finite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Signed turn in degrees from one angle to the other, within -180 to 180. From 350 to 10, fmod
// gives -340 and adding 360 gives 20; from 10 to 350 the result is -20.
float ShortestDelta(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

} // namespace

TweenSystem::~TweenSystem() = default;

// --- creation ---

TweenHandle TweenSystem::Refuse(const char* what, const char* why) const {
    Log::Warn("tween {}: {}; not started", what, why);
    return {};
}

// Takes a slot, reusing a freed one when there is any, and resets it. A bad duration becomes 0
// rather than refusing the tween. The slot joins the active list at once, but a pass already
// running does not reach it.
uint32_t TweenSystem::Allocate(const char* what, Kind kind, GameObject* target, float& duration) {
    if (!std::isfinite(duration) || duration < 0.0f) {
        Log::Warn("tween {}: duration {} is not usable; 0 used", what, duration);
        duration = 0.0f;
    }
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(tweens.size());
        tweens.emplace_back();
    }
    Tween& t = tweens[index];
    // The generation must outlive the reset, because it tells handles to the slot's earlier tweens
    // from the new one.
    const uint32_t generation = t.generation;
    t = Tween{};
    t.generation = generation;
    t.live = true;
    t.kind = kind;
    t.duration = duration;
    if (target) {
        t.target = target;
        t.targetId = target->Id();
        Bind(index, t.targetId);
    }
    active.push_back(index);
    return index;
}

TweenHandle TweenSystem::HandleOf(uint32_t index) const {
    return TweenHandle(const_cast<TweenSystem*>(this), TweenId{index, tweens[index].generation});
}

void TweenSystem::Bind(uint32_t index, ObjectId obj) { byObject[KeyOf(obj)].push_back(index); }

// Drops the map entry with its last index, so byObject does not gather empty lists for objects
// that are no longer tweened.
void TweenSystem::Unbind(uint32_t index, ObjectId obj) {
    auto it = byObject.find(KeyOf(obj));
    if (it == byObject.end()) return;
    std::erase(it->second, index);
    if (it->second.empty()) byObject.erase(it);
}

// Shared by the transform tweens. axes is a bit mask, 1 for x, 2 for y and 3 for both; Capture
// holds an axis whose bit is clear at its current value. Rotations use x alone for their angle.
TweenHandle TweenSystem::CreateTransform(const char* what, Kind kind, ObjectRef target, Vec2 to, float duration,
                                         uint8_t axes) {
    GameObject* obj = target.Get();
    if (!obj) return Refuse(what, "the target object is missing or destroyed");
    if (!IsFinite(to)) return Refuse(what, "the end value is not finite");
    const uint32_t i = Allocate(what, kind, obj, duration);
    Tween& t = tweens[i];
    t.to[0] = to.x;
    t.to[1] = to.y;
    t.axes = axes;
    return HandleOf(i);
}

TweenHandle TweenSystem::Move(ObjectRef target, Vec2 to, float duration) {
    return CreateTransform("Move", Kind::Move, target, to, duration, 3);
}
TweenHandle TweenSystem::MoveX(ObjectRef target, float x, float duration) {
    return CreateTransform("MoveX", Kind::Move, target, {x, 0.0f}, duration, 1);
}
TweenHandle TweenSystem::MoveY(ObjectRef target, float y, float duration) {
    return CreateTransform("MoveY", Kind::Move, target, {0.0f, y}, duration, 2);
}
TweenHandle TweenSystem::LocalMove(ObjectRef target, Vec2 to, float duration) {
    return CreateTransform("LocalMove", Kind::LocalMove, target, to, duration, 3);
}
TweenHandle TweenSystem::LocalMoveX(ObjectRef target, float x, float duration) {
    return CreateTransform("LocalMoveX", Kind::LocalMove, target, {x, 0.0f}, duration, 1);
}
TweenHandle TweenSystem::LocalMoveY(ObjectRef target, float y, float duration) {
    return CreateTransform("LocalMoveY", Kind::LocalMove, target, {0.0f, y}, duration, 2);
}
TweenHandle TweenSystem::Scale(ObjectRef target, Vec2 to, float duration) {
    return CreateTransform("Scale", Kind::Scale, target, to, duration, 3);
}

TweenHandle TweenSystem::Rotate(ObjectRef target, float degrees, float duration, RotateMode mode) {
    TweenHandle h = CreateTransform("Rotate", Kind::Rotate, target, {degrees, 0.0f}, duration, 1);
    // The turn itself is worked out in Capture, when the start angle is known. After a refusal the
    // handle is null and Find returns nothing, so the step is skipped.
    if (Tween* t = Find(h.Id())) t->shortest = mode == RotateMode::Shortest;
    return h;
}

TweenHandle TweenSystem::LocalRotate(ObjectRef target, float degrees, float duration, RotateMode mode) {
    TweenHandle h = CreateTransform("LocalRotate", Kind::LocalRotate, target, {degrees, 0.0f}, duration, 1);
    if (Tween* t = Find(h.Id())) t->shortest = mode == RotateMode::Shortest;
    return h;
}

TweenHandle TweenSystem::Path(ObjectRef target, std::vector<Vec2> points, float duration) {
    for (Vec2 p : points)
        if (!IsFinite(p)) return Refuse("Path", "a waypoint is not finite");
    TweenHandle h = CreateTransform("Path", Kind::Path, target, {}, duration, 3);
    // Only the given waypoints are stored; Capture puts the start point in front of them. With no
    // waypoints the path has a single point and Apply moves nothing.
    if (Tween* t = Find(h.Id())) t->C().path = std::move(points);
    return h;
}

TweenHandle TweenSystem::CreateFade(Component* target, float alpha, float duration, float (*get)(Component&),
                                    void (*set)(Component&, float)) {
    if (target->Owner().IsDestroyed()) return Refuse("Fade", "the target object is destroyed");
    if (!std::isfinite(alpha)) return Refuse("Fade", "the alpha is not finite");
    const uint32_t i = Allocate("Fade", Kind::Alpha, &target->Owner(), duration);
    Tween& t = tweens[i];
    // The serial is kept instead of the pointer, as the component may be removed during the tween.
    // Capture and Apply look it up each time.
    t.componentSerial = target->Serial();
    t.getAlpha = get;
    t.setAlpha = set;
    t.to[0] = alpha;
    return HandleOf(i);
}

TweenHandle TweenSystem::Fade(ObjectRef target, float alpha, float duration) {
    GameObject* obj = target.Get();
    if (!obj) return Refuse("Fade", "the target object is missing or destroyed");
    for (const FadeType& f : fadeTypes)
        if (Component* c = f.find(*obj)) return CreateFade(c, alpha, duration, f.get, f.set);
    Log::Warn("tween Fade: \"{}\" has no component with an alpha; not started", obj->Name());
    return {};
}

TweenHandle TweenSystem::CreateValue(const char* what, ObjectRef owner, Kind kind, float duration, const float* to,
                                     int n) {
    GameObject* obj = owner.Get();
    // A null owner is allowed and leaves the tween bound to no object. An owner that was set but
    // no longer exists is refused.
    if (!obj && !owner.Id().IsNull()) return Refuse(what, "the owner object is destroyed");
    if (!Finite(to, n)) return Refuse(what, "the end value is not finite");
    const uint32_t i = Allocate(what, kind, obj, duration);
    std::copy(to, to + n, tweens[i].to);
    return HandleOf(i);
}

TweenHandle TweenSystem::To(ObjectRef owner, std::function<float()> get, std::function<void(float)> set, float to,
                            float duration) {
    // Apply calls the setter without testing it, so it is required. The getter may be empty, in
    // which case the start value is 0 unless SetFrom gives one.
    if (!set) return Refuse("To", "no setter");
    TweenHandle h = CreateValue("To", owner, Kind::Float, duration, &to, 1);
    if (Tween* t = Find(h.Id())) {
        t->C().getFloat = std::move(get);
        t->C().setFloat = std::move(set);
    }
    return h;
}

TweenHandle TweenSystem::To(ObjectRef owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                            float duration) {
    if (!set) return Refuse("To", "no setter");
    const float v[2] = {to.x, to.y};
    TweenHandle h = CreateValue("To", owner, Kind::Vector, duration, v, 2);
    if (Tween* t = Find(h.Id())) {
        t->C().getVec = std::move(get);
        t->C().setVec = std::move(set);
    }
    return h;
}

TweenHandle TweenSystem::To(ObjectRef owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
                            float duration) {
    if (!set) return Refuse("To", "no setter");
    const float v[4] = {to.r, to.g, to.b, to.a};
    TweenHandle h = CreateValue("To", owner, Kind::Colour, duration, v, 4);
    if (Tween* t = Find(h.Id())) {
        t->C().getColor = std::move(get);
        t->C().setColor = std::move(set);
    }
    return h;
}

TweenHandle TweenSystem::FromTo(ObjectRef owner, float from, float to, std::function<void(float)> set, float duration) {
    // No getter is needed because SetFrom supplies the start value before the first frame.
    return To(owner, nullptr, std::move(set), to, duration).SetFrom(from);
}

TweenHandle TweenSystem::FromTo(ObjectRef owner, Color from, Color to, std::function<void(Color)> set, float duration) {
    return To(owner, nullptr, std::move(set), to, duration).SetFrom(from);
}

TweenHandle TweenSystem::Sequence(ObjectRef link) {
    GameObject* obj = link.Get();
    if (!obj && !link.Id().IsNull()) return Refuse("Sequence", "the link object is destroyed");
    float zero = 0.0f;
    // Starts with no length and no target. The object goes in linkId below, so its death kills the
    // sequence but KillTweensOf does not count the sequence as animating it.
    const uint32_t i = Allocate("Sequence", Kind::Sequence, nullptr, zero);
    Tween& t = tweens[i];
    t.ease = Ease::Linear;
    t.C();
    if (obj) {
        t.linkId = obj->Id();
        Bind(i, t.linkId);
    }
    return HandleOf(i);
}

TweenHandle TweenSystem::DelayedCall(float seconds, std::function<void()> fn, ObjectRef link) {
    GameObject* obj = link.Get();
    if (!obj && !link.Id().IsNull()) return Refuse("DelayedCall", "the link object is destroyed");
    // The wait is the duration of a tween that animates nothing, not a delay, so Elapsed() counts
    // it and the call runs as OnComplete.
    const uint32_t i = Allocate("DelayedCall", Kind::Empty, nullptr, seconds);
    if (obj) {
        tweens[i].linkId = obj->Id();
        Bind(i, obj->Id());
    }
    tweens[i].C().onComplete = std::move(fn);
    return HandleOf(i);
}

// Gives a non-null handle to a tween that is already killed, so setters and controls on it do
// nothing.
TweenHandle TweenSystem::Placeholder() {
    float zero = 0.0f;
    const uint32_t i = Allocate("Placeholder", Kind::Empty, nullptr, zero);
    tweens[i].killed = true;
    // Without this the next Advance could skip its clean-up and leave the slot occupied.
    compactPending = true;
    return HandleOf(i);
}

// --- lookup ---

TweenSystem::Tween* TweenSystem::Find(TweenId id) {
    if (id.IsNull() || id.index >= tweens.size()) return nullptr;
    Tween& t = tweens[id.index];
    // The generation test rejects handles to an earlier tween of the same slot. A killed tween is
    // still returned until it is freed, so callers test killed themselves.
    return (t.live && t.generation == id.generation) ? &t : nullptr;
}

const TweenSystem::Tween* TweenSystem::Find(TweenId id) const { return const_cast<TweenSystem*>(this)->Find(id); }

uint32_t TweenSystem::RootOf(uint32_t index) const {
    while (tweens[index].parent != NONE) index = tweens[index].parent;
    return index;
}

// --- bulk ---

int TweenSystem::KillTweensOf(ObjectRef target, bool complete) {
    auto it = byObject.find(KeyOf(target.Id()));
    if (target.Id().IsNull() || it == byObject.end()) return 0;
    const std::vector<uint32_t> list = it->second; // kills may change the map
    int n = 0;
    for (uint32_t i : list) {
        const Tween& t = tweens[i];
        // byObject also lists tweens that are merely linked to the object, hence the targetId
        // test. Killing a root marks its steps too, so a sequence with two steps on this object is
        // killed once and counted once.
        if (!t.live || t.killed || !(t.targetId == target.Id()) || tweens[RootOf(i)].killed) continue;
        KillNow(RootOf(i), complete, true);
        ++n;
    }
    return n;
}

int TweenSystem::KillTweensOf(const Component& target, bool complete) {
    auto it = byObject.find(KeyOf(target.Owner().Id()));
    if (it == byObject.end()) return 0;
    const std::vector<uint32_t> list = it->second;
    int n = 0;
    for (uint32_t i : list) {
        const Tween& t = tweens[i];
        // The object may carry several fadeable components, and the serial picks out the fades of
        // this one.
        if (!t.live || t.killed || t.kind != Kind::Alpha || t.componentSerial != target.Serial() ||
            tweens[RootOf(i)].killed)
            continue;
        KillNow(RootOf(i), complete, true);
        ++n;
    }
    return n;
}

int TweenSystem::KillAll(bool complete) {
    // A copy, because OnComplete and OnKill callbacks may add tweens to the active list during the
    // loop.
    const std::vector<uint32_t> list = active;
    int n = 0;
    for (uint32_t i : list)
        if (tweens[i].live && !tweens[i].killed && !tweens[i].nested) {
            KillNow(i, complete, true);
            ++n;
        }
    return n;
}

bool TweenSystem::IsTweening(ObjectRef target) const {
    auto it = byObject.find(KeyOf(target.Id()));
    if (target.Id().IsNull() || it == byObject.end()) return false;
    for (uint32_t i : it->second) {
        const Tween& t = tweens[i];
        // Neither playing nor complete is tested: a paused tween counts, and so does a finished
        // one kept by auto-kill off.
        if (t.live && !t.killed && t.targetId == target.Id() && !tweens[RootOf(i)].killed) return true;
    }
    return false;
}

size_t TweenSystem::ActiveCount() const {
    size_t n = 0;
    for (uint32_t i : active)
        if (tweens[i].live && !tweens[i].killed && !tweens[i].nested) ++n;
    return n;
}

// --- frame ---

void TweenSystem::Update(Scene& scene, float dt) {
    (void)scene;
    Advance(dt);
}

void TweenSystem::Advance(float dt) {
    // A nested pass could free the slot of the tween whose callback is still running.
    if (advancing) {
        Log::Error("tween: Advance called from inside a tween callback; ignored");
        return;
    }
    if (!std::isfinite(dt) || dt < 0.0f) {
        Log::Warn("tween: frame time {} is not usable; tweens not advanced", dt);
        dt = 0.0f;
    }
    advancing = true;
    const size_t n = active.size(); // tweens made during the pass start next frame
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = active[k];
        Tween& t = tweens[i];
        if (t.killed || t.nested || !t.playing || t.complete) continue;
        // StepPlain changes nothing when it returns false, so Step can start again from the same
        // position.
        if (StepPlain(t, dt)) continue;
        float remaining = dt;
        Step(i, remaining);
    }
    // nothing died and nothing joined a sequence: the list is already compact
    if (!compactPending) {
        advancing = false;
        return;
    }
    compactPending = false;
    size_t w = 0;
    for (size_t k = 0; k < active.size(); ++k) {
        const uint32_t i = active[k];
        Tween& t = tweens[i];
        // The sequence owns this slot from now on and Free releases it along with the sequence, so
        // it only leaves the list.
        if (t.nested) continue;
        if (t.killed) {
            Free(i);
            continue;
        }
        active[w++] = i;
    }
    active.resize(w);
    advancing = false;
}

void TweenSystem::OnObjectDestroyed(GameObject& obj) {
    auto it = byObject.find(KeyOf(obj.Id()));
    if (it == byObject.end()) return;
    // The list is moved out and its entry erased first, so the Unbind calls made later by Free
    // find nothing and return.
    const std::vector<uint32_t> list = std::move(it->second);
    byObject.erase(it);
    for (uint32_t i : list)
        if (tweens[i].live) KillSilently(RootOf(i));
}

void TweenSystem::Free(uint32_t index) {
    Tween& t = tweens[index];
    if (!t.live) return;
    // Children go first, while the entries that name them still exist; the reset below drops them.
    if (t.kind == Kind::Sequence && t.cold)
        for (const auto& e : t.cold->entries)
            if (e.child != NONE) Free(e.child);
    if (!t.targetId.IsNull()) Unbind(index, t.targetId);
    if (!t.linkId.IsNull()) Unbind(index, t.linkId);
    uint32_t generation = t.generation + 1;
    // On overflow the count goes from its maximum to 1, so a freed slot never carries generation
    // 0.
    if (generation == 0) generation = 1;
    t = Tween{};
    t.generation = generation;
    freeSlots.push_back(index);
}

// --- playback ---

inline bool TweenSystem::StepPlain(Tween& t, float dt) {
    // The short path needs a tween that has already started and has no cold part, so there is no
    // callback or custom curve to run. The range test relies on the transform kinds standing
    // together in the enum, with LocalRotate last.
    if (t.cold || !t.started || !t.startFired || t.kind < Kind::Move || t.kind > Kind::LocalRotate) return false;
    // the same arithmetic as Step and Goto, so the positions are the same to the bit
    const float position = t.position + dt;
    // The finishing frame is left to Goto, which handles completion and auto-kill, and so is a
    // tween still in its delay.
    if (position >= t.FullDuration() || position < t.delay) return false;
    t.position = position;
    int cycle = 0;
    float fraction = 1.0f;
    if (t.duration > 0.0f) {
        const float played = position - t.delay;
        cycle = static_cast<int>(std::floor(played / t.duration));
        fraction = played / t.duration - static_cast<float>(cycle);
    }
    // Odd cycles of a Yoyo run backwards. With a duration of 2 and 2.5 seconds played, the cycle
    // is 1 and the fraction 0.25, so the ease is evaluated at 0.75.
    const bool backward = t.loopType == LoopType::Yoyo && (cycle % 2) == 1;
    const float p = EvaluateEase(t.ease, backward ? 1.0f - fraction : fraction);
    const Vec2 v{Lerp(t.from[0], t.to[0], p), Lerp(t.from[1], t.to[1], p)};
    switch (t.kind) {
    case Kind::Move: t.target->transform.SetPosition(v); break;
    case Kind::LocalMove: t.target->transform.SetLocalPosition(v); break;
    case Kind::Scale: t.target->transform.SetLocalScale(v); break;
    case Kind::Rotate: t.target->transform.SetRotation(v.x); break;
    default: t.target->transform.SetLocalRotation(v.x); break;
    }
    t.complete = false;
    return true;
}

bool TweenSystem::Step(uint32_t index, float& remaining) {
    Tween& t = tweens[index];
    const float full = t.FullDuration();
    float to = t.position + remaining;
    if (to >= full) {
        remaining = to - full;
        to = full;
    } else {
        remaining = 0.0f;
    }
    Goto(index, to);
    return tweens[index].complete;
}

float TweenSystem::EasedProgress(const Tween& t, float fraction) {
    if (t.cold && t.cold->customEase) {
        const float v = t.cold->customEase(Clamp01(fraction));
        // A curve that returns NaN or infinity is replaced by linear progress. Finite results are
        // not clamped, so a curve may overshoot the end value.
        return std::isfinite(v) ? v : fraction;
    }
    return EvaluateEase(t.ease, fraction);
}

// Runs one stored callback, if set, and returns false when the tween has been killed, which tells
// the caller to stop working on it.
bool TweenSystem::Fire(uint32_t index, std::function<void()> Cold::*which) {
    Tween& t = tweens[index];
    if (t.cold && t.cold.get()->*which) {
        // a copy: the callback may replace itself
        const std::function<void()> fn = t.cold.get()->*which;
        fn();
    }
    return !tweens[index].killed;
}

// Fixes the start and end values. It must run once per tween, since relative end values are turned
// into absolute ones and a path gains its first point; Goto guards it with started, which Reset
// leaves set.
void TweenSystem::Capture(Tween& t) {
    float cur[4] = {};
    switch (t.kind) {
    case Kind::Move:
    case Kind::Path: {
        const Vec2 p = t.target->transform.Position();
        cur[0] = p.x, cur[1] = p.y;
        break;
    }
    case Kind::LocalMove: {
        const Vec2 p = t.target->transform.LocalPosition();
        cur[0] = p.x, cur[1] = p.y;
        break;
    }
    case Kind::Scale: {
        const Vec2 s = t.target->transform.LocalScale();
        cur[0] = s.x, cur[1] = s.y;
        break;
    }
    case Kind::Rotate: cur[0] = t.target->transform.Rotation(); break;
    case Kind::LocalRotate: cur[0] = t.target->transform.LocalRotation(); break;
    case Kind::Float:
        if (t.cold->getFloat) cur[0] = t.cold->getFloat();
        break;
    case Kind::Vector:
        if (t.cold->getVec) {
            const Vec2 v = t.cold->getVec();
            cur[0] = v.x, cur[1] = v.y;
        }
        break;
    case Kind::Colour:
        if (t.cold->getColor) {
            const Color c = t.cold->getColor();
            cur[0] = c.r, cur[1] = c.g, cur[2] = c.b, cur[3] = c.a;
        }
        break;
    case Kind::Alpha:
        if (Component* c = t.target->FindComponentBySerial(t.componentSerial)) cur[0] = t.getAlpha(*c);
        break;
    case Kind::Empty:
    case Kind::Sequence: return;
    }
    for (int k = 0; k < 4; ++k) {
        const bool animated = k >= 2 || (t.axes & (1u << k)) != 0;
        if (!animated) {
            // Equal start and end values make the interpolation hold this axis: MoveX keeps y
            // where it was at the start.
            t.from[k] = t.to[k] = cur[k];
            continue;
        }
        if (!t.hasFrom) t.from[k] = cur[k];
        if (t.relative) t.to[k] += t.from[k];
    }
    if ((t.kind == Kind::Rotate || t.kind == Kind::LocalRotate) && t.shortest)
        t.to[0] = t.from[0] + ShortestDelta(t.from[0], t.to[0]);
    if (t.kind == Kind::Path) {
        Cold& c = t.C();
        if (t.relative)
            for (Vec2& p : c.path) p += Vec2{t.from[0], t.from[1]};
        c.path.insert(c.path.begin(), Vec2{t.from[0], t.from[1]});
        // Running distance from the start to each point: (0,0), (3,4), (3,10) give 0, 5 and 11.
        // Apply uses it to move at even speed across segments of unequal length.
        c.pathLength.assign(c.path.size(), 0.0f);
        for (size_t k = 1; k < c.path.size(); ++k)
            c.pathLength[k] = c.pathLength[k - 1] + Distance(c.path[k - 1], c.path[k]);
    }
}

// Writes the value at eased progress p, which may lie outside 0 to 1. Returns false when the tween
// was killed on the way, and the caller must then stop.
bool TweenSystem::Apply(uint32_t index, float p) {
    Tween& t = tweens[index];
    const auto lerp2 = [&] { return Vec2{Lerp(t.from[0], t.to[0], p), Lerp(t.from[1], t.to[1], p)}; };
    switch (t.kind) {
    case Kind::Move: t.target->transform.SetPosition(lerp2()); return true;
    case Kind::LocalMove: t.target->transform.SetLocalPosition(lerp2()); return true;
    case Kind::Scale: t.target->transform.SetLocalScale(lerp2()); return true;
    case Kind::Rotate: t.target->transform.SetRotation(Lerp(t.from[0], t.to[0], p)); return true;
    case Kind::LocalRotate: t.target->transform.SetLocalRotation(Lerp(t.from[0], t.to[0], p)); return true;
    case Kind::Path: {
        const Cold& c = *t.cold;
        const float total = c.pathLength.back();
        if (c.path.size() < 2 || total <= 0.0f) return true;
        const float d = std::clamp(p, 0.0f, 1.0f) * total;
        // Finds the first point beyond distance d. With lengths 0, 5, 11 and p = 0.5, d is 5.5 and
        // k is 2, a twelfth of the way along the second segment. k is at least 1 because the first
        // length is 0, and the min keeps it in range at p = 1.
        const size_t k = std::min<size_t>(
            static_cast<size_t>(std::upper_bound(c.pathLength.begin(), c.pathLength.end(), d) - c.pathLength.begin()),
            c.path.size() - 1);
        const float seg = c.pathLength[k] - c.pathLength[k - 1];
        const float f = seg > 0.0f ? (d - c.pathLength[k - 1]) / seg : 1.0f;
        t.target->transform.SetPosition(Lerp(c.path[k - 1], c.path[k], f));
        return true;
    }
    case Kind::Float: t.cold->setFloat(Lerp(t.from[0], t.to[0], p)); break;
    case Kind::Vector: t.cold->setVec(lerp2()); break;
    case Kind::Colour: {
        const Color a{t.from[0], t.from[1], t.from[2], t.from[3]};
        const Color b{t.to[0], t.to[1], t.to[2], t.to[3]};
        t.cold->setColor(Lerp(a, b, p));
        break;
    }
    case Kind::Alpha: {
        Component* c = t.target->FindComponentBySerial(t.componentSerial);
        if (!c) {
            Log::Warn("tween Fade: the faded component on \"{}\" was removed; tween killed", t.target->Name());
            KillSilently(RootOf(index));
            return false;
        }
        t.setAlpha(*c, Lerp(t.from[0], t.to[0], p));
        return true;
    }
    case Kind::Empty:
    case Kind::Sequence: return true;
    }
    return !tweens[index].killed; // setters are user code
}

// Puts a tween at an absolute position and fires whatever events that brings. Callbacks may kill
// or restart the tween, so each Fire and Apply result is tested before going on.
void TweenSystem::Goto(uint32_t index, float position) {
    if (tweens[index].kind == Kind::Sequence) {
        GotoSequence(index, position);
        return;
    }
    Tween* t = &tweens[index];
    t->position = position;
    if (position < t->delay) {
        // Moved back into its delay, a tween that has played before shows its start value; one
        // that has not leaves the target alone.
        if (t->started) Apply(index, EasedProgress(*t, 0.0f));
        t->complete = false;
        return;
    }
    if (!t->started) {
        // Left until the delay is over, so changes made to the target during the wait count
        // towards the start value.
        Capture(*t);
        t->started = true;
    }
    if (!t->startFired) {
        // Set before the callback runs, so an OnStart that completes its own tween does not fire a
        // second time.
        t->startFired = true;
        if (!Fire(index, &Cold::onStart)) return;
        t = &tweens[index];
    }
    const bool finished = t->loops >= 0 && position >= t->FullDuration();
    int cycle = 0;
    float fraction = 1.0f;
    if (finished) {
        // Finished means the end of the last cycle, with the fraction left at 1. A Yoyo of 2 loops
        // ends in cycle 1, which runs backwards, and so rests on its start value.
        cycle = std::max(t->loops - 1, 0);
    } else if (t->duration > 0.0f) {
        const float played = position - t->delay;
        cycle = static_cast<int>(std::floor(played / t->duration));
        fraction = played / t->duration - static_cast<float>(cycle);
    }
    const bool backward = t->loopType == LoopType::Yoyo && (cycle % 2) == 1;
    if (!Apply(index, EasedProgress(*t, backward ? 1.0f - fraction : fraction))) return;
    if (!Fire(index, &Cold::onUpdate)) return;
    t = &tweens[index];
    if (!finished) {
        t->complete = false;
        return;
    }
    // Reaching the end again, as when a sequence revisits a finished step, must not repeat
    // OnComplete.
    if (t->complete) return;
    t->complete = true;
    if (!Fire(index, &Cold::onComplete)) return;
    t = &tweens[index];
    // complete is read again because OnComplete may have restarted the tween, which then has to
    // live on.
    if (t->parent == NONE && t->autoKill && t->complete) KillNow(index, false, true);
}

// Marks a tween and, for a sequence, all its steps, without running callbacks. The slots stay in
// place until Advance frees them.
void TweenSystem::KillSilently(uint32_t index) {
    Tween& t = tweens[index];
    if (!t.live) return;
    t.killed = true;
    compactPending = true;
    if (t.kind == Kind::Sequence && t.cold)
        for (const auto& e : t.cold->entries)
            if (e.child != NONE) KillSilently(e.child);
}

void TweenSystem::KillNow(uint32_t index, bool complete, bool runOnKill) {
    if (!tweens[index].live || tweens[index].killed) return;
    if (complete && !tweens[index].complete) {
        CompleteNow(index); // may auto-kill (and run OnKill) itself
        if (!tweens[index].live || tweens[index].killed) return;
    }
    // Marked before OnKill runs, so the callback sees an inactive handle and a Kill from inside it
    // does nothing.
    KillSilently(index);
    if (runOnKill) Fire(index, &Cold::onKill);
}

void TweenSystem::CompleteNow(uint32_t index) {
    Tween& t = tweens[index];
    if (!t.live || t.killed || t.complete) return;
    if (t.loops < 0) {
        // endless: finish the cycle under way
        const float played = std::max(t.position - t.delay, 0.0f);
        const int cycle = t.duration > 0.0f ? static_cast<int>(std::floor(played / t.duration)) : 0;
        // With a 2-second cycle and 5 seconds played, the cycle is 2 and loops becomes 3, so the
        // tween ends with the cycle it is in.
        t.loops = cycle + 1;
    }
    Goto(index, t.FullDuration());
}

void TweenSystem::Reset(uint32_t index) {
    Tween& t = tweens[index];
    if (t.kind == Kind::Sequence) {
        if (t.cold) {
            auto& entries = t.cold->entries;
            // Back to front, so where two steps drive the same property the one nearer the front
            // writes last and its start value stands.
            for (size_t k = entries.size(); k-- > 0;)
                if (entries[k].child != NONE) Reset(entries[k].child);
            t.cold->cursor = -1.0f;
        }
        t.loop = 0;
    } else if (t.started) {
        // Writes the captured start value again. A tween that never started has changed nothing,
        // so there is nothing to restore.
        Apply(index, EasedProgress(t, 0.0f));
    }
    tweens[index].position = 0.0f;
    tweens[index].complete = false;
}

void TweenSystem::RestartNow(uint32_t index, bool includeDelay, bool play) {
    Tween& t = tweens[index];
    if (!t.live || t.killed) return;
    Reset(index);
    Tween& r = tweens[index];
    // Reset can kill the tween, when a faded component is gone or a setter kills it.
    if (r.killed) return;
    // Starting at the delay's end skips the wait. The target next moves when Advance runs, as no
    // Goto is made here.
    r.position = includeDelay ? 0.0f : r.delay;
    r.playing = play;
}

} // namespace figura::engine

/*
 * Turns calls on a weak handle into reads and edits of the tween it names. The tween is looked up
 * again by id on each call, so a stale handle does nothing or gives a neutral answer. Setters
 * write fields that TweenSystem uses as it plays, sequence calls add steps, callbacks or gaps, and
 * control calls go to the system or flip the playing flag. Start values are accepted only until
 * the tween has captured its own, and a step inside a sequence is controlled through that
 * sequence.
 */
#include "engine/tween/TweenHandle.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

#include <cmath>
#include <limits>

namespace figura::engine {

using tween_detail::Kind;
using tween_detail::NONE;
using tween_detail::Tween;

namespace {

// A step inside a sequence has its place on the timeline: its timing is fixed once it is added.
bool TimingLocked(const Tween& t, const char* what) {
    // Tests startFired, which is set once the delay has passed, so a tween still waiting in its
    // delay can be retimed.
    if (!t.nested && !t.startFired) return false;
    Log::Warn("tween: {} after the tween joined a sequence or started; ignored", what);
    return true;
}

} // namespace

// Declares var as the tween to edit, or returns the handle unchanged when there is none. Killed
// tweens are tested too, since Find still returns them until their slot is freed.
#define FIGURA_TWEEN(var)                                                                                              \
    Tween* var = system ? system->Find(id) : nullptr;                                                                  \
    if (!var || var->killed) return *this

TweenHandle TweenHandle::SetEase(Ease ease) const {
    FIGURA_TWEEN(t);
    t->ease = ease;
    // EasedProgress prefers a custom curve, so a leftover one would hide the named ease. Testing
    // cold first avoids calling C() on a tween that has no cold part, which keeps it eligible for
    // StepPlain.
    if (t->cold) t->cold->customEase = nullptr;
    return *this;
}

TweenHandle TweenHandle::SetEase(std::function<float(float)> curve) const {
    FIGURA_TWEEN(t);
    // Stored in the cold part, whose presence sends the tween through Step and Goto instead of
    // StepPlain.
    t->C().customEase = std::move(curve);
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    FIGURA_TWEEN(t);
    if (TimingLocked(*t, "SetDelay")) return *this;
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        Log::Warn("tween: delay {} is not usable; 0 used", seconds);
        seconds = 0.0f;
    }
    t->delay = seconds;
    return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
    FIGURA_TWEEN(t);
    if (TimingLocked(*t, "SetLoops")) return *this;
    // Any negative count becomes -1 (endless) and 0 becomes 1, so -3 loops for ever and 0 plays
    // once.
    t->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
    t->loopType = type;
    return *this;
}

TweenHandle TweenHandle::SetAutoKill(bool autoKill) const {
    FIGURA_TWEEN(t);
    // Ignored for a step: Goto auto-kills top-level tweens only, and a step lives as long as its
    // sequence.
    if (!t->nested) t->autoKill = autoKill;
    return *this;
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
    FIGURA_TWEEN(t);
    // Capture adds the start value to the end value when the tween starts, so the flag has no
    // effect after that.
    if (t->started) Log::Warn("tween: SetRelative after the tween started; ignored");
    else t->relative = relative;
    return *this;
}

// Fills all four slots, so one number serves every kind of value: 0.5 on a colour tween starts
// each channel, alpha included, at 0.5.
TweenHandle TweenHandle::SetFrom(float from) const { return SetFrom(Color{from, from, from, from}); }

TweenHandle TweenHandle::SetFrom(Vec2 from) const { return SetFrom(Color{from.x, from.y, 0.0f, 0.0f}); }

TweenHandle TweenHandle::SetFrom(Color from) const {
    FIGURA_TWEEN(t);
    const float v[4] = {from.r, from.g, from.b, from.a};
    // All four values are checked before any is stored, so a refused call leaves the tween
    // untouched.
    for (float x : v)
        if (!std::isfinite(x)) {
            Log::Warn("tween: SetFrom with a value that is not finite; ignored");
            return *this;
        }
    if (t->started) {
        Log::Warn("tween: SetFrom after the tween started; ignored");
        return *this;
    }
    for (int k = 0; k < 4; ++k) t->from[k] = v[k];
    // Tells Capture to keep these values instead of the target's current ones.
    t->hasFrom = true;
    return *this;
}

TweenHandle TweenHandle::SetLink(ObjectRef owner) const {
    FIGURA_TWEEN(t);
    GameObject* o = owner.Get();
    if (!o) {
        Log::Warn("tween: SetLink to a missing or destroyed object; the tween is killed");
        // The root is killed because a step cannot die apart from its sequence. No OnKill runs.
        system->KillSilently(system->RootOf(id.index));
        return *this;
    }
    // A tween holds one link, so a second call replaces the first.
    if (!t->linkId.IsNull()) system->Unbind(id.index, t->linkId);
    t->linkId = o->Id();
    system->Bind(id.index, t->linkId);
    return *this;
}

// One callback is kept per event, and a later call replaces it. Fire runs a copy, so a callback
// may replace itself while running.
TweenHandle TweenHandle::OnStart(std::function<void()> fn) const {
    FIGURA_TWEEN(t);
    t->C().onStart = std::move(fn);
    return *this;
}
TweenHandle TweenHandle::OnUpdate(std::function<void()> fn) const {
    FIGURA_TWEEN(t);
    t->C().onUpdate = std::move(fn);
    return *this;
}
TweenHandle TweenHandle::OnComplete(std::function<void()> fn) const {
    FIGURA_TWEEN(t);
    t->C().onComplete = std::move(fn);
    return *this;
}
TweenHandle TweenHandle::OnKill(std::function<void()> fn) const {
    FIGURA_TWEEN(t);
    t->C().onKill = std::move(fn);
    return *this;
}

// --- sequences ---

namespace {

// Decides whether child can become a step. The null test must come first, as the later ones read
// the child; seqTween is only compared by address.
bool UsableStep(const Tween* seqTween, const Tween* child, const char* what) {
    if (!child || child->killed) {
        Log::Warn("tween: {} of a null, finished or killed tween; ignored", what);
        return false;
    }
    if (child == seqTween) {
        Log::Warn("tween: {} of a sequence into itself; ignored", what);
        return false;
    }
    if (child->nested) {
        Log::Warn("tween: {} of a tween that already belongs to a sequence; ignored", what);
        return false;
    }
    // The position test also refuses a tween that has used up part of its delay.
    if (child->startFired || child->position > 0.0f) {
        Log::Warn("tween: {} of a tween that has already started; ignored", what);
        return false;
    }
    return true;
}

} // namespace

TweenHandle TweenHandle::Append(TweenHandle tween) const {
    FIGURA_TWEEN(s);
    // Indexes mean something only within one system, so a handle from another system counts as
    // null.
    Tween* c = tween.system == system ? system->Find(tween.id) : nullptr;
    // The root test refuses to put an outer sequence inside one of its own steps. Such a ring of
    // parents would leave RootOf looping for ever.
    if (!UsableStep(s, c, "Append") || system->RootOf(id.index) == tween.id.index) return *this;
    // The step starts at the sequence's current end: after intervals of 0.5 and 0.25 seconds it is
    // placed at 0.75.
    system->AddEntry(id.index, s->duration, tween.id.index, nullptr, false);
    return *this;
}

TweenHandle TweenHandle::Join(TweenHandle tween) const {
    FIGURA_TWEEN(s);
    Tween* c = tween.system == system ? system->Find(tween.id) : nullptr;
    if (!UsableStep(s, c, "Join") || system->RootOf(id.index) == tween.id.index) return *this;
    // The join flag is set and the time is 0, where Append and Insert give a real time and leave
    // the flag clear.
    system->AddEntry(id.index, 0.0f, tween.id.index, nullptr, true);
    return *this;
}

TweenHandle TweenHandle::Insert(float atSeconds, TweenHandle tween) const {
    FIGURA_TWEEN(s);
    Tween* c = tween.system == system ? system->Find(tween.id) : nullptr;
    if (!UsableStep(s, c, "Insert") || system->RootOf(id.index) == tween.id.index) return *this;
    system->AddEntry(id.index, atSeconds, tween.id.index, nullptr, false);
    return *this;
}

TweenHandle TweenHandle::AppendInterval(float seconds) const {
    FIGURA_TWEEN(s);
    if (s->kind != Kind::Sequence || s->startFired) {
        Log::Warn("tween: AppendInterval needs a sequence that has not started; ignored");
        return *this;
    }
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        Log::Warn("tween: interval {} is not usable; ignored", seconds);
        return *this;
    }
    // No entry is added. A longer duration is enough, because the next Append or AppendCallback is
    // placed at the new end.
    s->duration += seconds;
    return *this;
}

TweenHandle TweenHandle::AppendCallback(std::function<void()> fn) const {
    FIGURA_TWEEN(s);
    // NONE as the child index marks an entry that has a callback and no tween.
    system->AddEntry(id.index, s->duration, NONE, std::move(fn), false);
    return *this;
}

TweenHandle TweenHandle::InsertCallback(float atSeconds, std::function<void()> fn) const {
    FIGURA_TWEEN(s);
    system->AddEntry(id.index, atSeconds, NONE, std::move(fn), false);
    return *this;
}

#undef FIGURA_TWEEN

// --- control ---

namespace {

// Steps of a sequence are driven by it: control goes through the sequence.
bool TopLevel(const Tween* t, const char* what) {
    // A missing or killed tween is passed over quietly, while a live step gets a warning because
    // the caller has to use the sequence.
    if (!t || t->killed) return false;
    if (t->nested) {
        Log::Warn("tween: {} on a step of a sequence; control the sequence instead", what);
        return false;
    }
    return true;
}

} // namespace

void TweenHandle::Kill(bool complete) const {
    Tween* t = system ? system->Find(id) : nullptr;
    if (TopLevel(t, "Kill")) system->KillNow(id.index, complete, true);
}

void TweenHandle::Complete() const {
    Tween* t = system ? system->Find(id) : nullptr;
    if (TopLevel(t, "Complete")) system->CompleteNow(id.index);
}

void TweenHandle::Restart(bool includeDelay) const {
    Tween* t = system ? system->Find(id) : nullptr;
    if (TopLevel(t, "Restart")) system->RestartNow(id.index, includeDelay, true);
}

void TweenHandle::Rewind() const {
    Tween* t = system ? system->Find(id) : nullptr;
    // The same path as Restart with the delay included, except that the tween is left paused at
    // position 0.
    if (TopLevel(t, "Rewind")) system->RestartNow(id.index, true, false);
}

void TweenHandle::Pause() const {
    Tween* t = system ? system->Find(id) : nullptr;
    // Only the flag changes. Advance skips the tween from then on, and its position stays where it
    // was.
    if (TopLevel(t, "Pause")) t->playing = false;
}

void TweenHandle::Play() const {
    Tween* t = system ? system->Find(id) : nullptr;
    // Does not revive a completed tween, which Advance skips whatever this flag says; Restart
    // clears the complete state.
    if (TopLevel(t, "Play")) t->playing = true;
}

void TweenHandle::TogglePause() const {
    Tween* t = system ? system->Find(id) : nullptr;
    if (TopLevel(t, "TogglePause")) t->playing = !t->playing;
}

// --- queries ---

namespace {

// A killed tween keeps its slot until the frame's pass frees it, and queries must already treat it
// as gone.
const Tween* Alive(const Tween* t) { return (t && !t->killed) ? t : nullptr; }

} // namespace

bool TweenHandle::IsActive() const { return Alive(system ? system->Find(id) : nullptr) != nullptr; }

bool TweenHandle::IsPlaying() const {
    const Tween* t = Alive(system ? system->Find(id) : nullptr);
    if (!t) return false;
    // A step is moved by its outermost sequence, so that sequence's playing flag decides and the
    // step's own is not read.
    const Tween& root = system->tweens[system->RootOf(id.index)];
    return root.playing && !root.complete && !t->complete;
}

bool TweenHandle::IsComplete() const {
    // Alive is not used here, so a tween that was auto-killed on completing still reads as
    // complete until its slot is freed.
    const Tween* t = system ? system->Find(id) : nullptr;
    return t && t->complete;
}

float TweenHandle::Elapsed(bool includeLoops) const {
    const Tween* t = Alive(system ? system->Find(id) : nullptr);
    if (!t) return 0.0f;
    // The position includes the delay: at position 3.0 with a delay of 0.5, 2.5 seconds have been
    // played. With a 1-second cycle, the last line then gives 0.5.
    const float played = std::max(t->position - t->delay, 0.0f);
    if (includeLoops || t->duration <= 0.0f) return played;
    // At the very end the remainder below would be 0, so a finished tween reports a full cycle
    // instead.
    if (t->complete) return t->duration;
    return played - std::floor(played / t->duration) * t->duration;
}

float TweenHandle::Duration(bool includeLoops) const {
    const Tween* t = Alive(system ? system->Find(id) : nullptr);
    if (!t) return 0.0f;
    if (!includeLoops) return t->duration;
    return t->loops < 0 ? std::numeric_limits<float>::infinity() : t->duration * static_cast<float>(t->loops);
}

float TweenHandle::ElapsedPercentage(bool includeLoops) const {
    const Tween* t = Alive(system ? system->Find(id) : nullptr);
    if (!t) return 0.0f;
    const float d = Duration(includeLoops);
    if (!std::isfinite(d)) return 0.0f;
    // A zero-length tween has no ratio to compute. It reads 1 when it is complete or past its
    // delay and its start has fired, otherwise 0.
    if (d <= 0.0f) return t->complete || t->position >= t->delay ? (t->startFired ? 1.0f : 0.0f) : 0.0f;
    return Clamp01(Elapsed(includeLoops) / d);
}

float TweenHandle::Delay() const {
    const Tween* t = Alive(system ? system->Find(id) : nullptr);
    return t ? t->delay : 0.0f;
}

float TweenHandle::ElapsedDelay() const {
    const Tween* t = Alive(system ? system->Find(id) : nullptr);
    return t ? std::min(t->position, t->delay) : 0.0f;
}

int TweenHandle::CompletedLoops() const {
    const Tween* t = Alive(system ? system->Find(id) : nullptr);
    if (!t) return 0;
    // The count is taken from loops here, so rounding in the division below cannot lose the last
    // cycle.
    if (t->complete) return std::max(t->loops, 1);
    if (t->duration <= 0.0f) return 0;
    return static_cast<int>(std::floor(std::max(t->position - t->delay, 0.0f) / t->duration));
}

} // namespace figura::engine

/*
 * Plays one tween described by bound fields, on its own object or on another. Start, or a play,
 * toggle or restart that finds no active tween, calls Create to build it from the fields; the
 * handle kept in tween then takes the later commands. The ById operations pass the same commands
 * to the TweenAnimation components of this object that carry the given id. The tween's callbacks
 * capture this component, so the tween must not outlive it.
 */
#include "engine/tween/TweenAnimation.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenCodecs.h"
#include "engine/tween/TweenSystem.h"

namespace figura::engine {

void TweenAnimation::RegisterBindings(ComponentBindings<TweenAnimation>& b) {
    b.Field<&TweenAnimation::animationType>("animationType")
        .Field<&TweenAnimation::target>("target")
        .Field<&TweenAnimation::endValueV2>("endValueV2")
        .Field<&TweenAnimation::endValueFloat>("endValueFloat")
        .Field<&TweenAnimation::isRelative>("isRelative")
        .Field<&TweenAnimation::isFrom>("isFrom")
        .Field<&TweenAnimation::duration>("duration")
        .Field<&TweenAnimation::delay>("delay")
        .Field<&TweenAnimation::easeType>("easeType")
        .Field<&TweenAnimation::loops>("loops")
        .Field<&TweenAnimation::loopType>("loopType")
        .Field<&TweenAnimation::id>("id")
        .Field<&TweenAnimation::autoPlay>("autoPlay")
        .Field<&TweenAnimation::autoKill>("autoKill")
        .Field<&TweenAnimation::onStart>("onStart")
        .Field<&TweenAnimation::onComplete>("onComplete")
        .Operation<&TweenAnimation::DOPlay>("DOPlay")
        .Operation<&TweenAnimation::DOPause>("DOPause")
        .Operation<&TweenAnimation::DOTogglePause>("DOTogglePause")
        .Operation<&TweenAnimation::DORestart>("DORestart")
        .Operation<&TweenAnimation::DORewind>("DORewind")
        .Operation<&TweenAnimation::DOComplete>("DOComplete")
        .Operation<&TweenAnimation::DOKill>("DOKill")
        .Operation<&TweenAnimation::DOPlayById>("DOPlayById")
        .Operation<&TweenAnimation::DOPauseById>("DOPauseById")
        .Operation<&TweenAnimation::DORestartById>("DORestartById")
        .Operation<&TweenAnimation::DORewindById>("DORewindById")
        .Operation<&TweenAnimation::DOCompleteById>("DOCompleteById")
        .Operation<&TweenAnimation::DOKillById>("DOKillById");
}

// A DOPlay that came before Start may already have made the tween; a second one would run on the
// same target and the handle to the first would be lost. With autoPlay off the tween is still
// made, but paused.
void TweenAnimation::Start() {
    if (!tween.IsActive()) Create(autoPlay);
}

void TweenAnimation::OnDestroy() {
    // the callbacks point at this component, which can go before its object does
    tween.Kill();
    tween = {};
}

// Builds the tween from the fields and the target's transform as they are at this moment, so later
// field changes need a new tween. On false the stored handle is left as it was.
bool TweenAnimation::Create(bool play) {
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    if (!tweens) {
        Log::Error("TweenAnimation \"{}\" on \"{}\": the scene has no tween system; nothing plays", id, Owner().Name());
        return false;
    }
    // A null id means no target was chosen, so the owner is animated. An id that no longer
    // resolves is an error instead: falling back to the owner would move the wrong object.
    GameObject* obj = target.Id().IsNull() ? &Owner() : target.Get();
    if (!obj) {
        Log::Warn("TweenAnimation \"{}\" on \"{}\": its target object is gone; nothing plays", id, Owner().Name());
        return false;
    }
    Transform& tr = obj->transform;
    TweenHandle h;
    switch (animationType) {
    case TweenAnimationType::Move:
        // With isFrom the tween ends where the object is now and SetFrom supplies the start. At x
        // = 10 with endValueV2.x = 4 it runs from 4 to 10, or from 14 to 10 when relative; without
        // isFrom it runs from 10 to 4, or to 14 when relative.
        h = tweens->Move(obj, isFrom ? tr.Position() : endValueV2, duration);
        if (isFrom) h.SetFrom(isRelative ? tr.Position() + endValueV2 : endValueV2);
        break;
    case TweenAnimationType::LocalMove:
        h = tweens->LocalMove(obj, isFrom ? tr.LocalPosition() : endValueV2, duration);
        if (isFrom) h.SetFrom(isRelative ? tr.LocalPosition() + endValueV2 : endValueV2);
        break;
    case TweenAnimationType::Scale:
        h = tweens->Scale(obj, isFrom ? tr.LocalScale() : endValueV2, duration);
        // Relative scale adds and does not multiply: at scale 2 with an end value of 1, the start
        // is 3.
        if (isFrom) h.SetFrom(isRelative ? tr.LocalScale() + endValueV2 : endValueV2);
        break;
    case TweenAnimationType::Rotate:
        h = tweens->Rotate(obj, isFrom ? tr.Rotation() : endValueFloat, duration);
        // Angles follow the same pattern: at 90 with endValueFloat 30, the start is 30, or 120
        // when relative.
        if (isFrom) h.SetFrom(isRelative ? tr.Rotation() + endValueFloat : endValueFloat);
        break;
    case TweenAnimationType::LocalRotate:
        h = tweens->LocalRotate(obj, isFrom ? tr.LocalRotation() : endValueFloat, duration);
        if (isFrom) h.SetFrom(isRelative ? tr.LocalRotation() + endValueFloat : endValueFloat);
        break;
    case TweenAnimationType::Fade:
        if (isFrom)
            Log::Warn("TweenAnimation \"{}\" on \"{}\": isFrom is not supported for fades; ignored", id,
                      Owner().Name());
        h = tweens->Fade(ObjectRef(obj), endValueFloat, duration);
        break;
    }
    if (h.IsNull()) return false;
    // For isFrom the offset has already been added to the start value in the switch, so only the
    // plain direction is marked relative.
    if (isRelative && !isFrom) h.SetRelative();
    // Linked to the owner even when another object is animated, because the callbacks below need
    // this component.
    h.SetEase(easeType).SetDelay(delay).SetLoops(loops, loopType).SetAutoKill(autoKill).SetLink(&Owner());
    if (!onStart.Empty()) h.OnStart([this] { onStart.Invoke(); });
    if (!onComplete.Empty()) h.OnComplete([this] { onComplete.Invoke(); });
    if (!play) h.Pause();
    tween = h;
    return true;
}

// Without an active tween this builds a new one from where the target is now and ignores autoPlay.
// A relative move of 5 from x = 10 ends at 15; after DOKill, another DOPlay from there ends at 20.
void TweenAnimation::DOPlay() {
    if (tween.IsActive()) tween.Play();
    else Create(true);
}

// Builds nothing when no tween is active, so a pause before Start does not hold back autoPlay.
void TweenAnimation::DOPause() { tween.Pause(); }

void TweenAnimation::DOTogglePause() {
    if (tween.IsActive()) tween.TogglePause();
    else Create(true);
}

// An active tween is restarted with the values it was built with; only the Create branch reads the
// fields again.
void TweenAnimation::DORestart() {
    if (tween.IsActive()) tween.Restart();
    else Create(true);
}

void TweenAnimation::DORewind() { tween.Rewind(); }

void TweenAnimation::DOComplete() { tween.Complete(); }

// With the handle cleared, the next DOPlay, DOTogglePause or DORestart builds a new tween.
void TweenAnimation::DOKill() {
    tween.Kill();
    tween = {};
}

// Searches the owner's components only, this one included, and not those of the target object.
// Matches are collected first so that f does not run while Components() is being walked: a bound
// onComplete could add a component at that point.
template <class F> void TweenAnimation::ForEachWithId(const std::string& animationId, F&& f) {
    std::vector<TweenAnimation*> list;
    for (const auto& c : Owner().Components())
        if (auto* a = dynamic_cast<TweenAnimation*>(c.get()); a && a->id == animationId) list.push_back(a);
    if (list.empty()) Log::Warn("TweenAnimation on \"{}\": no animation with id \"{}\"", Owner().Name(), animationId);
    for (TweenAnimation* a : list) f(*a);
}

// Matching components are called in the order the owner lists them, and each builds its own tween
// if it has none active.
void TweenAnimation::DOPlayById(std::string animationId) {
    ForEachWithId(animationId, [](TweenAnimation& a) { a.DOPlay(); });
}
void TweenAnimation::DOPauseById(std::string animationId) {
    ForEachWithId(animationId, [](TweenAnimation& a) { a.DOPause(); });
}
void TweenAnimation::DORestartById(std::string animationId) {
    ForEachWithId(animationId, [](TweenAnimation& a) { a.DORestart(); });
}
void TweenAnimation::DORewindById(std::string animationId) {
    ForEachWithId(animationId, [](TweenAnimation& a) { a.DORewind(); });
}
void TweenAnimation::DOCompleteById(std::string animationId) {
    ForEachWithId(animationId, [](TweenAnimation& a) { a.DOComplete(); });
}
// Each match also loses its handle, so a later DOPlayById starts from the fields again instead of
// resuming.
void TweenAnimation::DOKillById(std::string animationId) {
    ForEachWithId(animationId, [](TweenAnimation& a) { a.DOKill(); });
}

} // namespace figura::engine

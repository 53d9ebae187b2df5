/*
 * Forwards a component's enable, routine and time calls to the scene of its owner, so they need an
 * owner to be set.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace figura::engine {

void Component::SetEnabled(bool enabled) {
    if (enabledSelf == enabled || removed) return;
    enabledSelf = enabled;
    // While the object is inactive or Awake has not run, only the flag changes and the scene is
    // not told.
    if (!owner->ActiveInHierarchy() || !awoken) return;
    Scene& s = GetScene();
    if (enabled) s.EnableComponent(*this);
    else s.DisableComponent(*this);
}

bool Component::IsActiveAndEnabled() const { return enabledSelf && !removed && owner->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner->ActiveInHierarchy() || removed) {
        Log::Warn("routine not started: \"{}\" is inactive", owner->Name());
        return {};
    }
    Scene& s = GetScene();
    // Clock time is the frame's start, so the routine gets the frame's end: 2.0 + 0.02 = 2.02.
    return s.routines.Start(*this, std::move(routine), s.clock.Time() + s.clock.DeltaTime(), s.clock.FrameCount());
}

void Component::StopRoutine(RoutineHandle handle) { GetScene().routines.Stop(handle); }

void Component::StopAllRoutines() { GetScene().routines.StopAll(*this); }

float Component::DeltaTime() const { return GetScene().clock.DeltaTime(); }

double Component::Time() const { return GetScene().clock.Time(); }

} // namespace figura::engine

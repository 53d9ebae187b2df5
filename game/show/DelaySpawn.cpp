/*
 * Runs a single cancellable wait per component, then hands over to the subclass's Spawn.
 */
#include "game/show/DelaySpawn.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/GameObject.h"

namespace figura {

using namespace engine;

void DelaySpawner::DelaySpawn() {
    if (!CanSpawn()) return;
    if (pending) StopRoutine(pending);
    pending = StartRoutine(WaitThenSpawn());
}

void DelaySpawner::OnDisable() {
    if (pending) StopRoutine(pending);
    pending = {};
}

Routine DelaySpawner::WaitThenSpawn() {
    co_await WaitForSeconds(Delay());
    // Cleared before Spawn, so a DelaySpawn call made from inside it starts a new wait instead of
    // stopping the routine that is running.
    pending = {};
    Spawn();
}

void DelayedObjectSpawner::Spawn() {
    if (GameObject* o = delayedObject.Get()) o->SetActive(true);
}

} // namespace figura

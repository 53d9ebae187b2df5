#pragma once

#include "engine/assets/ComponentBindings.h"
#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace figura {

/// Something a level switches on a moment after an event. A new call restarts the wait; disabling the
/// component drops a pending one.
class DelaySpawner : public engine::Component {
public:
    void DelaySpawn();
    void OnDisable() override;

protected:
    [[nodiscard]] virtual float Delay() const = 0;
    /// False when there is nothing to do, so no wait starts.
    [[nodiscard]] virtual bool CanSpawn() const { return true; }
    virtual void Spawn() = 0;

private:
    engine::Routine WaitThenSpawn();
    engine::RoutineHandle pending;
};

/// Activates `delayedObject` 0.75 s after DelaySpawn.
class DelayedObjectSpawner : public DelaySpawner {
public:
    static constexpr float DELAY = 0.75f;
    engine::ObjectRef delayedObject;

    template <class T> static void RegisterBindings(engine::ComponentBindings<T>& b) {
        b.template Field<&DelayedObjectSpawner::delayedObject>("delayedObject")
            .template Operation<&DelaySpawner::DelaySpawn>("DelaySpawn");
    }

protected:
    [[nodiscard]] float Delay() const override { return DELAY; }
    [[nodiscard]] bool CanSpawn() const override { return static_cast<bool>(delayedObject); }
    void Spawn() override;
};

/// Raises `ExtraEvent` 0.65 s after DelaySpawn.
class DelayedEventSpawner : public DelaySpawner {
public:
    static constexpr float DELAY = 0.65f;
    engine::EventList ExtraEvent;

    template <class T> static void RegisterBindings(engine::ComponentBindings<T>& b) {
        b.template Field<&DelayedEventSpawner::ExtraEvent>("ExtraEvent")
            .template Operation<&DelaySpawner::DelaySpawn>("DelaySpawn");
    }

protected:
    [[nodiscard]] float Delay() const override { return DELAY; }
    void Spawn() override { ExtraEvent.Invoke(); }
};

class Level_1_Delay final : public DelayedObjectSpawner {};
class Level_21_Delay final : public DelayedObjectSpawner {};
class Level_31 final : public DelayedObjectSpawner {};
class Level_16_Delay final : public DelayedEventSpawner {};
class Level_18_Delay final : public DelayedEventSpawner {};
class Level_41_Delay final : public DelayedEventSpawner {};

} // namespace figura

#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <vector>

namespace figura::engine {

class Component;

/// Runs the timed routines of a scene. Each routine belongs to a component; it is resumed once per frame
/// after the components' Update (or after a fixed step when it waits for one) and ends with its owner.
/// Stopping a routine that is executing right now (it deactivated its own object) only marks it; its frame
/// is destroyed once it suspends.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// `now` is the game time at the end of the current frame.
    RoutineHandle Start(Component& owner, Routine routine, double now, long frame);
    void Stop(RoutineHandle h);
    void StopAll(const Component& owner);
    [[nodiscard]] bool IsRunning(RoutineHandle h) const;
    [[nodiscard]] size_t Count() const { return order.size(); }

    /// The frame's routine phase.
    void ResumeFrame(double now, long frame);
    /// After a fixed step.
    void ResumeFixed(double now, long frame);
    void Clear();

private:
    struct Record {
        Routine::Coro coro{};
        const Component* owner = nullptr;
        double resumeAt = 0.0;
        long startedFrame = 0;
        bool running = false;
        bool stopRequested = false;
    };
    void Resume(RoutineHandle h, double now, long frame);
    void Arm(Record& r, double now);
    void Finish(RoutineHandle h);
    void Sweep();

    HandlePool<Record, RoutineTag> pool;
    std::vector<RoutineHandle> order; // insertion order
    bool sweepNeeded = false;
};

} // namespace figura::engine

/*
 * Runs timed coroutines, keeping one pool record for each and resuming it when the wait stored in
 * its promise falls due. Start runs a routine to its first wait; ResumeFrame and ResumeFixed then
 * carry it on, and Finish destroys it. Records are looked up again by handle after a resume, since
 * a routine may start or stop others. Ended handles stay in the order list until Sweep.
 */
#include "engine/core/RoutineScheduler.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace figura::engine {

// Returning normally takes the coroutine to its final suspend, where Resume sees it done and
// finishes it.
void Routine::promise_type::unhandled_exception() noexcept {
    Log::Error("a timed routine raised an error and was ended");
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, double now, long frame) {
    Routine::Coro coro = routine.Release();
    if (!coro) return {};
    RoutineHandle h = pool.Create();
    Record* r = pool.Get(h);
    r->coro = coro;
    r->owner = &owner;
    r->startedFrame = frame;
    order.push_back(h);
    // runs synchronously up to its first wait
    Resume(h, now, frame);
    // Null when the routine already ended during that first run.
    return pool.IsValid(h) ? h : RoutineHandle{};
}

void RoutineScheduler::Arm(Record& r, double now) {
    const RoutineWait& w = r.coro.promise().wait;
    if (w.kind == RoutineWait::Kind::Seconds) r.resumeAt = now + w.seconds;
}

void RoutineScheduler::Resume(RoutineHandle h, double now, long frame) {
    Record* r = pool.Get(h);
    if (!r || r->stopRequested) return;
    r->running = true;
    r->coro.resume();
    r = pool.Get(h); // the pool may have grown while the routine ran
    r->running = false;
    (void)frame;
    if (r->stopRequested || r->coro.done()) {
        Finish(h);
        return;
    }
    Arm(*r, now);
}

void RoutineScheduler::Finish(RoutineHandle h) {
    Record* r = pool.Get(h);
    if (!r) return;
    // A coroutine must not be destroyed while it executes, so a routine that stops itself is only
    // flagged; Resume finishes it once it suspends.
    if (r->running) {
        r->stopRequested = true;
        return;
    }
    Routine::Coro coro = r->coro;
    pool.Destroy(h);
    sweepNeeded = true;
    if (coro) coro.destroy(); // may run destructors of captured state; the record is gone already
}

void RoutineScheduler::Stop(RoutineHandle h) { Finish(h); }

void RoutineScheduler::StopAll(const Component& owner) {
    for (RoutineHandle h : std::vector<RoutineHandle>(order))
        if (const Record* r = pool.Get(h); r && r->owner == &owner) Finish(h);
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    const Record* r = pool.Get(h);
    return r && !r->stopRequested;
}

void RoutineScheduler::ResumeFrame(double now, long frame) {
    // A copy, because a resumed routine may start others and so grow the list.
    const std::vector<RoutineHandle> snapshot(order);
    for (RoutineHandle h : snapshot) {
        Record* r = pool.Get(h);
        // A routine started this frame has already run to its first wait, so it sits out until the
        // next frame.
        if (!r || r->stopRequested || r->startedFrame == frame) continue;
        const RoutineWait& w = r->coro.promise().wait;
        bool due = false;
        switch (w.kind) {
        case RoutineWait::Kind::NextFrame: due = true; break;
        // The margin absorbs rounding: with resumeAt 3.0, a now of 2.9999995 is due.
        case RoutineWait::Kind::Seconds: due = now + 1e-6 >= r->resumeAt; break;
        case RoutineWait::Kind::Until: due = !w.until || w.until(); break;
        case RoutineWait::Kind::FixedStep: due = false; break;
        }
        if (due) Resume(h, now, frame);
    }
    Sweep();
}

void RoutineScheduler::ResumeFixed(double now, long frame) {
    const std::vector<RoutineHandle> snapshot(order);
    for (RoutineHandle h : snapshot) {
        Record* r = pool.Get(h);
        if (!r || r->stopRequested) continue;
        if (r->coro.promise().wait.kind == RoutineWait::Kind::FixedStep) Resume(h, now, frame);
    }
    Sweep();
}

void RoutineScheduler::Sweep() {
    if (!sweepNeeded) return;
    sweepNeeded = false;
    // A reused slot has a new generation, so the old handle still reads as invalid.
    std::erase_if(order, [&](RoutineHandle h) { return !pool.IsValid(h); });
}

void RoutineScheduler::Clear() {
    for (RoutineHandle h : std::vector<RoutineHandle>(order)) Finish(h);
    Sweep();
}

} // namespace figura::engine

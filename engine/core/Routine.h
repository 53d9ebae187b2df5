#pragma once

#include "engine/core/Handle.h"

#include <coroutine>
#include <functional>
#include <utility>

namespace figura::engine {

struct RoutineTag {};
/// Handle of a running timed routine; stale once it ends or is stopped.
using RoutineHandle = Handle<RoutineTag>;

/// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { NextFrame, Seconds, Until, FixedStep };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
    std::function<bool()> until;
};

/// A timed routine written as a C++20 coroutine: `co_await WaitForSeconds(1.0f);`, `co_await NextFrame();`,
/// `co_await WaitUntil([&]{ return done; });`. Owned by the scene's scheduler once started on a component;
/// it ends (its frame destroyed) when the component's object is deactivated or destroyed.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Coro = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Coro h) : coro(h) {}
    Routine(Routine&& o) noexcept : coro(std::exchange(o.coro, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            coro = std::exchange(o.coro, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    /// Hands the coroutine over to the scheduler.
    Coro Release() { return std::exchange(coro, {}); }
    [[nodiscard]] bool IsEmpty() const { return !coro; }

private:
    void Reset() {
        if (coro) coro.destroy();
        coro = {};
    }
    Coro coro;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Coro h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
} // namespace detail

/// Resumes on the next frame's routine phase.
inline detail::WaitAwaiter NextFrame() { return {RoutineWait{RoutineWait::Kind::NextFrame, 0.0, {}}}; }
/// Resumes on the first frame at least `seconds` of game time later (0: the next frame).
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
    return {RoutineWait{RoutineWait::Kind::Seconds, static_cast<double>(seconds), {}}};
}
/// Resumes on the first routine phase where `pred` is true (checked once per frame).
inline detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
    return {RoutineWait{RoutineWait::Kind::Until, 0.0, std::move(pred)}};
}
/// Resumes right after the next fixed physics step.
inline detail::WaitAwaiter WaitForFixedUpdate() { return {RoutineWait{RoutineWait::Kind::FixedStep, 0.0, {}}}; }

} // namespace figura::engine

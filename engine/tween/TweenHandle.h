#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"

#include <functional>

namespace figura::engine {

class TweenSystem;
struct TweenTag {};
using TweenId = Handle<TweenTag>;

/// Weak, generational reference to a tween (or sequence) of a TweenSystem; also its fluent builder.
/// Every call is safe on a null, killed or finished handle: setters do nothing, queries read "not active".
/// Setters return a copy of the handle so calls chain: `tweens.Move(obj, to, 0.2f).SetEase(Ease::OutCubic)`.
/// Valid while the scene (and with it the system) lives. Main thread only.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(TweenSystem* system, TweenId id) : system(system), id(id) {}

    // --- building (before or while playing) ---
    TweenHandle SetEase(Ease ease) const;
    /// A curve of normalised time; replaces the named ease.
    TweenHandle SetEase(std::function<float(float)> curve) const;
    /// Seconds before the tween starts (and before OnStart). Not counted by Elapsed().
    TweenHandle SetDelay(float seconds) const;
    /// count: cycles in all (1 plays once), -1 for ever.
    TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
    /// false: the tween stays alive (and restartable) after it completes. Default true.
    TweenHandle SetAutoKill(bool autoKill) const;
    /// The end value is an offset from the value at start.
    TweenHandle SetRelative(bool relative = true) const;
    /// Explicit start values instead of the ones read when the tween starts.
    TweenHandle SetFrom(float from) const;
    TweenHandle SetFrom(Vec2 from) const;
    TweenHandle SetFrom(Color from) const;
    /// Also dies when this object is destroyed (the owner of the callbacks, say).
    TweenHandle SetLink(ObjectRef owner) const;
    /// Created tweens play at once; Pause() before the first frame keeps them waiting.
    TweenHandle OnStart(std::function<void()> fn) const;    ///< once, when the delay is over
    TweenHandle OnUpdate(std::function<void()> fn) const;   ///< every frame the tween moves
    TweenHandle OnComplete(std::function<void()> fn) const; ///< each time it reaches its end
    TweenHandle
    OnKill(std::function<void()> fn) const; ///< on Kill and after the final completion; not when its target dies

    // --- sequences (only before the sequence starts) ---
    TweenHandle Append(TweenHandle tween) const;
    /// Starts together with the step appended or inserted last.
    TweenHandle Join(TweenHandle tween) const;
    TweenHandle Insert(float atSeconds, TweenHandle tween) const;
    TweenHandle AppendInterval(float seconds) const;
    TweenHandle AppendCallback(std::function<void()> fn) const;
    TweenHandle InsertCallback(float atSeconds, std::function<void()> fn) const;

    // --- control ---
    /// Stops where it is. complete = true jumps to the end first and runs OnComplete.
    void Kill(bool complete = false) const;
    /// Jumps to the end and runs OnComplete (killed afterwards unless auto-kill is off).
    void Complete() const;
    /// Back to the start values and plays again (with its delay unless told otherwise).
    void Restart(bool includeDelay = true) const;
    /// Back to the start values and paused.
    void Rewind() const;
    void Pause() const;
    void Play() const;
    void TogglePause() const;

    // --- queries ---
    [[nodiscard]] bool IsNull() const { return id.IsNull(); }
    /// Alive: not killed, not auto-killed after completing, target not destroyed.
    [[nodiscard]] bool IsActive() const;
    /// Active, not paused and not complete.
    [[nodiscard]] bool IsPlaying() const;
    [[nodiscard]] bool IsComplete() const;
    /// Seconds played, the delay not counted; includeLoops false: inside the current cycle.
    [[nodiscard]] float Elapsed(bool includeLoops = true) const;
    /// Seconds of one cycle, or of all cycles (+infinity for endless loops).
    [[nodiscard]] float Duration(bool includeLoops = true) const;
    /// Elapsed / Duration in 0..1 (0 for endless loops with includeLoops).
    [[nodiscard]] float ElapsedPercentage(bool includeLoops = true) const;
    [[nodiscard]] float Delay() const;
    [[nodiscard]] float ElapsedDelay() const;
    [[nodiscard]] int CompletedLoops() const;

    [[nodiscard]] TweenId Id() const { return id; }
    bool operator==(const TweenHandle& o) const { return system == o.system && id == o.id; }

private:
    TweenSystem* system = nullptr;
    TweenId id;
};

} // namespace figura::engine

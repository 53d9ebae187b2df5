#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenHandle.h"

#include <functional>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace figura::engine {

/// Tweens of transforms, alphas and values, and sequences of them; advanced in the scene's system Update with
/// the frame time. `scene.AddSystem<TweenSystem>()`, then e.g.
///   auto h = tweens.Move(obj, {1, 2}, 0.2f).SetEase(Ease::OutCubic).SetDelay(0.5f).OnComplete([] { ... });
/// Each tween is bound to the object it animates: when that object is destroyed the tween dies with it and
/// none of its callbacks run. Tweens keep running on inactive objects. Callbacks may create, kill or restart
/// any tween, their own included. Bad input (a destroyed target, NaN) gives one log line and a null handle.
/// Main thread only.
class TweenSystem final : public SceneSystem {
public:
    TweenSystem() = default;
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // --- transforms (durations in seconds, positions in world units, angles in degrees) ---
    TweenHandle Move(ObjectRef target, Vec2 to, float duration);
    TweenHandle MoveX(ObjectRef target, float x, float duration);
    TweenHandle MoveY(ObjectRef target, float y, float duration);
    TweenHandle LocalMove(ObjectRef target, Vec2 to, float duration);
    TweenHandle LocalMoveX(ObjectRef target, float x, float duration);
    TweenHandle LocalMoveY(ObjectRef target, float y, float duration);
    TweenHandle Scale(ObjectRef target, Vec2 to, float duration);
    TweenHandle Scale(ObjectRef target, float uniform, float duration) {
        return Scale(target, Vec2{uniform, uniform}, duration);
    }
    TweenHandle Rotate(ObjectRef target, float degrees, float duration, RotateMode mode = RotateMode::Shortest);
    TweenHandle LocalRotate(ObjectRef target, float degrees, float duration, RotateMode mode = RotateMode::Shortest);
    /// World position from where the object is, through `points` in order along straight lines, at an even speed.
    TweenHandle Path(ObjectRef target, std::vector<Vec2> points, float duration);

    // --- alpha of anything with `float Alpha() const` and `void SetAlpha(float)` ---
    template <class T> TweenHandle Fade(T& target, float alpha, float duration) {
        static_assert(std::is_base_of_v<Component, T>, "Fade targets are components");
        return CreateFade(&target, alpha, duration, &GetAlphaOf<T>, &SetAlphaOf<T>);
    }
    template <class T> TweenHandle Fade(T* target, float alpha, float duration) {
        if (!target) return Refuse("Fade", "no target component");
        return Fade(*target, alpha, duration);
    }
    /// Fades the first component of a registered fade type on the object (see RegisterFadeTarget).
    TweenHandle Fade(ObjectRef target, float alpha, float duration);
    /// Makes T findable by Fade(ObjectRef) and by configured fade animations. Earlier registrations win.
    template <class T> void RegisterFadeTarget() {
        static_assert(std::is_base_of_v<Component, T>, "Fade targets are components");
        fadeTypes.push_back(
            {[](const GameObject& o) -> Component* { return o.GetComponent<T>(); }, &GetAlphaOf<T>, &SetAlphaOf<T>});
    }

    // --- values: `owner` binds the tween's life (may be none: then it lives until it ends or is killed) ---
    TweenHandle To(ObjectRef owner, std::function<float()> get, std::function<void(float)> set, float to,
                   float duration);
    TweenHandle To(ObjectRef owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration);
    TweenHandle To(ObjectRef owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
                   float duration);
    TweenHandle FromTo(ObjectRef owner, float from, float to, std::function<void(float)> set, float duration);
    TweenHandle FromTo(ObjectRef owner, Color from, Color to, std::function<void(Color)> set, float duration);

    // --- timing ---
    /// An empty sequence; fill it with Append, Join, Insert, AppendInterval, AppendCallback before it starts.
    TweenHandle Sequence(ObjectRef link = {});
    /// Runs `fn` after `seconds` of game time (as a tween: it can be killed, paused, linked).
    TweenHandle DelayedCall(float seconds, std::function<void()> fn, ObjectRef link = {});
    /// A non-null handle that never counts as active or playing.
    TweenHandle Placeholder();

    // --- bulk ---
    /// Kills every tween animating this object (its transform or its components); returns how many.
    int KillTweensOf(ObjectRef target, bool complete = false);
    /// Kills only the tweens animating this component.
    int KillTweensOf(const Component& target, bool complete = false);
    int KillAll(bool complete = false);
    [[nodiscard]] bool IsTweening(ObjectRef target) const;
    /// Live tweens and sequences at the top level (nested steps not counted).
    [[nodiscard]] size_t ActiveCount() const;

    void Update(Scene& scene, float dt) override;
    void OnObjectDestroyed(GameObject& obj) override;
    /// Advances every tween by dt seconds (what Update does; benchmarks and tools call it directly).
    void Advance(float dt);

private:
    friend class TweenHandle;
    using Tween = tween_detail::Tween;
    using Kind = tween_detail::Kind;

    struct FadeType {
        Component* (*find)(const GameObject&);
        float (*get)(Component&);
        void (*set)(Component&, float);
    };
    template <class T> static float GetAlphaOf(Component& c) { return static_cast<T&>(c).Alpha(); }
    template <class T> static void SetAlphaOf(Component& c, float a) { static_cast<T&>(c).SetAlpha(a); }

    TweenHandle CreateFade(Component* target, float alpha, float duration, float (*get)(Component&),
                           void (*set)(Component&, float));
    TweenHandle CreateTransform(const char* what, Kind kind, ObjectRef target, Vec2 to, float duration, uint8_t axes);
    TweenHandle CreateValue(const char* what, ObjectRef owner, Kind kind, float duration, const float* to, int n);
    /// A new top-level tween; null if the duration or the target is unusable (logged).
    uint32_t Allocate(const char* what, Kind kind, GameObject* target, float& duration);
    TweenHandle HandleOf(uint32_t index) const;
    TweenHandle Refuse(const char* what, const char* why) const;
    void Bind(uint32_t index, ObjectId obj);
    void Unbind(uint32_t index, ObjectId obj);

    [[nodiscard]] Tween* Find(TweenId id);
    [[nodiscard]] const Tween* Find(TweenId id) const;
    /// The outermost sequence holding this tween (itself when top level).
    [[nodiscard]] uint32_t RootOf(uint32_t index) const;

    // playback (TweenSystem.cpp)
    /// The common frame of a running transform tween without callbacks that neither starts nor ends in it;
    /// false (nothing done) for anything else, which then takes Step.
    bool StepPlain(Tween& t, float dt);
    bool Step(uint32_t index, float& remaining);
    void Goto(uint32_t index, float position);
    void Capture(Tween& t);
    bool Apply(uint32_t index, float progress);
    static float EasedProgress(const Tween& t, float fraction);
    bool Fire(uint32_t index, std::function<void()> tween_detail::Cold::*which);
    void KillNow(uint32_t index, bool complete, bool runOnKill);
    void KillSilently(uint32_t index);
    void CompleteNow(uint32_t index);
    void RestartNow(uint32_t index, bool includeDelay, bool play);
    void Reset(uint32_t index);
    void Free(uint32_t index);

    // sequences (TweenSystemSequence.cpp)
    bool AddEntry(uint32_t seq, float at, uint32_t child, std::function<void()> fn, bool join);
    void GotoSequence(uint32_t index, float position);
    bool MoveTimeline(uint32_t index, float to);

    tween_detail::Slots tweens; ///< slots never move while a callback runs
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> active;                                 ///< top-level tweens in creation order
    std::unordered_map<uint64_t, std::vector<uint32_t>> byObject; ///< object -> tweens bound to it
    std::vector<FadeType> fadeTypes;
    bool advancing = false;
    bool compactPending = false; ///< a top-level tween died or joined a sequence since the last compaction
};

} // namespace figura::engine

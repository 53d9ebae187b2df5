#pragma once

#include "engine/core/Component.h"

#include <string_view>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class SkeletonAnimation;
} // namespace engine

/// Switches a placed character of a multi-character level from its pose to the pose's "-win" form a moment
/// after the win, with the level's laugh.
class PlaySingleWinPosAnim final : public engine::Component {
public:
    static constexpr float QUICK_DELAY = 0.05f;
    static constexpr float DEFAULT_DELAY = 1.25f;

    engine::ComponentRef<engine::SkeletonAnimation> skeletonAnimation; ///< on its own object, taken at start
    bool isRoutineRunning = false;                                     ///< a switch is pending

    /// Seconds between the win and the switch for this level (by number and loaded object name).
    [[nodiscard]] static float WinSwitchDelay(int levelId, std::string_view levelObjectName);

    void InitSingleWinPosAnim();
    void PlayWinAnimationWithDelay(float delay);

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<PlaySingleWinPosAnim>& b);
};

} // namespace figura

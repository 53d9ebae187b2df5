#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class SkeletonAnimation;
class SpriteRenderer;
} // namespace engine

/// The flying ending of level 38: the playfield pictures and the characters fade out, the ending object comes
/// on and plays "fly" then loops "loop"; a second figure then climbs 2.7 units in 4 s and hovers. Its flight
/// starts at the end of "fly" and on every `PolicemanAnim`, each on its own. Main thread only.
class LevelEndAnim_38 final : public engine::Component {
public:
    static constexpr float FLIGHT_DELAY = 1.0f; ///< seconds before the second figure takes off
    static constexpr float CLIMB = 2.7f;        ///< units
    static constexpr float CLIMB_SECONDS = 4.0f;
    static constexpr float HOVER = 0.2f; ///< units above the top of the climb
    static constexpr float HOVER_SECONDS = 1.0f;
    static constexpr float HOVER_REST = 0.2f; ///< seconds

    std::vector<engine::ComponentRef<engine::SkeletonAnimation>> skeletonAnimations;
    std::vector<engine::ComponentRef<engine::SpriteRenderer>> spriteRenderers;
    engine::ObjectRef objectsToActivate; ///< inactive until the ending; plays "fly" and "loop" when it has a skeleton
    engine::EventList ExtraCall;         ///< raised when "loop" starts
    float fadeDuration = 0.5f;           ///< seconds
    engine::ComponentRef<engine::SkeletonAnimation> extraSkeletonAnimation; ///< the second figure; may be none

    void PlaySpecialEndAnim();
    void PolicemanAnim();
    engine::Routine DelayedAnimationAndMovement(float delay);

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<LevelEndAnim_38>& b);

private:
    void OnEndingObjectShown();
};

} // namespace figura

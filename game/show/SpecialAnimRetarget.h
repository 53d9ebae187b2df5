#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/skeleton/AnimationState.h"
#include "game/model/CharacterModel.h"

#include <map>
#include <string>
#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class SkeletonAnimation;
} // namespace engine

/// Moves and turns its object smoothly whenever a watched character starts one of a list of animations, and
/// raises that animation's event. Entry i of animationNames goes with entry i of the other lists; the
/// position and rotation lists may be shorter, and a missing event is skipped.
class SpecialAnimRetarget final : public engine::Component {
public:
    static constexpr float MOVE_TIME = 0.2f;

    engine::ComponentRef<CharacterModel> charController;
    std::vector<engine::Vec2> customPositions; ///< local positions
    std::vector<float> customRotations;        ///< degrees
    std::vector<std::string> animationNames;
    std::vector<engine::EventList> customAnimationEvents;
    engine::ComponentRef<engine::SkeletonAnimation> skeletonAnimation; ///< first found under the character
    engine::ObjectRef cachedTransform;                                 ///< its own object
    std::map<std::string, int> animationIndexMap;                      ///< first index of each name

    void OnWatchedAnimationStart(engine::TrackEntry& entry);
    void ApplyCustomTransform(int index);

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    static void RegisterBindings(engine::ComponentBindings<SpecialAnimRetarget>& b);

private:
    engine::AnimationState::ListenerId listener = 0;
};

} // namespace figura

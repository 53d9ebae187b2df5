#pragma once

#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class SkeletonAnimation;
} // namespace engine

/// A boy-and-girl scene's celebration: one random pick plays the girl's and the boy's win animation of
/// that index, once.
class RandomWinAnim final : public engine::Component {
public:
    engine::ObjectRef boy;
    engine::ObjectRef girl;
    engine::ComponentRef<engine::SkeletonAnimation> boySkeletonAnim;  ///< taken at start
    engine::ComponentRef<engine::SkeletonAnimation> girlSkeletonAnim; ///< taken at start
    std::vector<std::string> winAnimationsGirl{"WinAnimation1", "WinAnimation1"};
    /// Entry i goes with the girl's entry i.
    std::vector<std::string> winAnimationsBoy{"WinAnimation1", "WinAnimation1"};

    void PlayRandomWinAnimation();

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<RandomWinAnim>& b);
};

/// The skeleton on a character object or below it; null when there is none.
engine::SkeletonAnimation* CharacterSkeleton(const engine::ObjectRef& character);

} // namespace figura

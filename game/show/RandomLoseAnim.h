#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/skeleton/AnimationState.h"

#include <string>
#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class SkeletonAnimation;
} // namespace engine

/// A boy-and-girl scene's defeat: one random pick loops the girl's and the boy's lose animation of that
/// index; the end of the girl's first loop raises OnLoseAnimationIsDone, once.
class RandomLoseAnim final : public engine::Component {
public:
    engine::ObjectRef boy;
    engine::ObjectRef girl;
    std::vector<std::string> loseAnimationsGirl{"LoseAnimation1", "LoseAnimation2"};
    /// Entry i goes with the girl's entry i.
    std::vector<std::string> loseAnimationsBoy{"LoseAnimation1", "LoseAnimation2"};
    engine::EventList OnLoseAnimationIsDone;
    engine::EventList OnLoseAnimation0WillPlay;
    engine::EventList OnLoseAnimation1WillPlay;

    void PlayRandomLoseAnimation();
    void AnimationCompleteGirl(engine::TrackEntry& entry);
    void AnimationCompleteBoy(engine::TrackEntry& entry);

    void OnDestroy() override;

    static void RegisterBindings(engine::ComponentBindings<RandomLoseAnim>& b);

private:
    /// A completion subscription on one skeleton; zero id: none.
    struct Subscription {
        engine::ComponentRef<engine::SkeletonAnimation> skeleton;
        engine::AnimationState::ListenerId id = 0;
    };
    void Subscribe(Subscription& s, engine::SkeletonAnimation* skeleton,
                   void (RandomLoseAnim::*handler)(engine::TrackEntry&));
    static void Unsubscribe(Subscription& s);

    Subscription girlDone;
    Subscription boyDone;
};

} // namespace figura

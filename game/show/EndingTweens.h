#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"

#include <string_view>
#include <vector>

namespace figura {

namespace engine {
class Scene;
class SkeletonAnimation;
class SpriteRenderer;
class TweenSystem;
} // namespace engine

/// The scene's tween system; a scene without one gets it with its defaults, so an ending always runs.
engine::TweenSystem& EndingTweens(engine::Scene& scene);

/// The sprite's alpha to `alpha` over `seconds`, its colour kept.
engine::TweenHandle FadeSprite(engine::TweenSystem& tweens, engine::SpriteRenderer& sprite, float alpha, float seconds);

/// The skeleton's tint from `from` to `to` over `seconds`; the tween lives as long as the skeleton's object.
engine::TweenHandle TweenTint(engine::TweenSystem& tweens, engine::SkeletonAnimation& skeleton, engine::Color from,
                              engine::Color to, float seconds);

/// The tint's alpha from 1 to 0 over `seconds`, red, green and blue kept.
engine::TweenHandle FadeOutSkeleton(engine::TweenSystem& tweens, engine::SkeletonAnimation& skeleton, float seconds);

/// The object to the world point `to` over `seconds`, aimed in its parent's space: the same path while the level
/// stands still, and one that goes along with the level when the win board takes it.
engine::TweenHandle MoveInLevel(engine::TweenSystem& tweens, engine::GameObject& obj, engine::Vec2 to, float seconds);
/// The same for the world height alone.
engine::TweenHandle MoveYInLevel(engine::TweenSystem& tweens, engine::GameObject& obj, float y, float seconds);

/// One sequence in which every sprite fades to alpha 0 over `spriteSeconds` and every skeleton's tint alpha
/// goes from 1 to 0 over `skeletonSeconds`, all together; it completes with its longest member. Linked to `link`.
engine::TweenHandle FadeOutTogether(engine::TweenSystem& tweens,
                                    const std::vector<engine::ComponentRef<engine::SpriteRenderer>>& sprites,
                                    const std::vector<engine::ComponentRef<engine::SkeletonAnimation>>& skeletons,
                                    float spriteSeconds, float skeletonSeconds, engine::ObjectRef link);

/// The plain fade-out ending: FadeOutTogether (the pictures over the ending's `fadeDuration`, the skeletons over
/// `skeletonSeconds`), then its `objectsToActivate` on and its `ExtraCall` raised, if the ending is still there.
template <class T> void FadeOutThenShowEnding(T& ending, float skeletonSeconds) {
    const engine::ComponentRef<T> self(&ending);
    FadeOutTogether(EndingTweens(ending.GetScene()), ending.spriteRenderers, ending.skeletonAnimations,
                    ending.fadeDuration, skeletonSeconds, ending.Owner().Ref())
        .OnComplete([self] {
            T* me = self.Get();
            if (!me) return;
            if (engine::GameObject* o = me->objectsToActivate.Get()) o->SetActive(true);
            me->ExtraCall.Invoke();
        });
}

/// The first live candidate whose name is `name`; null when none is.
engine::GameObject* FindNamed(const std::vector<engine::ObjectRef>& candidates, std::string_view name);

/// The skeleton on this object or below it, also on inactive objects; null when none.
engine::SkeletonAnimation* SkeletonOf(engine::GameObject* obj);

} // namespace figura

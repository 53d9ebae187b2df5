/*
 * Builds the tweens with which endings fade, tint and move level objects, and looks up the objects
 * they act on. The fade, tint and move helpers each return one handle, and FadeOutTogether joins
 * fades into one sequence. The tint callback holds a component ref and resolves it at each step,
 * so a destroyed skeleton is skipped.
 */
#include "game/show/EndingTweens.h"

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"

namespace figura {

using namespace engine;

TweenSystem& EndingTweens(Scene& scene) {
    if (TweenSystem* t = scene.GetSystem<TweenSystem>()) return *t;
    return scene.AddSystem<TweenSystem>();
}

TweenHandle FadeSprite(TweenSystem& tweens, SpriteRenderer& sprite, float alpha, float seconds) {
    return tweens.Fade(sprite, alpha, seconds);
}

TweenHandle TweenTint(TweenSystem& tweens, SkeletonAnimation& skeleton, Color from, Color to, float seconds) {
    const ComponentRef<SkeletonAnimation> ref(&skeleton);
    return tweens.FromTo(
        skeleton.Owner().Ref(), from, to,
        [ref](Color c) {
            if (SkeletonAnimation* s = ref.Get()) s->SetTint(c);
        },
        seconds);
}

TweenHandle FadeOutSkeleton(TweenSystem& tweens, SkeletonAnimation& skeleton, float seconds) {
    Color from = skeleton.Tint();
    // The fade starts from full opacity whatever the current alpha is: a tint at 0.4 jumps to 1
    // and then runs down to 0.
    from.a = 1.0f;
    Color to = from;
    to.a = 0.0f;
    return TweenTint(tweens, skeleton, from, to, seconds);
}

TweenHandle MoveInLevel(TweenSystem& tweens, GameObject& obj, Vec2 to, float seconds) {
    const GameObject* parent = obj.Parent();
    if (!parent) return tweens.Move(obj.Ref(), to, seconds);
    // The world target is converted once, with the parent's transform at the time of the call.
    // Under an unscaled, unrotated parent at (2, 0), world (5, 1) becomes local (3, 1).
    return tweens.LocalMove(obj.Ref(), parent->transform.WorldToLocal().Apply(to), seconds);
}

TweenHandle MoveYInLevel(TweenSystem& tweens, GameObject& obj, float y, float seconds) {
    const GameObject* parent = obj.Parent();
    if (!parent) return tweens.MoveY(obj.Ref(), y, seconds);
    // The object's current world x goes in as well, because under a rotated parent the local y
    // depends on both world coordinates.
    const Vec2 local = parent->transform.WorldToLocal().Apply({obj.transform.Position().x, y});
    return tweens.LocalMoveY(obj.Ref(), local.y, seconds);
}

TweenHandle FadeOutTogether(TweenSystem& tweens, const std::vector<ComponentRef<SpriteRenderer>>& sprites,
                            const std::vector<ComponentRef<SkeletonAnimation>>& skeletons, float spriteSeconds,
                            float skeletonSeconds, ObjectRef link) {
    TweenHandle seq = tweens.Sequence(link);
    // Refs whose component is gone are left out; if none is left, the sequence is still returned,
    // with nothing in it.
    for (const auto& ref : sprites)
        if (SpriteRenderer* s = ref.Get()) seq.Insert(0.0f, FadeSprite(tweens, *s, 0.0f, spriteSeconds));
    for (const auto& ref : skeletons)
        if (SkeletonAnimation* k = ref.Get()) seq.Insert(0.0f, FadeOutSkeleton(tweens, *k, skeletonSeconds));
    return seq;
}

GameObject* FindNamed(const std::vector<ObjectRef>& candidates, std::string_view name) {
    for (const ObjectRef& ref : candidates)
        if (GameObject* o = ref.Get(); o && o->Name() == name) return o;
    return nullptr;
}

// Null in gives null out, so a failed FindNamed can be passed straight in.
SkeletonAnimation* SkeletonOf(GameObject* obj) {
    return obj ? obj->GetComponentInChildren<SkeletonAnimation>(true) : nullptr;
}

} // namespace figura

/*
 * Moves the object it sits on along one axis, or changes the drawing order of the skeleton on it.
 * Start stores the skeleton under two references, and only the drawing-order call depends on them.
 * The two position calls work through the transform alone.
 */
#include "game/show/ReTargetAnim.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace figura {

using namespace engine;

void ReTargetAnim::Start() {
    skeletonAnimation = GetComponent<SkeletonAnimation>();
    skeletonRenderer = skeletonAnimation;
    if (!skeletonAnimation) Log::Error("ReTargetAnim on \"{}\": no skeleton component", Owner().Name());
    if (!skeletonRenderer) Log::Error("ReTargetAnim on \"{}\": no skeleton renderer", Owner().Name());
}

void ReTargetAnim::RepositionAnimation(float newPositionX) {
    // The other coordinate is read first and written back unchanged, so moving x from 2 to 5 at
    // height 3 gives (5, 3).
    const Vec2 p = GetTransform().Position();
    GetTransform().SetPosition({newPositionX, p.y});
}

void ReTargetAnim::RepositionAnimationY(float newPositionY) {
    const Vec2 p = GetTransform().Position();
    GetTransform().SetPosition({p.x, newPositionY});
}

void ReTargetAnim::SetSkeletonAnimationOrderLayer(int newOrderLayer) {
    SkeletonAnimation* renderer = skeletonRenderer.Get();
    // Both references are taken in Start, so an earlier call also ends here.
    if (!skeletonAnimation || !renderer) {
        Log::Error("ReTargetAnim on \"{}\": no skeleton or renderer; the drawing order stays", Owner().Name());
        return;
    }
    renderer->SetSortingOrder(newOrderLayer);
}

void ReTargetAnim::RegisterBindings(ComponentBindings<ReTargetAnim>& b) {
    b.Operation<&ReTargetAnim::RepositionAnimation>("RepositionAnimation")
        .Operation<&ReTargetAnim::RepositionAnimationY>("RepositionAnimationY")
        .Operation<&ReTargetAnim::SetSkeletonAnimationOrderLayer>("SetSkeletonAnimationOrderLayer");
}

} // namespace figura

/*
 * Runs a single linear tween from Start and raises an event from its completion.
 */
#include "game/show/MoveRight.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"

namespace figura {

using namespace engine;

void MoveRight::Start() {
    const GameObject* t = target.Get();
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    // With no target or no tween system the method ends here, so OnCompleteEvent is not raised
    // either.
    if (!t || !tweens) return;
    ComponentRef<MoveRight> self(this);
    // The target's position is read once, so a target that moves later is not followed.
    tweens->Move(Owner().Ref(), t->transform.Position(), duration).SetEase(Ease::Linear).OnComplete([self] {
        if (MoveRight* m = self.Get()) m->OnCompleteEvent.Invoke();
    });
}

void MoveRight::RegisterBindings(ComponentBindings<MoveRight>& b) {
    b.Field<&MoveRight::OnCompleteEvent>("OnCompleteEvent")
        .Field<&MoveRight::duration>("duration")
        .Field<&MoveRight::target>("target");
}

} // namespace figura

/*
 * Starts one linear move of this object to the configured targetPos over targetTime seconds. Awake
 * and Start gather the references, and MoveSmoothlyToPos hands the move to the TweenSystem. The
 * start callback may also copy the secondary camera's size to the main camera.
 */
#include "game/puzzle/MoveObjectSmoothly.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "game/model/LevelModel.h"

namespace figura {

using namespace engine;

void MoveObjectSmoothly::Awake() { gameController = LevelModel::Controller(); }

void MoveObjectSmoothly::Start() {
    secondaryCam = GetComponent<Camera>();
    cachedTransform = Owner().Ref();
}

// the game's depth of -10 has no meaning in the 2D engine; only x and y move
void MoveObjectSmoothly::MoveSmoothlyToPos() {
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    // A call that comes before Start finds the cached reference empty, so the owner is used
    // instead.
    const ObjectRef target = cachedTransform ? cachedTransform : Owner().Ref();
    if (!tweens) return;
    ComponentRef<MoveObjectSmoothly> self(this);
    // The callback holds a component reference, not a raw pointer, because this component may be
    // gone when the tween starts.
    tweens->Move(target, targetPos, targetTime).SetEase(Ease::Linear).OnStart([self] {
        MoveObjectSmoothly* m = self.Get();
        if (!m) return;
        if (!m->gameController.Get() || LevelModel::Number() != CAMERA_LEVEL) return;
        Camera* main = Camera::Main(m->GetScene());
        const Camera* secondary = m->secondaryCam.Get();
        if (main && secondary) main->orthographicSize = secondary->orthographicSize;
    });
}

void MoveObjectSmoothly::RegisterBindings(ComponentBindings<MoveObjectSmoothly>& b) {
    b.Field<&MoveObjectSmoothly::targetPos>("targetPos")
        .Field<&MoveObjectSmoothly::targetTime>("targetTime")
        .Operation<&MoveObjectSmoothly::MoveSmoothlyToPos>("MoveSmoothlyToPos");
}

} // namespace figura

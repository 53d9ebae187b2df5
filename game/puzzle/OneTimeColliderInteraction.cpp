/*
 * Tests the pointer against the object's own collider each frame and raises OnClickEvent when it
 * is pressed there. No state is kept between frames, so a later press raises the event again.
 */
#include "game/puzzle/OneTimeColliderInteraction.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"

namespace figura {

using namespace engine;

void OneTimeColliderInteraction::Update() {
    const auto* input = GetScene().GetSystem<Input>();
    const Collider2D* collider = GetComponent<Collider2D>();
    if (!input || !collider || !collider->IsActiveAndEnabled()) return;
    const Camera* cam = Camera::Main(GetScene());
    const Vec2 screen = input->PointerScreenPosition();
    // Without a main camera the input system's own world position stands in, so the hit test still
    // runs.
    const Vec2 world = cam ? cam->ScreenToWorldPoint(screen) : input->PointerWorldPosition();
    if (!collider->OverlapPoint(world)) return;
    // every hovered frame; debug level so a hover does not flood the log
    Log::Debug("detect");
    if (input->GetPointerDown()) OnClickEvent.Invoke();
}

void OneTimeColliderInteraction::RegisterBindings(ComponentBindings<OneTimeColliderInteraction>& b) {
    b.Field<&OneTimeColliderInteraction::OnClickEvent>("OnClickEvent");
}

} // namespace figura

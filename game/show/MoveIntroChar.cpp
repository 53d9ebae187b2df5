/*
 * Copies the target's position onto this object in one step when the bound operation is called; no
 * tween runs and rotation stays as it was.
 */
#include "game/show/MoveIntroChar.h"

#include "engine/assets/ComponentBindings.h"

namespace figura {

using namespace engine;

void MoveIntroChar::MoveCharOnTarget() {
    if (const GameObject* t = target.Get()) Owner().transform.SetPosition(t->transform.Position());
}

void MoveIntroChar::RegisterBindings(ComponentBindings<MoveIntroChar>& b) {
    b.Field<&MoveIntroChar::target>("target").Operation<&MoveIntroChar::MoveCharOnTarget>("MoveCharOnTarget");
}

} // namespace figura

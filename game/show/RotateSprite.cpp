/*
 * Binds the class's one operation by name, so that events can refer to it.
 */
#include "game/show/RotateSprite.h"

#include "engine/assets/ComponentBindings.h"

namespace figura {

void RotateSprite::RegisterBindings(engine::ComponentBindings<RotateSprite>& b) {
    b.Operation<&RotateSprite::RotateThisObject>("RotateThisObject");
}

} // namespace figura

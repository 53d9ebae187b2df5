/*
 * Binds the clock picture reference by name so that it can be configured.
 */
#include "game/puzzle/ClockVisual.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/ui/Image.h"

namespace figura {

void ClockVisual::RegisterBindings(engine::ComponentBindings<ClockVisual>& b) {
    b.Field<&ClockVisual::clockFrameSprite>("clockFrameSprite");
}

} // namespace figura

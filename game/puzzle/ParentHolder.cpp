/*
 * Binds the character root reference under its field name so it can be configured.
 */
#include "game/puzzle/ParentHolder.h"

#include "engine/assets/ComponentBindings.h"

namespace figura {

void ParentHolder::RegisterBindings(engine::ComponentBindings<ParentHolder>& b) {
    b.Field<&ParentHolder::parentTransformHolder>("parentTransformHolder");
}

} // namespace figura

/*
 * Registers the two prop renderer references with the binding system, each under a key equal to
 * its member name.
 */
#include "game/puzzle/ItemHolding.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/render/SpriteRenderer.h"

namespace figura {

using namespace engine;

void ItemHolding::RegisterBindings(ComponentBindings<ItemHolding>& b) {
    b.Field<&ItemHolding::charHoldingObject>("charHoldingObject")
        .Field<&ItemHolding::charHoldingObjectSecondary>("charHoldingObjectSecondary");
}

} // namespace figura

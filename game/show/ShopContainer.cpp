/*
 * Binds the panel reference under its name so that it can be configured.
 */
#include "game/show/ShopContainer.h"

#include "engine/assets/ComponentBindings.h"

namespace figura {

using namespace engine;

void ShopContainer::RegisterBindings(ComponentBindings<ShopContainer>& b) {
    b.Field<&ShopContainer::container>("container");
}

} // namespace figura

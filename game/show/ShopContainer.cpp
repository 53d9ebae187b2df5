#include "game/show/ShopContainer.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"

namespace figura {

using namespace engine;

void ShopContainer::RegisterBindings(ComponentBindings<ShopContainer>& b) {
    b.Field<&ShopContainer::container>("container");
}

} // namespace figura

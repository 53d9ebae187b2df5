#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// The skin shop screen; `container` is the panel that slides in and out.
class ShopContainer final : public engine::Component {
public:
    engine::ObjectRef container;

    static void RegisterBindings(engine::ComponentBindings<ShopContainer>& b);
};

} // namespace figura

#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// Bound to events in some levels; what it should turn was never settled, so it turns nothing.
class RotateSprite final : public engine::Component {
public:
    void RotateThisObject() {}

    static void RegisterBindings(engine::ComponentBindings<RotateSprite>& b);
};

} // namespace figura

#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
class SpriteRenderer;
template <class T> class ComponentBindings;
} // namespace engine

/// The props a character holds, drawn with it. Either may be empty.
class ItemHolding : public engine::Component {
public:
    engine::ComponentRef<engine::SpriteRenderer> charHoldingObject;
    engine::ComponentRef<engine::SpriteRenderer> charHoldingObjectSecondary;

    static void RegisterBindings(engine::ComponentBindings<ItemHolding>& b);
};

} // namespace figura

#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// A clickable collider: every press on it raises OnClickEvent.
class OneTimeColliderInteraction final : public engine::Component {
public:
    engine::EventList OnClickEvent;

    void Update() override;

    static void RegisterBindings(engine::ComponentBindings<OneTimeColliderInteraction>& b);
};

} // namespace figura

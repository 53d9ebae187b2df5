#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// Moves its object onto a target over a set time when it starts, then raises OnCompleteEvent. Main thread only.
class MoveRight final : public engine::Component {
public:
    engine::EventList OnCompleteEvent;
    float duration = 1.0f;    ///< seconds
    engine::ObjectRef target; ///< may be none: nothing moves

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<MoveRight>& b);
};

} // namespace figura

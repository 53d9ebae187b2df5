#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// Puts its object on a target at once (a story jump). Main thread only.
class MoveIntroChar final : public engine::Component {
public:
    engine::ObjectRef target; ///< may be none: nothing moves

    void MoveCharOnTarget();

    static void RegisterBindings(engine::ComponentBindings<MoveIntroChar>& b);
};

} // namespace figura

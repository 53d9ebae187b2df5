#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// The level's hint pictures; a rewarded hint shows the next useful one until its character is placed.
class HintManager final : public engine::Component {
public:
    std::vector<engine::ObjectRef> hints;

    void ActivateNextHint();
    void CloseActiveHint();
    int HintCount() const;

    static void RegisterBindings(engine::ComponentBindings<HintManager>& b);
};

} // namespace figura

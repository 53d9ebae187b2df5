#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// The random-skin offer of every fifth level from level 3.
class RandomSkinPopUpScreen final : public engine::Component {
public:
    void CheckAndHandleOffer();

    static void RegisterBindings(engine::ComponentBindings<RandomSkinPopUpScreen>& b);
};

} // namespace figura

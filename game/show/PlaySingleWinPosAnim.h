#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// Switches a placed character of a multi-character level to its win pose.
class PlaySingleWinPosAnim final : public engine::Component {
public:
    void InitSingleWinPosAnim();

    static void RegisterBindings(engine::ComponentBindings<PlaySingleWinPosAnim>& b);
};

} // namespace figura

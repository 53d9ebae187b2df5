#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
class Image;
template <class T> class ComponentBindings;
} // namespace engine

/// A marker with its clock picture configured; no behaviour.
class ClockVisual final : public engine::Component {
public:
    engine::ComponentRef<engine::Image> clockFrameSprite;

    static void RegisterBindings(engine::ComponentBindings<ClockVisual>& b);
};

} // namespace figura

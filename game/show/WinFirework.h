#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <string>
#include <vector>

namespace figura {

namespace engine {
class SkeletonGraphic;
template <class T> class ComponentBindings;
} // namespace engine

/// The firework of the win screen: its animations in order, each played out, the last one looping.
class WinFirework final : public engine::Component {
public:
    engine::ComponentRef<engine::SkeletonGraphic> skeletonGraphic;
    std::vector<std::string> animationSequence;

    void OnEnable() override;

    static void RegisterBindings(engine::ComponentBindings<WinFirework>& b);

private:
    engine::Routine PlaySequence();
};

} // namespace figura

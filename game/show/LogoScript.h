#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace figura {

namespace engine {
class SkeletonGraphic;
template <class T> class ComponentBindings;
} // namespace engine

/// The main menu's animated logo: the title plays "begin" then loops "loop", and its companion skeleton
/// "anim-begin" then "anim-loop". Main thread only.
class LogoScript final : public engine::Component {
public:
    engine::ComponentRef<engine::SkeletonGraphic> _skeletonGraphic;       ///< the skeleton of this object
    engine::ComponentRef<engine::SkeletonGraphic> logoMiscObjectSkeleton; ///< configured

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<LogoScript>& b);
};

} // namespace figura

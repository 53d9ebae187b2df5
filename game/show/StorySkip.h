#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// Skips the story of level 1 behind the fade.
class StorySkip final : public engine::Component {
public:
    void ActivateStorySkipEvent();

    static void RegisterBindings(engine::ComponentBindings<StorySkip>& b);
};

} // namespace figura

#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"

#include <cstdint>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

class UIController;
class SoundManager;

/// Skips the story of level 1 behind a short fade: the screen goes dark, the start clip stops and the
/// configured jump past the story runs while nothing can be seen. Main thread only.
class StorySkip final : public engine::Component {
public:
    static constexpr float ShortFadeDuration = 0.1f; ///< seconds

    /// The jump past the story (the characters' skips, the input freed).
    engine::EventList OnWithoutIntro;
    /// Taken from their `instance` when created; may be null.
    UIController* uiController = nullptr;
    SoundManager* soundManager = nullptr;

    void Awake() override;
    void ActivateStorySkipEvent();
    /// True when "LevelVisited_" + levelId is stored.
    [[nodiscard]] static bool CheckIfLevelVisited(int32_t levelId);

    static void RegisterBindings(engine::ComponentBindings<StorySkip>& b);
};

} // namespace figura

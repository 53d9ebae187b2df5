#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

class GameController;

/// The random-skin offer of every fifth level from level 3: shown while such a level is played and a
/// non-default skin is still locked, with its parts popping in one after another. Main thread only.
class RandomSkinPopUpScreen final : public engine::Component {
public:
    static constexpr float POP_STEP = 0.1f;    ///< seconds between two parts
    static constexpr float POP_TIME = 0.25f;   ///< seconds of one part's scale-in
    static constexpr float BUTTON_WAIT = 2.0f; ///< extra seconds before the last part, the button

    /// Non-owning; taken from the controller's instance when this starts.
    GameController* gameController = nullptr;
    int32_t levelIDHolder = 0;
    bool shownAtCurrentLevel = false;
    engine::ObjectRef randomSkinButtomn;
    engine::ObjectRef offerPopupObject;
    /// Parts that pop in one after another; the last one is the button.
    std::vector<engine::ObjectRef> objectsToVisual;

    void Start() override;

    /// Shows or hides the offer for the current level.
    void CheckAndHandleOffer();
    void SetOfferPopupObject(engine::ObjectRef target);
    void HandleLevelChange(int32_t newLevelID);
    void ShowOffer();
    void HideOffer();
    void PlayAnimationForImages();
    void ResetVisuals();
    [[nodiscard]] static bool IsSkinUnlocked(std::string_view skinName);
    /// Levels 3, 8, 13, ...
    [[nodiscard]] static bool IsOfferLevel(int32_t level) { return level >= 3 && (level - 3) % 5 == 0; }

    static void RegisterBindings(engine::ComponentBindings<RandomSkinPopUpScreen>& b);
};

} // namespace figura

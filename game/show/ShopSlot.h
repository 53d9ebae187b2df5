#pragma once

#include "engine/core/Component.h"
#include "engine/ui/ListenerList.h"

#include <memory>

namespace figura {

namespace engine {
class Image;
class Sprite;
template <class T> class ComponentBindings;
} // namespace engine

/// One slot of the skin shop; the slot object's name is the skin's name. A locked slot unlocks through a
/// watched rewarded advertisement, an unlocked one is chosen by a tap. Main thread only.
class ShopSlot final : public engine::Component {
public:
    engine::ComponentRef<engine::Image> selectedFeedbackImage;
    engine::ComponentRef<engine::Image> adsFeedbackImage;
    engine::ComponentRef<engine::Image> unlockedTickImage;
    std::shared_ptr<const engine::Sprite> lockedSlotSprite;
    std::shared_ptr<const engine::Sprite> unlockedSlotSprite;
    bool isSkinUnlocked = false;
    /// The slot was the chosen skin when it started.
    bool isLastUnlockedSkin = false;
    /// The slot's background.
    engine::ComponentRef<engine::Image> slotImage;
    /// Raised after the slot was unlocked or chosen.
    engine::ListenerList<> OnSlotClickedEvent;

    void Start() override;

    [[nodiscard]] const std::string& SkinName() const;

    void OnSlotClicked();
    void UnlockSkin();
    void ShowAds();
    void LockSlot();
    void UnlockSlot();
    void ShowSelectedFeedback();
    void HideSelectedFeedback();
    void ActivateAdButtonFeedback();
    void RemoveAdButtonFeedback();
    void UnlockedTickFeedback();

    static void RegisterBindings(engine::ComponentBindings<ShopSlot>& b);

private:
    void GrantChoice();
};

} // namespace figura

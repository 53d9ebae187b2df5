/*
 * Drives one shop slot's pictures and stores the player's choice of its skin. Start derives the
 * look from the stored preferences. A tap either grants the choice at once or asks for a rewarded
 * advertisement whose callback grants it, and both ways end in GrantChoice. That method updates
 * the pictures, stores the choice and then raises OnSlotClickedEvent, through which
 * SkinShopManager refreshes the other slots.
 */
#include "game/show/ShopSlot.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/ui/Image.h"
#include "game/model/PrefKeys.h"
#include "game/model/PrefsX.h"
#include "game/model/ServiceRequests.h"
#include "game/show/SkinLoop.h"
#include "game/show/SoundManager.h"

#include <chrono>
#include <ctime>

namespace figura {

using namespace engine;

namespace {

// Switches the image's whole object on or off, not just the picture; an unassigned image is
// skipped.
void SetShown(const ComponentRef<Image>& image, bool shown) {
    if (Image* i = image.Get()) i->Owner().SetActive(shown);
}

/// Local date and time as text; only ever written for the record, never read back.
std::string LocalTimeText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // The reentrant form fills the local struct, not a buffer shared with other callers.
    localtime_r(&now, &local);
    char buf[32];
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified, hence the
    // empty string. With a four-digit year this format needs 19 characters and the terminator,
    // well within 32.
    return std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local) ? std::string(buf) : std::string();
}

} // namespace

const std::string& ShopSlot::SkinName() const { return Owner().Name(); }

void ShopSlot::Start() {
    const bool isDefault = SkinName() == PrefKeys::SkinNone;
    if (isDefault) {
        // The default skin counts as unlocked without a stored flag; its flag is written only when
        // the player picks it.
        isSkinUnlocked = true;
        UnlockSlot();
        RemoveAdButtonFeedback();
    }
    isLastUnlockedSkin = SkinName() == PrefsX::GetString(PrefKeys::LastUnlockedSkin, "");
    // the default slot keeps its configured tick, but its mark follows the choice, so a returning player
    // with another skin never sees two slots marked
    if (isDefault && slotImage.Get()) isLastUnlockedSkin ? ShowSelectedFeedback() : HideSelectedFeedback();
    // The default slot is finished at this point. A slot without a background image keeps its
    // configured look, and its stored flag is first consulted on a tap.
    if (!slotImage.Get() || isDefault) return;
    isSkinUnlocked = SkinLoop::IsSkinUnlocked(SkinName());
    if (isSkinUnlocked) {
        UnlockSlot();
        RemoveAdButtonFeedback();
        UnlockedTickFeedback();
    } else {
        LockSlot();
        ActivateAdButtonFeedback();
    }
    isLastUnlockedSkin ? ShowSelectedFeedback() : HideSelectedFeedback();
}

void ShopSlot::OnSlotClicked() {
    if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->itemShopBuyButton);
    // the stored flag counts too: the random-skin reward may have unlocked this skin since the slot started
    if (isSkinUnlocked || SkinLoop::IsSkinUnlocked(SkinName())) {
        // Tapping an unlocked slot takes the same path as a fresh unlock, because choosing a skin
        // means storing it as the last unlocked one.
        GrantChoice();
        return;
    }
    // the reward lands on this slot whatever screen shows by then; a slot gone meanwhile gets nothing
    ComponentRef<ShopSlot> self(this);
    // Without a services object nothing is shown and the slot stays locked.
    if (ServiceRequests* services = ServiceRequests::Get())
        services->ShowRewardedAd([self] {
            if (ShopSlot* slot = self.Get()) slot->GrantChoice();
        });
}

void ShopSlot::GrantChoice() {
    UnlockSlot();
    RemoveAdButtonFeedback();
    UnlockedTickFeedback();
    // The choice must be stored before the event is raised, since the shop's listener reads the
    // preferences again to decide which slot is marked and which skin the characters wear.
    UnlockSkin();
    OnSlotClickedEvent.Invoke();
}

void ShopSlot::UnlockSkin() {
    isSkinUnlocked = true;
    // The skin's name is itself the key of its flag, so renaming the slot object loses the unlock.
    PrefsX::SetInt(SkinName(), 1);
    PrefsX::SetString(PrefKeys::LastUnlockedSkin, SkinName());
    PrefsX::SetString(PrefKeys::LastUnlockTime, LocalTimeText());
    PrefsX::Flush();
}

// Changes the pictures only; the stored flag and isSkinUnlocked keep their values.
void ShopSlot::ShowAds() {
    UnlockSlot();
    RemoveAdButtonFeedback();
}

void ShopSlot::LockSlot() {
    if (Image* i = slotImage.Get()) i->SetSprite(lockedSlotSprite);
}

void ShopSlot::UnlockSlot() {
    if (Image* i = slotImage.Get()) i->SetSprite(unlockedSlotSprite);
}

void ShopSlot::ShowSelectedFeedback() { SetShown(selectedFeedbackImage, true); }
void ShopSlot::HideSelectedFeedback() { SetShown(selectedFeedbackImage, false); }
void ShopSlot::ActivateAdButtonFeedback() { SetShown(adsFeedbackImage, true); }
void ShopSlot::RemoveAdButtonFeedback() { SetShown(adsFeedbackImage, false); }
void ShopSlot::UnlockedTickFeedback() { SetShown(unlockedTickImage, true); }

void ShopSlot::RegisterBindings(ComponentBindings<ShopSlot>& b) {
    b.Field<&ShopSlot::selectedFeedbackImage>("selectedFeedbackImage")
        .Field<&ShopSlot::adsFeedbackImage>("adsFeedbackImage")
        .Field<&ShopSlot::unlockedTickImage>("unlockedTickImage")
        .Field<&ShopSlot::lockedSlotSprite>("lockedSlotSprite")
        .Field<&ShopSlot::unlockedSlotSprite>("unlockedSlotSprite")
        .Field<&ShopSlot::slotImage>("slotImage")
        .State<&ShopSlot::isSkinUnlocked>("isSkinUnlocked")
        .State<&ShopSlot::isLastUnlockedSkin>("isLastUnlockedSkin")
        .Operation<&ShopSlot::OnSlotClicked>("OnSlotClicked")
        .Operation<&ShopSlot::UnlockSkin>("UnlockSkin")
        .Operation<&ShopSlot::ShowAds>("ShowAds")
        .Operation<&ShopSlot::LockSlot>("LockSlot")
        .Operation<&ShopSlot::UnlockSlot>("UnlockSlot")
        .Operation<&ShopSlot::ShowSelectedFeedback>("ShowSelectedFeedback")
        .Operation<&ShopSlot::HideSelectedFeedback>("HideSelectedFeedback")
        .Operation<&ShopSlot::ActivateAdButtonFeedback>("ActivateAdButtonFeedback")
        .Operation<&ShopSlot::RemoveAdButtonFeedback>("RemoveAdButtonFeedback")
        .Operation<&ShopSlot::UnlockedTickFeedback>("UnlockedTickFeedback");
}

} // namespace figura

/*
 * Links the shop's slots, the random-skin button and the level's characters. Start subscribes to
 * each slot's click event and to the button's unlock event. A click refreshes the slots from the
 * stored preferences, moves the selected mark and dresses the running level's characters, while an
 * unlock from the button touches only the slots of that skin. OnDestroy takes the subscriptions
 * back.
 */
#include "game/show/SkinShopManager.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/GameObject.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/model/PrefKeys.h"
#include "game/model/PrefsX.h"
#include "game/show/RandomSkinButton.h"
#include "game/show/ShopSlot.h"
#include "game/show/SkinLoop.h"

namespace figura {

using namespace engine;

void SkinShopManager::Awake() {
    // The first shop to claim the instance keeps it; a later one destroys its own object.
    if (!ClaimInstance(_instance, *this)) {
        Log::Warn("SkinShopManager: a second shop at {} removed", Owner().Path());
        GetScene().Destroy(Owner());
    }
}

void SkinShopManager::Start() {
    // The listeners hold a reference that is resolved at each call, so an event raised after the
    // shop is gone does nothing.
    ComponentRef<SkinShopManager> self(this);
    for (const ComponentRef<ShopSlot>& ref : skinSlots)
        if (ShopSlot* slot = ref.Get())
            slotSubscriptions.push_back({ref, slot->OnSlotClickedEvent.Add([self] {
                                             if (SkinShopManager* m = self.Get()) m->HandleSlotClicked();
                                         })});
    unlockSubscription = RandomSkinButton::OnSkinUnlocked.Add([self](const std::string& skin) {
        if (SkinShopManager* m = self.Get()) m->HandleSkinUnlocked(skin);
    });
}

void SkinShopManager::OnDestroy() {
    // A slot may be gone before the shop, and its listener list with it, so each reference is
    // resolved before the removal.
    for (const Subscription& s : slotSubscriptions)
        if (ShopSlot* slot = s.slot.Get()) slot->OnSlotClickedEvent.Remove(s.id);
    slotSubscriptions.clear();
    // The id 0 stands for no subscription, as when the shop is destroyed before its Start ran.
    if (unlockSubscription != 0) RandomSkinButton::OnSkinUnlocked.Remove(unlockSubscription);
    unlockSubscription = 0;
    ReleaseInstance(_instance, *this);
}

void SkinShopManager::HandleSlotClicked() {
    // The slot has already stored its choice when it raises the event, so all three steps read the
    // new values.
    UpdateAllSkinVisuals();
    SetLastUnlockedSkinFeedback();
    SkinLoop::ApplyToCurrentLevel();
}

void SkinShopManager::HandleSkinUnlocked(const std::string& skinName) { UpdateSkinVisuals(skinName); }

void SkinShopManager::UpdateAllSkinVisuals() {
    for (const ComponentRef<ShopSlot>& ref : skinSlots) {
        ShopSlot* slot = ref.Get();
        if (!slot) continue;
        if (SkinLoop::IsSkinUnlocked(slot->SkinName())) {
            slot->UnlockSlot();
            slot->RemoveAdButtonFeedback();
        } else if (slot->SkinName() != PrefKeys::SkinNone) {
            // the default slot is never locked, flag or not
            slot->LockSlot();
            slot->ActivateAdButtonFeedback();
        }
    }
}

void SkinShopManager::SetLastUnlockedSkinFeedback() {
    const std::string chosen = PrefsX::GetString(PrefKeys::LastUnlockedSkin, "");
    // Every live slot is set either way, which clears the previous mark without having to remember
    // who held it.
    for (const ComponentRef<ShopSlot>& ref : skinSlots)
        if (ShopSlot* slot = ref.Get())
            slot->SkinName() == chosen ? slot->ShowSelectedFeedback() : slot->HideSelectedFeedback();
}

void SkinShopManager::UpdateSkinVisuals(const std::string& skinName) {
    for (const ComponentRef<ShopSlot>& ref : skinSlots) {
        ShopSlot* slot = ref.Get();
        if (!slot || slot->SkinName() != skinName) continue;
        // Sets the slot's own flag along with its pictures. The selected mark stays where it is.
        slot->isSkinUnlocked = true;
        slot->UnlockSlot();
        slot->UnlockedTickFeedback();
        slot->RemoveAdButtonFeedback();
    }
}

void SkinShopManager::UnlockAllSkins() {
    // Each call also stores its slot's skin as the chosen one, so with slots A, B and C the choice
    // ends as C. No click event is raised, so the pictures change only when they are refreshed
    // afterwards.
    for (const ComponentRef<ShopSlot>& ref : skinSlots)
        if (ShopSlot* slot = ref.Get()) slot->UnlockSkin();
}

void SkinShopManager::RegisterBindings(ComponentBindings<SkinShopManager>& b) {
    b.Field<&SkinShopManager::skinSlots>("skinSlots")
        .Operation<&SkinShopManager::HandleSlotClicked>("HandleSlotClicked")
        .Operation<&SkinShopManager::UpdateAllSkinVisuals>("UpdateAllSkinVisuals")
        .Operation<&SkinShopManager::SetLastUnlockedSkinFeedback>("SetLastUnlockedSkinFeedback")
        .Operation<&SkinShopManager::UnlockAllSkins>("UnlockAllSkins");
}

} // namespace figura

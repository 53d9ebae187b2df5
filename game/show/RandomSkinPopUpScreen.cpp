/*
 * Shows or hides a skin offer according to the level being played and animates its parts in.
 * CheckAndHandleOffer makes the decision; Start, SetOfferPopupObject and HandleLevelChange all
 * lead to it. The flag shownAtCurrentLevel remembers the last decision, so the popup changes only
 * when an offer level is entered or left. ShowOffer then activates the objects and starts the
 * pop-in.
 */
#include "game/show/RandomSkinPopUpScreen.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "game/model/LevelModel.h"
#include "game/show/ShopSlot.h"
#include "game/show/SkinLoop.h"
#include "game/show/SkinShopManager.h"

namespace figura {

using namespace engine;

namespace {

/// Every non-default slot of the shop is unlocked (the first slot is the default skin's).
bool AllShopSkinsUnlocked() {
    const SkinShopManager* shop = SkinShopManager::Instance();
    // With no shop to ask, the answer is no, so the offer is still considered.
    if (!shop) return false;
    // Empty slot references are skipped, and a shop with only the default slot counts as fully
    // unlocked.
    for (size_t i = 1; i < shop->skinSlots.size(); ++i)
        if (const ShopSlot* slot = shop->skinSlots[i].Get(); slot && !SkinLoop::IsSkinUnlocked(slot->SkinName()))
            return false;
    return true;
}

} // namespace

bool RandomSkinPopUpScreen::IsSkinUnlocked(std::string_view skinName) { return SkinLoop::IsSkinUnlocked(skinName); }

void RandomSkinPopUpScreen::Start() {
    const FlowModel* flow = FlowModel::Get();
    gameController = flow ? flow->Controller() : nullptr;
    CheckAndHandleOffer();
}

void RandomSkinPopUpScreen::CheckAndHandleOffer() {
    // the instance is read again: the pointer taken at start may belong to a controller gone since
    const FlowModel* flow = FlowModel::Get();
    gameController = flow ? flow->Controller() : nullptr;
    // A controller can only have come from a flow model, so the pointer is known to be set when it
    // is used here.
    if (!gameController || !flow->RunningLevel()) return;
    // nothing left to offer: the offer keeps whatever visibility it had
    if (AllShopSkinsUnlocked()) return;
    levelIDHolder = flow->LevelNumber();
    if (IsOfferLevel(levelIDHolder)) {
        // Going from one offer level straight to another does not replay the pop-in, because the
        // flag is still set.
        if (!shownAtCurrentLevel) ShowOffer();
        shownAtCurrentLevel = true;
    } else {
        if (shownAtCurrentLevel) HideOffer();
        shownAtCurrentLevel = false;
    }
}

void RandomSkinPopUpScreen::SetOfferPopupObject(ObjectRef target) {
    offerPopupObject = target;
    CheckAndHandleOffer();
}

void RandomSkinPopUpScreen::HandleLevelChange(int32_t newLevelID) {
    // The argument only tells whether a check is needed; the check reads the level number from the
    // flow model itself. The argument is stored last and so overrides the number the check stored.
    if (IsOfferLevel(newLevelID) != shownAtCurrentLevel) CheckAndHandleOffer();
    levelIDHolder = newLevelID;
}

void RandomSkinPopUpScreen::ShowOffer() {
    GameObject* popup = offerPopupObject.Get();
    if (!popup) return;
    if (GameObject* button = randomSkinButtomn.Get()) button->SetActive(true);
    // The popup is made active before its parts are animated.
    popup->SetActive(true);
    PlayAnimationForImages();
}

void RandomSkinPopUpScreen::HideOffer() {
    if (GameObject* popup = offerPopupObject.Get()) popup->SetActive(false);
}

void RandomSkinPopUpScreen::ResetVisuals() {
    for (const ObjectRef& ref : objectsToVisual)
        if (GameObject* o = ref.Get()) o->transform.SetLocalScale({0.0f, 0.0f});
}

void RandomSkinPopUpScreen::PlayAnimationForImages() {
    // Parts begin at zero scale, so each one stays unseen until its own delay has passed.
    ResetVisuals();
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    if (!tweens) return;
    tweens->KillTweensOf(offerPopupObject);
    const size_t count = objectsToVisual.size();
    for (size_t i = 0; i < count; ++i) {
        GameObject* part = objectsToVisual[i].Get();
        if (!part) continue;
        tweens->KillTweensOf(objectsToVisual[i]); // a replay never stacks a second pop-in on a part
        const bool last = i + 1 == count;
        // Delays grow by place in the list: four parts wait 0, 1, 2 and 3 steps, and the fourth
        // waits BUTTON_WAIT on top. An empty entry still uses up its step, so the others keep
        // their timing.
        const float delay = static_cast<float>(i) * POP_STEP + (last ? BUTTON_WAIT : 0.0f);
        TweenHandle pop = tweens->Scale(objectsToVisual[i], 1.0f, POP_TIME).SetDelay(delay);
        if (!last) continue;
        // the button takes taps only once it has fully popped in
        Button* button = part->GetComponent<Button>();
        if (!button) continue;
        // Locked here and unlocked by the completion callback, which looks the button up again
        // because it may be gone by then.
        button->SetInteractable(false);
        ComponentRef<Button> buttonRef(button);
        pop.OnComplete([buttonRef] {
            if (Button* b = buttonRef.Get()) b->SetInteractable(true);
        });
    }
}

void RandomSkinPopUpScreen::RegisterBindings(ComponentBindings<RandomSkinPopUpScreen>& b) {
    b.Field<&RandomSkinPopUpScreen::randomSkinButtomn>("randomSkinButtomn")
        .Field<&RandomSkinPopUpScreen::offerPopupObject>("offerPopupObject")
        .Field<&RandomSkinPopUpScreen::objectsToVisual>("objectsToVisual")
        .State<&RandomSkinPopUpScreen::levelIDHolder>("levelIDHolder")
        .State<&RandomSkinPopUpScreen::shownAtCurrentLevel>("shownAtCurrentLevel")
        .Operation<&RandomSkinPopUpScreen::CheckAndHandleOffer>("CheckAndHandleOffer")
        .Operation<&RandomSkinPopUpScreen::SetOfferPopupObject>("SetOfferPopupObject")
        .Operation<&RandomSkinPopUpScreen::HandleLevelChange>("HandleLevelChange");
}

} // namespace figura

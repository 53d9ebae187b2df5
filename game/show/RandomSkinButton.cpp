/*
 * Offers one locked skin as a picture and unlocks it after a rewarded advertisement. OnEnable
 * picks the picture, and the picture itself is the only record of the choice: ShownSkin turns its
 * name back into a skin key at the tap. The callback passes that key to GrantShownSkin, which
 * stores the unlock, tells the shop and applies the skin to the level.
 */
#include "game/show/RandomSkinButton.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/ui/Image.h"
#include "game/model/PrefKeys.h"
#include "game/model/PrefsX.h"
#include "game/model/ServiceRequests.h"
#include "game/show/ShopSlot.h"
#include "game/show/SkinLoop.h"
#include "game/show/SkinShopManager.h"
#include "game/show/SoundManager.h"

namespace figura {

using namespace engine;

namespace {

/// "Atlases/Skins#red" -> "red".
std::string_view PictureName(const Sprite& sprite) {
    std::string_view n = sprite.name;
    // The cut falls after the last "#" or "/"; a name with neither is kept whole.
    if (const size_t cut = n.find_last_of("#/"); cut != std::string_view::npos) n.remove_prefix(cut + 1);
    return n;
}

} // namespace

bool RandomSkinButton::IsSkinUnlocked(std::string_view skinName) { return SkinLoop::IsSkinUnlocked(skinName); }

void RandomSkinButton::OnEnable() {
    Image* image = imgHolder.Get();
    if (!image || sprites.empty()) {
        Log::Warn("RandomSkinButton: Image component or sprites list is not set.");
        return;
    }
    std::vector<std::shared_ptr<const Sprite>> candidates;
    // Empty entries and unlocked skins are left out first, so the draw below is even among the
    // skins still locked.
    for (const auto& s : sprites)
        if (s && !IsSkinUnlocked(PrefKeys::Skin(PictureName(*s)))) candidates.push_back(s);
    Color c = image->color;
    if (candidates.empty()) {
        Log::Warn("RandomSkinButton: No available skins to display.");
        image->SetSprite(nullptr);
        // Clearing the sprite and the alpha makes ShownSkin return an empty name, so a tap then
        // asks for no advertisement.
        c.a = 0.0f;
        image->SetColor(c);
        if (GameObject* o = objectToDeactivate.Get()) o->SetActive(false);
        return;
    }
    const int pick = GetScene().random.Range(0, static_cast<int>(candidates.size()));
    image->SetSprite(candidates[static_cast<size_t>(pick)]);
    c.a = 1.0f;
    image->SetColor(c);
}

std::string RandomSkinButton::ShownSkin() const {
    const Image* image = imgHolder.Get();
    if (!image || !image->sprite || image->color.a <= 0.0f) return {};
    return PrefKeys::Skin(PictureName(*image->sprite));
}

void RandomSkinButton::OnButtonClick() {
    if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->getFreeSkinButton);
    // the skin is the one shown at the tap; with no picture there is nothing to watch an advertisement for
    const std::string skin = ShownSkin();
    if (skin.empty()) return;
    ComponentRef<RandomSkinButton> self(this);
    if (ServiceRequests* services = ServiceRequests::Get())
        services->ShowRewardedAd([self, skin] {
            if (RandomSkinButton* button = self.Get()) button->GrantShownSkin(skin);
        });
}

void RandomSkinButton::GrantShownSkin(const std::string& skin) {
    // The skin may have been unlocked while the advertisement ran; nothing is stored or announced
    // twice.
    if (IsSkinUnlocked(skin)) return;
    // Subscribers of OnSkinUnlocked run inside this call, before LastUnlockedSkin is written, so
    // they must take the skin from their argument.
    UnlockSkin(skin);
    PrefsX::SetString(PrefKeys::LastUnlockedSkin, skin);
    PrefsX::Flush();
    if (SkinShopManager* shop = SkinShopManager::Instance()) shop->SetLastUnlockedSkinFeedback();
    SkinLoop::ApplyToCurrentLevel();
    // Scaled to nothing but left active, unlike OnEnable, which deactivates the object when no
    // skin is left.
    if (GameObject* o = objectToDeactivate.Get()) o->transform.SetLocalScale({0.0f, 0.0f});
}

void RandomSkinButton::UnlockSkin(const std::string& skinName) {
    PrefsX::SetInt(skinName, 1);
    PrefsX::Flush();
    OnSkinUnlocked.Invoke(skinName);
}

void RandomSkinButton::HideSkinGetButton() { Owner().transform.SetLocalScale({0.0f, 0.0f}); }

void RandomSkinButton::RegisterBindings(ComponentBindings<RandomSkinButton>& b) {
    b.Field<&RandomSkinButton::sprites>("sprites")
        .Field<&RandomSkinButton::imgHolder>("imgHolder")
        .Field<&RandomSkinButton::objectToDeactivate>("objectToDeactivate")
        .Operation<&RandomSkinButton::OnButtonClick>("OnButtonClick")
        .Operation<&RandomSkinButton::HideSkinGetButton>("HideSkinGetButton");
}

} // namespace figura

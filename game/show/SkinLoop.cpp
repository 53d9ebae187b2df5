/*
 * Dresses a character in the stored skin. ApplySkinCustom reads the chosen name and finds the
 * skeleton again, then passes on to ApplySkin if that skin's flag is set. The static methods
 * repeat this for a level's characters, which lets a choice made in the shop show on a level
 * already running.
 */
#include "game/show/SkinLoop.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/model/LevelModel.h"
#include "game/model/PrefKeys.h"
#include "game/model/PrefsX.h"

namespace figura {

using namespace engine;

void SkinLoop::Start() { ApplySkinCustom(); }

// The name doubles as the preference key. A flag that was never stored reads as 0, which means
// locked.
bool SkinLoop::IsSkinUnlocked(std::string_view name) { return !name.empty() && PrefsX::GetInt(name, 0) == 1; }

void SkinLoop::ApplySkinCustom() {
    skinName = PrefsX::GetString(PrefKeys::LastUnlockedSkin, "");
    skeletonAnimation = ComponentRef<SkeletonAnimation>(Owner().GetComponent<SkeletonAnimation>());
    // "skin-none" is only worn once the player has picked the default slot, since only then is its flag stored
    if (IsSkinUnlocked(skinName)) ApplySkin();
}

void SkinLoop::ApplySkin() {
    SkeletonAnimation* skeleton = skeletonAnimation.Get();
    if (!skeleton) {
        Log::Error("SkinLoop: {} has no skeleton component", Owner().Path());
        return;
    }
    if (!skeleton->HasSkin(skinName)) {
        Log::Warn("Skin '{}' does not exist in the SkeletonData!", skinName);
        // Only the remembered name falls back here; the stored choice is untouched and is read
        // again by the next ApplySkinCustom.
        skinName = std::string(PrefKeys::SkinNone);
        return;
    }
    skeleton->SetSkin(skinName);
}

void SkinLoop::UnlockSkin() {
    if (IsSkinUnlocked(skinName)) return;
    // Sets the flag but not the chosen skin, so a later ApplySkinCustom may put another skin back
    // on.
    PrefsX::SetInt(skinName, 1);
    PrefsX::Flush();
    ApplySkin();
}

void SkinLoop::ApplyToLevel(const LevelModel& level) {
    for (const ObjectRef& ref : level.Characters())
        if (GameObject* ch = ref.Get())
            if (auto* loop = ch->GetComponent<SkinLoop>()) loop->ApplySkinCustom();
}

void SkinLoop::ApplyToCurrentLevel() {
    if (const LevelModel* level = LevelModel::Running()) ApplyToLevel(*level);
}

void SkinLoop::RegisterBindings(ComponentBindings<SkinLoop>& b) {
    b.State<&SkinLoop::skinName>("skinName")
        .Operation<&SkinLoop::ApplySkinCustom>("ApplySkinCustom")
        .Operation<&SkinLoop::ApplySkin>("ApplySkin")
        .Operation<&SkinLoop::UnlockSkin>("UnlockSkin");
}

} // namespace figura

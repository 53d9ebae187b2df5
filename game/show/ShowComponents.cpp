#include "game/show/ShowComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioSource.h"
#include "game/show/CustomAnimCheck.h"
#include "game/show/Hint.h"
#include "game/show/HintManager.h"
#include "game/show/ImgActivator.h"
#include "game/show/LevelScripts.h"
#include "game/show/LevelSound.h"
#include "game/show/PlaySingleLoseAnim.h"
#include "game/show/PlaySingleWinPosAnim.h"
#include "game/show/RandomLoseAnim.h"
#include "game/show/RandomSkinButton.h"
#include "game/show/RandomSkinPopUpScreen.h"
#include "game/show/RandomWinAnim.h"
#include "game/show/ReTargetAnim.h"
#include "game/show/ShopContainer.h"
#include "game/show/ShopSlot.h"
#include "game/show/SkinLoop.h"
#include "game/show/SkinShopManager.h"
#include "game/show/SoundManager.h"
#include "game/show/SpecialAnimRetarget.h"
#include "game/show/StorySkip.h"

namespace figura {

void RegisterShowComponents(engine::ComponentRegistry& registry) {
    registry.Register<SoundManager>("SoundManager");
    registry.Register<LevelSound>("LevelSound");
    registry.Register<HintManager>("HintManager");
    registry.Register<Hint>("Hint");
    registry.Register<ImgActivator>("ImgActivator");
    registry.Register<PlaySingleWinPosAnim>("PlaySingleWinPosAnim");
    registry.Register<RandomWinAnim>("RandomWinAnim");
    registry.Register<RandomLoseAnim>("RandomLoseAnim");
    registry.Register<PlaySingleLoseAnim>("PlaySingleLoseAnim");
    registry.Register<ReTargetAnim>("ReTargetAnim");
    registry.Register<SpecialAnimRetarget>("SpecialAnimRetarget");
    registry.Register<CustomAnimCheck>("CustomAnimCheck");
    registry.Register<RandomSkinPopUpScreen>("RandomSkinPopUpScreen");
    registry.Register<StorySkip>("StorySkip");
    registry.Register<ShopContainer>("ShopContainer");
    registry.Register<ShopSlot>("ShopSlot");
    registry.Register<SkinShopManager>("SkinShopManager");
    registry.Register<SkinLoop>("SkinLoop");
    registry.Register<RandomSkinButton>("RandomSkinButton");
    RegisterLevelScripts(registry);
}

} // namespace figura

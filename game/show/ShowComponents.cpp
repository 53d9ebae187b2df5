#include "game/show/ShowComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioSource.h"
#include "game/show/HintManager.h"
#include "game/show/LevelSound.h"
#include "game/show/PlaySingleWinPosAnim.h"
#include "game/show/RandomSkinButton.h"
#include "game/show/RandomSkinPopUpScreen.h"
#include "game/show/ShopContainer.h"
#include "game/show/ShopSlot.h"
#include "game/show/SkinLoop.h"
#include "game/show/SkinShopManager.h"
#include "game/show/SoundManager.h"
#include "game/show/StorySkip.h"

namespace figura {

void RegisterShowComponents(engine::ComponentRegistry& registry) {
    registry.Register<SoundManager>("SoundManager");
    registry.Register<LevelSound>("LevelSound");
    registry.Register<HintManager>("HintManager");
    registry.Register<PlaySingleWinPosAnim>("PlaySingleWinPosAnim");
    registry.Register<RandomSkinPopUpScreen>("RandomSkinPopUpScreen");
    registry.Register<StorySkip>("StorySkip");
    registry.Register<ShopContainer>("ShopContainer");
    registry.Register<ShopSlot>("ShopSlot");
    registry.Register<SkinShopManager>("SkinShopManager");
    registry.Register<SkinLoop>("SkinLoop");
    registry.Register<RandomSkinButton>("RandomSkinButton");
}

} // namespace figura

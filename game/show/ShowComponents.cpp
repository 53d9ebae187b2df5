/*
 * Enters the show components in the registry, each type under a text name equal to its class name.
 * The caller passes the registry in, and this code keeps no state of its own. The level scripts
 * are added through RegisterLevelScripts, which receives the same registry, so one call to
 * RegisterShowComponents covers both groups.
 */
#include "game/show/ShowComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/show/CustomAnimCheck.h"
#include "game/show/Hint.h"
#include "game/show/HintManager.h"
#include "game/show/ImgActivator.h"
#include "game/show/IntroCanvas.h"
#include "game/show/IntroSkipButton.h"
#include "game/show/LevelEndAnim.h"
#include "game/show/LevelEndAnim_24.h"
#include "game/show/LevelEndAnim_38.h"
#include "game/show/LevelEndAnim_40.h"
#include "game/show/LevelEndAnim_64.h"
#include "game/show/LevelEndAnim_8.h"
#include "game/show/LevelScripts.h"
#include "game/show/LevelSound.h"
#include "game/show/Level_64_Apple.h"
#include "game/show/LogoScript.h"
#include "game/show/MoveIntroChar.h"
#include "game/show/MoveRight.h"
#include "game/show/PlaySingleLoseAnim.h"
#include "game/show/PlaySingleWinPosAnim.h"
#include "game/show/PlayTargetAnim.h"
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

// The type argument selects the class and the string is the name it is registered under. The two
// are written separately, so renaming a class does not change its registered name. A new component
// needs its header included above as well as a line here, because a template instantiated on the
// class needs its full definition.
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
    registry.Register<IntroSkipButton>("IntroSkipButton");
    registry.Register<IntroCanvas>("IntroCanvas");
    registry.Register<MoveIntroChar>("MoveIntroChar");
    registry.Register<MoveRight>("MoveRight");
    registry.Register<PlayTargetAnim>("PlayTargetAnim");
    registry.Register<LogoScript>("LogoScript");
    registry.Register<ShopContainer>("ShopContainer");
    registry.Register<ShopSlot>("ShopSlot");
    registry.Register<SkinShopManager>("SkinShopManager");
    registry.Register<SkinLoop>("SkinLoop");
    registry.Register<RandomSkinButton>("RandomSkinButton");
    // Each level ending variant is a type of its own with its own entry; registering LevelEndAnim
    // does not cover the numbered ones.
    registry.Register<LevelEndAnim>("LevelEndAnim");
    registry.Register<LevelEndAnim_8>("LevelEndAnim_8");
    registry.Register<LevelEndAnim_24>("LevelEndAnim_24");
    registry.Register<LevelEndAnim_38>("LevelEndAnim_38");
    registry.Register<LevelEndAnim_40>("LevelEndAnim_40");
    registry.Register<LevelEndAnim_64>("LevelEndAnim_64");
    registry.Register<Level_64_Apple>("Level_64_Apple");
    // The level scripts keep their own list, so a new script belongs there and not among the lines
    // above.
    RegisterLevelScripts(registry);
}

} // namespace figura

/*
 * Enters the small level scripts in the component registry, pairing each type with a string key
 * spelled like its class name.
 */
#include "game/show/LevelScripts.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/show/CharInactiveWatcher.h"
#include "game/show/DelaySpawn.h"
#include "game/show/FPSCheck.h"
#include "game/show/LevelAction.h"
#include "game/show/LevelAds.h"
#include "game/show/Level_59_SpecialAnim.h"
#include "game/show/RotateSprite.h"
#include "game/show/SwapSprite.h"
#include "game/show/TutorialChecker.h"
#include "game/show/WinFirework.h"

namespace figura {

// The compiler doesn't tie a key to its type: renaming a class leaves the old key in force, and a
// misspelt key still builds. A new script of this group needs its header included above and a line
// of its own here.
void RegisterLevelScripts(engine::ComponentRegistry& registry) {
    registry.Register<Level_1_Delay>("Level_1_Delay");
    registry.Register<Level_21_Delay>("Level_21_Delay");
    registry.Register<Level_31>("Level_31");
    // The types with and without `_Delay` are separate components, so levels 16 and 18 have two
    // entries each.
    registry.Register<Level_16_Delay>("Level_16_Delay");
    registry.Register<Level_18_Delay>("Level_18_Delay");
    registry.Register<Level_41_Delay>("Level_41_Delay");
    registry.Register<Level_11>("Level_11");
    registry.Register<Level_12>("Level_12");
    registry.Register<Level_15_Sp>("Level_15_Sp");
    registry.Register<Level_16>("Level_16");
    registry.Register<Level_18>("Level_18");
    registry.Register<Level_43>("Level_43");
    registry.Register<Level_59_SpecialAnim>("Level_59_SpecialAnim");
    registry.Register<LevelAction>("LevelAction");
    registry.Register<LevelAds>("LevelAds");
    registry.Register<WinFirework>("WinFirework");
    registry.Register<SwapSprite>("SwapSprite");
    registry.Register<FPSCheck>("FPSCheck");
    registry.Register<TutorialChecker>("TutorialChecker");
    registry.Register<RotateSprite>("RotateSprite");
}

} // namespace figura

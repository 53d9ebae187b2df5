#pragma once

namespace figura::engine {
class ComponentRegistry;
}

namespace figura {

/// SoundManager, LevelSound, HintManager, Hint, ImgActivator, PlaySingleWinPosAnim, the win and lose
/// animation components, RandomSkinPopUpScreen, RandomSkinButton, StorySkip, ShopContainer, ShopSlot,
/// SkinShopManager, SkinLoop, the level endings (LevelEndAnim and its variants) and Level_64_Apple.
void RegisterShowComponents(engine::ComponentRegistry& registry);

} // namespace figura

#pragma once

namespace figura::engine {
class ComponentRegistry;
}

namespace figura {

/// SoundManager, LevelSound, HintManager, PlaySingleWinPosAnim, RandomSkinPopUpScreen, RandomSkinButton,
/// StorySkip, ShopContainer, ShopSlot, SkinShopManager, SkinLoop.
void RegisterShowComponents(engine::ComponentRegistry& registry);

} // namespace figura

#pragma once

namespace figura::engine {
class ComponentRegistry;
}

namespace figura {

/// SoundManager, LevelSound, HintManager, Hint, ImgActivator, PlaySingleWinPosAnim, RandomSkinPopUpScreen, StorySkip, ShopContainer.
void RegisterShowComponents(engine::ComponentRegistry& registry);

} // namespace figura

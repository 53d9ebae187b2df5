#pragma once

#include <string>
#include <vector>

namespace figura::bake {

struct BakeContext;

/// One bake step per source file, run in the order of the table in main.cpp. Each reads its sources under
/// content/ and writes into the data folder; bad source data throws BakeError.
void BakeFonts(BakeContext& ctx); ///< content/fonts/*.ttf -> Fonts/
void BakeUiArt(BakeContext& ctx); ///< content/ui/UiArt.json -> Atlases/UI.png + Atlases/UI.json
void BakeLogo(BakeContext& ctx);  ///< the menu logo over Atlases/UI -> Skeletons/Logo.json, Skeletons/LogoSparkles.json
void BakeWinFirework(BakeContext& ctx); ///< the win screen's firework over Atlases/UI -> Skeletons/WinFirework.json
void BakeScenery(
    BakeContext& ctx); ///< content/scenery/Scenery.json -> Atlases/Scenery_<chapter>.*, Atlases/SceneryProps.*
void BakeSounds(BakeContext& ctx);       ///< content/sounds/Sounds.json -> Sounds/*.wav
void BakePromoClips(BakeContext& ctx);   ///< content/promo/Promo.json -> Promo/*.mp4 + Promo/Promo.json
void BakeScene(BakeContext& ctx);        ///< content/scene/Main.json -> Scenes/Main.json
void BakeCharacters(BakeContext& ctx);   ///< content/characters/*.json -> Skeletons/<Name>.atlas.*, Skeletons/Hand.json
void BakeIcons(BakeContext& ctx);        ///< content/ui/AppIcon.json -> Icons/hicolor/<n>x<n>/apps/figura.png
void BakeSkinPreviews(BakeContext& ctx); ///< the shop figure in every skin -> Atlases/Skins.png + Atlases/Skins.json
void BakeLevels(BakeContext& ctx); ///< content/levels/*.json -> Levels/, Chars/Data/, level skeletons, Level_Icon/,
                                   ///< Atlases/SceneryProps_<chapter>.*

/// Developer view: every character in each of `poses` (all library poses when empty) in one PNG.
void PreviewCharacters(const BakeContext& ctx, const std::string& pngFile, const std::vector<std::string>& poses);
/// Developer view: one figure's animations in `pose` (idle, wrong-pose reaction, win, before-lose) frame by frame.
void PreviewMotion(const BakeContext& ctx, const std::string& pngFile, const std::string& rigName,
                   const std::string& pose);

} // namespace figura::bake

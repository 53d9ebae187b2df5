#pragma once

#include "tools/bake/BakeContext.h"
#include "tools/bake/LevelSource.h"

#include <string>

namespace figura::bake {

/// Adds the story intro of a level source's optional "intro" section to its baked level:
///   "intro": {"from": "left" | "right", "speed": units a second, "start": {character: pose}}
/// The characters start off screen on one side, the same distance from their homes so they arrive together,
/// and walk home; the input stays frozen until they are there. A skip button (shown on a replay) jumps them
/// home; level 1 skips behind its short fade. `variantTag` "" is the level itself: the variants ("_Ads",
/// "_NoIntro") have no intro. Bad data is a BakeError naming the file and the field.
void AddLevelIntro(const BakeContext& ctx, const LevelSource& lv, const std::string& variantTag, Json& levelRoot);

} // namespace figura::bake

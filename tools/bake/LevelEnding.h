#pragma once

#include "tools/bake/BakeContext.h"
#include "tools/bake/LevelSource.h"

namespace figura::bake {

/// Adds the level's closing scene to its baked root: the optional "ending" section of the level source (the
/// ending component bound to one of the level's win events, its pictures and figures, the figures' skeletons).
/// A level without the section is left as it is. Bad data is a BakeError naming the file and the field.
void AddLevelEnding(BakeContext& ctx, const LevelSource& lv, Json& root);

} // namespace figura::bake

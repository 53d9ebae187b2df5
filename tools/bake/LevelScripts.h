#pragma once

#include "tools/bake/BakeContext.h"

#include <string>

namespace figura::bake {

struct LevelSource;

/// A level's own small scripts, from the optional "behaviours" section of its source: the bonus spot, the
/// spider on its thread, extra script components, objects that start hidden and extra win calls. Every
/// advertisement variant also records its visit, and the tutorial levels get their tutorial checker.
/// `resource` is the baked resource's name ("Level_12", "Level_12_Ads"); `root` its root object.
void AddLevelScripts(BakeContext& ctx, const LevelSource& level, const std::string& resource, int levelType,
                     Json& root);

} // namespace figura::bake

#pragma once

#include "engine/assets/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <memory>
#include <string>
#include <vector>

namespace figura {

/// A character's shared data: home, settle point and the pose list of multi-character levels. One per
/// character, loaded once ("Chars/Data/<name>") and shared by every level that names it; it lives for the
/// whole run, so a shuffled pose order carries over to later launches.
struct BaseCharDataHolder {
    /// Home position, world units; every move-back goes here.
    engine::Vec2 fixedPosOfThisChar;
    /// Where the character settles inside the silhouette when placed correctly, world units.
    engine::Vec2 winSettelPosition;
    /// Pose names on multi-character levels; entry 0 is the starting pose.
    std::vector<std::string> animationListHolder;
    engine::Random rng{0xc4a7};

    /// Shuffles all but the first entry when there are more than 2.
    void ShuffleAnimationList();
};

/// Every entry but the first moves to a different place (single-cycle shuffle of entries 1..n-1).
void ShuffleExceptFirst(std::vector<std::string>& list, engine::Random& rng);

} // namespace figura

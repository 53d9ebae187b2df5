#pragma once

#include "engine/core/Component.h"

#include <string>

namespace figura {

namespace engine {
class SkeletonAnimation;
template <class T> class ComponentBindings;
} // namespace engine

class LevelModel;

/// On a character: wears the chosen skin ("LastUnlockedSkin") when it starts and whenever asked again,
/// provided that skin is unlocked. Main thread only.
class SkinLoop final : public engine::Component {
public:
    /// The character's own skeleton, taken when it starts.
    engine::ComponentRef<engine::SkeletonAnimation> skeletonAnimation;
    std::string skinName;

    void Start() override;

    /// Re-reads the chosen skin and wears it if it is unlocked.
    void ApplySkinCustom();
    /// Puts `skinName` on the skeleton; a skin the skeleton lacks is logged and the look is kept.
    void ApplySkin();
    /// Stores `skinName` as unlocked (flushed) and wears it, unless it was unlocked already.
    void UnlockSkin();

    /// Every character of the level's list that carries a SkinLoop re-applies the chosen skin.
    static void ApplyToLevel(const LevelModel& level);
    /// The same for the game controller's current level, if one is loaded.
    static void ApplyToCurrentLevel();
    /// The stored flag of a skin is 1.
    [[nodiscard]] static bool IsSkinUnlocked(std::string_view name);

    static void RegisterBindings(engine::ComponentBindings<SkinLoop>& b);
};

} // namespace figura

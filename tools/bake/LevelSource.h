#pragma once

#include "tools/bake/BakeContext.h"

#include <array>
#include <string>
#include <vector>

namespace figura::bake {

/// A prop of the scenery atlas placed in a level (bottom centre at `at`).
struct LevelProp {
    std::string prop;
    std::array<double, 2> at{};
    double scale = 1;
    bool flip = false;
};

/// One posable character of a level as its source describes it, chapter defaults filled in.
struct LevelCharSource {
    std::string name;               ///< object name the game compares ("Boy", "BaseChar_Girl", ...)
    std::string rig;                ///< content/characters/<rig>.json
    std::string code;               ///< the character's part of animation names: "1", "2", "g"
    std::vector<std::string> poses; ///< pose library names; entry 0 is the starting pose
    std::vector<std::string> win;   ///< winning pose names (each also in `poses`)
    std::array<double, 2> home{};
    std::array<double, 2> settle{};
    double scale = 1;
    std::string field; ///< "characters[1]", for errors
};

/// One level source: content/levels/Level_<n>.json over the chapter defaults of content/levels/Chapters.json.
struct LevelSource {
    int level = 0;
    int chapter = 0;
    int levelType = 0; ///< 0 Level, 1 AdsLevel, 2 LevelSpecialEnd
    std::string file;  ///< relative to content/
    std::vector<LevelCharSource> chars;
    std::vector<LevelProp> props;
    /// Characters whose hint the level offers, in order (each named once); default: every character in order.
    std::vector<std::string> hints;
};

/// The bonus variant of a level: the same scene with other winning poses.
struct AdsVariantSource {
    int level = 0;
    LevelSource source; ///< the level with the variant's winning poses
};

/// Every level the game loads: the 70 levels plus their variants.
struct LevelSet {
    std::vector<LevelSource> levels;   ///< index n - 1
    std::vector<AdsVariantSource> ads; ///< levels with a "Levels/LevelAds/Level_<n>_Ads" variant
    std::vector<int> noIntro;          ///< levels with a "Levels/NonIntro/Level_<n>_NoIntro" variant
    std::string winSound, loseSound;   ///< the levels' own clips (names under Sounds/), empty: none
};

constexpr int TOTAL_LEVELS = 70;

/// First level of a chapter (chapter S holds 10 S - 9 .. 10 S).
inline int ChapterFirstLevel(int chapter) { return chapter * 10 - 9; }
inline int ChapterOf(int level) { return (level + 9) / 10; }

/// Reads content/levels: Chapters.json, Level_1..70.json and Variants.json. Bad data is a BakeError naming
/// the file and the field.
LevelSet ReadLevelSources(const BakeContext& ctx);

} // namespace figura::bake

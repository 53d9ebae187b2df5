#pragma once

namespace figura {

/// Kind of level: a normal one, the bonus advertisement variant, or one whose ending plays for a set time.
enum class LevelType { Level = 0, AdsLevel = 1, LevelSpecialEnd = 2 };

/// Declared with the level; nothing uses it.
enum class CharCount { None = 0, One = 1, Two = 2, Three = 3, Four = 4 };

} // namespace figura

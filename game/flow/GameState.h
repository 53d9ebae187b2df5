#pragma once

namespace figura {

/// Who has the focus: a menu, list, shop or popup (UI), or a level being played with its HUD (Play).
enum class State { UI = 0, Play = 1 };

} // namespace figura

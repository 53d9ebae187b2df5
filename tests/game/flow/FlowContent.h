#pragma once

#include <filesystem>
#include <string>

namespace figura::test {

/// A content folder for game-flow scenarios: the small fixture scene (menu, HUD, popups, fade, list) and
/// 70 trivial levels in the three variants. A level is won by counting its one placement and lost through
/// its lose event list, as real levels are.
std::filesystem::path MakeFlowContent();

} // namespace figura::test

#pragma once

namespace figura::test {

/// One frame at the game's 60 frames per second, the step most engine tests advance by.
inline constexpr float DT = 1.0f / 60.0f;

} // namespace figura::test

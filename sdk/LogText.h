#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace figura::sdk {

/// Outside text made safe for one log line: control characters escaped (\n, \xNN), cut to `maxChars`
/// with "..." so a remote value can neither forge lines nor flood the log.
[[nodiscard]] std::string LogSafe(std::string_view text, size_t maxChars = 200);

} // namespace figura::sdk

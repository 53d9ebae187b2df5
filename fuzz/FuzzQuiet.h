#pragma once

#include "engine/core/Log.h"

#include <string_view>

namespace figura::fuzz {

/// Log lines are the loaders' answer to bad input; printing millions of them would only slow the fuzzer.
inline void QuietLog() {
    engine::Log::SetStderr(false);
    engine::Log::SetMinLevel(engine::LogLevel::Error);
}

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

} // namespace figura::fuzz

#pragma once

#include <string>
#include <string_view>

namespace figura::engine {

/// The text with every invalid UTF-8 sequence (bad lead or continuation bytes, overlong forms, surrogates,
/// code points above U+10FFFF, a truncated tail) replaced by U+FFFD. Returns how many were replaced.
size_t SanitizeUtf8(std::string_view in, std::string& out);

} // namespace figura::engine

#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace figura::engine {

/// Deepest nesting of arrays and objects in any JSON the game reads (content, settings, store, replay,
/// driver lines, server answers). Copying, comparing and printing a value recurse once per level, so a
/// deeper text is refused before it becomes a value.
inline constexpr int MAX_JSON_DEPTH = 100;

/// True when `text` is UTF-8 that a JSON writer accepts: no stray or truncated bytes, no overlong forms, no
/// surrogates, nothing past U+10FFFF. Text from outside is checked with this before it is ever written out.
bool IsValidUtf8(std::string_view s);

/// True when `text` nests arrays and objects at most `maxDepth` deep (brackets inside strings do not count).
bool JsonDepthWithin(std::string_view text, int maxDepth = MAX_JSON_DEPTH);

/// Parses without exceptions: a discarded value when the text is not JSON or nests deeper than MAX_JSON_DEPTH.
template <class J = nlohmann::json> J ParseJson(std::string_view text) {
    if (!JsonDepthWithin(text)) return J(J::value_t::discarded);
    return J::parse(text.begin(), text.end(), nullptr, false);
}

} // namespace figura::engine

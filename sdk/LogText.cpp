/*
 * Copies text while escaping control characters, counting input characters rather than output
 * length towards the cut.
 */
#include "sdk/LogText.h"

#include <fmt/format.h>

namespace figura::sdk {

std::string LogSafe(std::string_view text, size_t maxChars) {
    std::string out;
    out.reserve(std::min(text.size(), maxChars) + 8);
    size_t kept = 0;
    for (char c : text) {
        if (kept == maxChars) {
            out += "...";
            break;
        }
        // Where char is signed, bytes from 0x80 up are negative and would be escaped as control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20 || u == 0x7f) out += fmt::format("\\x{:02x}", u);
        else out += c;
        ++kept;
    }
    return out;
}

} // namespace figura::sdk

/*
 * Copies text while checking it as UTF-8, one sequence at a time. The lead byte gives the length,
 * the continuation bytes add six bits each, and the finished code point is checked before its
 * bytes are copied unchanged.
 */
#include "engine/ui/Utf8.h"

#include <cstdint>

namespace figura::engine {

// The input must not view the output string, which is cleared first. The output can outgrow the
// reserved size, since one bad byte becomes three.
size_t SanitizeUtf8(std::string_view in, std::string& out) {
    static constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
    out.clear();
    out.reserve(in.size());
    size_t bad = 0;
    size_t i = 0;
    while (i < in.size()) {
        const auto b0 = static_cast<uint8_t>(in[i]);
        int len = 0;
        uint32_t cp = 0;
        if (b0 < 0x80) {
            out.push_back(static_cast<char>(b0));
            ++i;
            continue;
        }
        if ((b0 & 0xE0) == 0xC0) len = 2, cp = b0 & 0x1F;
        else if ((b0 & 0xF0) == 0xE0) len = 3, cp = b0 & 0x0F;
        else if ((b0 & 0xF8) == 0xF0) len = 4, cp = b0 & 0x07;
        bool ok = len > 0 && i + static_cast<size_t>(len) <= in.size();
        int used = 1;
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<uint8_t>(in[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
            // Counts the bytes that fitted: in E2 82 41 it stops at 2, so the 41 is read again as
            // the letter A.
            used = k + 1;
        }
        if (ok) {
            // Smallest code point allowed for each length. C0 80 decodes to 0, below 0x80, and is
            // refused as overlong.
            static constexpr uint32_t MIN[5] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= MIN[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(in.substr(i, static_cast<size_t>(len)));
            i += static_cast<size_t>(len);
        } else {
            // skip the lead byte and any continuation bytes that belonged to it, one replacement for all
            out.append(REPLACEMENT);
            ++bad;
            i += static_cast<size_t>(len > 0 ? std::max(1, used) : 1);
        }
    }
    return bad;
}

} // namespace figura::engine

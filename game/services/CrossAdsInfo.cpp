/*
 * Turns cross-promotion text, either the remote list or one stored JSON record, into CrossAdsInfo
 * values, and writes a record back as JSON. Both readers send addresses through CheckUrl and names
 * through CheckName, so a stored record is held to the same rules as a fresh one. Parse drops a
 * bad record and goes on with the next, while FromJson stops at the first failure and hands back
 * the reason. No state is kept between calls.
 */
#include "game/services/CrossAdsInfo.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/net/UrlOpener.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace figura {

namespace Log = engine::Log;

namespace cross_ads_text {

// Keeps empty parts, so n separators give n + 1 parts: "a--b" at '-' gives "a", "" and "b", and a
// list ending in ';' gains an empty last record. The parts are views into `text` and must not
// outlive it.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// UTF-8 code points; a broken sequence counts byte by byte (the name check refuses it anyway).
size_t CountChars(std::string_view s) {
    // Counts the bytes that are not continuation bytes (10xxxxxx), since each code point has
    // exactly one such byte: C3 A9 counts as 1.
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool IsControl(unsigned char u) { return u < 0x20 || u == 0x7f; }

// C1 controls (U+0080..U+009F) are two bytes in UTF-8: C2 80..C2 9F.
bool IsC1At(std::string_view s, size_t i) {
    return i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0xC2 &&
           static_cast<unsigned char>(s[i + 1]) >= 0x80 && static_cast<unsigned char>(s[i + 1]) <= 0x9F;
}

} // namespace cross_ads_text

namespace CrossAdsRecords {

std::optional<int32_t> ParseId(std::string_view field) {
    // The length limit also keeps the sum below from overflowing: nine digits reach at most
    // 999999999, which fits in int32_t.
    if (field.empty() || field.size() > CrossAdsRules::MAX_ID_DIGITS) return std::nullopt;
    int32_t v = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

bool CheckUrl(std::string_view url, const CrossAdsRules& rules, std::string* why) {
    const auto parsed = engine::UrlOpener::Parse(url, why);
    if (!parsed) return false;
    if (std::find(rules.allowedSchemes.begin(), rules.allowedSchemes.end(), parsed->scheme) !=
        rules.allowedSchemes.end())
        return true;
    // The exception compares the host's text, so "localhost" does not pass here.
    if (parsed->scheme == "http" && rules.allowLoopbackHttp && parsed->host == "127.0.0.1") return true;
    if (why) *why = "scheme not allowed";
    return false;
}

bool CheckName(std::string_view name, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    // Comes first because the checks after it read the bytes as well-formed UTF-8.
    if (!engine::IsValidUtf8(name)) return fail("name is not UTF-8 text");
    for (size_t i = 0; i < name.size(); ++i)
        if (cross_ads_text::IsControl(static_cast<unsigned char>(name[i])) || cross_ads_text::IsC1At(name, i))
            return fail("control character in name");
    if (cross_ads_text::CountChars(name) > CrossAdsRules::MAX_NAME_CHARS) return fail("name longer than 64 characters");
    return true;
}

std::vector<CrossAdsInfo> Parse(std::string_view text, const CrossAdsRules& rules) {
    std::vector<CrossAdsInfo> out;
    if (text.empty()) return out;
    std::set<int32_t> seen;
    const auto records = cross_ads_text::Split(text, ';');
    for (size_t i = 0; i < records.size(); ++i) {
        // The record's text stays out of the log: it may forge lines or carry tokens.
        auto refuse = [&](std::string_view why) { Log::Warn("Cross Ads record {} refused: {}", i, why); };
        const auto fields = cross_ads_text::Split(records[i], '-');
        // A '-' inside an address or a name counts as a separator too: "7-v-g-My-Game" splits into
        // five fields and is refused.
        if (fields.size() != 4) {
            refuse(fields.size() < 4 ? "fewer than four fields" : "more than four fields (a '-' inside a field?)");
            continue;
        }
        const auto id = ParseId(fields[0]);
        if (!id) {
            refuse("id is not a number of 1 to 9 digits");
            continue;
        }
        std::string why;
        if (!CheckUrl(fields[1], rules, &why)) {
            refuse("video address: " + why);
            continue;
        }
        if (!CheckUrl(fields[2], rules, &why)) {
            refuse("game address: " + why);
            continue;
        }
        if (!CheckName(fields[3], &why)) {
            refuse(why);
            continue;
        }
        // The id is claimed only after the other fields have passed, so a refused record does not
        // block a later good one with the same id.
        if (!seen.insert(*id).second) {
            refuse("id already listed");
            continue;
        }
        if (static_cast<int>(out.size()) >= rules.maxRecords) {
            refuse("more records than the list may hold");
            continue;
        }
        out.emplace_back(*id, std::string(fields[1]), std::string(fields[2]), std::string(fields[3]));
    }
    return out;
}

std::string ToJson(const CrossAdsInfo& info) {
    // The ordered type keeps the keys as inserted; the plain json type would sort them by name.
    nlohmann::ordered_json j;
    j["id"] = info.id;
    j["videoUrl"] = info.videoUrl;
    j["gameUrl"] = info.gameUrl;
    j["gameName"] = info.gameName;
    return j.dump();
}

std::optional<CrossAdsInfo> FromJson(std::string_view json, const CrossAdsRules& rules, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<CrossAdsInfo> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // With exceptions switched off, malformed text comes back as a discarded value instead of
    // throwing.
    const auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    const auto id = j.find("id");
    if (id == j.end() || !id->is_number_integer()) return fail("no id");
    // Read as 64 bits and range-checked before narrowing; the upper bound is the largest id
    // ParseId can give.
    const auto value = id->get<long long>();
    if (value < 0 || value > 999999999) return fail("id out of range");
    CrossAdsInfo info;
    info.id = static_cast<int32_t>(value);
    for (auto [key, field] : {std::pair{"videoUrl", &info.videoUrl}, std::pair{"gameUrl", &info.gameUrl},
                              std::pair{"gameName", &info.gameName}}) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return fail(std::string("no ") + key);
        *field = it->get<std::string>();
    }
    std::string reason;
    if (!CheckUrl(info.videoUrl, rules, &reason)) return fail("video address: " + reason);
    if (!CheckUrl(info.gameUrl, rules, &reason)) return fail("game address: " + reason);
    if (!CheckName(info.gameName, &reason)) return fail(reason);
    return info;
}

// A negative id shares the name of id 0; Parse and FromJson return no negative ids.
std::string CacheFileName(int32_t id) { return "cache" + std::to_string(id < 0 ? 0 : id) + ".mp4"; }

std::string DisplayName(std::string_view name) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto u = static_cast<unsigned char>(name[i]);
        if (cross_ads_text::IsControl(u)) continue;
        // Skips both bytes of the control; keeping the second would leave a stray continuation
        // byte in the output.
        if (cross_ads_text::IsC1At(name, i)) {
            ++i;
            continue;
        }
        // The limit is tested only where a character begins, so the 64th keeps all its bytes and
        // the cut never falls inside one.
        if ((u & 0xC0) != 0x80) {
            if (chars == CrossAdsRules::MAX_NAME_CHARS) break;
            ++chars;
        }
        out += name[i];
    }
    return out;
}

} // namespace CrossAdsRecords

} // namespace figura

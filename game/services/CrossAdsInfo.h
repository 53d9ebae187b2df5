#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace figura {

/// One promoted game: its id (names its video file), video address, store link and name.
struct CrossAdsInfo {
    int32_t id = 0;
    std::string videoUrl;
    std::string gameUrl;
    std::string gameName;

    CrossAdsInfo() = default;
    CrossAdsInfo(int32_t id, std::string videoUrl, std::string gameUrl, std::string gameName)
        : id(id), videoUrl(std::move(videoUrl)), gameUrl(std::move(gameUrl)), gameName(std::move(gameName)) {}
    bool operator==(const CrossAdsInfo&) const = default;
};

/// What a promoted game's record must satisfy: its addresses' schemes and the list length.
struct CrossAdsRules {
    static constexpr size_t MAX_NAME_CHARS = 64;
    static constexpr size_t MAX_ID_DIGITS = 9;

    std::vector<std::string> allowedSchemes{"https"};
    /// Plain http to 127.0.0.1 (local promotion server).
    bool allowLoopbackHttp = false;
    int maxRecords = 20;
};

/// The remote list ("id-videoUrl-gameUrl-gameName;...") and the stored records, read strictly: a record
/// needs exactly four fields, an id of 1 to 9 digits, addresses that pass CheckUrl and a short name without
/// control characters. Every refused record is one log line; the rest is kept in order, first id wins.
/// Pure functions on text, safe to call from any thread (and to fuzz).
namespace CrossAdsRecords {

[[nodiscard]] std::vector<CrossAdsInfo> Parse(std::string_view text, const CrossAdsRules& rules);
/// Absolute address with an allowed scheme and a host; `why` gets the reason of a refusal.
[[nodiscard]] bool CheckUrl(std::string_view url, const CrossAdsRules& rules, std::string* why);
/// The id of a field: digits only, 1 to 9 of them.
[[nodiscard]] std::optional<int32_t> ParseId(std::string_view field);
[[nodiscard]] bool CheckName(std::string_view name, std::string* why);
/// The record as the preference store keeps it: {"id", "videoUrl", "gameUrl", "gameName"} in that order.
[[nodiscard]] std::string ToJson(const CrossAdsInfo& info);
/// A stored record, checked again like a remote one; nullopt with `why` set when it does not hold.
[[nodiscard]] std::optional<CrossAdsInfo> FromJson(std::string_view json, const CrossAdsRules& rules, std::string* why);
/// "cache{id}.mp4": the name comes from the number alone, never from downloaded text.
[[nodiscard]] std::string CacheFileName(int32_t id);
/// Printable text for the name line: control characters dropped, at most MAX_NAME_CHARS characters.
[[nodiscard]] std::string DisplayName(std::string_view name);

} // namespace CrossAdsRecords

} // namespace figura

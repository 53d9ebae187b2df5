#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace figura::engine {
class PrefsStore;
}

namespace figura {

/// The game's door to the active preference store (engine::PrefsStore::Active()). Without an active store
/// reads give their defaults and writes return false; that is logged once until a store is active again.
/// Writes are saved by the store itself within a second; Flush saves at once. Main thread only.
class PrefsX {
public:
    /// Stores 1 or 0. False, with one log line, when the store refused the write or there is no store.
    static bool SetBool(std::string_view name, bool value);

    [[nodiscard]] static int32_t GetInt(std::string_view key, int32_t def = 0);
    [[nodiscard]] static std::string GetString(std::string_view key, std::string_view def = "");
    [[nodiscard]] static bool HasKey(std::string_view key);
    static bool SetInt(std::string_view key, int32_t value);
    static bool SetString(std::string_view key, std::string_view value);
    /// Saves now; false when there is no store or the save failed (the store logs that).
    static bool Flush();
    /// Whether a store is active, without the log line of a missing one (for writes that skip quietly).
    [[nodiscard]] static bool HasStore();

private:
    static engine::PrefsStore* StoreFor(std::string_view key, const char* op);
    static inline bool missingReported = false;
};

} // namespace figura

#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace figura::engine {

/// Tuning of a PrefsStore; the defaults suit the game.
struct PrefsOptions {
    /// Seconds after the first unsaved change at which the store saves itself (game time or wall time,
    /// whichever runs out first). The bound holds under a steady stream of writes.
    float flushDelay = 0.5f;
    /// Source of wall time in seconds (monotonic). Empty: std::chrono::steady_clock.
    std::function<double()> wallClock;
    /// Steps of a save, in order; crash tests stop the process at each of them.
    enum class SaveStep { TempOpened, HalfWritten, Written, Synced, Renamed, FolderSynced };
    /// Called at each step of every save (may be empty).
    std::function<void(SaveStep)> onSaveStep;
};

/// The key-value preference store: text keys mapping to a 32-bit integer or a text. Kept as one JSON file
/// ("prefs.json", with a "version" field) in the save folder. Saving writes a temporary file, syncs it,
/// renames it over the old one and syncs the folder, so the file on disk is always either the old or the
/// new state. A file that cannot be read as a store is moved aside ("prefs.json.corrupt", then
/// ".corrupt.1", ...) with one log line and the store starts from defaults.
/// Changes save themselves within `flushDelay` (through Tick or the next write) and on destruction.
/// No operation throws; errors are log lines and false results. Main thread only.
class PrefsStore {
public:
    static constexpr int VERSION = 1;
    static constexpr const char* FILE_NAME = "prefs.json";
    /// Longest key and longest text value accepted (bytes).
    static constexpr size_t MAX_KEY_BYTES = 256;
    static constexpr size_t MAX_TEXT_BYTES = 1 << 20;

    /// Opens (or starts) the store in `saveFolder`, creating the folder when needed.
    explicit PrefsStore(std::filesystem::path saveFolder, PrefsOptions options = {});
    /// Saves pending changes and leaves the active slot if it holds this store.
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    /// The store game code uses; null until the app (or a test fixture) activates one.
    [[nodiscard]] static PrefsStore* Active() { return active; }
    /// Claims the active slot; false (and one log line) when another live store holds it.
    bool Activate();
    /// Leaves the active slot if this store holds it.
    void Deactivate();

    /// The stored integer, or `def` when the key is absent or holds text.
    [[nodiscard]] int32_t GetInt(std::string_view key, int32_t def = 0) const;
    /// The stored text, or `def` when the key is absent or holds an integer.
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view def = "") const;
    /// Whether the key exists, whatever its type.
    [[nodiscard]] bool HasKey(std::string_view key) const;
    /// Stores the value (replacing one of the other type). False, with one log line, when the key or text is
    /// empty, too long or not UTF-8; the store is unchanged then.
    bool SetInt(std::string_view key, int32_t value);
    bool SetString(std::string_view key, std::string_view value);

    /// Writes pending changes to disk now. True when the file holds every change (also when there was
    /// nothing to write). A failure is logged once until a later save succeeds; the values stay in memory
    /// and the next save tries again.
    bool Flush();
    /// Call once per frame with the frame's seconds; saves when the debounce time has run out.
    void Tick(float secondsElapsed);

    /// Whether there are changes not yet on disk.
    [[nodiscard]] bool IsDirty() const { return dirty; }
    /// Every entry as a JSON object {key: integer or text}, keys sorted (for inspection tools).
    [[nodiscard]] nlohmann::json Entries() const;
    [[nodiscard]] size_t Count() const { return entries.size(); }
    [[nodiscard]] const std::filesystem::path& FilePath() const { return filePath; }
    [[nodiscard]] const std::filesystem::path& Folder() const { return folder; }

private:
    using Value = std::variant<int32_t, std::string>;

    void Load();
    void MoveAside(const std::string& reason);
    bool WriteFile(const std::string& text, std::string& error) const;
    void MarkDirty();
    void MaybeFlushByWallClock();
    [[nodiscard]] double WallNow() const;
    bool CheckKey(std::string_view key, const char* op) const;

    static inline PrefsStore* active = nullptr;

    std::filesystem::path folder;
    std::filesystem::path filePath;
    PrefsOptions options;
    std::map<std::string, Value, std::less<>> entries;
    bool dirty = false;
    bool writeErrorReported = false;
    double gameSinceDirty = 0.0;
    double wallDirtyAt = 0.0;
};

} // namespace figura::engine

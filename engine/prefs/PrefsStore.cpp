/*
 * Keeps a map of text keys to integers or texts in memory and mirrors it to one JSON file. The
 * constructor loads the file, the getters read the map alone, and the setters change the map and
 * mark it dirty. The first unsaved change starts a game-time and a wall-time clock; Tick checks
 * both and later set calls check the wall clock, running Flush when the delay is over. Flush
 * encodes the whole map and hands the text to WriteFile. A failed write leaves the store dirty and
 * restarts both clocks.
 */
#include "engine/prefs/PrefsStore.h"

#include "engine/core/InstanceSlot.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/SaveFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <system_error>
#include <unistd.h>

// Durability: the file on disk is replaced only by rename(2) of a fully written and fsynced temporary file,
// followed by an fsync of the folder so the rename itself survives a power cut. A kill at any moment
// therefore leaves either the previous or the new file, never a mix. Loading trusts nothing: a file that
// does not parse, lacks the version or has a version we do not know is kept aside under a new name.

namespace figura::engine {

namespace {

constexpr const char* TEMP_SUFFIX = ".tmp";
constexpr const char* CORRUPT_SUFFIX = ".corrupt";
// Bounds the name search in MoveAside, so a folder full of old copies cannot keep it looping.
constexpr int MAX_CORRUPT_COPIES = 10000;

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// write(2) may take fewer bytes than asked, so the loop advances by what was taken and goes on
// with the rest. A call interrupted by a signal is repeated; another error returns false with
// errno still set for the caller.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The folder is opened read-only just to have a descriptor for fsync. O_DIRECTORY makes the open
// fail if the path names something other than a folder.
bool SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

PrefsStore::PrefsStore(std::filesystem::path saveFolder, PrefsOptions opts)
    : folder(std::move(saveFolder)), options(std::move(opts)) {
    // A NaN or infinite delay would make the elapsed-time comparisons false for good, so Tick
    // would not save; such values and negative ones become 0.5 s.
    if (!std::isfinite(options.flushDelay) || options.flushDelay < 0.0f) options.flushDelay = 0.5f;
    filePath = folder / FILE_NAME;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) Log::Error("preference store: cannot create save folder \"{}\": {}", folder.string(), ec.message());
    Load();
}

PrefsStore::~PrefsStore() {
    Flush();
    Deactivate();
}

bool PrefsStore::Activate() {
    if (ClaimInstance(active, *this)) return true;
    Log::Error("preference store \"{}\" not activated: another store is active", filePath.string());
    return false;
}

void PrefsStore::Deactivate() { ReleaseInstance(active, *this); }

// Fills `entries` without marking the store dirty, so loading alone does not cause a save. Damage
// to the document as a whole sends the file to MoveAside, while a single bad entry is skipped and
// the rest kept.
void PrefsStore::Load() {
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link counts as present and goes on to
    // OpenForRead instead of passing for a fresh install.
    if (!std::filesystem::exists(std::filesystem::symlink_status(filePath, ec))) return; // fresh install
    std::string text;
    {
        // The inner scope ends the life of `in` before parsing, and so before MoveAside may rename
        // the file.
        const FilePtr in = OpenForRead(filePath);
        if (!in) {
            // unreadable is not damaged: keep the file where it is, saving will report the problem
            Log::Error("preference store: cannot read \"{}\" ({}); starting from defaults", filePath.string(),
                       errno == ELOOP ? "a symbolic link, not followed" : ErrnoText(errno));
            return;
        }
        char buf[16384];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, in.get())) > 0;) text.append(buf, n);
    }

    const nlohmann::json doc = ParseJson(text);
    if (doc.is_discarded()) return MoveAside(text.empty() ? "empty file" : "not valid JSON");
    if (!doc.is_object()) return MoveAside("not a JSON object");
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer()) return MoveAside("no version");
    // The match is exact: an older number is moved aside just like a newer one, so raising VERSION
    // needs a conversion step before this check.
    if (version->get<int64_t>() != VERSION)
        return MoveAside(fmt::format("unknown version {}", version->get<int64_t>()));
    const auto list = doc.find("entries");
    if (list == doc.end() || !list->is_object()) return MoveAside("no entries object");

    size_t skipped = 0;
    std::string firstSkipped;
    for (const auto& [key, value] : list->items()) {
        // The same length limits as in CheckKey and SetString, so a loaded entry is no longer than
        // one that could have been set.
        const bool keyOk = !key.empty() && key.size() <= MAX_KEY_BYTES;
        if (keyOk && value.is_number_integer()) {
            const int64_t v = value.get<int64_t>();
            // JSON integers may be wider than the stored type. 2147483647 is kept, while
            // 2147483648 is skipped rather than wrapped to a negative number.
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                entries.emplace(key, static_cast<int32_t>(v));
                continue;
            }
        } else if (keyOk && value.is_string() && value.get_ref<const std::string&>().size() <= MAX_TEXT_BYTES) {
            entries.emplace(key, value.get<std::string>());
            continue;
        }
        // Reached by bad keys, out-of-range integers, overlong texts and other JSON types,
        // including 3.0, which parses as a float. Skipped entries stay in the file until the next
        // save, which writes the map without them.
        if (skipped++ == 0) firstSkipped = key.substr(0, 64);
    }
    if (skipped > 0)
        Log::Warn("preference store \"{}\": {} entries with a bad value skipped (first \"{}\")", filePath.string(),
                  skipped, firstSkipped);
}

// Gives up on the current file: the store goes on empty, and the damaged file is renamed so that
// the next save does not replace it.
void PrefsStore::MoveAside(const std::string& reason) {
    entries.clear();
    std::error_code ec;
    std::filesystem::path aside = filePath;
    aside += CORRUPT_SUFFIX;
    // Tries ".corrupt" first, then numbered names. With ".corrupt" and ".corrupt.1" taken, i = 1
    // finds a taken name, i = 2 builds ".corrupt.2", and the loop stops because that name is free.
    for (int i = 1; std::filesystem::exists(aside, ec) && i <= MAX_CORRUPT_COPIES; ++i) {
        aside = filePath;
        aside += fmt::format("{}.{}", CORRUPT_SUFFIX, i);
    }
    std::filesystem::rename(filePath, aside, ec);
    if (ec)
        Log::Error("preference store \"{}\" is damaged ({}) and could not be moved aside ({}); starting from defaults",
                   filePath.string(), reason, ec.message());
    else
        Log::Error("preference store \"{}\" is damaged ({}); kept as \"{}\", starting from defaults", filePath.string(),
                   reason, aside.filename().string());
}

// Guards the setters; `op` names the calling one in the log. The getters do without it, since a
// key that cannot be stored is simply not found.
bool PrefsStore::CheckKey(std::string_view key, const char* op) const {
    if (key.empty()) {
        Log::Error("preference store: {} with an empty key ignored", op);
        return false;
    }
    if (key.size() > MAX_KEY_BYTES || !IsValidUtf8(key)) {
        Log::Error("preference store: {} with a key of {} bytes that is too long or not UTF-8 ignored", op, key.size());
        return false;
    }
    return true;
}

// The map's std::less<> comparator lets find take the string_view without building a std::string.
// get_if gives null when the entry holds a text, which leads to `def`.
int32_t PrefsStore::GetInt(std::string_view key, int32_t def) const {
    const auto it = entries.find(key);
    if (it == entries.end()) return def;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : def;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
    const auto it = entries.find(key);
    if (it == entries.end()) return std::string(def);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

bool PrefsStore::HasKey(std::string_view key) const { return entries.find(key) != entries.end(); }

bool PrefsStore::SetInt(std::string_view key, int32_t value) {
    if (!CheckKey(key, "SetInt")) return false;
    const auto it = entries.find(key);
    if (it != entries.end()) {
        // Setting the value already held does not dirty the store, so game code may set it every
        // frame without causing saves. The call still gives an overdue earlier change its chance
        // to be written. An entry of the other type gives a null `v` and is replaced below.
        if (const int32_t* v = std::get_if<int32_t>(&it->second); v && *v == value) {
            MaybeFlushByWallClock();
            return true;
        }
        it->second = value;
    } else {
        entries.emplace(std::string(key), value);
    }
    MarkDirty();
    return true;
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
    if (!CheckKey(key, "SetString")) return false;
    // The JSON encoder throws on invalid UTF-8. One such text in the map would make each later
    // Flush fail, so it is refused here.
    if (value.size() > MAX_TEXT_BYTES || !IsValidUtf8(value)) {
        Log::Error("preference store: SetString \"{}\" with a text of {} bytes that is too long or not UTF-8 ignored",
                   key, value.size());
        return false;
    }
    const auto it = entries.find(key);
    if (it != entries.end()) {
        if (const std::string* v = std::get_if<std::string>(&it->second); v && *v == value) {
            MaybeFlushByWallClock();
            return true;
        }
        it->second = std::string(value);
    } else {
        entries.emplace(std::string(key), std::string(value));
    }
    MarkDirty();
    return true;
}

// Only the first change after a save starts the clocks; later ones leave them running, so steady
// writes cannot put off the save. With a delay of 0.5, changes at 10.0, 10.3 and 10.5 s flush on
// the third, as 10.5 - 10.0 reaches the delay.
void PrefsStore::MarkDirty() {
    if (!dirty) {
        dirty = true;
        gameSinceDirty = 0.0;
        wallDirtyAt = WallNow();
        return;
    }
    MaybeFlushByWallClock();
}

void PrefsStore::MaybeFlushByWallClock() {
    // `wallDirtyAt` is stale while the store is clean, so `dirty` has to be tested first.
    if (dirty && WallNow() - wallDirtyAt >= options.flushDelay) Flush();
}

void PrefsStore::Tick(float secondsElapsed) {
    if (!dirty) return;
    // Adding a NaN would spoil the sum until the clocks restart, and a negative step would delay
    // the save. Such frames add nothing, and the wall clock still counts.
    if (std::isfinite(secondsElapsed) && secondsElapsed > 0.0f) gameSinceDirty += secondsElapsed;
    if (gameSinceDirty >= options.flushDelay || WallNow() - wallDirtyAt >= options.flushDelay) Flush();
}

// The steady clock does not jump when the system time is changed, so the differences taken from it
// stay usable as elapsed time.
double PrefsStore::WallNow() const {
    if (options.wallClock) return options.wallClock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

nlohmann::json PrefsStore::Entries() const {
    nlohmann::json out = nlohmann::json::object();
    // The key's address is captured because C++17 lambdas cannot capture a structured binding.
    for (const auto& [key, value] : entries) std::visit([&, k = &key](const auto& v) { out[*k] = v; }, value);
    return out;
}

// Clears `dirty` only after WriteFile has reported full success. Each save writes the whole map,
// not just the changed entries.
bool PrefsStore::Flush() {
    if (!dirty) return true;
    std::string text;
    try {
        nlohmann::json doc = nlohmann::json::object();
        doc["version"] = VERSION;
        doc["entries"] = Entries();
        text = doc.dump(1, '\t');
        text += '\n';
    } catch (const std::exception& e) {
        // values are checked on the way in, so this is only memory exhaustion
        Log::Error("preference store: cannot encode \"{}\": {}", filePath.string(), e.what());
        return false;
    }
    std::string error;
    if (!WriteFile(text, error)) {
        if (!writeErrorReported)
            Log::Error("preference store: cannot save \"{}\": {}; progress is kept in memory and saving is retried",
                       filePath.string(), error);
        // Silences the log for repeated failures; the next success clears it and logs that saving
        // works again.
        writeErrorReported = true;
        // retry after another debounce period, not every frame
        gameSinceDirty = 0.0;
        wallDirtyAt = WallNow();
        return false;
    }
    if (writeErrorReported) Log::Info("preference store: \"{}\" saved again", filePath.string());
    writeErrorReported = false;
    dirty = false;
    return true;
}

bool PrefsStore::WriteFile(const std::string& text, std::string& error) const {
    // The suffix is appended to the full path, which keeps the temporary file in the same folder,
    // as rename(2) cannot move a file between file systems.
    std::filesystem::path temp = filePath;
    temp += TEMP_SUFFIX;
    // a fresh file each time: whatever sits at the temporary name (a stale copy, or a planted link to a file
    // outside the folder) is removed, never written through
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fmt::format("open \"{}\": {}", temp.filename().string(), ErrnoText(errno));
        return false;
    }
    auto step = [&](PrefsOptions::SaveStep s) {
        if (options.onSaveStep) options.onSaveStep(s);
    };
    step(PrefsOptions::SaveStep::TempOpened);
    // Writing in two parts gives the HalfWritten step a truly partial file to observe. A text of
    // 101 bytes is written as 50 and then 51.
    const size_t half = text.size() / 2;
    bool written = WriteAll(fd, text.data(), half);
    if (written) step(PrefsOptions::SaveStep::HalfWritten);
    written = written && WriteAll(fd, text.data() + half, text.size() - half);
    // Saved at once, because the step callback, fsync and close below may change errno. The value
    // matters only if `written` is false.
    const int writeErr = errno;
    if (written) step(PrefsOptions::SaveStep::Written);
    const bool synced = written && ::fsync(fd) == 0;
    const int syncErr = errno;
    if (synced) step(PrefsOptions::SaveStep::Synced);
    // Runs whether or not the write succeeded, so the descriptor is not leaked. A failed close
    // counts as a failed save, since some file systems report write errors only then.
    const bool closed = ::close(fd) == 0;
    if (!written || !synced || !closed) {
        error = fmt::format("write \"{}\": {}", temp.filename().string(),
                            ErrnoText(!written  ? writeErr
                                      : !synced ? syncErr
                                                : errno));
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), filePath.c_str()) != 0) {
        error = fmt::format("rename to \"{}\": {}", filePath.filename().string(), ErrnoText(errno));
        ::unlink(temp.c_str());
        return false;
    }
    step(PrefsOptions::SaveStep::Renamed);
    // Returning false here keeps the store dirty, so the same content is written and synced again
    // after the delay.
    if (!SyncFolder(folder)) {
        // the new file is in place; only its survival of a power cut is in doubt
        error = fmt::format("sync folder: {}", ErrnoText(errno));
        return false;
    }
    step(PrefsOptions::SaveStep::FolderSynced);
    return true;
}

} // namespace figura::engine

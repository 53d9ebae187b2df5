/*
 * Sends each log line to the live captures, standard error and an optional file, all held in one
 * process-wide sink. Functions that touch the sink take its mutex first, so lines from different
 * threads do not mix and settings cannot change halfway through a write. A capture registers its
 * own address when built and withdraws it when destroyed.
 */
#include "engine/core/Log.h"

#include "engine/core/SaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace figura::engine {

namespace {

struct Sink {
    std::mutex mutex;
    FilePtr file;
    LogLevel minLevel = LogLevel::Info;
    bool toStderr = true;
    std::vector<LogCapture*> captures;
};

// Built on first use, so logging also works during static initialisation.
Sink& TheSink() {
    static Sink sink; // the one process-wide log sink
    return sink;
}

const char* LevelTag(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

} // namespace

void Log::Write(LogLevel level, std::string_view line) {
    Sink& s = TheSink();
    std::lock_guard lock(s.mutex);
    // Captures come before the level check, so they also receive lines that the minimum level
    // drops.
    for (LogCapture* c : s.captures) c->lines.emplace_back(line);
    if (level < s.minLevel) return;
    if (s.toStderr) fmt::print(stderr, "[{}] {}\n", LevelTag(level), line);
    if (s.file) {
        fmt::print(s.file.get(), "[{}] {}\n", LevelTag(level), line);
        // Flushed per line so that the text survives an abort, such as a failed debug assertion.
        std::fflush(s.file.get());
    }
}

void Log::SetFile(const std::filesystem::path& path) {
    Sink& s = TheSink();
    std::lock_guard lock(s.mutex);
    s.file.reset();
    if (path.empty()) return;
    s.file = OpenForAppend(path);
    // Prints directly because Log::Warn would lock the mutex already held here.
    if (!s.file)
        fmt::print(stderr, "[warning] cannot write the log file {}: {}\n", path.string(), std::strerror(errno));
}

void Log::SetMinLevel(LogLevel level) {
    Sink& s = TheSink();
    std::lock_guard lock(s.mutex);
    s.minLevel = level;
}

void Log::SetStderr(bool enabled) {
    Sink& s = TheSink();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

LogCapture::LogCapture() {
    Sink& s = TheSink();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

LogCapture::~LogCapture() {
    Sink& s = TheSink();
    std::lock_guard lock(s.mutex);
    std::erase(s.captures, this);
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

size_t LogCapture::Count(std::string_view text) const {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

} // namespace figura::engine

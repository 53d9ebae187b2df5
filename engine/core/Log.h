#pragma once

#include <fmt/format.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace figura::engine {

enum class LogLevel { Debug, Info, Warning, Error };

/// Plain text log lines to standard error, an optional file, and test captures.
/// Main thread mostly; Write is safe from any thread.
namespace Log {

void Write(LogLevel level, std::string_view line);
/// Opens (appends to) a log file; an empty path closes it.
void SetFile(const std::filesystem::path& path);
/// Lines below this level are dropped. Default Info.
void SetMinLevel(LogLevel level);
/// Silences standard error (tests); the file and captures still get every line.
void SetStderr(bool enabled);

template <class... A> void Info(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Warn(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Error(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Debug(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
}

} // namespace Log

/// Collects every line written while it lives (tests). Nested captures each see all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<std::string>& Lines() const { return lines; }
    [[nodiscard]] bool Contains(std::string_view text) const;
    [[nodiscard]] size_t Count(std::string_view text) const;
    void Clear() { lines.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<std::string> lines;
};

} // namespace figura::engine

/// Programmer errors: traps in debug builds and tests, logs and goes on in release.
#ifdef NDEBUG
#define FIGURA_ASSERT(cond, msg)                                                                                       \
    do {                                                                                                               \
        if (!(cond)) ::figura::engine::Log::Error("assertion failed: {} ({}:{})", msg, __FILE__, __LINE__);            \
    } while (0)
#else
#include <cstdlib>
#define FIGURA_ASSERT(cond, msg)                                                                                       \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            ::figura::engine::Log::Error("assertion failed: {} ({}:{})", msg, __FILE__, __LINE__);                     \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
#endif

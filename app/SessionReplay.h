#pragma once

#include "engine/core/Math.h"
#include "engine/input/Input.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace figura {

class GameApp;
struct AppOptions;

/// A session file as read back (format in app/SessionRecorder.h).
struct RecordedSession {
    unsigned long long seed = 0;
    int width = 540;
    int height = 960;
    bool headless = true;
    nlohmann::json prefs = nlohmann::json::object();
    std::vector<engine::PointerEvent> events; ///< frames non-decreasing
    long endFrame = -1;                       ///< -1: the file has no end line (the session crashed)
};

/// `figura --replay FILE`: the recorded pointer events played back headless at their frames, with the
/// recorded seed, screen size and starting preferences, in fixed steps, so the session ends the same way.
class SessionReplay {
public:
    /// Longest session accepted (a day at 60 frames a second).
    static constexpr long MAX_FRAME = 24L * 60 * 60 * 60;
    static constexpr size_t MAX_LINE_BYTES = 64 * 1024;
    /// Most lines read (blank ones included): four pointer events a frame, a header and an end line.
    static constexpr long MAX_LINES = MAX_FRAME * 4 + 2;

    /// Reads and checks a session file. On a malformed file: nullopt, and `error` is one line naming the
    /// file, the line number and what is wrong.
    static std::optional<RecordedSession> Load(const std::filesystem::path& file, std::string& error);
    /// The same for a session already open; `name` stands for the file in the error.
    static std::optional<RecordedSession> Load(std::istream& in, std::string_view name, std::string& error);
    /// Seed and screen size of the recording.
    static void ApplyTo(const RecordedSession& session, AppOptions& options);
    /// Writes the recorded starting preferences into `saveDir` (before the game boots there).
    static bool SeedPrefs(const RecordedSession& session, const std::filesystem::path& saveDir, std::string& error);
    /// Frames the replay runs: the end line's, else one second past the last event.
    static long FramesToRun(const RecordedSession& session);
    /// Runs the booted game to `frames` (FramesToRun when negative), handing each event to the input
    /// system for its frame just before that frame runs.
    static void Run(GameApp& app, const RecordedSession& session, long frames = -1);
};

} // namespace figura

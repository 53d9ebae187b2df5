#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

namespace figura {

namespace engine {
class Input;
struct PointerEvent;
} // namespace engine
class GameApp;

/// `figura --record FILE`: writes the session's pointer events, as the input system applies them, with
/// their frame numbers. The file is JSON lines:
///   {"format":"figura-session","version":1,"seed":S,"width":W,"height":H,"headless":B,"prefs":{...}}
///   {"frame":F,"action":"down|move|up","x":X,"y":Y}    one per applied event, frames counted from 1
///   {"end":F}                                          the last frame, written when recording stops
/// The header carries the starting preferences so a replay starts from the same progress. Each line is
/// flushed as written, so a session that crashes still replays up to its last event.
class SessionRecorder {
public:
    static constexpr const char* FORMAT = "figura-session";
    static constexpr int VERSION = 1;

    SessionRecorder() = default;
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    /// Call after Boot, before the first frame. False, with one log line, when the file cannot be written.
    bool Start(GameApp& app, const std::filesystem::path& file);
    /// Writes the end line and lets go of the input system.
    void Stop();
    [[nodiscard]] bool Recording() const { return app != nullptr; }
    [[nodiscard]] long EventCount() const { return count; }

private:
    void Write(const nlohmann::json& line);
    void OnPointer(const engine::PointerEvent& e);

    GameApp* app = nullptr;
    engine::Input* input = nullptr;
    std::function<void(const engine::PointerEvent&)> previous;
    std::ofstream out;
    std::filesystem::path path;
    long count = 0;
    bool writeFailed = false;
};

} // namespace figura

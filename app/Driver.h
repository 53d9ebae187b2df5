#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace figura {

namespace engine {
class GameObject;
}
class GameApp;

/// `figura --drive`: one JSON command per line in, one JSON answer per line out, so scripts and test tools
/// play the game through the same pointer path a player uses. Every answer has "ok" and "frame"; a failed
/// command answers {"ok":false,"error":...} and the game goes on. Headless, the game only advances inside
/// commands (fixed 1/60 s steps); in a window it keeps running in real time between commands.
/// Objects and fields are reached through the component registry. Main thread only.
class Driver {
public:
    using Json = nlohmann::json;

    /// Most frames one command may run (ten minutes at 60 frames a second).
    static constexpr long MAX_FRAMES = 36000;
    /// Most seconds one wait or drag may take.
    static constexpr double MAX_SECONDS = 600.0;
    /// Longest command line read; a longer one is answered with an error and skipped.
    static constexpr size_t MAX_LINE_BYTES = 64 * 1024;
    /// Coordinates beyond this (pixels or world units) are refused.
    static constexpr double MAX_COORDINATE = 1.0e6;

    explicit Driver(GameApp& app);

    /// Runs one command line and returns its answer.
    Json ExecuteLine(std::string_view line);
    Json Execute(const Json& command);
    /// A quit command ran or the window was closed.
    [[nodiscard]] bool QuitRequested() const { return quit; }

    /// Reads commands from `inFd` until quit or end of input, writing answers to `out` (flushed per line).
    /// Returns the process exit code.
    int Run(int inFd, std::FILE* out);

    /// One frame: a fixed step headless, real time (paced at 60 a second) in a window.
    void Step();

private:
    Json Frames(const Json& c);
    Json Wait(const Json& c);
    Json Find(const Json& c);
    Json Get(const Json& c);
    Json Tap(const Json& c);
    Json Pointer(const Json& c);
    Json Drag(const Json& c);
    Json Prefs(const Json& c);
    Json Events(const Json& c);
    Json Ad(const Json& c);
    /// {"reachability": "auto" | "reachable" | "unreachable"} forces what the game sees of the network.
    Json Network(const Json& c);
    /// Scripts the local ad networks: fill, failures, latency, worker-thread notifications, clock.
    Json AdNet(const Json& c);
    /// Sends the game to the background or brings it back, as a switch of applications does.
    Json AppSwitch(const Json& c);
    Json Screenshot(const Json& c);
    Json Info(const Json& c);

    /// Steps `n` frames, stopping early when the window closes.
    void StepFrames(long n);
    /// A point given as [x,y] or {"x","y"} (screen pixels), {"world":[x,y]} or {"path":"..."}.
    std::optional<engine::Vec2> ReadPoint(const Json& v, std::string& error);
    engine::Vec2 WorldToScreen(engine::Vec2 world) const;
    /// The object's centre on screen and its size there (pixels).
    engine::Rect ScreenBox(const engine::GameObject& obj) const;
    Json Describe(const engine::GameObject& obj) const;
    /// The top interface element (else the first collider) under a screen point: its path, or null.
    Json HitAt(engine::Vec2 screen);
    void TapAt(engine::Vec2 screen);

    GameApp& app;
    bool quit = false;
    std::chrono::steady_clock::time_point lastStep{};
    std::chrono::steady_clock::time_point nextStep{};
    bool stepped = false;
};

} // namespace figura

#pragma once

#include "engine/render/IRenderBackend.h"
#include "engine/render/PlatformEvent.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace figura::engine {

class SdlWindowBackend;

/// Where the window was and how big, in points; what a later start reopens.
struct WindowPlacement {
    static constexpr int CENTERED = -1000000;
    int x = CENTERED;
    int y = CENTERED;
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    constexpr bool operator==(const WindowPlacement&) const = default;
};

/// How to open the display.
struct DisplayDesc {
    bool headless = false;
    /// Window size in points, or the headless surface size in pixels.
    int width = 540;
    int height = 960;
    /// Window position in points; WindowPlacement::CENTERED centres it.
    int x = WindowPlacement::CENTERED;
    int y = WindowPlacement::CENTERED;
    /// Desktop full screen at start (window only).
    bool fullscreen = false;
    std::string title = "figura";
    bool resizable = true;
    bool highDpi = true;
    /// Force the software renderer in a window (the accelerated one is tried first otherwise).
    bool softwareRenderer = false;
    /// Wait for the display's refresh on present (window only).
    bool vsync = true;
    /// Width/height range of the game's frame in a window; outside it the rest is a border. 0: no limit.
    float minAspect = 0.0f;
    float maxAspect = 0.0f;
    /// PNG for the window's icon (window only); empty: none.
    std::filesystem::path iconFile;
};

/// Opens a window or a headless surface, owns the backend and pumps the platform's events each frame.
/// While the pointer is held the window captures the mouse. F11 and Alt+Enter toggle desktop full screen.
/// Pointer positions are reported inside the game's frame. Main thread only.
class Display {
public:
    /// Null with one log line when the window or renderer cannot be made.
    static std::unique_ptr<Display> Open(const DisplayDesc& desc);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    /// Hand this to scene.AddSystem<RenderDevice>(display->Backend()).
    [[nodiscard]] const std::shared_ptr<IRenderBackend>& Backend() const { return backend; }
    [[nodiscard]] bool IsHeadless() const { return headless; }
    /// Reads every pending platform event into `out` (appended). Returns false once quit was asked.
    bool PollEvents(std::vector<PlatformEvent>& out);
    [[nodiscard]] bool QuitRequested() const { return quit; }

    /// Desktop full screen on or off; false when headless or the platform refuses (logged).
    bool SetFullscreen(bool on);
    bool ToggleFullscreen() { return SetFullscreen(!IsFullscreen()); }
    [[nodiscard]] bool IsFullscreen() const;
    /// The windowed size and position (kept while full screen) and the full-screen state.
    [[nodiscard]] WindowPlacement Placement() const;
    /// The SDL window id, 0 when headless (tests address injected window events with it).
    [[nodiscard]] unsigned WindowId() const;

private:
    Display() = default;
    void NoteWindowedPlacement();

    std::shared_ptr<IRenderBackend> backend;
    SdlWindowBackend* window = nullptr; // the backend when it is a window
    WindowPlacement windowed;
    bool headless = true;
    bool quit = false;
    bool pointerHeld = false;
    Vec2 lastPointer;
    bool videoInit = false;
};

} // namespace figura::engine

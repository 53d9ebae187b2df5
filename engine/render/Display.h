#pragma once

#include "engine/render/IRenderBackend.h"
#include "engine/render/PlatformEvent.h"

#include <memory>
#include <string>
#include <vector>

namespace figura::engine {

/// How to open the display.
struct DisplayDesc {
    bool headless = false;
    /// Window size in points, or the headless surface size in pixels.
    int width = 540;
    int height = 960;
    std::string title = "figura";
    bool resizable = true;
    bool highDpi = true;
    /// Force the software renderer in a window (the accelerated one is tried first otherwise).
    bool softwareRenderer = false;
    /// Wait for the display's refresh on present (window only).
    bool vsync = true;
};

/// Opens a window or a headless surface, owns the backend and pumps the platform's events each frame.
/// While the pointer is held the window captures the mouse. Main thread only.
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

private:
    Display() = default;
    std::shared_ptr<IRenderBackend> backend;
    void* window = nullptr; // SDL_Window*, owned by the window backend
    bool headless = true;
    bool quit = false;
    bool pointerHeld = false;
    Vec2 lastPointer;
    bool videoInit = false;
};

} // namespace figura::engine

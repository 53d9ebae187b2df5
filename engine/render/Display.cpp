#include "engine/render/Display.h"

#include "engine/core/Log.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/SdlWindowBackend.h"

#include <SDL.h>

#include <algorithm>

namespace figura::engine {

std::unique_ptr<Display> Display::Open(const DisplayDesc& desc) {
    std::unique_ptr<Display> d(new Display());
    d->headless = desc.headless;
    if (desc.headless) {
        // the software renderer on a surface needs no video subsystem and no events
        d->backend = std::make_shared<HeadlessBackend>(desc.width, desc.height);
        return d;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("cannot start SDL video: {}", SDL_GetError());
        return nullptr;
    }
    d->videoInit = true;
    SdlWindowBackend::Desc wd;
    wd.title = desc.title;
    wd.width = desc.width;
    wd.height = desc.height;
    wd.resizable = desc.resizable;
    wd.highDpi = desc.highDpi;
    wd.software = desc.softwareRenderer;
    wd.vsync = desc.vsync;
    auto window = SdlWindowBackend::Create(wd);
    if (!window) return nullptr;
    d->window = window->Window();
    d->backend = std::move(window);
    return d;
}

Display::~Display() {
    if (pointerHeld) SDL_CaptureMouse(SDL_FALSE);
    backend.reset();
    if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Display::PollEvents(std::vector<PlatformEvent>& out) {
    if (headless) return !quit;
    auto* win = static_cast<SDL_Window*>(window);
    const PixelSize px = backend->OutputSize();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(win, &ww, &wh);
    // mouse coordinates come in window points; drawing is in pixels (they differ on high-DPI screens)
    const float sx = ww > 0 ? static_cast<float>(px.width) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(px.height) / static_cast<float>(wh) : 1.0f;
    auto clampToScreen = [&](Vec2 p) {
        return Vec2{std::clamp(p.x, 0.0f, static_cast<float>(std::max(px.width - 1, 0))),
                    std::clamp(p.y, 0.0f, static_cast<float>(std::max(px.height - 1, 0)))};
    };
    auto pointer = [&](PlatformEvent::Kind kind, PlatformEvent::Device dev, long long id, Vec2 p) {
        PlatformEvent e;
        e.kind = kind;
        e.device = dev;
        e.pointerId = id;
        e.position = p;
        out.push_back(e);
    };
    auto release = [&](PlatformEvent::Device dev, long long id, Vec2 p) {
        // a release past the edge (the capture keeps it coming) lands on the screen
        lastPointer = clampToScreen(p);
        pointer(PlatformEvent::Kind::PointerUp, dev, id, lastPointer);
        if (pointerHeld) SDL_CaptureMouse(SDL_FALSE);
        pointerHeld = false;
    };

    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT:
            quit = true;
            out.push_back(PlatformEvent{PlatformEvent::Kind::Quit, PlatformEvent::Device::Mouse, 0, {}});
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                out.push_back(PlatformEvent{PlatformEvent::Kind::Resized, PlatformEvent::Device::Mouse, 0, {}});
            } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                if (pointerHeld) SDL_CaptureMouse(SDL_FALSE);
                pointerHeld = false;
                PlatformEvent e;
                e.kind = PlatformEvent::Kind::FocusLost;
                e.position = lastPointer;
                out.push_back(e);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            lastPointer = {static_cast<float>(ev.button.x) * sx, static_cast<float>(ev.button.y) * sy};
            // keep getting motion and the release while the drag leaves the window
            if (SDL_CaptureMouse(SDL_TRUE) != 0) Log::Debug("mouse capture unavailable: {}", SDL_GetError());
            pointerHeld = true;
            pointer(PlatformEvent::Kind::PointerDown, PlatformEvent::Device::Mouse, 0, lastPointer);
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            release(PlatformEvent::Device::Mouse, 0,
                    {static_cast<float>(ev.button.x) * sx, static_cast<float>(ev.button.y) * sy});
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            lastPointer = {static_cast<float>(ev.motion.x) * sx, static_cast<float>(ev.motion.y) * sy};
            pointer(PlatformEvent::Kind::PointerMove, PlatformEvent::Device::Mouse, 0, lastPointer);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Vec2 p{ev.tfinger.x * static_cast<float>(px.width), ev.tfinger.y * static_cast<float>(px.height)};
            const long long id = static_cast<long long>(ev.tfinger.fingerId);
            if (ev.type == SDL_FINGERDOWN) {
                lastPointer = p;
                pointer(PlatformEvent::Kind::PointerDown, PlatformEvent::Device::Touch, id, p);
            } else if (ev.type == SDL_FINGERMOTION) {
                lastPointer = p;
                pointer(PlatformEvent::Kind::PointerMove, PlatformEvent::Device::Touch, id, p);
            } else {
                pointer(PlatformEvent::Kind::PointerUp, PlatformEvent::Device::Touch, id, clampToScreen(p));
            }
            break;
        }
        default:
            break;
        }
    }
    return !quit;
}

} // namespace figura::engine

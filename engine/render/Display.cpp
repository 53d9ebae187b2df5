/*
 * Opens the output, either a headless renderer or an SDL window, and turns SDL events into the
 * game's own PlatformEvents. Open builds the backend and keeps a plain pointer to the window
 * inside it, which stays null when headless. PollEvents drains the SDL queue, converts positions
 * to the game's frame and handles the full-screen keys itself. The last placement seen while
 * windowed is kept in `windowed`, which SetFullscreen restores and Placement reports.
 */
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
    // Set only once SDL has started, so the destructor quits exactly what was begun, also when
    // window creation fails below.
    d->videoInit = true;
    SdlWindowBackend::Desc wd;
    wd.title = desc.title;
    wd.width = desc.width;
    wd.height = desc.height;
    wd.x = desc.x == WindowPlacement::CENTERED ? SdlWindowBackend::CENTERED : desc.x;
    wd.y = desc.y == WindowPlacement::CENTERED ? SdlWindowBackend::CENTERED : desc.y;
    wd.fullscreen = desc.fullscreen;
    wd.resizable = desc.resizable;
    wd.highDpi = desc.highDpi;
    wd.software = desc.softwareRenderer;
    wd.vsync = desc.vsync;
    wd.minAspect = desc.minAspect;
    wd.maxAspect = desc.maxAspect;
    wd.iconFile = desc.iconFile;
    auto window = SdlWindowBackend::Create(wd);
    if (!window) return nullptr;
    // Taken before the move: `backend` owns the window from then on, and this pointer just gives
    // access to its window-specific methods.
    d->window = window.get();
    // Starts from the requested placement, so a game opened in full screen has something to return
    // to. A windowed start replaces it with what SDL really gave.
    d->windowed = {desc.x, desc.y, desc.width, desc.height, false};
    d->backend = std::move(window);
    if (!desc.fullscreen) d->NoteWindowedPlacement();
    return d;
}

// The order matters: the mouse is let go first, then this object's hold on the backend, and the
// video subsystem the window depends on is shut down last.
Display::~Display() {
    if (pointerHeld) SDL_CaptureMouse(SDL_FALSE);
    window = nullptr;
    backend.reset();
    if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Returns true if the window is already in the wanted mode, and false when headless or when the
// switch fails.
bool Display::SetFullscreen(bool on) {
    if (!window) return false;
    if (on == window->IsFullscreen()) return true;
    if (on) NoteWindowedPlacement(); // what leaving full screen, or the next start, comes back to
    if (!window->SetFullscreen(on)) return false;
    if (!on) {
        // not every platform puts the window back as it was; resize events still queued then read this size
        SDL_Window* win = window->Window();
        SDL_SetWindowSize(win, windowed.width, windowed.height);
        // CENTERED is a marker and not a coordinate, so with it the position is left as the
        // platform chose it.
        if (windowed.x != WindowPlacement::CENTERED && windowed.y != WindowPlacement::CENTERED)
            SDL_SetWindowPosition(win, windowed.x, windowed.y);
    }
    return true;
}

bool Display::IsFullscreen() const { return window && window->IsFullscreen(); }

// While the window is full screen, minimized or maximized, the position and size are those of the
// last normal window state.
WindowPlacement Display::Placement() const {
    WindowPlacement p = windowed;
    p.fullscreen = IsFullscreen();
    return p;
}

unsigned Display::WindowId() const { return window ? SDL_GetWindowID(window->Window()) : 0u; }

void Display::NoteWindowedPlacement() {
    if (!window || window->IsFullscreen()) return;
    SDL_Window* win = window->Window();
    const Uint32 flags = SDL_GetWindowFlags(win);
    // The size and position of a minimized or maximized window are not what the user should get
    // back, so the earlier values stay.
    if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0) return;
    SDL_GetWindowPosition(win, &windowed.x, &windowed.y);
    SDL_GetWindowSize(win, &windowed.width, &windowed.height);
}

// Appends to `out` without clearing it. Once a quit event has come, this and every later call
// return false, though the rest of the queue is still drained.
bool Display::PollEvents(std::vector<PlatformEvent>& out) {
    if (headless) return !quit;
    SDL_Window* win = window->Window();
    const PixelSize px = window->DrawableSize();
    const FrameRect frame = window->Frame();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(win, &ww, &wh);
    // mouse coordinates come in window points; drawing is in pixels (they differ on high-DPI screens), and
    // the game sees its own frame inside the border
    const float sx = ww > 0 ? static_cast<float>(px.width) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(px.height) / static_cast<float>(wh) : 1.0f;
    // Takes window pixels and gives frame pixels. With a 540-point window drawn at 1080 pixels and
    // a frame starting at x = 30, a mouse x of 100 becomes 100 * 2 - 30 = 170.
    auto toFrame = [&](float x, float y) {
        return Vec2{x - static_cast<float>(frame.x), y - static_cast<float>(frame.y)};
    };
    auto mouse = [&](int x, int y) { return toFrame(static_cast<float>(x) * sx, static_cast<float>(y) * sy); };
    // The last valid pixel is width - 1, so a frame 1000 wide clamps x to 999. The inner max keeps
    // the upper bound from falling below zero, as std::clamp requires low <= high.
    auto clampToScreen = [&](Vec2 p) {
        return Vec2{std::clamp(p.x, 0.0f, static_cast<float>(std::max(frame.width - 1, 0))),
                    std::clamp(p.y, 0.0f, static_cast<float>(std::max(frame.height - 1, 0)))};
    };
    auto pointer = [&](PlatformEvent::Kind kind, PlatformEvent::Device dev, long long id, Vec2 p) {
        PlatformEvent e;
        e.kind = kind;
        e.device = dev;
        e.pointerId = id;
        e.position = p;
        out.push_back(e);
    };
    // Ends a mouse press: reports the release and gives up the capture taken on the button press.
    auto release = [&](PlatformEvent::Device dev, long long id, Vec2 p) {
        // a release past the edge (the capture keeps it coming) lands on the screen
        lastPointer = clampToScreen(p);
        pointer(PlatformEvent::Kind::PointerUp, dev, id, lastPointer);
        if (pointerHeld) SDL_CaptureMouse(SDL_FALSE);
        pointerHeld = false;
    };
    auto simple = [&](PlatformEvent::Kind kind) {
        PlatformEvent e;
        e.kind = kind;
        e.position = lastPointer;
        out.push_back(e);
    };
    // The release may go to another window once focus is gone, so the press is dropped here. No
    // PointerUp is sent; the receiver has to end a running drag on FocusLost.
    auto focusLost = [&] {
        if (pointerHeld) SDL_CaptureMouse(SDL_FALSE);
        pointerHeld = false;
        simple(PlatformEvent::Kind::FocusLost);
    };

    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT:
            quit = true;
            simple(PlatformEvent::Kind::Quit);
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            // SDL sends this for resizes by the user and by the program alike, so the size set in
            // SetFullscreen is reported too.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                NoteWindowedPlacement();
                simple(PlatformEvent::Kind::Resized);
                break;
            case SDL_WINDOWEVENT_MOVED: NoteWindowedPlacement(); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED: // not "hidden": making a renderer may hide and show the window
                focusLost();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: simple(PlatformEvent::Kind::FocusGained); break;
            case SDL_WINDOWEVENT_RESTORED:
                // a restore without focus (another window stays in front) is still in the background
                if ((SDL_GetWindowFlags(win) & SDL_WINDOW_INPUT_FOCUS) != 0) simple(PlatformEvent::Kind::FocusGained);
                break;
            default: break;
            }
            break;
        case SDL_KEYDOWN: {
            // Key repeat would otherwise flip full screen back and forth while F11 is held.
            if (ev.key.repeat != 0) break;
            const SDL_Keycode key = ev.key.keysym.sym;
            const bool alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                ToggleFullscreen();
            } else if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
                PlatformEvent e;
                e.kind = PlatformEvent::Kind::KeyDown;
                e.key = PlatformEvent::Key::Escape;
                out.push_back(e);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches. Those are skipped here and in the two
            // cases below, since the finger events already report them.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            lastPointer = mouse(ev.button.x, ev.button.y);
            // keep getting motion and the release while the drag leaves the window
            if (SDL_CaptureMouse(SDL_TRUE) != 0) Log::Debug("mouse capture unavailable: {}", SDL_GetError());
            // Set even if the capture failed, as the button is down either way.
            pointerHeld = true;
            pointer(PlatformEvent::Kind::PointerDown, PlatformEvent::Device::Mouse, 0, lastPointer);
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            release(PlatformEvent::Device::Mouse, 0, mouse(ev.button.x, ev.button.y));
            break;
        // Moves are reported with or without a button held, so the receiver also sees hovering.
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            lastPointer = mouse(ev.motion.x, ev.motion.y);
            pointer(PlatformEvent::Kind::PointerMove, PlatformEvent::Device::Mouse, 0, lastPointer);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // finger positions are 0..1 over the whole window
            const Vec2 p =
                toFrame(ev.tfinger.x * static_cast<float>(px.width), ev.tfinger.y * static_cast<float>(px.height));
            // Fingers keep SDL's own id, which lets the receiver follow several touches at once,
            // while the mouse uses 0.
            const long long id = static_cast<long long>(ev.tfinger.fingerId);
            if (ev.type == SDL_FINGERDOWN) {
                lastPointer = p;
                pointer(PlatformEvent::Kind::PointerDown, PlatformEvent::Device::Touch, id, p);
            } else if (ev.type == SDL_FINGERMOTION) {
                lastPointer = p;
                pointer(PlatformEvent::Kind::PointerMove, PlatformEvent::Device::Touch, id, p);
            } else {
                // Clamped like a mouse release, but without going through `release`, because a
                // finger takes no mouse capture and must not end one.
                pointer(PlatformEvent::Kind::PointerUp, PlatformEvent::Device::Touch, id, clampToScreen(p));
            }
            break;
        }
        default: break;
        }
    }
    return !quit;
}

} // namespace figura::engine

#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRenderer.h"

#include <cstdint>
#include <vector>

namespace figura::engine {

class Canvas;
class Component;
class GameObject;
class Graphic;
class IDragHandler;
class IPointerHandler;
struct UiPointerEvent;
class Scene;

/// One element under a screen point.
struct RaycastHit {
    GameObject* object = nullptr; ///< the hit element's object; check its Layer() to filter
    Graphic* graphic = nullptr;
    int canvasSortOrder = 0;
};

/// The primary pointer as the event system reads it (screen pixels, y down).
struct PointerSample {
    Vec2 position{};
    bool down = false;
    /// Press and release inside one frame are kept apart by these (a quick tap).
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
};

/// Interface layout, the pointer ray cast and pointer dispatch. Add it after the input system: in
/// PreUpdate it lays out every canvas, reads the pointer and sends press, release, click and drag to the
/// elements, before any component's update. Main thread only.
class EventSystem : public SceneSystem {
public:
    EventSystem();
    ~EventSystem() override;

    /// Pixels the pointer must move before a press becomes a drag.
    float dragThreshold = 10.0f;

    /// Screen size in pixels used for layout when no render device reports one.
    void SetScreenSize(Vec2 pixels) { screen = pixels; }
    [[nodiscard]] Vec2 ScreenSize() const { return screen; }

    /// Feeds the pointer for the next PreUpdate instead of the input system (tests, scripted input).
    void InjectPointer(const PointerSample& sample);

    /// Every raycast target under the point, top first. The buffer is reused: valid until the next call.
    const std::vector<RaycastHit>& RaycastAll(Vec2 screenPos);
    /// The top element under the point, or a hit with a null object.
    [[nodiscard]] RaycastHit Raycast(Vec2 screenPos);
    /// The pointer (as of this frame's PreUpdate) is over an interface element.
    [[nodiscard]] bool IsPointerOverUI() const { return overUi; }
    [[nodiscard]] bool IsPointerOverUI(Vec2 screenPos);
    /// This frame's press landed on an interface element: world input should ignore it.
    [[nodiscard]] bool PointerDownOverUI() const { return downOverUi; }
    /// The current press (from its start until release) began on an interface element.
    [[nodiscard]] bool PointerCapturedByUI() const { return captured; }
    [[nodiscard]] const PointerSample& Pointer() const { return pointer; }

    /// Lays out all canvases now (the render pass does it again before drawing).
    void Layout();
    [[nodiscard]] const UiLayout& CurrentLayout() const { return layout; }
    /// Draws canvases (fonts and mesh buffers live here).
    [[nodiscard]] UiRenderer& Renderer() { return renderer; }
    /// Canvases sorted for drawing.
    [[nodiscard]] const std::vector<Canvas*>& Canvases();

    void PreUpdate(Scene& scene) override;
    void OnObjectDestroyed(GameObject& obj) override;

    /// Called by Canvas on enable and disable.
    void AddCanvas(Canvas& c);
    void RemoveCanvas(Canvas& c);

private:
    struct HandlerRef {
        ObjectRef object;
        uint32_t serial = 0;
        [[nodiscard]] bool IsSet() const { return serial != 0; }
    };
    void ReadPointer(Scene& scene);
    void Press();
    void Move();
    void Release();
    static IPointerHandler* Resolve(const HandlerRef& ref);
    static IDragHandler* ResolveDrag(const HandlerRef& ref);
    static HandlerRef FindPointerHandler(GameObject* from, bool interactable);
    static HandlerRef FindDragHandler(GameObject* from);
    [[nodiscard]] UiPointerEvent MakeEvent() const;
    void SortCanvases();

    Scene* scene = nullptr;
    Vec2 screen{540.0f, 960.0f};
    std::vector<Canvas*> canvases;
    bool canvasesDirty = true;
    bool scanned = false;
    UiLayout layout;
    UiRenderer renderer;
    std::vector<RaycastHit> hits;

    PointerSample pointer{};
    PointerSample injected{};
    bool hasInjected = false;
    bool wasDown = false;
    bool overUi = false;
    bool downOverUi = false;
    bool captured = false;
    bool dragging = false;
    Vec2 pressPosition{};
    Vec2 lastPosition{};
    ObjectRef pressedObject;
    HandlerRef pressHandler{};
    HandlerRef dragHandler{};
};

} // namespace figura::engine

#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace figura::engine {

class Canvas;
class CanvasGroup;
class GameObject;
class Graphic;
class RectTransform;

/// One drawable element as the layout pass found it, in draw order.
struct UiElement {
    Graphic* graphic = nullptr;
    RectTransform* rect = nullptr;
    int canvasSortOrder = 0;
    float alpha = 1.0f;         ///< canvas groups' alpha product
    bool interactable = true;   ///< every canvas group above allows interaction
    bool blocksRaycasts = true; ///< every canvas group above blocks rays
};

/// Lays out the active interface trees of the given canvases and lists their graphics in draw order:
/// canvases in the order given, each tree depth first (parent before children, children in sibling order).
class UiLayout {
public:
    /// `canvases` must already be sorted; nested canvases are laid out as part of their root's tree.
    void Build(const std::vector<Canvas*>& canvases, Vec2 screen);
    [[nodiscard]] const std::vector<UiElement>& Elements() const { return elements; }

    /// Lays out one element (and its ancestors) now, for code that needs a size before the next pass.
    static void LayoutChain(RectTransform& rect, Vec2 screen);

private:
    struct Frame {
        Mat23 toScreen{};
        Vec2 size{};
        Rect clip{};
        bool clipped = false;
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
        float canvasScale = 1.0f;
    };
    /// The interface components of one object, found once and reused while its component list is unchanged.
    struct Node {
        uint32_t generation = 0;
        uint64_t stamp = 0;
        RectTransform* rect = nullptr;
        Graphic* graphic = nullptr;
        CanvasGroup* group = nullptr;
    };
    static Frame CanvasFrame(const Canvas& canvas, Vec2 screen);
    static Frame Apply(GameObject& obj, RectTransform* rt, CanvasGroup* group, const Frame& parent);
    static Frame FrameOf(GameObject& obj, Vec2 screen);
    const Node& NodeOf(GameObject& obj);
    void Visit(GameObject& obj, const Frame& parent, int sortOrder, bool isRoot);

    std::vector<UiElement> elements;
    std::vector<Node> nodes; // by object slot index
};

} // namespace figura::engine

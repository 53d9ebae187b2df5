/*
 * Computes where interface elements land on screen and lists the graphics to draw. Build starts a
 * Frame for each enabled root canvas, and Visit hands it down the tree: Apply derives an object's
 * own Frame from its parent's and writes the geometry into the RectTransform. Parents must come
 * first, because anchors, matrices, clip and alpha all build on the parent's values. LayoutChain
 * runs the same calculation for one object and its ancestors, without touching the element list.
 */
#include "engine/ui/UiLayout.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace figura::engine {

namespace {

// Rects that do not overlap give zero size, not a negative one: spans 0..10 and 20..30 yield x 20
// and width max(0, 10 - 20) = 0.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// A nested canvas is reached by the walk from its root, so starting at it as well would list its
// graphics twice.
bool IsRootCanvas(const Canvas& c) {
    for (const GameObject* p = c.Owner().Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

} // namespace

UiLayout::Frame UiLayout::CanvasFrame(const Canvas& canvas, Vec2 screen) {
    const float s = canvas.ScaleFactor(screen);
    Frame f;
    // canvas space is y up from the screen's bottom-left; the screen is y down from its top-left
    f.toScreen = {s, 0.0f, 0.0f, -s, 0.0f, screen.y};
    // A 1920x1080 screen at scale 2 is 960x540 units; y 540 maps to 1080 - 2 * 540 = 0, the top
    // row.
    f.size = {screen.x / s, screen.y / s};
    f.canvasScale = s;
    return f;
}

// The returned reference lasts only until the table grows, which a call for another object can
// cause.
const UiLayout::Node& UiLayout::NodeOf(GameObject& obj) {
    // serials are never reused, so any change to the component list changes the stamp
    const auto& comps = obj.Components();
    uint64_t stamp = comps.size();
    for (const auto& c : comps) stamp = stamp * 1000003u + c->Serial();
    const ObjectId id = obj.Id();
    if (id.index >= nodes.size()) nodes.resize(id.index + 1);
    Node& n = nodes[id.index];
    // The generation tells apart objects that used the same slot one after another; the stamp
    // catches added, removed or reordered components, which would leave the stored pointers out of
    // date.
    if (n.generation == id.generation && n.stamp == stamp) return n;
    n.generation = id.generation;
    n.stamp = stamp;
    n.rect = obj.GetComponent<RectTransform>();
    n.graphic = obj.GetComponent<Graphic>();
    n.group = obj.GetComponent<CanvasGroup>();
    return n;
}

UiLayout::Frame UiLayout::Apply(GameObject& obj, RectTransform* rt, CanvasGroup* group, const Frame& parent) {
    Frame f = parent;
    if (group && group->IsActiveAndEnabled()) {
        f.alpha *= Clamp01(group->alpha);
        f.interactable = f.interactable && group->interactable;
        f.blocksRaycasts = f.blocksRaycasts && group->blocksRaycasts;
    }
    // Without a rect, children are laid out against the nearest rect above, while the group's
    // alpha and flags still apply.
    if (!rt) return f;

    const Vec2 aMin = Mul(rt->anchorMin, parent.size);
    const Vec2 aMax = Mul(rt->anchorMax, parent.size);
    // Anchors are fractions of the parent. With anchors 0 and 1, a parent width of 300 and a
    // sizeDelta of -20, the width is 280; with equal anchors, sizeDelta is the size itself.
    Vec2 size = aMax - aMin + rt->sizeDelta;
    if (!IsFinite(size) || size.x < 0.0f || size.y < 0.0f) {
        // Logged once per rect, since layout runs over and over.
        if (!rt->sizeWarned)
            Log::Warn("interface element \"{}\": rect size {}x{} is not usable; drawn and hit as empty", obj.Path(),
                      size.x, size.y);
        rt->sizeWarned = true;
        if (!IsFinite(size)) size = {};
    }
    size = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
    Vec2 pivotPos = aMin + Mul(aMax - aMin, rt->pivot) + rt->anchoredPosition + obj.transform.LocalPosition();
    if (!IsFinite(pivotPos)) pivotPos = {};
    const Vec2 p = Mul(size, rt->pivot);
    // Shifting by the pivot first makes rotation and scale turn about it while local (0, 0) stays
    // the lower-left corner. For width 100, pivot 0.5 and pivotPos 150, local 0 lands at 100 and
    // local 100 at 200.
    const Mat23 local = Mat23::FromTRS(pivotPos, obj.transform.LocalRotation(), obj.transform.LocalScale()) *
                        Mat23{1.0f, 0.0f, 0.0f, 1.0f, -p.x, -p.y};
    f.toScreen = parent.toScreen * local;
    f.size = size;

    rt->size = size;
    rt->toScreen = f.toScreen;
    const float det = f.toScreen.a * f.toScreen.d - f.toScreen.b * f.toScreen.c;
    // a collapsed rect (zero size or scale) must not invert to something that hits everywhere
    const bool degenerate = std::fabs(det) < 1e-9f || size.x <= 0.0f || size.y <= 0.0f;
    // The degenerate matrix sends every screen point to (-1, -1), outside a rect that starts at
    // (0, 0).
    rt->fromScreen = degenerate ? Mat23{0.0f, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f} : f.toScreen.Inverse();
    // All four corners are needed because a rotated rect's screen bounds can come from any of
    // them.
    const Vec2 c0 = f.toScreen.Apply({0.0f, 0.0f}), c1 = f.toScreen.Apply({size.x, 0.0f});
    const Vec2 c2 = f.toScreen.Apply({0.0f, size.y}), c3 = f.toScreen.Apply(size);
    const float x0 = std::min({c0.x, c1.x, c2.x, c3.x}), x1 = std::max({c0.x, c1.x, c2.x, c3.x});
    const float y0 = std::min({c0.y, c1.y, c2.y, c3.y}), y1 = std::max({c0.y, c1.y, c2.y, c3.y});
    rt->screenRect = {x0, y0, x1 - x0, y1 - y0};
    // An element is clipped by its ancestors only; its own clipChildren affects just the Frame
    // returned for its children.
    rt->clip = parent.clip;
    rt->clipped = parent.clipped;
    // The length of the transformed x axis, so rotation alone does not change it.
    rt->pixelsPerUnit = std::sqrt(f.toScreen.a * f.toScreen.a + f.toScreen.b * f.toScreen.b);
    rt->canvasScale = f.canvasScale;
    if (rt->clipChildren) {
        f.clip = f.clipped ? Intersect(f.clip, rt->screenRect) : rt->screenRect;
        f.clipped = true;
    }
    return f;
}

void UiLayout::Visit(GameObject& obj, const Frame& parent, int sortOrder, bool isRoot) {
    if (!obj.ActiveInHierarchy()) return;
    const Node node = NodeOf(obj); // a copy: visiting children may grow the node table
    RectTransform* rt = node.rect && node.rect->IsActiveAndEnabled() ? node.rect : nullptr;
    // Culling skips the whole subtree, whose rects keep their last geometry.
    if (rt && rt->culled) return;
    Frame f = parent;
    if (isRoot) {
        if (auto* g = node.group; g && g->IsActiveAndEnabled()) {
            f.alpha *= Clamp01(g->alpha);
            f.interactable = g->interactable;
            f.blocksRaycasts = g->blocksRaycasts;
        }
        // The root rect takes its size and matrix from the canvas; its own anchors and transform
        // are not used.
        if (rt) {
            rt->size = f.size;
            rt->toScreen = f.toScreen;
            rt->fromScreen = f.toScreen.Inverse();
            rt->screenRect = {0.0f, 0.0f, f.size.x * f.toScreen.a, -f.size.y * f.toScreen.d};
            rt->clipped = false;
            rt->pixelsPerUnit = f.toScreen.a;
            rt->canvasScale = f.canvasScale;
        }
    } else {
        f = Apply(obj, rt, node.group, parent);
    }
    // A graphic without an enabled rect is not listed, but its children are still visited.
    if (Graphic* g = node.graphic; g && rt && g->IsActiveAndEnabled())
        elements.push_back({g, rt, sortOrder, f.alpha, f.interactable, f.blocksRaycasts});
    for (GameObject* child : obj.Children()) Visit(*child, f, sortOrder, false);
}

void UiLayout::Build(const std::vector<Canvas*>& canvases, Vec2 screen) {
    elements.clear();
    for (Canvas* c : canvases) {
        if (!c->IsActiveAndEnabled() || !IsRootCanvas(*c)) continue;
        // Elements of nested canvases carry the root's sort order.
        Visit(c->Owner(), CanvasFrame(*c, screen), c->sortOrder, true);
    }
}

// Recurses up to a root canvas or a parentless object, then applies each level on the way back
// down. Unlike Visit, it does not check for inactive or culled objects, so those get a size too.
UiLayout::Frame UiLayout::FrameOf(GameObject& obj, Vec2 screen) {
    if (auto* c = obj.GetComponent<Canvas>(); c && IsRootCanvas(*c)) {
        Frame f = CanvasFrame(*c, screen);
        if (auto* rt = obj.GetComponent<RectTransform>()) {
            rt->size = f.size;
            rt->toScreen = f.toScreen;
            rt->fromScreen = f.toScreen.Inverse();
        }
        return f;
    }
    if (!obj.Parent()) {
        // not under a canvas: lay out against the screen at one pixel per unit
        Frame root;
        root.toScreen = {1.0f, 0.0f, 0.0f, -1.0f, 0.0f, screen.y};
        root.size = screen;
        return Apply(obj, obj.GetComponent<RectTransform>(), obj.GetComponent<CanvasGroup>(), root);
    }
    return Apply(obj, obj.GetComponent<RectTransform>(), obj.GetComponent<CanvasGroup>(),
                 FrameOf(*obj.Parent(), screen));
}

// The returned Frame is not needed: the result is what Apply wrote into the rects.
void UiLayout::LayoutChain(RectTransform& rect, Vec2 screen) { (void)FrameOf(rect.Owner(), screen); }

} // namespace figura::engine

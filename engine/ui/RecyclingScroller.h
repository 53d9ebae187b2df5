#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/ui/CellViewTemplate.h"
#include "engine/ui/ListenerList.h"
#include "engine/ui/PointerHandler.h"

#include <functional>
#include <vector>

namespace figura::engine {

template <class T> class ComponentBindings;
class CellView;
class IScrollerDataSource;
class RectTransform;

/// What happens past the ends of the list.
enum class ScrollEdge { Elastic = 0, Clamped = 1 };

/// A vertical list that makes views only for the cells in sight (plus lookAhead) and reuses them as the
/// content scrolls. Views waiting for reuse stay active but culled (not laid out, drawn or hit). Lives on the viewport
/// object (a RectTransform, clipping its children); the content object below it is made on Awake unless configured.
/// Cell 0 is at the top. Position is in canvas units scrolled down from the top (0 .. ScrollSize()).
class RecyclingScroller : public Component, public IDragHandler {
public:
    ObjectRef content;
    float spacing = 0.0f;
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    /// Extra distance above and below the viewport whose cells get views too (canvas units).
    float lookAhead = 50.0f;
    ScrollEdge edge = ScrollEdge::Elastic;
    /// Seconds an elastic overshoot takes to settle.
    float elasticity = 0.1f;
    bool inertia = true;
    /// Fraction of the velocity left after one second of coasting.
    float decelerationRate = 0.135f;
    /// Raised when a drag starts (configured calls, then code listeners).
    EventList onBeginDrag;
    ListenerList<> beginDragListeners;
    /// Raised whenever the position changes, with the normalized position.
    ListenerList<float> valueChanged;

    /// Non-owning; a data source that is a Component is dropped when it dies.
    void SetDataSource(IScrollerDataSource* source);
    [[nodiscard]] IScrollerDataSource* DataSource() const;

    /// Re-reads the cell count and sizes, recycles every view and places the list at
    /// scrollPositionFactor (0 top .. 1 bottom).
    void ReloadData(float scrollPositionFactor = 0.0f);
    /// Refills the views in sight without changing sizes.
    void RefreshActiveCells();

    /// A view made from `tmpl`: a recycled one when free, else a new one. Null with a log line on failure.
    CellView* GetCellView(const CellViewTemplate& tmpl);
    template <class T> T* GetCellView(const CellViewTemplate& tmpl) { return dynamic_cast<T*>(GetCellView(tmpl)); }

    /// Scrolls so that the point at cellOffset (0 top .. 1 bottom of the cell) sits at scrollerOffset
    /// (0 top .. 1 bottom of the viewport), clamped to the list. useSpacing widens the cell by the spacing
    /// around it. A tweenTime above 0 glides there; onComplete runs when it arrives.
    void JumpToCell(int cellIndex, float scrollerOffset = 0.0f, float cellOffset = 0.0f, bool useSpacing = true,
                    float tweenTime = 0.0f, std::function<void()> onComplete = {});

    [[nodiscard]] float ScrollPosition() const { return position; }
    void SetScrollPosition(float units);
    /// 0 at the top, 1 at the bottom (0 when everything fits).
    [[nodiscard]] float NormalizedPosition() const;
    void SetNormalizedPosition(float t);
    /// Largest position (content height minus viewport, never below 0).
    [[nodiscard]] float ScrollSize() const;
    [[nodiscard]] float ViewportSize() const;
    [[nodiscard]] float ContentSize() const { return contentSize; }
    [[nodiscard]] float Velocity() const { return velocity; }
    [[nodiscard]] bool IsDragging() const { return dragging; }

    [[nodiscard]] int NumberOfCells() const { return static_cast<int>(cellSizes.size()); }
    /// Top of the cell from the top of the content (canvas units).
    [[nodiscard]] float CellPosition(int cellIndex) const;
    /// The view showing the cell, or null when it is not in sight.
    [[nodiscard]] CellView* ActiveView(int cellIndex) const;
    [[nodiscard]] int ActiveViewCount() const { return static_cast<int>(active.size()); }
    /// Views ever made (in sight plus pooled).
    [[nodiscard]] int CreatedViewCount() const { return created; }
    /// First and last cell in sight (plus lookAhead); -1 when empty.
    [[nodiscard]] int FirstVisibleCell() const { return firstVisible; }
    [[nodiscard]] int LastVisibleCell() const { return lastVisible; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    void OnInitializeDrag(const UiPointerEvent& e) override;
    void OnBeginDrag(const UiPointerEvent& e) override;
    void OnDrag(const UiPointerEvent& e) override;
    void OnEndDrag(const UiPointerEvent& e) override;

    static void RegisterBindings(ComponentBindings<RecyclingScroller>& b);

private:
    struct LiveView {
        int cell;
        ComponentRef<CellView> view;
    };
    struct PooledView {
        uint32_t templateId;
        ComponentRef<CellView> view;
    };
    [[nodiscard]] RectTransform* Viewport() const;
    [[nodiscard]] RectTransform* Content();
    void EnsureLayout();
    void Recycle(size_t activeIndex);
    void ApplyPosition();
    void UpdateVisible();
    [[nodiscard]] float Overshoot(float pos) const;
    [[nodiscard]] float PixelsPerUnit() const;

    IScrollerDataSource* source = nullptr;
    ComponentRef<Component> sourceRef; // liveness of a component data source
    bool sourceIsComponent = false;
    std::vector<float> cellSizes;
    std::vector<float> cellStarts;
    std::vector<LiveView> active;
    std::vector<PooledView> pool;
    float contentSize = 0.0f;
    float position = 0.0f;
    float velocity = 0.0f;
    float lastNotified = -1.0f;
    int created = 0;
    int firstVisible = -1;
    int lastVisible = -1;
    bool refreshing = false;

    bool dragging = false;
    float dragStartPosition = 0.0f;
    float dragStartPointerY = 0.0f;
    float previousPosition = 0.0f;

    bool tweening = false;
    float tweenFrom = 0.0f;
    float tweenTo = 0.0f;
    float tweenTime = 0.0f;
    float tweenElapsed = 0.0f;
    std::function<void()> tweenDone;
};

} // namespace figura::engine

/*
 * Drives a vertical list that keeps views only for cells near the viewport. ReloadData asks the
 * data source for the count and sizes and builds the tables that later lookups search, so it must
 * run before there is anything to scroll or jump to. Drags, tweens, inertia and the setters change
 * position and go through ApplyPosition, which moves the content, refreshes the window and reports
 * the normalized position. Position counts units scrolled down from the top and may leave
 * 0..ScrollSize while the edge is elastic. The active list stays sorted by cell index, which
 * UpdateVisible relies on.
 */
#include "engine/ui/RecyclingScroller.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/CellView.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/IScrollerDataSource.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

// Cells are laid out top-down in content units: cellStarts[i] is the top of cell i. Every position change
// recomputes the window [position - lookAhead, position + viewport + lookAhead]; views of cells that left
// it go back to a per-template pool, and cells that entered it ask the data source for a view,
// which normally comes straight out of that pool. Nothing is allocated once the pool holds enough views.

namespace figura::engine {

namespace {
// A count above this is treated as zero cells, not cut down to the limit.
constexpr int MAX_CELLS = 1'000'000;

// Maps a drag past the edge to a smaller visible overshoot that approaches viewSize but never
// reaches it. In a 550 unit viewport, 1000 units of overshoot give (1 - 1/2) * 550 = 275. The sign
// is kept, so it serves both ends.
float RubberDelta(float overshoot, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    const float r = (1.0f - 1.0f / (std::fabs(overshoot) * 0.55f / viewSize + 1.0f)) * viewSize;
    return overshoot < 0.0f ? -r : r;
}
} // namespace

// The scroller's own object is the viewport and clips its children. The content hangs from the
// viewport's top edge at full width, so a positive y offset lifts it and brings lower cells into
// view. These layout values are overwritten even on a content object that was already assigned.
void RecyclingScroller::Awake() {
    active.reserve(16);
    pool.reserve(16);
    RectTransform* vp = Viewport();
    if (!vp) vp = &Owner().AddComponent<RectTransform>();
    vp->clipChildren = true;
    if (!content.Get()) {
        GameObject& c = GetScene().CreateObject("Content", &Owner());
        content = c.Ref();
    }
    RectTransform* ct = Content();
    ct->anchorMin = {0.0f, 1.0f};
    ct->anchorMax = {1.0f, 1.0f};
    ct->pivot = {0.5f, 1.0f};
    ct->sizeDelta = {0.0f, contentSize};
    ct->anchoredPosition = {0.0f, position};
}

RectTransform* RecyclingScroller::Viewport() const { return GetComponent<RectTransform>(); }

RectTransform* RecyclingScroller::Content() {
    GameObject* c = content.Get();
    if (!c) return nullptr;
    RectTransform* rt = c->GetComponent<RectTransform>();
    return rt ? rt : &c->AddComponent<RectTransform>();
}

// A source that is also a component is tracked through a ref, so DataSource can return null once
// it is gone. Any other source is kept as a bare pointer and must outlive its use here.
void RecyclingScroller::SetDataSource(IScrollerDataSource* s) {
    source = s;
    auto* comp = dynamic_cast<Component*>(s);
    sourceIsComponent = comp != nullptr;
    sourceRef = ComponentRef<Component>(comp);
}

IScrollerDataSource* RecyclingScroller::DataSource() const {
    if (sourceIsComponent && !sourceRef.Get()) return nullptr;
    return source;
}

float RecyclingScroller::ViewportSize() const {
    const RectTransform* vp = Viewport();
    return vp ? vp->Size().y : 0.0f;
}

// Zero when the content fits the viewport, which pins the list to the top.
float RecyclingScroller::ScrollSize() const { return std::max(0.0f, contentSize - ViewportSize()); }

// Overshoot is hidden from callers: the result stays in 0..1, and is 0 when there is nothing to
// scroll.
float RecyclingScroller::NormalizedPosition() const {
    const float s = ScrollSize();
    return s > 0.0f ? Clamp01(position / s) : 0.0f;
}

void RecyclingScroller::SetNormalizedPosition(float t) { SetScrollPosition(Clamp01(t) * ScrollSize()); }

// A direct set cancels both fling and tween, otherwise the next Update would move the list away
// again.
void RecyclingScroller::SetScrollPosition(float units) {
    if (!std::isfinite(units)) units = 0.0f;
    position = std::clamp(units, 0.0f, ScrollSize());
    velocity = 0.0f;
    tweening = false;
    ApplyPosition();
}

float RecyclingScroller::CellPosition(int cellIndex) const {
    if (cellIndex < 0 || cellIndex >= NumberOfCells()) return 0.0f;
    return cellStarts[static_cast<size_t>(cellIndex)];
}

// Scans only the cells in the window; a cell outside it, or one whose view has been destroyed,
// gives null.
CellView* RecyclingScroller::ActiveView(int cellIndex) const {
    for (const LiveView& a : active)
        if (a.cell == cellIndex) return a.view.Get();
    return nullptr;
}

// Used as a divisor in OnDrag, so a scale of zero or nearly zero is replaced by 1.
float RecyclingScroller::PixelsPerUnit() const {
    const RectTransform* vp = Viewport();
    const float ppu = vp ? vp->PixelsPerUnit() : 1.0f;
    return ppu > 1e-6f ? ppu : 1.0f;
}

// Forces a layout of the viewport when it has no height yet, as when data is loaded before the
// first layout pass. Without a height, ScrollSize would equal the whole content size and the
// window would be too short. A viewport that already has a height is left alone.
void RecyclingScroller::EnsureLayout() {
    RectTransform* vp = Viewport();
    if (!vp || vp->Size().y > 0.0f) return;
    const EventSystem* es = GetScene().GetSystem<EventSystem>();
    UiLayout::LayoutChain(*vp, es ? es->ScreenSize() : Vec2{540.0f, 960.0f});
}

void RecyclingScroller::ReloadData(float scrollPositionFactor) {
    // UpdateVisible is walking the active list and the cell tables at this point; a reload would
    // change both underneath it.
    if (refreshing) {
        Log::Warn("scroller \"{}\": ReloadData from inside GetCellView ignored", Owner().Path());
        return;
    }
    // Runs backwards because Recycle erases the entry from active.
    for (size_t i = active.size(); i-- > 0;) Recycle(i);
    cellSizes.clear();
    cellStarts.clear();
    IScrollerDataSource* src = DataSource();
    int n = src ? src->GetNumberOfCells(*this) : 0;
    if (n < 0 || n > MAX_CELLS) {
        Log::Warn("scroller \"{}\": data source gave {} cells; using 0", Owner().Path(), n);
        n = 0;
    }
    cellSizes.reserve(static_cast<size_t>(n));
    cellStarts.reserve(static_cast<size_t>(n));
    float y = paddingTop;
    int badSizes = 0;
    for (int i = 0; i < n; ++i) {
        float s = src->GetCellViewSize(*this, i);
        if (!std::isfinite(s) || s < 0.0f) {
            ++badSizes;
            s = 0.0f;
        }
        // Spacing goes between cells only. With paddingTop 10, spacing 5, paddingBottom 10 and
        // sizes 100 and 50, the starts are 10 and 115 and the content is 175 high.
        if (i > 0) y += spacing;
        cellStarts.push_back(y);
        cellSizes.push_back(s);
        y += s;
    }
    if (badSizes > 0) Log::Warn("scroller \"{}\": {} cell sizes were not usable; shown as 0", Owner().Path(), badSizes);
    contentSize = y + paddingBottom;
    if (RectTransform* ct = Content()) ct->sizeDelta = {0.0f, contentSize};
    // Must come before ScrollSize is used below, since that needs the viewport's height.
    EnsureLayout();
    velocity = 0.0f;
    tweening = false;
    const float f = std::isfinite(scrollPositionFactor) ? Clamp01(scrollPositionFactor) : 0.0f;
    position = f * ScrollSize();
    previousPosition = position;
    ApplyPosition();
}

void RecyclingScroller::RefreshActiveCells() {
    // hand every cell in sight back to the data source so it refills from current data
    for (size_t i = active.size(); i-- > 0;) Recycle(i);
    UpdateVisible();
}

// Looks for a pooled view with the same template id, newest first, and creates one only when none
// is left. A reused view still holds its old contents, so the caller has to fill it again.
CellView* RecyclingScroller::GetCellView(const CellViewTemplate& tmpl) {
    const uint32_t id = tmpl.Id();
    for (size_t i = pool.size(); i-- > 0;) {
        if (pool[i].templateId != id) continue;
        CellView* v = pool[i].view.Get();
        // The entry leaves the pool before the view is checked, so refs to destroyed views are
        // dropped along the way.
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
        if (!v) continue; // destroyed while pooled
        if (auto* rt = v->GetComponent<RectTransform>()) rt->culled = false;
        return v;
    }
    GameObject* parent = content.Get();
    if (!parent) parent = &Owner();
    GameObject* obj = tmpl.Create(GetScene(), *parent);
    if (!obj) return nullptr;
    if (obj->Parent() != parent) obj->SetParent(parent, false);
    CellView* v = obj->GetComponent<CellView>();
    if (!v) {
        Log::Warn("scroller \"{}\": template \"{}\" made an object without a CellView; destroyed", Owner().Path(),
                  tmpl.Name());
        GetScene().Destroy(*obj);
        return nullptr;
    }
    // Recycle files the view under this id, which is how a later request for the same template
    // finds it.
    v->templateId = id;
    if (!obj->GetComponent<RectTransform>()) obj->AddComponent<RectTransform>();
    obj->SetActive(true);
    ++created;
    return v;
}

void RecyclingScroller::Recycle(size_t activeIndex) {
    // The ref is copied out because the erase destroys the entry. The entry is gone before
    // OnRecycled runs, so that hook sees a list without this view.
    ComponentRef<CellView> ref = active[activeIndex].view;
    active.erase(active.begin() + static_cast<std::ptrdiff_t>(activeIndex));
    CellView* v = ref.Get();
    if (!v) return;
    // Marks the view as free; UpdateVisible refuses a view whose index is still 0 or more.
    v->cellIndex = -1;
    v->OnRecycled();
    // culled rather than deactivated: reuse then costs no enable/disable pass
    if (auto* rt = v->GetComponent<RectTransform>()) rt->culled = true;
    pool.push_back({v->templateId, ref});
}

// Finds the first and last cell touching the window by binary search, recycles views outside it,
// then fills the missing cells in index order. With four 100 unit cells, no spacing or padding,
// position 150, a 200 unit viewport and no lookAhead, the window is 150..350 and cells 1 to 3 are
// shown.
void RecyclingScroller::UpdateVisible() {
    const int n = NumberOfCells();
    if (n == 0) {
        for (size_t i = active.size(); i-- > 0;) Recycle(i);
        firstVisible = lastVisible = -1;
        return;
    }
    const float top = position - lookAhead;
    const float bottom = position + ViewportSize() + lookAhead;
    // The cell before the first start beyond top is the one that may straddle it. If that cell
    // already ends at or above top, because top lies in a gap, the loop below steps on.
    auto it = std::upper_bound(cellStarts.begin(), cellStarts.end(), top);
    int first = std::max(0, static_cast<int>(it - cellStarts.begin()) - 1);
    while (first < n && cellStarts[first] + cellSizes[first] <= top && first < n - 1) ++first;
    // A cell starting exactly at bottom is left out.
    auto it2 = std::lower_bound(cellStarts.begin(), cellStarts.end(), bottom);
    int last = std::min(n - 1, static_cast<int>(it2 - cellStarts.begin()) - 1);
    if (last < first) last = first;
    firstVisible = first;
    lastVisible = last;

    for (size_t i = active.size(); i-- > 0;) {
        const int c = active[i].cell;
        // An entry whose view was destroyed is dropped here too, so its cell is requested again
        // below.
        if (c < first || c > last || !active[i].view.Get()) Recycle(i);
    }
    IScrollerDataSource* src = DataSource();
    if (!src) return;
    // Set while the data source is called, so that ReloadData can refuse to run from inside it.
    refreshing = true;
    size_t insertAt = 0;
    for (int c = first; c <= last; ++c) {
        while (insertAt < active.size() && active[insertAt].cell < c) ++insertAt;
        // Cells that stay in the window keep their view and are not refilled; RefreshActiveCells
        // is the way to force that.
        if (insertAt < active.size() && active[insertAt].cell == c) continue;
        CellView* v = src->GetCellView(*this, c, c);
        // No entry is stored for a null view, so the cell is asked for again on the next update of
        // the window.
        if (!v) continue;
        // The same view returned for two cells would be moved away from the first one.
        if (v->cellIndex >= 0) {
            Log::Warn("scroller \"{}\": view for cell {} is already showing cell {}; skipped", Owner().Path(), c,
                      v->cellIndex);
            continue;
        }
        v->cellIndex = c;
        if (v->templateId == 0) {
            // not from GetCellView: adopt it under the content
            if (GameObject* ct = content.Get(); ct && v->Owner().Parent() != ct) v->Owner().SetParent(ct, false);
        }
        RectTransform* rt = v->GetComponent<RectTransform>();
        if (!rt) rt = &v->Owner().AddComponent<RectTransform>();
        rt->anchorMin = {0.0f, 1.0f};
        rt->anchorMax = {1.0f, 1.0f};
        rt->pivot = {0.5f, 1.0f};
        // Negative because cell starts count downwards while local y points up.
        rt->anchoredPosition = {0.0f, -cellStarts[static_cast<size_t>(c)]};
        rt->sizeDelta = {0.0f, cellSizes[static_cast<size_t>(c)]};
        // Inserting at the walk position keeps active sorted, which the single forward pass over
        // it depends on.
        active.insert(active.begin() + static_cast<std::ptrdiff_t>(insertAt), LiveView{c, ComponentRef<CellView>(v)});
        ++insertAt;
    }
    refreshing = false;
}

void RecyclingScroller::ApplyPosition() {
    if (RectTransform* ct = Content()) ct->anchoredPosition = {0.0f, position};
    UpdateVisible();
    const float t = NormalizedPosition();
    // Listeners hear only real changes. Movement within the overshoot keeps the value at 0 or 1
    // and stays silent.
    if (t != lastNotified) {
        lastNotified = t;
        valueChanged.Invoke(t);
    }
}

// Signed distance past the nearest end: negative above the top, positive below the bottom, 0
// inside the range.
float RecyclingScroller::Overshoot(float pos) const {
    if (pos < 0.0f) return pos;
    const float max = ScrollSize();
    return pos > max ? pos - max : 0.0f;
}

// Lines up a point of the cell with a point of the viewport, both given as fractions. For a cell
// at 1000 of size 100 in a 400 unit viewport, offsets of 0.5 give 1000 + 50 - 200 = 850, which
// centres it. A positive time only starts a tween that Update carries out; otherwise the jump and
// the callback happen before this returns.
void RecyclingScroller::JumpToCell(int cellIndex, float scrollerOffset, float cellOffset, bool useSpacing, float time,
                                   std::function<void()> onComplete) {
    const int n = NumberOfCells();
    if (n == 0) {
        if (onComplete) onComplete();
        return;
    }
    if (cellIndex < 0 || cellIndex >= n) {
        Log::Warn("scroller \"{}\": jump to cell {} of {}; clamped", Owner().Path(), cellIndex, n);
        cellIndex = std::clamp(cellIndex, 0, n - 1);
    }
    EnsureLayout();
    float start = cellStarts[static_cast<size_t>(cellIndex)];
    float size = cellSizes[static_cast<size_t>(cellIndex)];
    // Widens the cell by half a gap on each side, so offsets 0 and 1 point to the middle of the
    // gaps.
    if (useSpacing) {
        start -= spacing * 0.5f;
        size += spacing;
    }
    float target = start + Clamp01(cellOffset) * size - Clamp01(scrollerOffset) * ViewportSize();
    // Cells near either end may not reach the requested place, because the list will not scroll
    // past its range.
    target = std::clamp(target, 0.0f, ScrollSize());
    velocity = 0.0f;
    if (time <= 0.0f || !std::isfinite(time)) {
        tweening = false;
        position = previousPosition = target;
        ApplyPosition();
        if (onComplete) onComplete();
        return;
    }
    tweening = true;
    tweenFrom = position;
    tweenTo = target;
    tweenTime = time;
    tweenElapsed = 0.0f;
    tweenDone = std::move(onComplete);
}

void RecyclingScroller::OnDisable() {
    // After this, OnDrag ignores further movement until a new drag begins.
    dragging = false;
    velocity = 0.0f;
}

// Advances one of drag speed tracking, tween, edge spring or inertia per frame, in that order of
// priority. A drag moves the list in OnDrag, so here it only has its speed measured for the fling
// after release.
void RecyclingScroller::Update() {
    const float dt = DeltaTime();
    if (dt <= 0.0f) return;
    const float before = position;
    if (dragging) {
        const float v = (position - previousPosition) / dt;
        // Blends towards the latest speed to even out jitter: a 0.02 s frame takes a fifth of the
        // new value. Holding the finger still lets the speed fade, so a late release does not
        // fling.
        velocity = Lerp(velocity, v, std::min(1.0f, dt * 10.0f));
    } else if (tweening) {
        tweenElapsed += dt;
        const float u = Clamp01(tweenElapsed / tweenTime);
        // Eases out: halfway through the time, three quarters of the distance is done.
        const float eased = 1.0f - (1.0f - u) * (1.0f - u);
        position = Lerp(tweenFrom, tweenTo, eased);
        if (u >= 1.0f) {
            tweening = false;
            position = tweenTo;
            ApplyPosition();
            previousPosition = position;
            // The callback is moved out first and nothing is touched after it, so it may start
            // another jump whose state then stands.
            if (auto done = std::move(tweenDone)) done();
            return;
        }
    } else {
        const float over = Overshoot(position);
        if (over != 0.0f && edge == ScrollEdge::Elastic) {
            // Exponential decay gives the same return at any frame rate. With elasticity 0.1 and a
            // 0.025 s frame, 100 units of overshoot shrink to about 37. Under half a unit it snaps
            // to the edge, which ends the spring.
            const float left = over * std::exp(-dt * 4.0f / std::max(0.01f, elasticity));
            position = position - over + (std::fabs(left) < 0.5f ? 0.0f : left);
            velocity = 0.0f;
        } else if (inertia && std::fabs(velocity) > 1.0f) {
            // decelerationRate is the share of speed left after one second: at 0.5, 1000 units per
            // second drop to 500, whatever the frame rate.
            velocity *= std::pow(Clamp01(decelerationRate), dt);
            position += velocity * dt;
            if (edge == ScrollEdge::Clamped && Overshoot(position) != 0.0f) velocity = 0.0f;
        } else {
            velocity = 0.0f;
        }
    }
    if (edge == ScrollEdge::Clamped) position = std::clamp(position, 0.0f, ScrollSize());
    previousPosition = position;
    // A list at rest skips the window update and so does not query the data source.
    if (position != before) ApplyPosition();
}

// A press alone halts a fling or tween, before it is known whether a drag follows.
void RecyclingScroller::OnInitializeDrag(const UiPointerEvent& e) {
    (void)e;
    velocity = 0.0f;
    tweening = false;
}

void RecyclingScroller::OnBeginDrag(const UiPointerEvent& e) {
    dragging = true;
    tweening = false;
    // OnDrag measures from this fixed start rather than adding up deltas, so the rubber band is
    // applied once to the full distance and does not compound.
    dragStartPosition = position;
    dragStartPointerY = e.position.y;
    previousPosition = position;
    onBeginDrag.Invoke();
    beginDragListeners.Invoke();
}

void RecyclingScroller::OnDrag(const UiPointerEvent& e) {
    if (!dragging) return;
    // screen y grows downwards, so moving the finger up scrolls further down the list
    float raw = dragStartPosition + (dragStartPointerY - e.position.y) / PixelsPerUnit();
    if (!std::isfinite(raw)) return;
    // For an elastic edge, raw - over is the edge itself, and the damped overshoot is added to it.
    // Other modes stop at the edge.
    const float over = Overshoot(raw);
    if (over != 0.0f)
        raw = edge == ScrollEdge::Elastic ? raw - over + RubberDelta(over, ViewportSize())
                                          : std::clamp(raw, 0.0f, ScrollSize());
    previousPosition = position;
    position = raw;
    ApplyPosition();
}

void RecyclingScroller::OnEndDrag(const UiPointerEvent& e) {
    (void)e;
    // The velocity is kept, so Update continues with inertia, or with the spring if the list was
    // let go past an elastic edge.
    dragging = false;
}

// Position is registered through State while the settings use Field; velocity and tween progress
// are not bound.
void RecyclingScroller::RegisterBindings(ComponentBindings<RecyclingScroller>& b) {
    b.Field<&RecyclingScroller::content>("content")
        .Field<&RecyclingScroller::spacing>("spacing")
        .Field<&RecyclingScroller::paddingTop>("paddingTop")
        .Field<&RecyclingScroller::paddingBottom>("paddingBottom")
        .Field<&RecyclingScroller::lookAhead>("lookAhead")
        .Field<&RecyclingScroller::edge>("edge")
        .Field<&RecyclingScroller::elasticity>("elasticity")
        .Field<&RecyclingScroller::inertia>("inertia")
        .Field<&RecyclingScroller::decelerationRate>("decelerationRate")
        .Field<&RecyclingScroller::onBeginDrag>("onBeginDrag")
        .State<&RecyclingScroller::position>("position")
        .Operation<&RecyclingScroller::SetNormalizedPosition>("SetNormalizedPosition");
}

} // namespace figura::engine

/*
 * Times one frame of a scrolling level list and reports how many heap allocations it makes. The
 * global new and delete are replaced by counting versions; Run reads the counter before and after
 * the timed loop, once a warm-up has created the views. ListScene holds the list on a backend that
 * draws nothing, and its Frame moves the scroll position, ticks and, if asked, renders. While
 * scrolling, the scroller asks LevelList for cells, which takes a RowView and fills it with the
 * level numbers of that row.
 */
#include "engine/core/Scene.h"
#include "engine/render/IRenderBackend.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CellView.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/IScrollerDataSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingScroller.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

// Every allocation in the process is counted, so a benchmark can report allocations per frame.
namespace {
// Relaxed order is enough: only the total matters, and no other data is published through it.
std::atomic<long long> g_allocations{0};
volatile bool g_timed = false; // set during the timed loop (a debugger can break on allocations there)
[[gnu::noinline]] void* CountedAlloc(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A request for 0 bytes asks malloc for 1, because malloc(0) may return null while operator
    // new must return a valid pointer or throw.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void CountedFree(void* p) noexcept { std::free(p); }
} // namespace

// These must stand outside any namespace to replace the library's own. Single and array forms
// share one pair of functions, so memory from malloc goes back to free.
void* operator new(std::size_t n) { return CountedAlloc(n); }
void* operator new[](std::size_t n) { return CountedAlloc(n); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
// The sized forms are replaced as well, since the compiler may call them when it knows the size;
// the size itself is not needed.
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }

using namespace figura::engine;

namespace {

constexpr int LEVELS = 70;
constexpr int PER_ROW = 3;
// (70 + 2) / 3 = 24 rows, the last with a single button, plus the footer makes 25.
constexpr int ROWS = (LEVELS + PER_ROW - 1) / PER_ROW + 1; // rows plus a footer, as the level list
constexpr float ROW = 275.0f;

/// Accepts everything, draws nothing: the frame cost is the interface's own.
class NullBackend final : public IRenderBackend {
public:
    [[nodiscard]] std::string_view Name() const override { return "null"; }
    [[nodiscard]] PixelSize OutputSize() const override { return {540, 960}; }
    void Clear(Color) override {}
    bool DrawTriangles(const Texture*, std::span<const ScreenVertex>, std::span<const int>) override { return true; }
    void Present() override {}
    bool ReadPixels(std::vector<uint8_t>&, PixelSize&) override { return false; }
};

/// A row of three level buttons: plate, preview, number, each a button.
struct RowView : CellView {
    Text* labels[PER_ROW] = {};
    // Row 0 shows levels 1 to 3. Row 23 covers 70 to 72, so only its first button stays on, and
    // the footer, row 24, starts at 73 and shows none.
    void SetData(int row) {
        for (int i = 0; i < PER_ROW; ++i) {
            const int level = row * PER_ROW + i + 1;
            // The label's parent is the button object, so plate, preview and number switch
            // together. The state is set both ways on each call, because a reused view may come
            // from a row with hidden buttons.
            labels[i]->Owner().Parent()->SetActive(level <= LEVELS);
            labels[i]->SetText(level);
        }
    }
};

struct LevelList : IScrollerDataSource {
    // The factory builds one row with its three buttons; the numbers are left to SetData, so the
    // same view can serve any row.
    CellViewTemplate row = CellViewTemplate::FromFactory("Row", [](Scene& s, GameObject& parent) {
        GameObject& o = s.CreateObject("Row", &parent);
        o.AddComponent<RectTransform>();
        auto& view = o.AddComponent<RowView>();
        for (int i = 0; i < PER_ROW; ++i) {
            GameObject& b = s.CreateObject("Level", &o);
            auto& r = b.AddComponent<RectTransform>();
            // Both anchors sit on one point, the middle of the button's third of the row: 1/6, 1/2
            // and 5/6 of the width. With equal anchors, sizeDelta is the size itself.
            r.anchorMin = r.anchorMax = {(static_cast<float>(i) + 0.5f) / PER_ROW, 0.5f};
            r.sizeDelta = {250.0f, 250.0f};
            b.AddComponent<Image>();
            b.AddComponent<Button>();
            GameObject& pre = s.CreateObject("Preview", &b);
            auto& pr = pre.AddComponent<RectTransform>();
            pr.Stretch();
            // On a stretched rectangle sizeDelta is added to the parent's size, so the preview is
            // 250 - 40 = 210 on each side.
            pr.sizeDelta = {-40.0f, -40.0f};
            pre.AddComponent<Image>().color = {0.4f, 0.6f, 0.9f, 1.0f};
            GameObject& t = s.CreateObject("Number", &b);
            t.AddComponent<RectTransform>().Stretch();
            view.labels[i] = &t.AddComponent<Text>();
        }
        return &o;
    });
    int GetNumberOfCells(RecyclingScroller&) override { return ROWS; }
    float GetCellViewSize(RecyclingScroller&, int) override { return ROW; }
    CellView* GetCellView(RecyclingScroller& s, int dataIndex, int) override {
        auto* v = s.GetCellView<RowView>(row);
        // Without a view there is nothing to fill, and the null is passed on to the scroller.
        if (v) v->SetData(dataIndex);
        return v;
    }
};

struct ListScene {
    Scene scene;
    // The scene must be declared above this line, as members are initialised in order of
    // declaration and both systems are added to it.
    RenderDevice& device = scene.AddSystem<RenderDevice>(std::make_shared<NullBackend>());
    EventSystem& events = scene.AddSystem<EventSystem>();
    LevelList data;
    RecyclingScroller* scroller = nullptr;

    ListScene() {
        GameObject& root = scene.CreateObject("Canvas");
        root.AddComponent<Canvas>();
        GameObject& list = scene.CreateObject("List", &root);
        list.AddComponent<RectTransform>().Stretch();
        list.AddComponent<Image>();
        scroller = &list.AddComponent<RecyclingScroller>();
        scene.Awaken(root);
        // The source is set before the reload, which needs its row count and sizes.
        scroller->SetDataSource(&data);
        scroller->ReloadData(0.0f);
    }
    // The caller owns the position, so it carries on from the warm-up into the timed loop. Past
    // the end of the list it starts again at 0.
    void Frame(float& position, float step, bool draw) {
        position += step;
        if (position > scroller->ScrollSize()) position = 0.0f;
        scroller->SetScrollPosition(position);
        scene.Tick(1.0f / 60.0f);
        if (draw) scene.Render();
    }
};

void Run(benchmark::State& state, bool draw) {
    ListScene s;
    float position = 0.0f;
    const float step = static_cast<float>(state.range(0));
    // warm: one full pass makes every view and every text picture the loop will need
    for (int i = 0; i < 2000; ++i) s.Frame(position, step, draw);
    // Read after the warm-up, so the views and texts created there do not count.
    const long long before = g_allocations.load();
    g_timed = true;
    for (auto _ : state) s.Frame(position, step, draw);
    g_timed = false;
    // Taken before the counters below are stored, since filling them may allocate too.
    const long long allocs = g_allocations.load() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["views"] = static_cast<double>(s.scroller->CreatedViewCount());
}

// Layout, ray cast, pointer dispatch and the scroller's recycling for one frame of a 70-level list.
void BM_ScrollLevelListFrame(benchmark::State& state) { Run(state, false); }
// The same plus building and submitting the interface geometry (the backend draws nothing).
void BM_ScrollLevelListFrameWithDraw(benchmark::State& state) { Run(state, true); }

} // namespace

// The steps cover a list at rest, a slow scroll of about 14 frames per 275-unit row, and a jump of
// more than a row in each frame.
BENCHMARK(BM_ScrollLevelListFrame)->Arg(0)->Arg(20)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollLevelListFrameWithDraw)->Arg(0)->Arg(20)->Arg(300)->Unit(benchmark::kMicrosecond);

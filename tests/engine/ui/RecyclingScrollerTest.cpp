/*
 * Drives a scroller over 70 equal cells through a real scene with pointer input, and checks that a
 * small pool of views shows the right data at every position tried. The data source stamps each
 * view with the index it was asked for, and the tests compare that stamp with the cell the
 * scroller says the view stands for. Positions are in canvas units while pointer and ray
 * coordinates are in screen pixels, at two units per pixel. Ticks between injected events let the
 * scene process them in order.
 */
#include "engine/ui/RecyclingScroller.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CellView.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IScrollerDataSource.h"
#include "engine/ui/RectTransform.h"
#include "support/FrameTime.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace figura::engine {
namespace {

using figura::test::DT;
constexpr int CELLS = 70;
constexpr float CELL = 100.0f;      // units
constexpr float VIEWPORT = 1000.0f; // units: ten cells in sight

// Holds the data index last written to this view. It starts at -1, which is no valid index, so a
// view that was never filled cannot pass for cell 0.
struct NumberCell : CellView {
    int shown = -1;
};

struct Numbers : IScrollerDataSource {
    CellViewTemplate tmpl = CellViewTemplate::FromFactory("NumberCell", [](Scene& s, GameObject& parent) {
        GameObject& o = s.CreateObject("Cell", &parent);
        o.AddComponent<RectTransform>();
        o.AddComponent<Graphic>();
        o.AddComponent<NumberCell>();
        return &o;
    });
    int GetNumberOfCells(RecyclingScroller&) override { return CELLS; }
    float GetCellViewSize(RecyclingScroller&, int) override { return CELL; }
    CellView* GetCellView(RecyclingScroller& scroller, int dataIndex, int) override {
        // The scroller may hand back a view that showed another cell before, so the index has to
        // be written on every call and not just when the factory builds one.
        auto* v = scroller.GetCellView<NumberCell>(tmpl);
        if (v) v->shown = dataIndex;
        return v;
    }
};

struct ScrollerFixture : ::testing::Test {
    Scene scene;
    Input& input = scene.AddSystem<Input>();
    EventSystem& events = scene.AddSystem<EventSystem>();
    GameObject& root = scene.CreateObject("Canvas");
    Numbers data;
    RecyclingScroller* scroller = nullptr;

    ScrollerFixture() {
        root.AddComponent<Canvas>();
        GameObject& list = scene.CreateObject("List", &root);
        auto& r = list.AddComponent<RectTransform>();
        r.sizeDelta = {800.0f, VIEWPORT}; // 400x500 px centred: y 230..730
        list.AddComponent<Graphic>();     // the drag surface between cells
        scroller = &list.AddComponent<RecyclingScroller>();
        // The components are awakened before the source is attached and loaded, and the closing
        // tick gives each test a list that has already been through one frame.
        scene.Awaken(root);
        scroller->SetDataSource(&data);
        scroller->ReloadData(0.0f);
        scene.Tick(DT);
    }
    // For 1000 units of viewport and 100 per cell this gives 10 + 3 = 13, far below the 70 cells,
    // so a scroller that made one view per cell would fail.
    int MaxViews() const { return static_cast<int>(VIEWPORT / CELL) + 3; } // in sight, a partial one, look-ahead
    // An ASSERT in here leaves only this helper, not the calling test, so a caller carries on
    // after a failure.
    void CheckViews() {
        ASSERT_LE(scroller->CreatedViewCount(), MaxViews());
        for (int c = scroller->FirstVisibleCell(); c <= scroller->LastVisibleCell(); ++c) {
            auto* v = dynamic_cast<NumberCell*>(scroller->ActiveView(c));
            ASSERT_NE(v, nullptr) << "cell " << c;
            EXPECT_EQ(v->shown, c);
        }
    }
};

TEST_F(ScrollerFixture, ViewsStayBoundedWhileScrollingTheWholeList) {
    EXPECT_FLOAT_EQ(scroller->ContentSize(), CELLS * CELL);
    EXPECT_FLOAT_EQ(scroller->ScrollSize(), CELLS * CELL - VIEWPORT);
    CheckViews();
    // A step of 37 does not divide the cell size, so the viewport edges cut the cells at many
    // different offsets instead of always falling on a boundary.
    for (float p = 0.0f; p <= scroller->ScrollSize(); p += 37.0f) {
        scroller->SetScrollPosition(p);
        scene.Tick(DT);
        CheckViews();
    }
    // Going back, each step of 211 passes more than two cells, and there is no tick before the
    // check: the views must be right as soon as the position is set.
    for (float p = scroller->ScrollSize(); p >= 0.0f; p -= 211.0f) {
        scroller->SetScrollPosition(p);
        CheckViews();
    }
    EXPECT_GE(scroller->CreatedViewCount(), 10);

    // at 420 units, cell 3 sits in the look-ahead above the viewport (px y 170..220) and cell 4 straddles
    // its top edge (px 220..270, viewport from 230): what lies outside the viewport is not hit
    scroller->SetScrollPosition(4 * CELL + 20.0f);
    scene.Tick(DT);
    // Cell 3 must have a live view here; without one, the empty ray results below would say
    // nothing about clipping.
    ASSERT_NE(scroller->ActiveView(3), nullptr);
    EXPECT_EQ(events.Raycast({270.0f, 200.0f}).object, nullptr);
    EXPECT_EQ(events.Raycast({270.0f, 225.0f}).object, nullptr);
    EXPECT_EQ(events.Raycast({270.0f, 240.0f}).object, &scroller->ActiveView(4)->Owner());
}

TEST_F(ScrollerFixture, JumpShowsTheRightCell) {
    struct Case {
        int cell;
        float scrollerOffset, cellOffset;
        float expectedPosition;
    };
    // The position is the cell's start plus its offset share, less the viewport's share: cell 40
    // gives 4000 + 50 - 500 = 3550. Cell 0 gives -450, raised to 0, and cell 69 gives 6900 + 100 -
    // 1000 = 6000, exactly the scroll range.
    const Case cases[] = {
        {40, 0.5f, 0.5f, 40 * CELL + CELL * 0.5f - VIEWPORT * 0.5f}, // centred
        {0, 0.5f, 0.5f, 0.0f},                                       // clamped at the top
        {69, 1.0f, 1.0f, CELLS * CELL - VIEWPORT},                   // last cell at the bottom edge
        {500, 0.0f, 0.0f, CELLS * CELL - VIEWPORT},                  // out of range: clamped, no crash
    };
    for (const Case& c : cases) {
        scroller->JumpToCell(c.cell, c.scrollerOffset, c.cellOffset);
        scene.Tick(DT);
        EXPECT_FLOAT_EQ(scroller->ScrollPosition(), c.expectedPosition) << c.cell;
        CheckViews();
    }
    scroller->JumpToCell(40, 0.5f, 0.5f);
    scene.Tick(DT);
    auto* v = dynamic_cast<NumberCell*>(scroller->ActiveView(40));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->shown, 40);
    const Rect r = v->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(r.y + r.h * 0.5f, 480.0f, 0.5f); // centre of the viewport on screen
    // A cell of 100 units is 50 px high on screen.
    EXPECT_NEAR(r.h, CELL * 0.5f, 0.01f);
    // the cell under the viewport centre is what the ray finds there
    EXPECT_EQ(events.Raycast({270.0f, 480.0f}).object, &v->Owner());
}

TEST_F(ScrollerFixture, DragScrollsWithInertiaAndSettlesBackFromTheTop) {
    int begun = 0;
    scroller->beginDragListeners.Add([&] { ++begun; });
    // finger up by 200 px over 10 frames
    input.InjectPointer(PointerAction::Down, 270.0f, 600.0f);
    scene.Tick(DT);
    // The move is split over ten ticks so that the scroller sees a steady speed to carry on with
    // after release; a single jump would test something else.
    for (int i = 1; i <= 10; ++i) {
        input.InjectPointer(PointerAction::Move, 270.0f, 600.0f - 20.0f * static_cast<float>(i));
        scene.Tick(DT);
    }
    EXPECT_EQ(begun, 1);
    EXPECT_TRUE(scroller->IsDragging());
    const float atRelease = scroller->ScrollPosition();
    EXPECT_GT(atRelease, 300.0f); // 200 px less the threshold, at 2 units per pixel
    input.InjectPointer(PointerAction::Up, 270.0f, 400.0f);
    scene.Tick(DT);
    for (int i = 0; i < 30; ++i) scene.Tick(DT);
    EXPECT_GT(scroller->ScrollPosition(), atRelease + 50.0f) << "inertia carries on";
    // Five more seconds' worth of frames at 60 per second, enough for the velocity to reach
    // exactly zero and not merely become small.
    for (int i = 0; i < 300; ++i) scene.Tick(DT);
    EXPECT_FLOAT_EQ(scroller->Velocity(), 0.0f);
    CheckViews();

    // pull down past the top: elastic, then back to 0
    scroller->SetScrollPosition(0.0f);
    input.InjectPointer(PointerAction::Down, 270.0f, 300.0f);
    scene.Tick(DT);
    for (int i = 1; i <= 10; ++i) {
        input.InjectPointer(PointerAction::Move, 270.0f, 300.0f + 30.0f * static_cast<float>(i));
        scene.Tick(DT);
    }
    EXPECT_LT(scroller->ScrollPosition(), 0.0f);
    // The finger travels 300 px, which is 600 units at full rate, so anything short of -600 shows
    // that the pull was damped.
    EXPECT_GT(scroller->ScrollPosition(), -600.0f) << "rubber band resists";
    input.InjectPointer(PointerAction::Up, 270.0f, 600.0f);
    for (int i = 0; i < 60; ++i) scene.Tick(DT);
    EXPECT_FLOAT_EQ(scroller->ScrollPosition(), 0.0f);

    // The same pull of 300 px, now in one move, must not shift the list at all, even while the
    // finger is still down.
    scroller->edge = ScrollEdge::Clamped;
    input.InjectPointer(PointerAction::Down, 270.0f, 300.0f);
    scene.Tick(DT);
    input.InjectPointer(PointerAction::Move, 270.0f, 600.0f);
    scene.Tick(DT);
    EXPECT_FLOAT_EQ(scroller->ScrollPosition(), 0.0f);
    input.InjectPointer(PointerAction::Up, 270.0f, 600.0f);
    scene.Tick(DT);
}

TEST_F(ScrollerFixture, ReloadWithNewDataAndALostDataSource) {
    // Only the count changes; cell size and view creation are inherited. Three cells fill 300 of
    // the 1000 units, so there is nothing to scroll and all three have views.
    struct Few : Numbers {
        int GetNumberOfCells(RecyclingScroller&) override { return 3; }
    } few;
    scroller->SetDataSource(&few);
    scroller->ReloadData(1.0f);
    EXPECT_EQ(scroller->NumberOfCells(), 3);
    EXPECT_FLOAT_EQ(scroller->ScrollSize(), 0.0f);
    EXPECT_EQ(scroller->ActiveViewCount(), 3);
    // The local source ends with the test body while the fixture's scroller lives on, so it is
    // detached first. Reloading without a source must drop the views, and the tick after it must
    // run with none.
    scroller->SetDataSource(nullptr);
    scroller->ReloadData(0.0f);
    EXPECT_EQ(scroller->ActiveViewCount(), 0);
    scene.Tick(DT);
}

} // namespace
} // namespace figura::engine

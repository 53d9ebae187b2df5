// The touch utility over the running game: pointer events in screen pixels, one frame at a time.
#include "game/select/InputManager.h"

#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "game/model/SectionSettings.h"
#include "support/FrameTime.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace figura;
using namespace figura::engine;

namespace {

using figura::test::DT;
// an empty spot of the main menu's backdrop
constexpr Vec2 START{120.0f, 860.0f};

/// One frame of a gesture: the pointer moved by `move` pixels in it.
struct Step {
    // Screen pixels with y growing downwards, so a negative y is an upward move.
    Vec2 move;
    int frames = 1; ///< repeated this many frames
};

// Stores gestures in the order they are raised. The frame number is not counted here: a test that
// needs it sets it before running the frame.
struct Recorder {
    std::vector<std::pair<int, InputGesture>> raised; ///< (frame, gesture)
    int frame = 0;
    [[nodiscard]] std::vector<InputGesture> Swipes() const {
        std::vector<InputGesture> out;
        // Press, enter and release come with ordinary pointer use, so they are dropped to leave
        // just the swipes in their order.
        for (const auto& [f, g] : raised)
            if (g != InputGesture::MouseDown && g != InputGesture::MouseEnter && g != InputGesture::MouseUp)
                out.push_back(g);
        return out;
    }
    [[nodiscard]] int Count(InputGesture g) const {
        int n = 0;
        for (const auto& r : raised) n += r.second == g;
        return n;
    }
};

/// A returning player's game on the main menu, with an InputManager of its own.
struct SwipeGame {
    // The saved state must be on disk before the game is built, and the listener is added once the
    // manager is awake, so recording starts with an empty list.
    SwipeGame() {
        test::GameFixture::Options o;
        o.saveDir = test::FreshFolder("swipe-saves");
        {
            // The inner scope closes this store before the game opens the same folder.
            PrefsStore store(o.saveDir);
            store.SetInt(SectionSettings::FirstOpenKey, 0);
            store.Flush();
        }
        game = std::make_unique<test::GameFixture>(o);
        game->Frames(2);
        GameObject& obj = game->Scene().CreateObject("Swipes");
        im = &obj.AddComponent<InputManager>();
        game->Scene().Awaken(obj);
        // The listener keeps the address of this object, so a SwipeGame must stay where it was
        // built.
        im->gestureListeners.Add([this](InputGesture g) { rec.raised.emplace_back(rec.frame, g); });
    }
    std::unique_ptr<test::GameFixture> game;
    InputManager* im = nullptr;
    Recorder rec;
};

} // namespace

TEST(InputManager, RecognisesSwipesOnlyAboveTheThresholdWithinTheTimeLimit) {
    using G = InputGesture;
    struct Case {
        const char* name;
        float holdBefore; ///< seconds held still after the press
        std::vector<Step> steps;
        std::vector<G> swipes;
    };
    // The cases fix three rules. A move must exceed 10 px within one frame on an axis, so 15
    // frames of 6 px give nothing despite 90 px in total. Each axis and each frame counts by
    // itself, so a diagonal gives two swipes and three fast frames give three. The time runs from
    // the press: 0.2 s is still in time, 0.4 s is too late however fast the move.
    const Case cases[] = {
        {"11 px right at 0.2 s", 0.2f, {{{11, 0}}}, {G::SwipeRight}},
        {"11 px right at 0.4 s", 0.4f, {{{11, 0}}}, {}},
        {"11 px left", 0.1f, {{{-11, 0}}}, {G::SwipeLeft}},
        {"finger up 12 px", 0.1f, {{{0, -12}}}, {G::SwipeUp}},
        {"finger down 12 px", 0.1f, {{{0, 12}}}, {G::SwipeDown}},
        {"exactly the threshold", 0.1f, {{{10, 0}}}, {}},
        {"6 px a frame never swipes", 0.0f, {{{6, 0}, 15}}, {}},
        {"diagonal: both axes in one frame", 0.1f, {{{12, -12}}}, {G::SwipeRight, G::SwipeUp}},
        {"a fast drag swipes on each frame", 0.0f, {{{20, 0}, 3}}, {G::SwipeRight, G::SwipeRight, G::SwipeRight}},
        {"slow, then fast after the limit", 0.0f, {{{4, 0}, 25}, {{30, 0}}}, {}},
    };
    SwipeGame sg;
    test::GameFixture& game = *sg.game;
    Recorder& rec = sg.rec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.raised.clear();
        Vec2 p = START;
        game.PointerDown(p);
        game.Frames(1);
        // Adding a half rounds to the nearest frame count; plain truncation would turn 11.9999
        // into 11.
        for (int i = 0; i < static_cast<int>(c.holdBefore / DT + 0.5f); ++i) {
            // A held finger is sent as moves to the same point, so each frame has an event with no
            // distance in it.
            game.PointerMove(p);
            game.Frames(1);
        }
        for (const Step& s : c.steps)
            for (int i = 0; i < s.frames; ++i) {
                p = {p.x + s.move.x, p.y + s.move.y};
                game.PointerMove(p);
                game.Frames(1);
            }
        game.PointerUp(p);
        // The release is raised in this frame, before the counts are read.
        game.Frames(1);
        EXPECT_EQ(rec.Swipes(), c.swipes);
        EXPECT_EQ(rec.Count(G::MouseDown), 1);
        EXPECT_EQ(rec.Count(G::MouseUp), 1);
        game.Frames(2);
    }
}

TEST(InputManager, APressReleasedInItsOwnFrameRaisesDownThenUpOnTheNextFrame) {
    SwipeGame sg;
    test::GameFixture& game = *sg.game;
    Recorder& rec = sg.rec;
    game.PointerDown(START);
    // Both events arrive before a single frame has run. The release must neither swallow the press
    // nor get lost, so it is carried over to the next frame.
    game.PointerUp(START);
    // Set ahead of the frame it names, because the listener stamps gestures while the frame runs.
    rec.frame = 1;
    game.Frames(1);
    rec.frame = 2;
    game.Frames(1);
    const std::vector<std::pair<int, InputGesture>> want = {{1, InputGesture::MouseDown}, {2, InputGesture::MouseUp}};
    EXPECT_EQ(rec.raised, want);
    EXPECT_FLOAT_EQ(sg.im->fingerDown.x, START.x);
}

#include "app/Autoplay.h"
#include "app/WindowPlacementFile.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Display.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameController.h"
#include "game/model/SectionSettings.h"
#include "tests/support/GameFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace figura::test {
namespace {

using namespace engine;

// The game in a window under the dummy video driver (or Xvfb), driven by SDL events pushed into the queue
// the window reads, as a desktop would send them.
class Window : public ::testing::Test {
protected:
    void SetUp() override { saveDir = FreshFolder("window"); }

    /// A later start (the first one goes straight into level 1), in a window.
    void StartAtMenu() {
        GameFixture::Options o;
        o.saveDir = saveDir;
        {
            GameFixture first(o);
            first.Frames(2);
        }
        Open();
        game->Seconds(0.5f);
    }
    void Open(int width = 540, int height = 960) {
        GameFixture::Options o;
        o.saveDir = saveDir;
        o.window = true;
        o.width = width;
        o.height = height;
        game = std::make_unique<GameFixture>(o);
        if (game->App().GetDisplay().IsHeadless()) GTEST_SKIP() << "no video driver here";
        game->Frames(2); // whatever the driver sent at start
    }
    Display& Disp() { return game->App().GetDisplay(); }
    GameObject* Find(std::string_view path) {
        return game->Scene().FindPath(std::string("Main/Canvas/") + std::string(path));
    }
    bool Active(std::string_view path) {
        GameObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }

    void Push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }
    void Key(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.windowID = Disp().WindowId();
        ev.key.state = SDL_PRESSED;
        ev.key.keysym.sym = key;
        ev.key.keysym.mod = mod;
        Push(ev);
        ev.type = SDL_KEYUP;
        ev.key.state = SDL_RELEASED;
        Push(ev);
        game->Frames(1);
    }
    void WindowEvent(SDL_WindowEventID what) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.windowID = Disp().WindowId();
        ev.window.event = static_cast<Uint8>(what);
        Push(ev);
        game->Frames(1);
    }
    AudioSource* Music() {
        GameObject* o = game->Scene().FindPath("Main/SoundManager/Music");
        return o ? o->GetComponent<AudioSource>() : nullptr;
    }

    std::filesystem::path saveDir;
    std::unique_ptr<GameFixture> game;
};

TEST_F(Window, F11AndAltEnterToggleFullScreenAndTheNextStartRemembersIt) {
    Open();
    ASSERT_FALSE(Disp().IsFullscreen());
    Key(SDLK_F11);
    EXPECT_TRUE(Disp().IsFullscreen());
    Key(SDLK_RETURN, KMOD_LALT);
    EXPECT_FALSE(Disp().IsFullscreen());
    Key(SDLK_RETURN); // Enter alone is no window key
    EXPECT_FALSE(Disp().IsFullscreen());
    Key(SDLK_F11);
    ASSERT_TRUE(Disp().IsFullscreen());
    game.reset();

    const auto placed = WindowPlacementFile::Load(saveDir);
    ASSERT_TRUE(placed);
    EXPECT_TRUE(placed->fullscreen);
    EXPECT_EQ(placed->width, 540); // the windowed size, kept for leaving full screen
    EXPECT_EQ(placed->height, 960);
    Open();
    EXPECT_TRUE(Disp().IsFullscreen());
}

TEST_F(Window, FocusLossStopsTheGameClockAndTheMusicAndFocusGainResumesThem) {
    StartAtMenu();
    AudioSource* music = Music();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->IsPlaying());
    std::vector<AppState> heard;
    game->Scene().appState.Subscribe([&](AppState s) { heard.push_back(s); });

    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    const double time = game->Scene().clock.Time();
    const float played = music->PlaybackTime();
    game->Seconds(1.0f);
    EXPECT_TRUE(game->Scene().clock.IsPausedFor(PauseReason::Focus));
    EXPECT_EQ(game->Scene().clock.Time(), time);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(music->PlaybackTime(), played);
    EXPECT_EQ(heard, std::vector<AppState>{AppState::Background});

    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    game->Seconds(0.5f);
    EXPECT_FALSE(game->Scene().clock.IsPaused());
    EXPECT_GT(game->Scene().clock.Time(), time);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_GT(music->PlaybackTime(), played); // on from where it stood, not from the start
    EXPECT_LT(music->PlaybackTime(), played + 0.6f);
    EXPECT_EQ(heard, (std::vector<AppState>{AppState::Background, AppState::Foreground}));

    // minimising sends the game to the background too; a restore in front brings it back
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(game->Scene().clock.IsPausedFor(PauseReason::Focus));
    EXPECT_EQ(game->Scene().appState.Current(), AppState::Background);
}

TEST_F(Window, EscapeClosesTheShopAndTheLevelListAndDoesNothingInALevel) {
    StartAtMenu();
    ASSERT_TRUE(Active("MainMenu"));
    auto shopOnScreen = [&] {
        GameObject* close = Find("Shop/Panel/BtnClose");
        if (!close || !close->ActiveInHierarchy()) return false;
        const Vec2 c = close->GetComponent<RectTransform>()->ScreenRect().Center();
        return c.x >= 0 && c.x <= 540 && c.y >= 0 && c.y <= 960;
    };

    game->TapObject("Main/Canvas/MainMenu/BtnShop");
    game->Seconds(0.2f);
    Key(SDLK_ESCAPE); // during the fade: nothing
    game->Seconds(1.2f);
    ASSERT_TRUE(shopOnScreen());
    Key(SDLK_ESCAPE);
    game->Seconds(0.5f);
    EXPECT_FALSE(shopOnScreen());
    EXPECT_TRUE(Active("MainMenu"));

    game->TapObject("Main/Canvas/MainMenu/BtnLevels");
    game->Seconds(1.2f);
    ASSERT_TRUE(Active("ListLevel/Container"));
    Key(SDLK_ESCAPE);
    game->Seconds(1.2f);
    EXPECT_FALSE(Active("ListLevel/Container"));
    EXPECT_TRUE(Active("MainMenu"));

    Key(SDLK_ESCAPE); // nothing left to close on the menu
    game->Seconds(1.2f);
    EXPECT_TRUE(Active("MainMenu"));

    game->TapObject("Main/Canvas/MainMenu/BtnPlay");
    game->Seconds(1.5f);
    ASSERT_TRUE(Active("HUD"));
    const auto* level = GameController::instance ? GameController::instance->CurrentLevel() : nullptr;
    ASSERT_NE(level, nullptr);
    Key(SDLK_ESCAPE);
    game->Seconds(1.2f);
    EXPECT_TRUE(Active("HUD"));
    EXPECT_FALSE(Active("Fade"));
    EXPECT_EQ(GameController::instance->CurrentLevel(), level);
}

TEST_F(Window, EscapeClosesTheRatePopupOverTheWinPopupAndNothingMore) {
    StartAtMenu();
    SectionSettings::SetBiggestPlayLevel(6);
    Autoplay player(game->App());
    const Autoplay::LevelResult won = player.PlayLevel(6); // its win asks for a rating
    ASSERT_TRUE(won.won) << Autoplay::Describe(won);
    game->Seconds(1.9f);
    ASSERT_TRUE(Active("RatePopup"));
    Key(SDLK_ESCAPE);
    game->Seconds(1.0f);
    EXPECT_FALSE(Active("RatePopup"));
    EXPECT_TRUE(Active("WinPopup"));
    Key(SDLK_ESCAPE); // the win popup has no close button: its own buttons decide
    game->Seconds(1.0f);
    EXPECT_TRUE(Active("WinPopup"));
}

TEST_F(Window, AWideWindowKeepsTheGameInABorderedFrameAndPointsLandInIt) {
    Open(1600, 900);
    const PixelSize frame = Disp().Backend()->OutputSize();
    EXPECT_EQ(frame, (PixelSize{675, 900})); // 3:4, the widest the game lays out for
    EXPECT_EQ(game->Scene().GetSystem<RenderDevice>()->ScreenSize(), frame);

    // a finger at the window's centre is the one pointer, at the frame's centre
    SDL_Event ev{};
    ev.type = SDL_FINGERDOWN;
    ev.tfinger.touchId = 1;
    ev.tfinger.fingerId = 7;
    ev.tfinger.x = 0.5f;
    ev.tfinger.y = 0.5f;
    ev.tfinger.windowID = Disp().WindowId();
    Push(ev);
    game->Frames(1);
    auto* input = game->Scene().GetSystem<Input>();
    EXPECT_TRUE(input->GetPointer());
    EXPECT_NEAR(input->PointerScreenPosition().x, 337.5f, 1.0f);
    EXPECT_NEAR(input->PointerScreenPosition().y, 450.0f, 1.0f);
    ev.type = SDL_FINGERUP;
    Push(ev);
    game->Frames(2);
    EXPECT_FALSE(input->GetPointer());

    // the picture is the whole window: border at the sides, the game in the middle
    std::vector<uint8_t> rgba;
    PixelSize size;
    game->Scene().Render();
    ASSERT_TRUE(Disp().Backend()->ReadPixels(rgba, size));
    EXPECT_EQ(size, (PixelSize{1600, 900}));
}

} // namespace
} // namespace figura::test

namespace figura::test {
namespace {

// What an earlier run left in the save folder: used when sound, else the window opens at its default place.
TEST(WindowPlacementFile, ReadsWhatItWroteAndTurnsDownDamagedFiles) {
    const auto dir = FreshFolder("placement");
    EXPECT_FALSE(WindowPlacementFile::Load(dir)); // a first run
    const engine::WindowPlacement placed{120, 80, 700, 1000, true};
    ASSERT_TRUE(WindowPlacementFile::Save(dir, placed));
    EXPECT_EQ(WindowPlacementFile::Load(dir), placed);

    struct Case {
        const char* text;
        bool usable;
    };
    const Case cases[] = {
        {"{\"version\": 1, \"width\": 600, \"height\": 900}", true}, // no place: centred
        {"{not json", false},
        {"[1, 2]", false},
        {"{\"version\": 1, \"width\": 10, \"height\": 900}", false},
        {"{\"version\": 1, \"width\": 600.5, \"height\": 900}", false},
        {"{\"version\": 1, \"width\": 600, \"height\": 900, \"fullscreen\": \"yes\"}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(dir / WindowPlacementFile::FILE_NAME, std::ios::trunc) << c.text;
        const auto got = WindowPlacementFile::Load(dir);
        EXPECT_EQ(got.has_value(), c.usable);
        if (got) {
            EXPECT_EQ(got->x, engine::WindowPlacement::CENTERED);
        }
    }
}

} // namespace
} // namespace figura::test

/*
 * Runs the game app inside a test process and drives it by frames and injected pointer events. The
 * constructor boots the app on a save folder; after that Seconds, Tap, Drag and WaitUntilPlayable
 * all step it through Frames. A tap on an object goes from its scene path to a screen position and
 * on to the Input system. The destructor ends the app first and then resets the static state that
 * would otherwise reach the next game of the process.
 */
#include "tests/support/GameFixture.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/puzzle/CharMovePoint.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/services/AdsManager.h"
#include "game/services/Bridge.h"
#include "game/services/CrossAdsManager.h"
#include "game/services/ServicesManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace figura::test {

using namespace engine;

// Without FIGURA_SCREENSHOT_DIR, or with it empty, nothing is written. The error code keeps a
// folder that cannot be created from throwing.
void KeepPicture(GameApp& app, std::string_view name) {
    const char* dir = std::getenv("FIGURA_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    EXPECT_TRUE(app.SaveScreenshot(std::filesystem::path(dir) / name)) << name;
}

std::filesystem::path FreshFolder(std::string_view name) {
    static std::atomic<int> counter{0}; // distinct folders within one test process
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    // The process id keeps test processes that run side by side apart, and the counter does the
    // same for calls within one process.
    auto dir = std::filesystem::path(FIGURA_BINARY_DIR) / "test_output" / std::string(name) /
               (test + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir;
}

GameFixture::GameFixture() : GameFixture(Options{}) {}

GameFixture::GameFixture(Options options) {
    // a test process starts many games on the same content: decode each unchanged picture file once
    engine::Texture::ShareDecodedFiles(true);
    // Only a folder made here is deleted at the end; one passed in is left to the caller, who may
    // start another game on it.
    ownsSaveDir = options.saveDir.empty();
    saveDir = ownsSaveDir ? FreshFolder("saves") : options.saveDir;
    AppOptions o;
    o.headless = !options.window;
    o.silentAudio = true;
    o.saveDir = saveDir;
    o.dataDir = options.dataDir;
    o.settingsFile = options.settingsFile;
    o.width = options.width;
    o.height = options.height;
    o.seed = options.seed;
    o.drawEveryFrame = false;
    app = std::make_unique<GameApp>(o);
    // A fatal assertion cannot be used in a constructor, so the failure is only recorded and the
    // test goes on.
    if (!app->Boot()) ADD_FAILURE() << "the game did not boot";
}

GameFixture::~GameFixture() {
    app.reset();
    // the game is gone; the next one in this process starts from a clean slate
    Bridge::ResetStaticsForTests();
    CrossAdsManager::ResetStatics();
    SingletonServices<ServicesManager>::ResetStatics();
    AdsManager::ResetStatics();
    if (ownsSaveDir) {
        std::error_code ec;
        std::filesystem::remove_all(saveDir, ec);
    }
}

void GameFixture::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) app->Frame(dt);
}

void GameFixture::Seconds(float seconds, float dt) {
    // Rounds to the nearest frame: 0.66 s at 1/60 s is 39.6, so 40 frames run. Even 0 s steps one
    // frame.
    const int n = static_cast<int>(seconds / dt + 0.5f);
    Frames(n < 1 ? 1 : n, dt);
}

bool GameFixture::WaitUntilPlayable(float maxSeconds) {
    // A missing controller, level or drag script counts as not playable, so this can be polled
    // before a level is there.
    auto playable = [] {
        const GameController* gc = GameController::instance;
        const Level* lv = gc ? gc->CurrentLevel() : nullptr;
        const GrabAndMove* drag = lv ? lv->grabAndMoveScript.Get() : nullptr;
        return drag && !drag->isScriptFreeze && !CharMovePoint::AnyMoving(lv->Owner());
    };
    // An already playable level costs no frame. Otherwise the limit is counted at 60 frames a
    // second.
    for (int frame = 0; !playable(); ++frame) {
        if (static_cast<float>(frame) > maxSeconds * 60.0f) return false;
        Frames(1);
    }
    return true;
}

void GameFixture::PointerDown(Vec2 s) { Scene().GetSystem<Input>()->InjectPointer(PointerAction::Down, s.x, s.y); }
void GameFixture::PointerMove(Vec2 s) { Scene().GetSystem<Input>()->InjectPointer(PointerAction::Move, s.x, s.y); }
void GameFixture::PointerUp(Vec2 s) { Scene().GetSystem<Input>()->InjectPointer(PointerAction::Up, s.x, s.y); }

void GameFixture::Tap(Vec2 s) {
    // The frame between the two events lets the game handle the press before the release arrives.
    PointerDown(s);
    Frames(1);
    PointerUp(s);
    Frames(1);
}

void GameFixture::Drag(Vec2 from, Vec2 to, float seconds, float dt) {
    PointerDown(from);
    Frames(1, dt);
    // At least one step is made, so a drag of 0 s still reaches its target. For 0.5 s at a dt of
    // 0.125 the pointer stops at 1/4, 1/2, 3/4 and the end.
    const int steps = std::max(1, static_cast<int>(seconds / dt));
    for (int i = 1; i <= steps; ++i) {
        PointerMove(Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
        Frames(1, dt);
    }
    PointerUp(to);
    Frames(1, dt);
}

Vec2 GameFixture::ToScreen(Vec2 world) {
    const Camera* cam = Camera::Main(Scene());
    return cam ? cam->WorldToScreenPoint(world) : world;
}

Vec2 GameFixture::ScreenCentreOf(const GameObject& obj) {
    // A RectTransform gives its screen rectangle itself; other objects are placed in the world and
    // go through the main camera.
    if (const auto* rect = obj.GetComponent<RectTransform>()) return rect->ScreenRect().Center();
    return ToScreen(obj.transform.Position());
}

void GameFixture::TapObject(std::string_view path) {
    GameObject* obj = Scene().FindPath(path);
    // A failed assertion leaves only this method, and the calling test carries on.
    ASSERT_NE(obj, nullptr) << "no object " << path;
    Tap(ScreenCentreOf(*obj));
}

GameObject* GameFixture::Instantiate(std::string_view resourcePath, GameObject* parent) {
    return Scene().GetSystem<Assets>()->Instantiate(Scene(), resourcePath, parent);
}

} // namespace figura::test

/*
 * Carries one run of the game from start to teardown. Boot opens the display, then the
 * preferences, then the scene with its systems and content; Run calls Frame until the limit is
 * reached or quit is asked, and the destructor takes things down in reverse. Frame and the
 * accessors dereference what Boot creates, so they may be used only after it returned true. The
 * frame counter ties the loop together: the run limit and the screenshot are both measured against
 * it.
 */
#include "app/GameApp.h"

#include "app/BackKey.h"
#include "app/EngineSetup.h"
#include "app/GameSetup.h"
#include "app/WindowPlacementFile.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SaveFile.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/RenderDevice.h"
#include "game/model/SingletonServices.h"
#include "game/services/Bridge.h"
#include "sdk/DeploymentSettings.h"
#include "sdk/ServiceHub.h"

#include <chrono>
#include <thread>

namespace figura {

using namespace engine;

GameApp::GameApp(AppOptions o) : options(std::move(o)) {}

// Also works when Boot failed or never ran: resetting an empty pointer does nothing, and saving
// the placement returns early without a display. The placement is saved first because it is read
// from the display.
GameApp::~GameApp() {
    SaveWindowPlacement();
    // components go before the store they write to and the display they draw on
    scene.reset();
    // Cleared only after the scene is gone, so code that runs while components are destroyed can
    // still reach the scene through these pointers.
    SingletonServicesScene::Set(nullptr);
    Bridge::SetHomeScene(nullptr);
    prefs.reset();
    display.reset();
    // Comes last so that messages logged during teardown still reach the file.
    Log::SetFile({});
}

bool GameApp::Boot() {
    std::error_code ec;
    std::filesystem::create_directories(options.saveDir, ec);
    // A missing save folder does not stop the start; the run goes on without a log file there. A
    // folder that already exists is not an error.
    if (ec) Log::Warn("cannot create the save folder {}: {}", options.saveDir.string(), ec.message());
    else Log::SetFile(options.saveDir / LOG_FILE_NAME);
    Log::Info("figura starting; save folder {}, content {}", options.saveDir.string(), options.dataDir.string());

    DisplayDesc desc;
    desc.headless = options.headless;
    desc.width = options.width;
    desc.height = options.height;
    desc.minAspect = MIN_ASPECT;
    desc.maxAspect = MAX_ASPECT;
    desc.iconFile = options.dataDir / "Icons" / "hicolor" / "64x64" / "apps" / "figura.png";
    if (!options.headless) {
        if (auto placed = WindowPlacementFile::Load(options.saveDir)) {
            // A size given in the options wins over the saved one, while position and fullscreen
            // still come from the saved placement.
            if (!options.sizeGiven) {
                desc.width = placed->width;
                desc.height = placed->height;
            }
            desc.x = placed->x;
            desc.y = placed->y;
            desc.fullscreen = placed->fullscreen;
        }
    }
    display = Display::Open(desc);
    if (!display && !options.headless) {
        Log::Warn("no window could be opened; running headless");
        // The option is changed too, not just the description, because audio setup, drawing,
        // pacing and placement saving all read it later.
        options.headless = true;
        desc.headless = true;
        display = Display::Open(desc);
    }
    if (!display) {
        Log::Error("no display could be opened, not even headless");
        return false;
    }
    prefs = std::make_unique<PrefsStore>(options.saveDir);
    prefs->Activate();
    scene = std::make_unique<Scene>();
    // Seeded before any content is built, so random numbers drawn while loading already follow the
    // seed.
    scene->random.Seed(options.seed);
    SingletonServicesScene::Set(scene.get());
    Bridge::SetHomeScene(scene.get());
    // Both sets of types must be in the registry before LoadContent, which builds the scene's
    // components from it.
    RegisterEngine(registry);
    RegisterGame(registry);
    AddSystems();
    LoadContent();
    return true;
}

// Assets goes in first because the engine systems look it up. The render device uses the display's
// backend, which is why the display is opened before this and destroyed after the scene.
void GameApp::AddSystems() {
    Scene& s = *scene;
    auto& assets = s.AddSystem<Assets>(options.dataDir);
    assets.SetRegistry(&registry);
    RegisterEngineLoaders(assets);
    s.AddSystem<Input>();
    AddEngineSystems(s, options.headless || options.silentAudio);
    sdk::DeploymentSettings settings = options.settingsFile.empty()
                                           ? sdk::DeploymentSettings::Defaults()
                                           : sdk::DeploymentSettings::Load(options.settingsFile);
    s.AddSystem<sdk::ServiceHub>(std::move(settings), options.saveDir);
    s.AddSystem<RenderDevice>(display->Backend());
}

void GameApp::LoadContent() {
    Scene& s = *scene;
    auto* assets = s.GetSystem<Assets>();
    if (assets->Exists("Scenes/Main")) {
        // the scene's objects are built first and woken together by the first frame (creation pass)
        if (const Json* j = assets->Json("Scenes/Main"))
            Prefab::Build(s, registry, assets, *j, "Scenes/Main", nullptr, false, false);
    } else {
        Log::Warn("Scenes/Main: not found in {}; starting an empty scene", options.dataDir.string());
    }
    // Covers a missing scene file as well as content that brings no main camera, so drawing has
    // one either way.
    if (!Camera::Main(s)) {
        GameObject& cam = s.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
    }
}

// The order gives each tick the newest input: events are polled, fed to Input and checked for
// focus or back key before the scene advances. When quit is asked the frame is still completed,
// and false is returned at the end.
bool GameApp::Frame(float dt) {
    auto* input = scene->GetSystem<Input>();
    events.clear();
    const bool keepGoing = display->PollEvents(events);
    input->Feed(events);
    for (const PlatformEvent& e : events) OnWindowEvent(e);
    scene->Tick(dt);
    if (options.drawEveryFrame || !options.headless) scene->Render();
    prefs->Tick(dt);
    // Counted before the comparison, so frame numbers start at 1: a screenshot frame of 3 is taken
    // at the end of the third call, when the counter goes from 2 to 3.
    ++frame;
    if (!options.screenshot.empty() && frame == options.screenshotFrame && !SaveScreenshot(options.screenshot))
        screenshotFailed = true;
    return keepGoing;
}

void GameApp::OnWindowEvent(const PlatformEvent& e) {
    switch (e.kind) {
    case PlatformEvent::Kind::FocusLost: SetBackground(true); break;
    case PlatformEvent::Kind::FocusGained: SetBackground(false); break;
    case PlatformEvent::Kind::KeyDown:
        if (e.key == PlatformEvent::Key::Escape) BackKey::Press(*scene);
        break;
    default: break;
    }
}

// The clock's own focus pause serves as the state, so repeated focus events change nothing. The
// clock is paused or resumed before the state is raised, so listeners already see the new pause
// state.
void GameApp::SetBackground(bool background) {
    // behind other windows the game stands still and goes quiet, and picks up where it was on return
    if (scene->clock.IsPausedFor(PauseReason::Focus) == background) return;
    Log::Info("{}", background ? "window in the background: game paused" : "window in front again: game goes on");
    scene->clock.SetPaused(PauseReason::Focus, background);
    if (auto* audio = scene->GetSystem<AudioSystem>()) audio->Backend().SetSuspended(background);
    scene->appState.Raise(background ? AppState::Background : AppState::Foreground);
    if (background) SaveWindowPlacement(); // the game may be closed from there without a word
}

void GameApp::SaveWindowPlacement() {
    if (!display || display->IsHeadless() || options.saveDir.empty()) return;
    const WindowPlacement now = display->Placement();
    if (savedPlacement && *savedPlacement == now) return;
    // Remembered only after a successful write, so a failed save is tried again next time, while
    // an unchanged placement is not written twice.
    if (WindowPlacementFile::Save(options.saveDir, now)) savedPlacement = now;
}

bool GameApp::SaveScreenshot(const std::filesystem::path& file) {
    auto* device = scene->GetSystem<RenderDevice>();
    // Headless frames are normally not drawn, so the picture is rendered here first; with drawing
    // on every frame, Frame has already done it.
    if (!options.drawEveryFrame) scene->Render();
    const bool ok = device && device->SaveScreenshot(file);
    if (ok) Log::Info("screenshot saved to {} (frame {})", file.string(), frame);
    else Log::Error("screenshot not saved to {} (frame {})", file.string(), frame);
    return ok;
}

// A negative limit means no limit, and 0 runs no frame at all. Headless, every step has the same
// length and nothing sleeps; in a window, the step is the time measured since the previous pass,
// sleep included.
int GameApp::Run() {
    using clock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::duration<double>(1.0 / Clock::FRAME_RATE);
    auto last = clock::now();
    auto next = last;
    long limit = options.frames;
    // a screenshot run without a frame limit ends once the picture is taken
    if (limit < 0 && !options.screenshot.empty()) limit = options.screenshotFrame;
    while (limit < 0 || frame < limit) {
        float dt = 1.0f / Clock::FRAME_RATE;
        if (!options.headless) {
            const auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        if (!Frame(dt)) break;
        if (!options.headless) {
            // The deadline moves by one period instead of being set from now, so small sleep
            // errors do not add up. At 60 frames a second, a 10 ms frame sleeps about 6.7 ms; a 40
            // ms frame has missed its deadline, so the next one counts from now.
            next += std::chrono::duration_cast<clock::duration>(frameTime);
            const auto now = clock::now();
            if (next > now) std::this_thread::sleep_until(next);
            else next = now; // fell behind: do not try to catch up with a burst
        }
    }
    Log::Info("figura stopped after {} frames", frame);
    // Reached when quit or a shorter frame limit came first; the exit code then tells a script
    // that the picture is missing.
    if (!options.screenshot.empty() && frame < options.screenshotFrame) {
        Log::Error("screenshot \"{}\" not taken: the run ended before frame {}", options.screenshot.string(),
                   options.screenshotFrame);
        return 1;
    }
    return screenshotFailed ? 1 : 0;
}

} // namespace figura

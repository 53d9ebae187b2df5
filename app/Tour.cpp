#include "app/Tour.h"

#include "app/Autoplay.h"
#include "app/Driver.h"
#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/RecyclingScroller.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/UIController.h"
#include "game/select/ListLevel.h"
#include "game/show/HintManager.h"

#include <fmt/format.h>

#include <system_error>

namespace figura {

using namespace engine;
using Json = nlohmann::json;

namespace {

constexpr int CHAPTERS = 7;

Json Command(Driver& d, const Json& c) {
    Json a = d.Execute(c);
    if (a.value("ok", false) != true) Log::Warn("tour: {} answered {}", c.dump(), a.dump());
    return a;
}

void Wait(Driver& d, double seconds) { Command(d, Json{{"cmd", "wait"}, {"seconds", seconds}}); }

void Tap(Driver& d, const char* bound) { Command(d, Json{{"cmd", "tap"}, {"bound", bound}}); }

/// Watches a hint advertisement from the HUD's hint button (once one has loaded), as a player does.
void EarnHint(Driver& d) {
    Command(d, Json{{"cmd", "ad"}, {"action", "watch"}});
    const GameController* gc = GameController::instance;
    auto shown = [&] {
        const Level* lv = gc ? gc->CurrentLevel() : nullptr;
        const HintManager* h = lv ? lv->hintManagerScript.Get() : nullptr;
        return h && h->IsCurrentHintActive();
    };
    for (int attempt = 0; attempt < 4 && !shown(); ++attempt) {
        Tap(d, "GamePlay.OnClickHint"); // with none loaded yet this asks for one
        Wait(d, 0.2);
        Command(d, Json{{"cmd", "ad"}, {"action", "watch"}}); // watched to its end
        Wait(d, 0.05);
        if (!shown()) Wait(d, 2.0);
    }
    Wait(d, 0.45); // the top of its first pulse
    // the autoplayer's presses want the screen to themselves
    Command(d, Json{{"cmd", "ad"}, {"action", "none"}});
}

void TapCharacter(Driver& d) {
    const Json found = Command(d, Json{{"cmd", "find"}, {"component", "CharController"}});
    for (const Json& o : found.value("objects", Json::array()))
        if (o.value("active", false)) {
            Command(d, Json{{"cmd", "tap"}, {"path", o["path"]}});
            return;
        }
}

} // namespace

Tour::Tour(GameApp& app, std::filesystem::path dir) : app(app), dir(std::move(dir)) {}

void Tour::Shot(const std::string& name) {
    const auto file = dir / (name + ".png");
    if (app.SaveScreenshot(file)) {
        Log::Info("tour: {}", file.string());
    } else {
        ++missed;
        Log::Error("tour: could not save {}", file.string());
    }
}

int Tour::Run() {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    Driver d(app);
    Autoplay player(app);
    // the very first launch opens level 1 with the HUD and the tutorial hand
    Wait(d, 1.2);
    Shot("hud-level-01");
    for (int level = 1; level <= 3; ++level) {
        if (level > 1) {
            Tap(d, "WinPopup.OnClickNextLevel");
            Wait(d, 1.4);
        }
        // the hand taps the character; once the player has tapped it too, it shows the way to the silhouette
        for (int i = 0; i < 8; ++i) {
            if (i == 3) TapCharacter(d);
            Shot(fmt::format("tutorial-{}-{}", level, i));
            Wait(d, 0.4);
        }
        player.onOpened = [&, level] {
            if (level != 1) return;
            EarnHint(d);
            Shot("hint-level-01");
        };
        player.onPlaced = [&, level] {
            if (level != 1) return;
            Wait(d, 0.6);
            Shot("level-01-placed");
        };
        if (!player.PlayLevel(level).won) ++missed;
        player.onOpened = nullptr;
        player.onPlaced = nullptr;
        Wait(d, 1.8); // the popup's buttons pop in one after another
        if (level == 1) Shot("win-popup");
    }
    // three wrong drops on level 4
    Tap(d, "WinPopup.OnClickNextLevel");
    Wait(d, 1.4);
    Shot("hud-level-04");
    if (!player.LoseLevel(4)) ++missed;
    Wait(d, 1.8);
    Shot("lose-popup");

    // the level list from the lose popup, then back to the menu
    Tap(d, "LosePopup.OnClickSelectLevel");
    Wait(d, 1.4);
    Shot("level-list-top");
    if (ListLevel* list = ListLevel::instance) {
        if (RecyclingScroller* s = list->scroller.Get()) {
            s->SetNormalizedPosition(0.5f);
            Wait(d, 0.3);
            Shot("level-list-middle");
            s->SetNormalizedPosition(1.0f);
            Wait(d, 1.0); // the footer's promotion panel grows in after its delay
            Shot("level-list-footer");
        }
    }
    Tap(d, "ListLevel.OnClickBackToMainMenu");
    Wait(d, 1.4);
    Shot("main-menu");

    // one level of every chapter at its start and with its characters placed
    for (int chapter = 1; chapter <= CHAPTERS; ++chapter) {
        const int level = chapter * 10 - 5;
        player.onOpened = [&, chapter] {
            Wait(d, 0.6);
            Shot(fmt::format("chapter-{}-start", chapter));
            if (chapter == 6) { // three characters
                EarnHint(d);
                Shot("hint-chapter-6");
            }
        };
        player.onPlaced = [&, chapter] {
            Wait(d, 0.6); // the last one glides into place
            Shot(fmt::format("chapter-{}-placed", chapter));
            if (chapter == 2) { // the boy and the girl celebrate after their win switch
                Wait(d, 1.0);
                Shot("chapter-2-random-win");
            }
        };
        if (!player.PlayLevel(level).won) ++missed;
    }
    player.onOpened = nullptr;
    player.onPlaced = nullptr;
    Wait(d, 1.8);
    // the list again, now with won levels, scrolled to the current one
    Tap(d, "WinPopup.OnClickSelectLevel");
    Wait(d, 1.4);
    Shot("level-list-progress");
    // a boy-and-girl level lost: its random pair of defeats
    player.onLivesGone = [&] {
        Wait(d, 1.2); // the defeat loops start 0.65 s in; the lose screen comes after the girl's first loop
        Shot("chapter-2-random-lose");
    };
    if (!player.LoseLevel(15)) ++missed;
    player.onLivesGone = nullptr;
    Log::Info("tour: screenshots in {}{}", dir.string(), missed ? fmt::format(" ({} missed)", missed) : "");
    return missed == 0 ? 0 : 1;
}

} // namespace figura

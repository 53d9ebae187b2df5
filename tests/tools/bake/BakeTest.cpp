/*
 * Tests baked content from two sides. The scene tests boot the headless game on the folder the
 * build has baked, walk its object tree, tap through its menus and read its WAV files. The baker
 * tests look at the icons and run the baker on spoiled copies of the source. A scene test writes
 * its save folder before it makes the fixture, because the stored first-open flag decides which
 * screen the boot shows. Time moves only through the fixture's frames, so each tap is followed by
 * enough game time for its animation to finish.
 */
#include "engine/assets/EventList.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Texture.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/flow/CameraSizeSetter.h"
#include "game/flow/GameController.h"
#include "game/flow/GamePlay.h"
#include "game/flow/LosePopup.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"
#include "game/model/SectionSettings.h"
#include "game/select/ListLevel.h"
#include "game/services/BaseButton.h"
#include "tests/support/Baker.h"
#include "tests/support/GameFixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace figura::test {
namespace {

using namespace engine;
namespace fs = std::filesystem;

/// Warning and error lines the game wrote to its log file (captures carry no level).
std::vector<std::string> WarningLines(const fs::path& saveDir) {
    // A missing log file gives an empty list, just as a log without warnings does. The caller
    // therefore also checks that its log capture saw some lines.
    std::vector<std::string> out;
    std::ifstream in(saveDir / "figura.log");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[warning]", 0) == 0 || line.rfind("[error]", 0) == 0) out.push_back(line);
    return out;
}

/// A save folder of a returning player: the main menu shows instead of the first level.
fs::path ReturningPlayerSave() {
    fs::path dir = FreshFolder("bake-saves");
    // Flushed here so that the flag is on disk before the game opens the same folder.
    PrefsStore store(dir);
    store.SetInt(SectionSettings::FirstOpenKey, 0);
    store.Flush();
    return dir;
}

// Visits an object before its children, depth first. The loops over its ancestors' children are
// still running while f is called, so f should leave the tree's shape alone.
void ForEachObject(GameObject& o, const std::function<void(GameObject&)>& f) {
    f(o);
    for (GameObject* c : o.Children()) ForEachObject(*c, f);
}

/// The build's own bake of the tree's content, made by the same baker with the same arguments (a build whose
/// bake fails does not finish): baking it again here cost a whole bake per test.
class BakedScene : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a folder without the stamp
    // gives one clear message instead of a string of missing-object errors.
    void SetUp() override { ASSERT_TRUE(fs::exists(dataDir / ".bake-stamp")) << dataDir; }
    inline static const fs::path dataDir = FIGURA_DATA_DIR;
};

TEST_F(BakedScene, LoadsWithoutWarningsAndBindsEveryCall) {
    // Made before the fixture, so that it catches the lines logged during the boot.
    LogCapture log;
    GameFixture::Options o;
    o.dataDir = dataDir;
    o.saveDir = ReturningPlayerSave();
    GameFixture game(o);
    game.Frames(3);

    const auto warnings = WarningLines(game.SaveDir());
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.size() << " warning lines, first: " << warnings.front();
    EXPECT_FALSE(log.Lines().empty()); // the capture saw the boot

    GameObject* root = game.Scene().FindPath("Main");
    ASSERT_NE(root, nullptr);
    size_t bound = 0;
    // The ASSERT returns from this lambda only: a call without a target ends the check of its own
    // list, and the walk goes on with the next list. Calls skipped that way are not added to
    // bound.
    auto check = [&](const EventList& list, const GameObject& owner) {
        for (const BoundCall& call : list.calls) {
            GameObject* target = call.target.Get();
            ASSERT_NE(target, nullptr) << owner.Path() << ": " << call.targetPath;
            // A target object can exist and still lack the component the call runs on, so the
            // component is looked up on it too.
            EXPECT_NE(call.type->find(*target), nullptr)
                << owner.Path() << " -> " << call.targetPath << " " << call.op->name;
            ++bound;
        }
    };
    size_t buttons = 0;
    ForEachObject(*root, [&](GameObject& obj) {
        if (auto* b = obj.GetComponent<Button>()) {
            ++buttons;
            EXPECT_FALSE(b->onClick.Empty()) << obj.Path() << " does nothing when tapped";
            check(b->onClick, obj);
        }
        if (auto* press = obj.GetComponent<BaseButton>()) {
            EXPECT_FALSE(press->completedAnimCallback.Empty()) << obj.Path() << " does nothing after its press effect";
            check(press->completedAnimCallback, obj);
        }
        if (auto* t = obj.GetComponent<TweenAnimation>()) {
            check(t->onStart, obj);
            check(t->onComplete, obj);
        }
    });
    // Keeps the walk from passing on an almost empty tree. Since each button must have at least
    // one call in onClick, 20 buttons must give 20 or more bound calls.
    EXPECT_GE(buttons, 20u);
    EXPECT_GE(bound, buttons);

    UIController* ui = UIController::instance;
    ASSERT_NE(ui, nullptr);
    for (auto* ref : {&ui->menuObj, &ui->hintObj, &ui->shopUIHolder}) EXPECT_NE(ref->Get(), nullptr);
    EXPECT_NE(ui->fadeScreen.Get(), nullptr);
    EXPECT_NE(ui->panelPopup.Get(), nullptr);
    EXPECT_NE(ui->gamePlay.Get(), nullptr);
    EXPECT_NE(ui->winPopup.Get(), nullptr);
    EXPECT_NE(ui->losePopup.Get(), nullptr);
    EXPECT_NE(ui->listLevel.Get(), nullptr);
    EXPECT_EQ(ui->listSettingButton.size(), 3u);
    EXPECT_NE(ui->musicEnableSprite, nullptr);
    // A sprite pointer that is set may still refer to a placeholder, so the null check alone would
    // not show that the picture was found.
    EXPECT_FALSE(ui->musicEnableSprite->IsPlaceholder());
    ASSERT_NE(GameController::instance, nullptr);
    EXPECT_NE(GameController::instance->levelParent.Get(), nullptr);
    EXPECT_NE(GameController::instance->canvasScaler.Get(), nullptr);
    EXPECT_NE(GameController::instance->cameraSizeSetter.Get(), nullptr);
}

// One continuous session: each step starts on the screen the step before it left open, so the
// order of the taps matters.
TEST_F(BakedScene, MenuButtonsDriveTheScreens) {
    GameFixture::Options o;
    o.dataDir = dataDir;
    o.saveDir = ReturningPlayerSave();
    GameFixture game(o);
    game.Frames(2);
    GameObject* menu = game.Scene().FindPath("Main/Canvas/MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->ActiveSelf());
    EXPECT_FALSE(game.Scene().FindPath("Main/Canvas/HUD")->ActiveSelf());

    // the settings group pops out and its switches flip the stored setting
    game.TapObject("Main/Canvas/MainMenu/Settings/BtnSettings");
    // The music switch is tapped at its screen centre, so the pop-out has to reach full scale
    // first.
    game.Seconds(0.6f);
    EXPECT_TRUE(UIController::instance->settingGroupShowing);
    EXPECT_NEAR(game.Scene().FindPath("Main/Canvas/MainMenu/Settings/BtnMusic")->transform.LocalScale().x, 1.0f, 1e-3f);
    game.TapObject("Main/Canvas/MainMenu/Settings/BtnMusic");
    // The fallback of 1 differs from the expected 0, so a switch that stored nothing fails here.
    EXPECT_EQ(PrefsStore::Active()->GetInt(SectionSettings::MusicKey, 1), 0);

    // Play fades, then the current level loads under the HUD
    game.TapObject("Main/Canvas/MainMenu/BtnPlay");
    game.Seconds(0.15f); // the button's press effect runs first
    EXPECT_TRUE(game.Scene().FindPath("Main/Canvas/Fade")->ActiveSelf());
    // The fade was seen active shortly after the tap. By now it must have gone again, with the
    // level loaded and the menu swapped for the HUD.
    game.Seconds(1.2f);
    EXPECT_FALSE(menu->ActiveSelf());
    EXPECT_TRUE(game.Scene().FindPath("Main/Canvas/HUD")->ActiveSelf());
    ASSERT_NE(GameController::instance->CurrentLevel(), nullptr);
    EXPECT_FALSE(game.Scene().FindPath("Main/Canvas/Fade")->ActiveSelf());

    // the HUD's list button opens the level list, whose back button returns to the menu
    GameObject* list = game.Scene().FindPath("Main/Canvas/ListLevel/Container");
    ASSERT_NE(list, nullptr);
    game.TapObject("Main/Canvas/HUD/BtnLevels");
    game.Seconds(1.2f);
    EXPECT_TRUE(list->ActiveSelf());
    EXPECT_FALSE(game.Scene().FindPath("Main/Canvas/HUD")->ActiveSelf());
    game.TapObject("Main/Canvas/ListLevel/Container/BtnBack");
    game.Seconds(1.2f);
    EXPECT_TRUE(menu->ActiveSelf());
    EXPECT_FALSE(list->ActiveSelf());
}

/// 16-bit mono PCM samples of a baked WAV; empty when the file is not that format.
std::vector<int16_t> ReadPcm(const fs::path& file, int& rate) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Joins two bytes, low byte first: 0x44 then 0xAC gives 0xAC44, which is 44100. The cast to
    // uint8_t comes first because a plain char of 0x80 or more may be negative, and its sign bits
    // would spill into the high byte.
    auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
    };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16; };
    // The size check has to come first: it short-circuits the rest, and the fixed header offsets
    // used below all lie within the first 44 bytes.
    if (d.size() < 44 || std::string(d.data(), 4) != "RIFF" || std::string(d.data() + 8, 4) != "WAVE") return {};
    // Format code 1, one channel, 16 bits, and the data chunk directly at byte 36. A file with
    // another chunk before its data is turned down as well.
    if (u16(20) != 1 || u16(22) != 1 || u16(34) != 16 || std::string(d.data() + 36, 4) != "data") return {};
    // Set only once the header has been accepted; on an early return the caller's value stays as
    // it was.
    rate = static_cast<int>(u32(24));
    std::vector<int16_t> pcm(u32(40) / 2);
    // Sample i sits in bytes 44 + 2i and 45 + 2i. The second bound stops at the real end of the
    // file, so if the header promises more than is there, the remaining samples stay zero.
    for (size_t i = 0; i < pcm.size() && 44 + 2 * i + 1 < d.size(); ++i) pcm[i] = static_cast<int16_t>(u16(44 + 2 * i));
    return pcm;
}

// Every clip of the sound source is baked as 16-bit PCM; loops are exactly their bars long and join without a
// step; one-shots start and end on silence.
TEST_F(BakedScene, SoundsAreSixteenBitLoopsAreSampleExactAndSeamless) {
    nlohmann::json src;
    {
        std::ifstream in(CONTENT / "sounds/Sounds.json");
        src = nlohmann::json::parse(in);
    }
    ASSERT_GE(src["clips"].size(), 40u);
    for (const auto& clip : src["clips"]) {
        const std::string name = clip["name"];
        SCOPED_TRACE(name);
        int rate = 0;
        const auto pcm = ReadPcm(dataDir / "Sounds" / (name + ".wav"), rate);
        ASSERT_FALSE(pcm.empty());
        EXPECT_EQ(rate, 44100);
        int peak = 0;
        // Widened to int before abs, because 32768, the size of the lowest 16-bit value, does not
        // fit in int16_t.
        for (int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 3000) << "audible";
        EXPECT_LT(peak, 32767) << "not clipped";
        if (clip.value("loop", false)) {
            // Four beats to the bar: 8 bars at 120 bpm last 8 * 4 * 60 / 120 = 16 seconds, which
            // is 705600 samples at 44100 Hz.
            const double seconds = clip["bars"].get<double>() * 4 * 60.0 / clip["bpm"].get<double>();
            EXPECT_EQ(pcm.size(), static_cast<size_t>(std::lround(seconds * rate)));
            EXPECT_EQ(pcm.front(), 0);
            // the join from the last sample back to the first is no bigger than an ordinary step of the clip
            int biggestStep = 0;
            for (size_t i = 1; i < pcm.size(); ++i) biggestStep = std::max(biggestStep, std::abs(pcm[i] - pcm[i - 1]));
            EXPECT_LE(std::abs(pcm.back() - pcm.front()), biggestStep);
            // Relative to the clip's own loudness: with a peak of 16000 the last sample must stay
            // below 2000.
            EXPECT_LT(std::abs(pcm.back()), peak / 8) << "ends near a zero crossing";
        } else {
            EXPECT_EQ(pcm.front(), 0);
            EXPECT_EQ(pcm.back(), 0);
        }
    }
}

// The desktop icon at every size the desktop looks for, square, and not blank at its centre.
TEST(Baker, DesktopIconComesAtEveryUsualSize) {
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const auto icon = engine::Texture::LoadFile(fs::path(FIGURA_DATA_DIR) / "Icons" / "hicolor" /
                                                    fmt::format("{0}x{0}", size) / "apps" / "figura.png");
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->Width(), size);
        EXPECT_EQ(icon->Height(), size);
        const auto px = icon->Pixels();
        // Byte offset of the middle pixel, at four bytes a pixel with alpha last. For size 16 it
        // is (8 * 16 + 8) * 4 = 544, so alpha is byte 547.
        const size_t centre =
            (static_cast<size_t>(size / 2) * static_cast<size_t>(size) + static_cast<size_t>(size / 2)) * 4;
        EXPECT_EQ(px[centre + 3], 255);
    }
}

// Bad source data: one line naming the file and the field, and a non-zero exit.
TEST(Baker, BadSourceGivesOneLineNamingFileAndField) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(nlohmann::json&)> spoil;
        const char* field;
    };
    // Each spoil function and its field text point at the same place in the source. Reordering
    // children, sprites or clips there means changing both.
    const Case cases[] = {
        {"unknown sprite", "scene/Main.json",
         [](nlohmann::json& j) { j["root"]["children"][7]["children"][0]["children"][0]["image"] = "no_such_sprite"; },
         "root.children[7].children[0].children[0].image"},
        {"call target missing", "scene/Main.json",
         [](nlohmann::json& j) {
             j["root"]["children"][7]["children"][0]["children"][5]["onClick"][0]["target"] = "Nowhere";
         },
         "root.children[7].children[0].children[5].onClick[0].target"},
        {"unknown glyph", "ui/UiArt.json", [](nlohmann::json& j) { j["sprites"][10]["glyph"] = "teapot"; },
         "sprites[10].glyph"},
        {"bad colour", "ui/UiArt.json", [](nlohmann::json& j) { j["palette"]["coral"] = "#12"; }, "palette.coral"},
        {"no version", "scene/Main.json", [](nlohmann::json& j) { j.erase("version"); }, "version"},
        {"unknown instrument", "sounds/Sounds.json",
         [](nlohmann::json& j) { j["clips"][0]["tones"][0]["inst"] = "kazoo"; }, "clips[0].tones[0].inst"},
        {"bad chord", "sounds/Sounds.json",
         [](nlohmann::json& j) {
             // Spoils every clip that has a song, so the expected text leaves out the clip's
             // index. It still matches because the error line is searched for a substring.
             for (auto& c : j["clips"])
                 if (c.contains("song")) c["song"]["chords"][1] = "H7";
         },
         "song.chords[1]"},
        {"sound not baked", "scene/Main.json",
         [](nlohmann::json& j) {
             j["root"]["children"][4]["components"][0]["fields"]["mainButton"] = "Sounds/Ui/nope";
         },
         "root.children[4].components[0].fields.mainButton"},
        {"icon size", "ui/AppIcon.json", [](nlohmann::json& j) { j["sizes"][1] = 7; }, "sizes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = FreshFolder("bake-bad");
        const fs::path content = dir / "content";
        // A new copy for each case, so that one case's damage cannot show up in the next and the
        // real source stays untouched.
        fs::copy(CONTENT, content, fs::copy_options::recursive);
        nlohmann::json j;
        {
            std::ifstream in(content / c.file);
            j = nlohmann::json::parse(in);
        }
        c.spoil(j);
        // The temporary stream closes at the end of this statement, so the whole file is written
        // before the baker reads it.
        std::ofstream(content / c.file, std::ios::trunc) << j.dump(1);
        const BakeResult r = RunBaker(content, dir / "data");
        EXPECT_NE(r.exitCode, 0);
        ASSERT_EQ(r.errorLines.size(), 1u);
        EXPECT_NE(r.errorLines[0].find(c.file), std::string::npos) << r.errorLines[0];
        EXPECT_NE(r.errorLines[0].find(c.field), std::string::npos) << r.errorLines[0];
        // The stamp is what BakedScene takes as the sign of a usable bake, so a failed run must
        // not leave one.
        EXPECT_FALSE(fs::exists(dir / "data" / ".bake-stamp"));
    }
}

} // namespace
} // namespace figura::test

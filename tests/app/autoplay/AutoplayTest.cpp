#include "app/Autoplay.h"

#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/model/SectionSettings.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace figura::test {
namespace {

namespace fs = std::filesystem;

/// The game-flow fixture scene (menu, HUD, popups) with the autoplay fixture levels: 1, 7 one character,
/// 2 and 14 two characters (14 with an outline that counts sensors), 3 without its winning pose among the
/// character's poses, 4 with a settle point off the silhouette.
fs::path MakeAutoplayContent() {
    const fs::path dir = FreshFolder("autoplay-content");
    const fs::path src = fs::path(FIGURA_SOURCE_DIR) / "tests";
    fs::create_directories(dir / "Scenes");
    fs::copy_file(src / "game/flow/fixtures/FlowScene.json", dir / "Scenes/Main.json");
    fs::copy(src / "app/autoplay/fixtures", dir, fs::copy_options::recursive);
    return dir;
}

TEST(AutoplayLevels, ParsesListsAndRefusesBadText) {
    struct Case {
        const char* text;
        std::vector<int> levels; ///< empty: refused
    };
    const Case cases[] = {
        {"5", {5}},
        {"1-3", {1, 2, 3}},
        {"1,3,10-12", {1, 3, 10, 11, 12}},
        {"70", {70}},
        {"69-70", {69, 70}},
        {"4-4", {4}},
        {"", {}},
        {"0", {}},
        {"71", {}},
        {"1-71", {}},
        {"5-3", {}},
        {"1,,2", {}},
        {"1,", {}},
        {",1", {}},
        {"a", {}},
        {"1-", {}},
        {"-1", {}},
        {"1-2-3", {}},
        {" 1", {}},
        {"+1", {}},
        {"0001", {}},
        {"99999999999999999999", {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto got = Autoplay::ParseLevels(c.text, error);
        if (c.levels.empty()) {
            EXPECT_FALSE(got) << '"' << c.text << '"';
            EXPECT_NE(error.find("not a level list"), std::string::npos) << '"' << c.text << "\": " << error;
        } else {
            ASSERT_TRUE(got) << '"' << c.text << "\": " << error;
            EXPECT_EQ(*got, c.levels) << '"' << c.text << '"';
        }
    }
}

class AutoplayGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { content = MakeAutoplayContent(); }
    static inline fs::path content;
};

// The fixture levels are won through pointer events alone, levels 7 and 14 after one deliberate wrong drop
// that costs one life (on 14 across the outline, where a wrong pose alone counts); winning moves the stored
// progress on.
TEST_F(AutoplayGame, WinsFixtureLevelsThroughPointerEvents) {
    GameFixture::Options o;
    o.dataDir = content;
    GameFixture game(o);
    Autoplay player(game.App());
    game.Frames(1);
    for (int level : {1, 2, 7, 14}) {
        const Autoplay::LevelResult r = player.PlayLevel(level);
        EXPECT_TRUE(r.won) << Autoplay::Describe(r);
        EXPECT_GT(r.seconds, 0.5) << "a player's hand takes time";
        EXPECT_LT(r.seconds, 20.0);
        const int drops = level % Autoplay::WRONG_DROP_EVERY == 0 ? 1 : 0;
        EXPECT_EQ(r.wrongDrops, drops) << Autoplay::Describe(r);
        const Level* lv = GameController::instance->CurrentLevel();
        ASSERT_NE(lv, nullptr);
        EXPECT_TRUE(lv->isWin);
        EXPECT_EQ(lv->currentCharToBePoseCount, lv->charToBePoseCount);
        EXPECT_EQ(lv->currentWrongAnswer, drops);
    }
    EXPECT_GE(SectionSettings::BiggestPlayLevel(), 15) << "winning level 14 opened level 15";
}

// A level that cannot be won is reported with its reason and the next one is still played.
TEST_F(AutoplayGame, ReportsUnwinnableLevelsWithoutHanging) {
    GameFixture::Options o;
    o.dataDir = content;
    GameFixture game(o);
    Autoplay player(game.App());
    game.Frames(1);
    struct Case {
        int level;
        const char* reason;
    };
    for (const Case c :
         {Case{3, "Boy never shows a winning pose"}, Case{4, "not accepted"}, Case{12, "did not load"}}) {
        const Autoplay::LevelResult r = player.PlayLevel(c.level);
        EXPECT_FALSE(r.won) << c.level;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << Autoplay::Describe(r);
        EXPECT_LE(r.seconds, Autoplay::MAX_LEVEL_SECONDS + 1.0) << Autoplay::Describe(r);
    }
    const Autoplay::LevelResult after = player.PlayLevel(1);
    EXPECT_TRUE(after.won) << Autoplay::Describe(after);
}

// The variants are entered from their normal level: the advertisement variant of the frontier level hands
// over to the normal level without a win screen, that of an older level ends on the win screen.
TEST_F(AutoplayGame, WinsAdvertisementAndNoIntroVariants) {
    GameFixture::Options o;
    o.dataDir = content;
    GameFixture game(o);
    Autoplay player(game.App());
    game.Frames(1);
    const Autoplay::LevelResult frontier = player.PlayLevel(2, Autoplay::Variant::Ads);
    EXPECT_TRUE(frontier.won) << Autoplay::Describe(frontier);
    EXPECT_EQ(SectionSettings::BiggestPlayLevel(), 2) << "the variant of the frontier level does not advance it";
    const Autoplay::LevelResult plain = player.PlayLevel(2);
    EXPECT_TRUE(plain.won) << Autoplay::Describe(plain);
    const Autoplay::LevelResult older = player.PlayLevel(2, Autoplay::Variant::Ads);
    EXPECT_TRUE(older.won) << Autoplay::Describe(older);
    EXPECT_EQ(Autoplay::Describe(older).rfind("level 2 (ads): won in ", 0), 0u) << Autoplay::Describe(older);
    const Autoplay::LevelResult noIntro = player.PlayLevel(1, Autoplay::Variant::NoIntro);
    EXPECT_TRUE(noIntro.won) << Autoplay::Describe(noIntro);
    const Autoplay::LevelResult missing = player.PlayLevel(5, Autoplay::Variant::Ads);
    EXPECT_NE(missing.reason.find("Levels/LevelAds/Level_5_Ads did not load"), std::string::npos)
        << Autoplay::Describe(missing);
}

// Every advertisement and no-intro variant the build baked is won the same way.
TEST(AutoplayBaked, WinsEveryBakedVariant) {
    const fs::path data = FIGURA_DATA_DIR;
    std::vector<std::pair<int, Autoplay::Variant>> variants;
    for (int n = 1; n <= SectionSettings::TotalLevel; ++n)
        for (const auto v : {Autoplay::Variant::Ads, Autoplay::Variant::NoIntro})
            if (fs::exists(data / (Autoplay::ResourceName(n, v) + ".json"))) variants.emplace_back(n, v);
    if (variants.empty() || !fs::exists(data / "Scenes/Main.json")) GTEST_SKIP() << "no baked variants in " << data;
    GameFixture game;
    Autoplay player(game.App());
    game.Frames(1);
    for (const auto& [n, v] : variants) {
        const Autoplay::LevelResult r = player.PlayLevel(n, v);
        EXPECT_TRUE(r.won) << Autoplay::Describe(r);
    }
}

// A level's bonus spot is tapped once, its advertisement watched, and the variant it opens is won.
TEST(AutoplayBaked, WinsAVariantThroughItsBonusSpot) {
    if (!fs::exists(fs::path(FIGURA_DATA_DIR) / "Levels/LevelAds/Level_12_Ads.json")) GTEST_SKIP() << "not baked";
    GameFixture game;
    Autoplay player(game.App());
    game.Frames(1);
    const Autoplay::LevelResult plain = player.PlayLevel(12);
    ASSERT_TRUE(plain.won) << Autoplay::Describe(plain);
    const Autoplay::LevelResult spot = player.PlaySpotVariant(12);
    EXPECT_TRUE(spot.won) << Autoplay::Describe(spot);
    EXPECT_EQ(Autoplay::Describe(spot).rfind("level 12 (ads, through its bonus spot): won in ", 0), 0u)
        << Autoplay::Describe(spot);
    const Autoplay::LevelResult none = player.PlaySpotVariant(13);
    EXPECT_NE(none.reason.find("the level has no bonus spot"), std::string::npos) << Autoplay::Describe(none);
}

fs::path FiguraExe() { return fs::path(FIGURA_BINARY_DIR) / "app" / "figura"; }

int RunFigura(const std::string& args, const fs::path& dir) {
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + FiguraExe().string() + "' " + args +
                            " > '" + (dir / "out").string() + "' 2> '" + (dir / "err").string() + "'";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The executable prints one line per level and a total on standard output; the exit code says whether all
// were won.
TEST_F(AutoplayGame, CommandLinePrintsOneLinePerLevelAndATotal) {
    if (!fs::exists(FiguraExe())) GTEST_SKIP() << "build the figura target first";
    const fs::path dir = FreshFolder("autoplay-process");
    const std::string common = "--headless --data '" + content.string() + "' --save-dir '";
    ASSERT_EQ(RunFigura(common + (dir / "won").string() + "' --autoplay 1,2", dir), 0) << Slurp(dir / "err");
    auto out = Lines(Slurp(dir / "out"));
    ASSERT_EQ(out.size(), 3u) << Slurp(dir / "out");
    EXPECT_EQ(out[0].rfind("level 1: won in ", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("level 2: won in ", 0), 0u) << out[1];
    EXPECT_EQ(out[2].rfind("autoplay: 2/2 won", 0), 0u) << out[2];

    EXPECT_EQ(RunFigura(common + (dir / "lost").string() + "' --autoplay 3", dir), 1);
    out = Lines(Slurp(dir / "out"));
    ASSERT_EQ(out.size(), 2u) << Slurp(dir / "out");
    EXPECT_EQ(out[0].rfind("level 3: NOT won", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("autoplay: 0/1 won", 0), 0u) << out[1];

    EXPECT_EQ(RunFigura(common + (dir / "bad").string() + "' --autoplay 1-99", dir), 2);
    EXPECT_TRUE(Slurp(dir / "out").empty());
    const auto err = Lines(Slurp(dir / "err"));
    ASSERT_EQ(err.size(), 1u) << Slurp(dir / "err");
    EXPECT_NE(err[0].find("not a level list"), std::string::npos) << err[0];
}

} // namespace
} // namespace figura::test

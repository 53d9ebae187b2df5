// The baked levels in the real game: every level and variant loads without a warning, binds its lose
// handling, and a sample of levels is won the way a player wins them (taps in the change zone until the
// winning pose, a drag onto the silhouette, release).
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/EventList.h"
#include "engine/core/Scene.h"
#include "engine/physics/ConvexSplitter.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/LevelType.h"
#include "game/flow/LosePopup.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/TargetShape.h"
#include "game/show/Hint.h"
#include "game/show/HintManager.h"
#include "game/show/RandomLoseAnim.h"
#include "game/show/RandomWinAnim.h"
#include "game/show/ShopSlot.h"
#include "game/show/SkinLoop.h"
#include "game/show/SkinShopManager.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace figura;
using namespace figura::engine;

namespace {

/// Warning and error lines the game wrote to its log file since `from` (a byte offset).
std::vector<std::string> ProblemsSince(const std::filesystem::path& log, std::streamoff from) {
    std::ifstream in(log);
    in.seekg(from);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("[warning]") || line.starts_with("[error]")) out.push_back(line);
    return out;
}

std::streamoff LogSize(const std::filesystem::path& log) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(log, ec);
    return ec ? 0 : static_cast<std::streamoff>(n);
}

bool CallsLoseGameInit(const EventList& list) {
    return std::any_of(list.calls.begin(), list.calls.end(),
                       [](const BoundCall& c) { return c.op && std::string(c.op->name) == "LoseGameInit"; });
}

/// Straight from the lose event, or at the end of the random defeat of a boy-and-girl level.
bool BindsLoseGameInit(const Level& level) {
    if (CallsLoseGameInit(level.OnLoseEvent)) return true;
    const auto* random = level.Owner().GetComponent<RandomLoseAnim>();
    return random && CallsLoseGameInit(random->OnLoseAnimationIsDone);
}

/// The random endings of a boy-and-girl level name animations both skeletons have, in pairs.
std::vector<std::string> MissingEndingAnimations(const Level& level) {
    std::vector<std::string> missing;
    auto need = [&](const ObjectRef& who, const std::vector<std::string>& names) {
        const SkeletonAnimation* s = CharacterSkeleton(who);
        for (const std::string& n : names)
            if (!s || !s->HasAnimation(n)) missing.push_back((who.Get() ? who.Get()->Name() : "?") + ": " + n);
    };
    if (const auto* win = level.Owner().GetComponent<RandomWinAnim>()) {
        need(win->girl, win->winAnimationsGirl);
        need(win->boy, win->winAnimationsBoy);
        if (win->winAnimationsGirl.size() < 2 || win->winAnimationsGirl.size() != win->winAnimationsBoy.size())
            missing.push_back("win animations not in pairs of two or more");
    }
    if (const auto* lose = level.Owner().GetComponent<RandomLoseAnim>()) {
        need(lose->girl, lose->loseAnimationsGirl);
        need(lose->boy, lose->loseAnimationsBoy);
        if (lose->loseAnimationsGirl.size() < 2 || lose->loseAnimationsGirl.size() != lose->loseAnimationsBoy.size())
            missing.push_back("lose animations not in pairs of two or more");
    }
    return missing;
}

struct Load {
    const char* what;
    int level;
    void (GameController::*load)(int);
    const char* objectName;
};

bool IsWinning(const TargetShape& shape, const CharController& cc) {
    const auto& w = shape.requiredWinningPos;
    return std::find(w.begin(), w.end(), cc.currentAnimName) != w.end();
}

bool WinPopupShown() {
    const UIController* ui = UIController::instance;
    const WinPopup* popup = ui ? ui->winPopup.Get() : nullptr;
    return popup && popup->Owner().ActiveInHierarchy();
}

/// Every animation the level's components name is in their skeletons: the poses with their "-lose" and "-win"
/// forms, the chapter's defeat loop, the tutorial hand's two, every initial animation.
std::vector<std::string> MissingAnimations(GameObject& root, int levelId) {
    std::vector<std::string> missing;
    auto need = [&](const SkeletonAnimation& s, const std::string& anim) {
        const SkeletonData* data = s.Data();
        // a figure inactive until the level's ending has not loaded its data yet
        std::shared_ptr<const SkeletonData> notYet;
        if (!data && !s.Owner().ActiveInHierarchy())
            if (auto* assets = root.GetScene().GetSystem<Assets>())
                data = (notYet = assets->Load<SkeletonData>(s.skeletonData)).get();
        if (!data || !data->HasAnimation(anim)) missing.push_back(s.Owner().Name() + ": " + anim);
    };
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (GameObject* c : o->Children()) stack.push_back(c);
        const auto* s = o->GetComponent<SkeletonAnimation>();
        if (!s) continue;
        if (!s->initialAnimation.empty()) need(*s, s->initialAnimation);
        if (s->skeletonData == "Skeletons/Hand") {
            need(*s, "anim-Tap");
            need(*s, "anim-move");
        }
        const auto* cc = o->GetComponent<CharController>();
        if (!cc) continue;
        for (const std::string& pose : cc->posAnimNameHolderList) {
            need(*s, pose);
            if (pose != "z-s1-01-1-be-lose") need(*s, pose + "-lose");
            need(*s, pose + "-win");
        }
        if (const std::string defeat = Level::PreLoseAnimation(levelId, o->Name()); !defeat.empty()) need(*s, defeat);
    }
    return missing;
}

/// The silhouette's outlines are simple polygons with an area.
bool SilhouetteIsValid(const TargetShape& shape, std::string& why) {
    const auto* poly = shape.Owner().GetComponent<PolygonCollider2D>();
    if (!poly || poly->paths.empty()) return why = "no polygon collider", false;
    for (const auto& ring : poly->paths) {
        double area = 0;
        for (size_t i = 0; i < ring.size(); ++i) {
            const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
            area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        }
        if (ring.size() < 3 || std::abs(area) < 1e-3) return why = "a degenerate outline", false;
        if (!ConvexSplitter::IsSimple(ring)) return why = "a self-crossing outline", false;
    }
    return true;
}

/// Every character to place has a hidden hint picture, drawn within the silhouette's bounds, above the
/// silhouette and below the characters.
void ExpectHintsForEveryCharacter(const Level& level) {
    const HintManager* hints = level.hintManagerScript.Get();
    ASSERT_NE(hints, nullptr);
    const TargetShape& shape = *level.targetShapeHolderScript.Get();
    const Rect sil = shape.Owner().GetComponent<PolygonCollider2D>()->Bounds();
    const auto* silPicture = shape.Owner().GetComponent<SpriteRenderer>();
    constexpr float SLACK = 0.02f; // pixel rounding of the picture
    for (const ObjectRef& ref : level.charList) {
        SCOPED_TRACE(ref.Get()->Name());
        const Hint* hint = nullptr;
        for (const auto& h : hints->hints)
            if (h.Get() && h.Get()->relatedTargert == ref) hint = h.Get();
        ASSERT_NE(hint, nullptr) << "no hint";
        const auto* picture = hint->Owner().GetComponent<SpriteRenderer>();
        ASSERT_TRUE(picture && picture->sprite);
        EXPECT_FALSE(picture->Enabled()) << "shown before it is earned";
        const Rect r = picture->WorldBounds();
        EXPECT_GE(r.x, sil.x - SLACK);
        EXPECT_GE(r.y, sil.y - SLACK);
        EXPECT_LE(r.x + r.w, sil.x + sil.w + SLACK);
        EXPECT_LE(r.y + r.h, sil.y + sil.h + SLACK);
        EXPECT_GT(r.w * r.h, 0.25f * sil.w * sil.h / static_cast<float>(level.charList.size()));
        if (silPicture) {
            EXPECT_GT(picture->sortingOrder, silPicture->sortingOrder);
        }
        EXPECT_LT(picture->sortingOrder, ref.Get()->GetComponent<SkeletonAnimation>()->SortingOrder());
    }
}

} // namespace

TEST(LevelContent, EveryLevelAndVariantLoadsCleanlyAndEndsItsLossInLoseGameInit) {
    test::GameFixture game;
    game.Frames(5);
    GameController& gc = *GameController::instance;
    std::vector<Load> loads;
    for (int n = 1; n <= 70; ++n) loads.push_back({"level", n, &GameController::LoadLevel, nullptr});
    for (int n : {11, 12, 31, 51, 52, 56, 63})
        loads.push_back({"ads variant", n, &GameController::LoadLevelAds, "_Ads"});
    for (int n : {31, 51})
        loads.push_back({"variant without intro", n, &GameController::LoadLevelSkipIntro, "_NoIntro"});

    const auto log = game.SaveDir() / "figura.log";
    for (const Load& l : loads) {
        SCOPED_TRACE(testing::Message() << l.what << " " << l.level);
        const auto before = LogSize(log);
        (gc.*l.load)(l.level);
        game.Frames(3);
        Level* level = gc.CurrentLevel();
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(game.WaitUntilPlayable()) << "a story intro ends with the characters home";
        const std::string name = "Level_" + std::to_string(l.level) + (l.objectName ? l.objectName : "") + "(Clone)";
        EXPECT_EQ(gc.currentLevelObject.Get()->Name(), name);
        EXPECT_EQ(ProblemsSince(log, before), std::vector<std::string>{});
        EXPECT_TRUE(BindsLoseGameInit(*level));
        EXPECT_EQ(MissingAnimations(level->Owner(), l.level), std::vector<std::string>{});
        EXPECT_EQ(MissingEndingAnimations(*level), std::vector<std::string>{});
        const int chapter = (l.level + 9) / 10;
        EXPECT_EQ(level->Owner().GetComponent<RandomWinAnim>() != nullptr, chapter == 2 || chapter == 6)
            << "the boy-and-girl chapters end with random animations";
        EXPECT_EQ(level->charToBePoseCount, static_cast<int>(level->charList.size()));
        EXPECT_EQ(level->grabAndMoveScript.Get()->isMultiCharLevel, level->charList.size() > 1);
        // every character starts in its change zone, in its first pose, and can be placed
        const TargetShape* shape = level->targetShapeHolderScript.Get();
        ASSERT_NE(shape, nullptr);
        std::string why;
        EXPECT_TRUE(SilhouetteIsValid(*shape, why)) << why;
        ExpectHintsForEveryCharacter(*level);
        // the main character wears the shop's skins: every slot names a skin of its skeleton
        ASSERT_FALSE(level->charList.empty());
        const GameObject& main = *level->charList.front().Get();
        EXPECT_NE(main.GetComponent<SkinLoop>(), nullptr);
        for (const auto& slot : SkinShopManager::Instance()->skinSlots)
            EXPECT_TRUE(main.GetComponent<SkeletonAnimation>()->HasSkin(slot.Get()->SkinName()))
                << slot.Get()->SkinName();
        for (const ObjectRef& ref : level->charList) {
            const CharController* cc = ref.Get() ? ref.Get()->GetComponent<CharController>() : nullptr;
            ASSERT_NE(cc, nullptr);
            EXPECT_TRUE(cc->canChange) << ref.Get()->Name();
            // the highlight of a selected character hugs the figure
            const auto* skeleton = ref.Get()->GetComponent<SkeletonAnimation>();
            ASSERT_NE(skeleton, nullptr);
            EXPECT_LT(skeleton->outline.width, 0.2f);
            EXPECT_FALSE(cc->posAnimNameHolderList.empty());
            EXPECT_TRUE(std::any_of(cc->posAnimNameHolderList.begin(), cc->posAnimNameHolderList.end(),
                                    [&](const std::string& p) {
                                        const auto& w = shape->requiredWinningPos;
                                        return std::find(w.begin(), w.end(), p) != w.end();
                                    }));
        }
    }
}

/// Wins the loaded level as a player does: for each character, taps its grab point until it shows a winning
/// pose, drags it from there to the same point over its settle spot and lets go.
void PlaceEveryCharacter(test::GameFixture& game, Level& level) {
    const TargetShape& shape = *level.targetShapeHolderScript.Get();
    for (const ObjectRef& ref : level.charList) {
        GameObject* obj = ref.Get();
        ASSERT_NE(obj, nullptr);
        SCOPED_TRACE(obj->Name());
        CharController& cc = *obj->GetComponent<CharController>();
        const Vec2 grab = cc.GrabPoint();
        const size_t poses = cc.posAnimNameHolderList.size();
        for (size_t i = 0; i < poses && !IsWinning(shape, cc); ++i) {
            game.Tap(game.ToScreen(grab));
            game.Frames(2);
        }
        ASSERT_TRUE(IsWinning(shape, cc)) << cc.currentAnimName;
        const Vec2 home = cc.dataHolderScriptableObj->fixedPosOfThisChar;
        const Vec2 target = cc.dataHolderScriptableObj->winSettelPosition + (grab - home);
        game.Drag(game.ToScreen(grab), game.ToScreen(target), 0.4f);
        game.Seconds(0.6f);
        EXPECT_FALSE(cc.isActive) << "not placed";
    }
    EXPECT_EQ(level.currentCharToBePoseCount, level.charToBePoseCount);
    EXPECT_EQ(level.currentWrongAnswer, 0);
}

class LevelWin : public testing::TestWithParam<int> {};

TEST_P(LevelWin, TapsToTheWinningPoseAndDragsOntoTheSilhouette) {
    const int n = GetParam();
    test::GameFixture game; // first launch: straight into level 1
    game.Frames(5);
    GameController& gc = *GameController::instance;
    if (n != 1) gc.LoadLevel(n);
    game.Seconds(0.5f);
    Level* level = gc.CurrentLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(game.WaitUntilPlayable());
    ASSERT_EQ(gc.currentLevelID, n);
    PlaceEveryCharacter(game, *level);
    for (int i = 0; i < 60 * 10 && !WinPopupShown(); ++i) game.Frames(1);
    EXPECT_TRUE(level->isWin);
    ASSERT_TRUE(WinPopupShown());
    // the solved level slides under the board: its focus (the silhouette's middle) ends just above the
    // board's centre, and the characters are still drawn
    game.Seconds(0.7f);
    const WinPopup& popup = *UIController::instance->winPopup.Get();
    const auto* board = popup.boardShowLevel.Get()->GetComponent<RectTransform>();
    ASSERT_NE(board, nullptr);
    const Vec2 boardWorld = Camera::Main(game.Scene())->ScreenToWorldPoint(board->ScreenRect().Center());
    const Vec2 focus = level->focus.Get()->transform.Position();
    EXPECT_NEAR(focus.x, boardWorld.x, 0.05f);
    EXPECT_NEAR(focus.y, boardWorld.y + 0.9f, 0.05f);
    for (const ObjectRef& ref : level->charList) EXPECT_TRUE(ref.Get()->GetComponent<SkeletonAnimation>()->Enabled());
}

/// The bonus variant of the frontier level wins with its own poses and leads back into the normal level.
class AdsVariantWin : public testing::TestWithParam<int> {};

TEST_P(AdsVariantWin, WinsWithItsOwnPosesAndGoesBackToTheNormalLevel) {
    const int n = GetParam();
    const auto saves = test::FreshFolder("content-saves");
    {
        PrefsStore store(saves);
        store.SetInt("BiggestPlayLevelKey", n);
        store.SetInt("CurrentLevelKey", n);
    }
    test::GameFixture::Options o;
    o.saveDir = saves;
    test::GameFixture game(o); // a first launch goes straight into the stored level, with the HUD
    game.Frames(5);
    GameController& gc = *GameController::instance;
    gc.LoadLevelAds(n);
    game.Seconds(0.5f);
    Level* level = gc.CurrentLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->levelType, LevelType::AdsLevel);
    PlaceEveryCharacter(game, *level);
    const std::string normal = "Level_" + std::to_string(n) + "(Clone)";
    for (int i = 0; i < 60 * 6 && gc.currentLevelObject.Get()->Name() != normal; ++i) game.Frames(1);
    EXPECT_EQ(gc.currentLevelObject.Get()->Name(), normal);
    std::filesystem::remove_all(saves);
}

INSTANTIATE_TEST_SUITE_P(Sample, AdsVariantWin, testing::Values(12, 31, 51, 63),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(Sample, LevelWin, testing::Values(1, 11, 31, 51, 55, 61, 70),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

namespace {
bool LosePopupShown() {
    const UIController* ui = UIController::instance;
    const LosePopup* popup = ui ? ui->losePopup.Get() : nullptr;
    return popup && popup->Owner().ActiveInHierarchy();
}
} // namespace

/// Three drops of the starting pose onto the silhouette (of the first character, on multi-character levels
/// across the outline) cost the three lives and open the lose screen through the level's own lose handling.
class LevelLose : public testing::TestWithParam<int> {};

TEST_P(LevelLose, ThreeWrongPoseDropsOpenTheLoseScreen) {
    const int n = GetParam();
    test::GameFixture game;
    game.Frames(5);
    GameController& gc = *GameController::instance;
    gc.LoadLevel(n);
    game.Seconds(0.5f);
    Level* level = gc.CurrentLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(level->charList.empty());
    CharController& cc = *level->charList.front().Get()->GetComponent<CharController>();
    const Vec2 grab = cc.GrabPoint();
    const Vec2 target =
        cc.dataHolderScriptableObj->winSettelPosition + (grab - cc.dataHolderScriptableObj->fixedPosOfThisChar);
    for (int drop = 1; drop <= 3; ++drop) {
        game.Drag(game.ToScreen(grab), game.ToScreen(target), 0.4f);
        game.Seconds(1.0f); // the reaction, the wait and the way home
        EXPECT_EQ(level->currentWrongAnswer, drop);
    }
    for (int i = 0; i < 60 * 4 && !LosePopupShown(); ++i) game.Frames(1);
    EXPECT_TRUE(level->isLose);
    EXPECT_TRUE(LosePopupShown());
}

INSTANTIATE_TEST_SUITE_P(Sample, LevelLose, testing::Values(5, 14, 27, 38, 45, 55, 66),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

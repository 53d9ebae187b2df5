// Pre-shape pieces on a one-character fixture level: a click flies the piece in once, a stopped piece and a
// click on the interface leave it, the idle rotation is not restarted, and the send-back hides the characters.
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/puzzle/PreShapeManager.h"
#include "tests/game/puzzle/PuzzleTestScene.h"

#include <gtest/gtest.h>

namespace figura::test {
namespace {

using namespace engine;

// the pieces start at (-1.5, 3) and (-1.5, 0.8), turned 30 degrees, scaled 1.5; the target is at (1.2, 2.5),
// scaled 0.8; a click raises the level's camera flag, the arrival clears it
constexpr Vec2 PIECE_AT{-1.5f, 3.0f};
constexpr Vec2 STOPPED_PIECE_AT{-1.5f, 0.8f};
constexpr Vec2 PIECE_TARGET{1.2f, 2.5f};

// The helpers default to the piece that reacts to clicks; the stopped one is reached by passing
// "StoppedPiece".
struct PieceLevel : PuzzleLevelTest {
    void SetUp() override { Start("Levels/Pieces", 5); }
    GameObject& Piece(std::string_view name = "Piece") { return s.Find(name); }
    PreShapeManager& Manager(std::string_view name = "Piece") { return *Piece(name).GetComponent<PreShapeManager>(); }
};

TEST_F(PieceLevel, AClickedPieceFliesToItsTargetOnceAndSwitchesOff) {
    s.Tap(PIECE_AT);
    EXPECT_TRUE(Manager().hasRun);
    EXPECT_TRUE(level->isMovingCamera) << "the click's event";
    s.Seconds(0.2f);
    const Vec2 midway = Piece().transform.Position();
    EXPECT_GT(Distance(midway, PIECE_AT), 0.1f);
    EXPECT_GT(Distance(midway, PIECE_TARGET), 0.1f);
    // Together with the 0.2 s above this gives 0.55 s, enough for the flight to end; the 0.6 s
    // waits in the other tests rely on the same duration.
    s.Seconds(0.35f);
    ExpectNear(Piece().transform.Position(), PIECE_TARGET, 1e-3f);
    ExpectNear(Piece().transform.LocalScale(), {0.8f, 0.8f}, 1e-3f);
    EXPECT_NEAR(Piece().transform.Rotation(), 0.0f, 1e-3f);
    EXPECT_FALSE(level->isMovingCamera) << "the arrival's event";
    EXPECT_FALSE(Manager().Enabled());
    // a second click where it now lies does nothing
    s.Tap(PIECE_TARGET);
    // A repeated run would raise the camera flag through the click's event, and 0.1 s is too short
    // for an arrival to clear it again, so a false flag shows that nothing ran.
    s.Seconds(0.1f);
    EXPECT_FALSE(level->isMovingCamera);
    ExpectNear(Piece().transform.Position(), PIECE_TARGET, 1e-3f);
}

TEST_F(PieceLevel, AStoppedPieceIgnoresClicksButNotItsConfiguredCall) {
    s.Tap(STOPPED_PIECE_AT);
    s.Seconds(0.6f);
    EXPECT_FALSE(Manager("StoppedPiece").hasRun);
    ExpectNear(Piece("StoppedPiece").transform.Position(), STOPPED_PIECE_AT);
    // Called directly, CheckForClick flies the piece although the tap above did not, so being
    // stopped blocks the pointer's path and not the call.
    Manager("StoppedPiece").CheckForClick();
    s.Seconds(0.6f);
    ExpectNear(Piece("StoppedPiece").transform.Position(), PIECE_TARGET, 1e-3f);
}

TEST_F(PieceLevel, AClickOnAButtonOverThePieceLeavesIt) {
    GameObject& canvas = s.scene->CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    GameObject& button = s.scene->CreateObject("Button", &canvas);
    // Covers the whole 540 x 960 screen, so the tap on the piece also falls on the button.
    button.AddComponent<RectTransform>().sizeDelta = {4000.0f, 4000.0f};
    button.AddComponent<Graphic>();
    button.AddComponent<Button>();
    s.scene->Awaken(canvas);
    s.Frames(1);
    s.Tap(PIECE_AT);
    s.Seconds(0.6f);
    EXPECT_FALSE(Manager().hasRun);
    ExpectNear(Piece().transform.Position(), PIECE_AT);
}

TEST_F(PieceLevel, TheIdleRotationIsNotRestartedAndTheClickEndsIt) {
    Manager().StartRotationAnimation(&Piece(), -10.0f, 10.0f, 1.0f);
    // The piece starts turned 30 degrees, and no tick has run since the call, so the start angle
    // is applied at once.
    EXPECT_NEAR(Piece().transform.Rotation(), -10.0f, 1e-3f);
    s.Seconds(0.5f);
    const float swinging = Piece().transform.Rotation();
    EXPECT_GT(swinging, -10.0f);
    // A restart would put the piece at -40 immediately, which the unchanged angle rules out.
    Manager().StartRotationAnimation(&Piece(), -40.0f, 40.0f, 1.0f);
    EXPECT_NEAR(Piece().transform.Rotation(), swinging, 1e-3f) << "not set back to the new start angle";
    s.Tap(PIECE_AT);
    s.Seconds(0.6f);
    // An idle rotation still running would keep swinging the piece away from the 0 that the flight
    // ends on.
    EXPECT_NEAR(Piece().transform.Rotation(), 0.0f, 1e-3f);
}

TEST_F(PieceLevel, ASentBackPieceHidesTheCharactersAndShowsItsPicture) {
    Manager().ShapeDefaultPosScaleMoveBack();
    s.Seconds(0.5f);
    // Sampled halfway, while the holder is hidden; at 1.05 s it is active again and the piece's
    // own sprite is off.
    EXPECT_FALSE(s.Find("PieceHolder").ActiveSelf());
    s.Seconds(0.55f);
    ExpectNear(Piece().transform.Position(), {2.5f, -3.5f}, 1e-3f);
    ExpectNear(Piece().transform.LocalScale(), {0.05f, 0.05f}, 1e-3f);
    EXPECT_TRUE(s.Find("PieceHolder").ActiveSelf());
    EXPECT_FALSE(Piece().GetComponent<SpriteRenderer>()->Enabled());
    // The character is hidden by a tint alpha of 0, the prop by disabling its renderer, so the two
    // need different checks.
    EXPECT_EQ(s.Char().SkeletonAnim()->Tint().a, 0.0f);
    EXPECT_FALSE(s.Find("Prop").GetComponent<SpriteRenderer>()->Enabled());
}

} // namespace
} // namespace figura::test

#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "game/flow/Callback.h"
#include "game/model/LevelModel.h"

#include <set>
#include <string>
#include <vector>

namespace figura {

namespace engine {
class Canvas;
class Camera;
class PolygonCollider2D;
class SkeletonAnimation;
class Text;
template <class T> class ComponentBindings;
} // namespace engine

class GameController;
class GrabAndMove;
class HintManager;
class LevelSound;
class TargetShape;

/// The root component of every level resource: its configuration, its counters and the level's life from
/// instantiation to win or loss. Start-up, the tutorial hand of levels 1 to 3, lives, hints and camera
/// flags live in Level.cpp; winning and losing in LevelOutcome.cpp.
class Level final : public engine::Component, public LevelModel {
public:
    LevelType levelType = LevelType::Level;
    engine::ComponentRef<GameController> controller;
    bool isWin = false;
    bool isLose = false;
    /// The point the win screen centres above its board.
    engine::ObjectRef focus;
    /// The point the lose screen centres on its board.
    engine::ObjectRef loseFocus;
    engine::ComponentRef<LevelSound> levelSound;
    engine::ObjectRef hint;
    /// Correct placements that win the level.
    int charToBePoseCount = 1;
    int currentCharToBePoseCount = 0;
    /// Lives.
    int maxWrongAnswer = 3;
    int currentWrongAnswer = 0;
    engine::ComponentRef<engine::Text> lifePointTextHolder;
    engine::ObjectRef shapeHolderObject;
    engine::ComponentRef<TargetShape> targetShapeHolderScript;
    /// The skeleton tutorial hand (levels 1 to 3).
    engine::ObjectRef tutorialHolder;
    engine::ObjectRef tutorialTarget;
    engine::TweenHandle sequence;
    engine::Vec2 originalPosition;
    engine::ComponentRef<engine::SkeletonAnimation> skeletonAnimation;
    engine::ComponentRef<GrabAndMove> grabAndMoveScript;
    engine::ComponentRef<HintManager> hintManagerScript;
    std::vector<engine::ObjectRef> charList;
    std::vector<engine::ObjectRef> winLosecharList;
    bool isMovingCamera = false;
    engine::ComponentRef<engine::Canvas> introCanvas;
    engine::ComponentRef<engine::Camera> introCamera;
    bool isIntroScene = false;
    engine::EventList OnWinEvent;
    engine::RoutineHandle winGameCheckerRoutine;
    engine::RoutineHandle winGameSequenceRoutine;
    engine::EventList OnLoseEvent;
    engine::RoutineHandle loseGameSequenceRoutine;
    engine::EventList OnSpecialWinEvent;
    engine::EventList OnSpecialWinPreBlockEvent;
    int requiredHandTap = 0;
    int charCountNumber = 0;
    std::vector<std::string> dataAssetHolderList;
    engine::ComponentRef<engine::PolygonCollider2D> polygonCollider;
    /// Levels whose win uses the delayed sequence.
    std::set<int> specialLevelIDs;

    Level();

    void Awake() override;
    void Start() override;

    // life (Level.cpp)
    void TwiceLevelRunCheck();
    /// Whether the level had been launched before this run of it started (read before the start marks it).
    bool launchedBefore = false;
    void ActivateCheckAndHandleOffer();
    void PlayTapAnimTutorialPart();
    void PlayMoveAnimTutorialPart();
    void DisableTutorialAnim() override;
    void SkipIntro();
    void UpdateLifePointsUI();
    void UseHint();
    void HideHint();
    void SecondayCamActive();
    void SecondayCamDeActive();
    void CallBackMultiCharsInChangeZone();

    // outcome (LevelOutcome.cpp)
    void EvaluateLoseCondition();
    void LoseGameInit();
    engine::Routine WinGameCheckerCour();
    void WinGameChecker();
    engine::Routine WinGameSequence();
    engine::Routine WinGameSequenceDelayed();
    engine::Routine LoseGameSequence();
    void DisableMultiCharOnScene();
    void PlaySinglePreLoseAnim();
    void MultiCharWinAnimTrigger();
    void Win(Callback<> callback);
    void Lose(Callback<> callback);

    /// The pre-lose animation of a character by level and object name; empty when it has none.
    [[nodiscard]] static std::string PreLoseAnimation(int levelId, std::string_view objectName);

    static void RegisterBindings(engine::ComponentBindings<Level>& b);

    // what the parts below the flow read and raise (LevelModel)
    [[nodiscard]] LevelType Type() const override { return levelType; }
    [[nodiscard]] int PlacedCount() const override { return currentCharToBePoseCount; }
    [[nodiscard]] int NeededCount() const override { return charToBePoseCount; }
    [[nodiscard]] bool IsWon() const override { return isWin; }
    [[nodiscard]] bool IsWinSequenceRunning() const override { return static_cast<bool>(winGameSequenceRoutine); }
    [[nodiscard]] const std::vector<engine::ObjectRef>& Characters() const override { return charList; }
    [[nodiscard]] GrabAndMove* Drag() const override;
    [[nodiscard]] bool IsDragging() const override;
    [[nodiscard]] TargetShape* Shape() const override;
    [[nodiscard]] engine::Component& LevelComponent() override { return *this; }
    void Placed() override { ++currentCharToBePoseCount; }
    void Rejected() override;
    void HideShownHint() override;
    void HideHintOf(const engine::ObjectRef& character) override;

private:
    engine::Routine AdsLevelEnding();
    void StopWinChecker();
    [[nodiscard]] int LevelId() const;
};

/// The long-lived record of which levels have been launched before.
class LevelLaunchControl final : public engine::Component {
public:
    static inline LevelLaunchControl* Instance = nullptr; ///< non-owning

    void Awake() override;
    void OnDestroy() override;
    /// True when the current level had been launched before; the first time, records it (and flushes).
    bool CheckLevelFirstLaunch();
    void ForceCheckLevelLaunch();

    static void RegisterBindings(engine::ComponentBindings<LevelLaunchControl>& b);
};

} // namespace figura

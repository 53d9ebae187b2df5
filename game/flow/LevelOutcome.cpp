// How a level is won or lost: the periodic win check, the win and lose sequences and the hand-over to
// the game controller. Wins are polled every 0.3 s; losses are pushed by the character controller.
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"
#include "game/model/SectionSettings.h"
#include "game/model/TaskUtil.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/ItemHolding.h"
#include "game/puzzle/TargetShape.h"
#include "game/show/HintManager.h"
#include "game/show/PlaySingleWinPosAnim.h"
#include "game/show/SoundManager.h"

#include <array>
#include <string_view>

namespace figura {

using namespace engine;

namespace {
/// Seconds after the lose sequence starts by which the lose screen is on its way, whatever the content does.
constexpr float LOSE_HANDLING_LIMIT = 5.0f;

// One character's animation for a block of ten levels; firstLevel is the block's lowest level, so
// 41 stands for 41 to 50.
struct PreLoseRow {
    int firstLevel;
    std::string_view objectName;
    std::string_view animation;
};

// Each pair of firstLevel and objectName occurs once, so row order does not affect the lookup.
// Names are compared whole: "BaseChar" does not match "BaseChar_Girl".
constexpr std::array<PreLoseRow, 12> PRE_LOSE{{
    {1, "Boy", "z-s1-01-1-before-lose"},
    {11, "BaseChar_Girl", "z-s2-11-g-before-lose"},
    {11, "BaseChar", "z-s2-11-1-before-lose"},
    {21, "Boy", "z-s3-21-1-before-lose"},
    {31, "Boy", "z-s4-31-1-before-lose"},
    {41, "BaseChar_McFriend", "z-s5-41-2-before-lose"},
    {41, "BaseChar", "z-s5-41-1-before-lose"},
    {51, "BaseChar_Girl", "z-s6-51-g-before-lose"},
    {51, "BaseChar", "z-s6-51-1-before-lose"},
    {51, "BaseChar_McFriend", "z-s6-51-2-before-lose"},
    {61, "BaseChar", "z-s7-61-1-before-lose"},
    {61, "BaseChar_McFriend", "z-s7-61-2-before-lose"},
}};

} // namespace

std::string Level::PreLoseAnimation(int levelId, std::string_view objectName) {
    // Integer division truncates toward zero, so without this guard level 0 would give -1 / 10 = 0
    // and pick up the rows of block 1.
    if (levelId < 1) return {};
    // Rounds down to the block's first level: 47 gives 46 / 10 = 4 and then 41, 50 also gives 41,
    // and 51 gives 51. Level 71 gives 71, which has no row, so the result is empty.
    const int first = (levelId - 1) / 10 * 10 + 1;
    for (const PreLoseRow& row : PRE_LOSE)
        if (row.firstLevel == first && row.objectName == objectName) return std::string(row.animation);
    return {};
}

// The first check comes 1.3 s after the start. The loop has no exit of its own; both win sequences
// end it through StopWinChecker.
Routine Level::WinGameCheckerCour() {
    co_await WaitForSeconds(1.0f);
    co_await WaitForSeconds(0.3f);
    for (;;) {
        WinGameChecker();
        co_await WaitForSeconds(0.3f);
    }
}

// Both win sequences must call this. WinGameChecker does not test isWin, so once a sequence has
// cleared its handle, a poll still running would find the counts equal and start a second win.
void Level::StopWinChecker() {
    StopRoutine(winGameCheckerRoutine);
    winGameCheckerRoutine = {};
}

// The counts must be equal, not merely reached: with 3 needed, both 2 and 4 leave the level
// running.
void Level::WinGameChecker() {
    // the first outcome holds: a placement completed while a loss unfolds wins nothing
    if (currentCharToBePoseCount != charToBePoseCount || winGameSequenceRoutine || loseGameSequenceRoutine || isLose)
        return;
    if (PolygonCollider2D* collider = polygonCollider.Get()) collider->SetEnabled(false);
    bool special;
    if (levelType != LevelType::AdsLevel) {
        special = specialLevelIDs.contains(LevelId());
    } else {
        // Ads levels pick their ending by the exact object name, including the "(Clone)" suffix,
        // not by specialLevelIDs. Renaming such an object changes its ending.
        const std::string& name = Owner().Name();
        special = name == "Level_51_Ads(Clone)" || name == "Level_56_Ads(Clone)";
    }
    // the handle is set before the routine's first wait, so a routine finishing at once can clear it
    winGameSequenceRoutine = RoutineHandle{};
    const RoutineHandle h = StartRoutine(special ? WinGameSequenceDelayed() : WinGameSequence());
    // A routine that has already finished has cleared the field itself; storing its handle now
    // would make IsWinSequenceRunning report a sequence that is over.
    if (GetScene().routines.IsRunning(h)) winGameSequenceRoutine = h;
}

// The ending depends on where the level lies against the biggest playable level. With that at 12,
// level 12 moves on through the win popup after 1.6 s, level 8 takes the normal win after 0.4 s,
// and level 15 fades back to level 12 after 1.6 s.
Routine Level::AdsLevelEnding() {
    GameController* gc = controller.Get();
    if (!gc) co_return;
    const int frontier = SectionSettings::BiggestPlayLevel();
    if (gc->currentLevelID == frontier) {
        co_await WaitForSeconds(1.6f);
        if (UIController* ui = UIController::instance)
            if (WinPopup* popup = ui->winPopup.Get()) popup->OnClickNextLevel();
    } else if (gc->currentLevelID < frontier) {
        co_await WaitForSeconds(0.4f);
        if (GameController* g = controller.Get()) g->DOWin();
    } else {
        co_await WaitForSeconds(1.6f);
        // The callback holds a reference to the controller instead of this level, because it loads
        // another level and may run after this routine has ended.
        ComponentRef<GameController> ref = controller;
        Callback<> back = [ref] {
            GameController* g = ref.Get();
            if (!g) return;
            const int b = SectionSettings::BiggestPlayLevel();
            g->LoadLevel(b);
            SectionSettings::SetCurrentLevel(b);
            g->currentLevelID = b;
            g->isAdUnlockedLevel = false;
        };
        if (UIController* ui = UIController::instance) ui->StartFadeScreen(back);
        else back();
    }
}

// Polling stops and the launch is recorded before listeners hear of the win. The handle stays set
// until the end, which keeps EvaluateLoseCondition from starting a loss meanwhile.
Routine Level::WinGameSequence() {
    StopWinChecker();
    if (LevelLaunchControl* launch = LevelLaunchControl::Instance) launch->CheckLevelFirstLaunch();
    OnWinEvent.Invoke();
    MultiCharWinAnimTrigger();
    co_await WaitForSeconds(0.4f);
    switch (levelType) {
    case LevelType::Level:
        if (GameController* gc = controller.Get()) gc->DOWin();
        break;
    case LevelType::LevelSpecialEnd: {
        const int id = LevelId();
        // Added to the 0.4 s above, level 3 reaches DOWin after 1.7 s, level 38 after 4.4 s and
        // the others of this type after 1.1 s.
        co_await WaitForSeconds(id == 3 ? 1.3f : (id == 38 ? 4.0f : 0.7f));
        if (GameController* gc = controller.Get()) gc->DOWin();
        break;
    }
    case LevelType::AdsLevel: {
        // a nested routine on the same object: it ends with the level like this one
        RoutineHandle ending = StartRoutine(AdsLevelEnding());
        // Waiting here keeps winGameSequenceRoutine set until the nested ending is done.
        co_await WaitUntil([this, ending] { return !GetScene().routines.IsRunning(ending); });
        break;
    }
    }
    winGameSequenceRoutine = {};
}

// Raises OnWinEvent about 0.45 s in and reaches DOWin, or the ads ending, at about 1.15 s.
// LevelSpecialEnd gets no extra wait on this path.
Routine Level::WinGameSequenceDelayed() {
    OnSpecialWinPreBlockEvent.Invoke();
    co_await WaitForSeconds(0.1f);
    GameController* gc = controller.Get();
    Level* current = gc && gc->CurrentLevel() ? gc->CurrentLevel() : this;
    // The characters are put under the shape holder before their win animations and
    // OnSpecialWinEvent, so whatever moves the holder from then on carries them along.
    if (GameObject* shape = current->shapeHolderObject.Get())
        for (const ObjectRef& ref : current->charList)
            if (GameObject* ch = ref.Get()) ch->SetParent(shape, true);
    MultiCharWinAnimTrigger();
    StopWinChecker();
    OnSpecialWinEvent.Invoke();
    co_await WaitForSeconds(0.35f);
    OnWinEvent.Invoke();
    if (TargetShape* shape = targetShapeHolderScript.Get()) {
        std::vector<EdgeCollider2D*> edges;
        shape->Owner().GetComponentsInChildren(edges, true);
        for (EdgeCollider2D* e : edges) e->SetEnabled(false);
    }
    co_await WaitForSeconds(0.7f);
    if (levelType != LevelType::AdsLevel) {
        if (GameController* g = controller.Get()) g->DOWin();
    } else {
        RoutineHandle ending = StartRoutine(AdsLevelEnding());
        co_await WaitUntil([this, ending] { return !GetScene().routines.IsRunning(ending); });
    }
    winGameSequenceRoutine = {};
}

// Does nothing unless the drag script marks a multi-character level; characters without a
// PlaySingleWinPosAnim are skipped.
void Level::MultiCharWinAnimTrigger() {
    GrabAndMove* drag = grabAndMoveScript.Get();
    if (!drag || !drag->isMultiCharLevel) return;
    for (const ObjectRef& ref : charList)
        if (GameObject* ch = ref.Get())
            if (auto* anim = ch->GetComponent<PlaySingleWinPosAnim>()) anim->InitSingleWinPosAnim();
}

// The flag is set at once and the callback follows a second later, so no loss can start in
// between.
void Level::Win(Callback<> callback) {
    isWin = true;
    TaskUtil::Delay(
        *this, [callback] { callback(); }, 1.0f);
}

// The life display is refreshed even when nothing is lost. With maxWrongAnswer at 3, the third
// wrong answer makes 3 < 3 false and starts the loss, unless a win is already set or unfolding.
void Level::EvaluateLoseCondition() {
    UpdateLifePointsUI();
    if (currentWrongAnswer < maxWrongAnswer || isWin || winGameSequenceRoutine) return;
    DisableMultiCharOnScene();
    // The lose sequence does not clear this handle, so it blocks a second loss and keeps
    // WinGameChecker from declaring a win afterwards.
    if (loseGameSequenceRoutine) return;
    loseGameSequenceRoutine = StartRoutine(LoseGameSequence());
    if (HintManager* hints = hintManagerScript.Get()) hints->CloseActiveHint();
}

void Level::DisableMultiCharOnScene() {
    GrabAndMove* drag = grabAndMoveScript.Get();
    for (const ObjectRef& ref : charList) {
        GameObject* ch = ref.Get();
        CharController* cc = ch ? ch->GetComponent<CharController>() : nullptr;
        if (!cc) continue;
        // Dragging is both frozen and disabled, and this happens once a character with a
        // CharController is found.
        if (drag) {
            drag->isScriptFreeze = true;
            drag->SetEnabled(false);
        }
        if (GameObject* marker = cc->holdingEffect.Get()) marker->SetActive(false);
        cc->OutlineStatus(false);
    }
}

Routine Level::LoseGameSequence() {
    co_await WaitForSeconds(0.5f);
    OnLoseEvent.Invoke();
    co_await WaitForSeconds(0.15f);
    PlaySinglePreLoseAnim();
    // the lose screen waits on the level's own lose handling (often an animation's end); never for ever
    co_await WaitForSeconds(LOSE_HANDLING_LIMIT - 0.65f);
    // Win and Lose set these flags, so either one having run makes the fallback unnecessary.
    if (!isLose && !isWin) {
        Log::Warn("level {}: its lose handling did not end the level within {} s; ending it now", LevelId(),
                  LOSE_HANDLING_LIMIT);
        LoseGameInit();
    }
}

void Level::PlaySinglePreLoseAnim() {
    const int id = LevelId();
    for (const ObjectRef& ref : charList) {
        GameObject* ch = ref.Get();
        SkeletonAnimation* skel = ch ? ch->GetComponentInChildren<SkeletonAnimation>(true) : nullptr;
        if (!skel) continue;
        const std::string anim = PreLoseAnimation(id, ch->Name());
        // Comes before the empty-name check, so in levels 41 to 50 a held prop is hidden even for
        // a character without a pre-lose animation.
        if (id >= 41 && id <= 50)
            if (auto* items = ch->GetComponent<ItemHolding>())
                if (auto* prop = items->charHoldingObject.Get()) prop->Owner().SetActive(false);
        if (anim.empty()) continue;
        // A mix duration of zero cuts straight to the new animation instead of blending from the
        // previous one.
        if (TrackEntry* e = skel->SetAnimation(0, anim, true)) e->mixDuration = 0.0f;
        if (SoundManager* sm = SoundManager::instance) sm->PlayLoseLevelSound();
    }
}

// The launch is recorded before the controller takes over, as in WinGameSequence.
void Level::LoseGameInit() {
    if (LevelLaunchControl* launch = LevelLaunchControl::Instance) launch->CheckLevelFirstLaunch();
    if (GameController* gc = controller.Get()) gc->DOLose();
}

void Level::Lose(Callback<> callback) {
    isLose = true;
    TaskUtil::Delay(
        *this, [callback] { callback(); }, 0.1f);
}

} // namespace figura

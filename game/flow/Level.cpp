/*
 * Runs a loaded level's supporting parts: start-up, lives text, tutorial hand, hints and launch
 * record. Start wires the level to the HUD and queues two zero-delay steps, the later of which
 * records the launch that LevelLaunchControl reports afterwards. The tutorial parts share one
 * tween sequence, and hints use the visibility of the HUD's hint button as their gate. The level
 * number is taken from the controller, so it changes as soon as a win is counted, while this level
 * is still in the scene.
 */
#include "game/flow/Level.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/GameController.h"
#include "game/flow/GamePlay.h"
#include "game/flow/Screens.h"
#include "game/flow/UIController.h"
#include "game/model/LevelRecord.h"
#include "game/model/PrefKeys.h"
#include "game/model/PrefsX.h"
#include "game/model/TaskUtil.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/TargetShape.h"
#include "game/show/Hint.h"
#include "game/show/HintManager.h"
#include "game/show/LevelSound.h"
#include "game/show/RandomSkinPopUpScreen.h"
#include "game/show/SoundManager.h"
#include "game/show/StorySkip.h"

#include <fmt/format.h>

namespace figura {

using namespace engine;

namespace {
constexpr const char* MISSING_TUTORIAL = "Required components are missing.";
// Both animation names are used to start a clip and to compare with the running one, so a clip
// that already plays is not started afresh.
constexpr const char* TAP_ANIMATION = "anim-Tap";
constexpr const char* MOVE_ANIMATION = "anim-move";
} // namespace

// The 14 entries leave 13 different ids.
Level::Level() {
    // the order of the original list, with 31 twice; the set keeps each once
    for (int id : {1, 11, 21, 31, 41, 18, 16, 31, 51, 54, 59, 61, 69, 64}) specialLevelIDs.insert(id);
}

// Gives 0 without a controller, which lies outside the tutorial range 1 to 3 and differs from
// level 1, so level-specific steps are skipped.
int Level::LevelId() const {
    const GameController* gc = controller.Get();
    return gc ? gc->currentLevelID : 0;
}

void Level::Awake() {
    controller = GameController::instance;
    Screens::InstallFlowModel();
}

void Level::Start() {
    levelSound = Owner().GetComponentInChildren<LevelSound>(true);
    // The handle is kept so that the running check can be referred to later.
    winGameCheckerRoutine = StartRoutine(WinGameCheckerCour());

    if (UIController* ui = UIController::instance)
        if (GamePlay* hud = ui->gamePlay.Get())
            if (Text* name = hud->levelName.Get()) {
                // the lives counter is the text among the level name's children
                for (GameObject* child : name->Owner().Children())
                    if (Text* t = child->GetComponentInChildren<Text>(true)) {
                        // Stops at the first child that has a Text in its hierarchy, so the order
                        // of the children decides which text shows the lives.
                        lifePointTextHolder = t;
                        break;
                    }
            }
    if (Text* lives = lifePointTextHolder.Get()) lives->SetText("3");

    // LoadResource assigns currentLevelID after Instantiate returns, so code running during
    // instantiation would still read the previous number.
    const int id = LevelId();
    if (id >= 1 && id <= 3) {
        if (GameObject* holder = tutorialHolder.Get()) {
            // The resting place is recorded before any tutorial tween moves the holder; the move
            // animation returns the hand here on each loop. On levels other than 1 to 3 the hand
            // stays unset, and the tutorial methods log an error and return.
            originalPosition = holder->transform.Position();
            skeletonAnimation = holder->GetComponentInChildren<SkeletonAnimation>(true);
        }
    }

    const std::string& name = Owner().Name();
    if (SoundManager* sm = SoundManager::instance) {
        // These are the intro-less variants that ReplayLevelAdsWin loads. The names must match
        // exactly, including the "(Clone)" ending of the instantiated object.
        if (name == "Level_31_NoIntro(Clone)" || name == "Level_51_NoIntro(Clone)") sm->StopLevelStartSounds();
        else sm->PlayLevelStartSounds();
    }

    // after this frame's start-up, so the characters' own start still sees the previous launches
    ComponentRef<Level> self(this);
    // Both delayed steps capture a reference and not this, because the level can be destroyed
    // before they run.
    TaskUtil::Delay(
        *this,
        [self] {
            if (Level* l = self.Get()) l->ActivateCheckAndHandleOffer();
        },
        0.0f);
    TaskUtil::Delay(
        *this,
        [self] {
            if (Level* l = self.Get()) l->TwiceLevelRunCheck();
        },
        0.0f);

    GameController* gc = controller.Get();
    // Prefers the controller's current level and falls back to this one, so a level without a
    // controller still finds its collider.
    Level* current = gc && gc->CurrentLevel() ? gc->CurrentLevel() : this;
    if (GameObject* shape = current->shapeHolderObject.Get())
        polygonCollider = shape->GetComponent<PolygonCollider2D>();
}

void Level::TwiceLevelRunCheck() {
    if (PrefsX::HasStore()) {
        // The old value has to be read before the mark is written; the other way round every
        // launch would look like a repeat. Without a store the field keeps its initial value.
        launchedBefore = LevelRecord::Launched(LevelId());
        LevelRecord::SetLaunched(LevelId());
    }
}

void Level::ActivateCheckAndHandleOffer() {
    GameController* gc = controller.Get();
    if (!gc) return;
    // The offer component sits on the controller's object, not on the level, and having none is
    // accepted.
    if (auto* offer = gc->Owner().GetComponent<RandomSkinPopUpScreen>()) offer->CheckAndHandleOffer();
}

// Shows the hand and plays the tap clip in step with the required taps. Calling it again while the
// sequence is active restarts that sequence and builds no second one.
void Level::PlayTapAnimTutorialPart() {
    SkeletonAnimation* hand = skeletonAnimation.Get();
    GameObject* holder = tutorialHolder.Get();
    if (!hand || !holder) {
        Log::Error("{}", MISSING_TUTORIAL);
        return;
    }
    holder->SetActive(true);
    // The field is shared with the move part, and an active sequence is restarted whichever part
    // built it. DisableTutorialAnim has to run first when switching from one part to the other.
    if (!sequence.IsNull() && sequence.IsActive()) {
        sequence.Restart();
        return;
    }
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    if (!tweens) return;
    sequence = tweens->Sequence(Owner().Ref());
    ComponentRef<SkeletonAnimation> handRef(hand);
    // Intervals stand only between taps: 3 taps give 3 callbacks and 2 pauses of 1.3 seconds, so
    // the last callback comes at 2.6 seconds. A count of 0 leaves the sequence empty.
    for (int i = 0; i < requiredHandTap; ++i) {
        sequence.AppendCallback([handRef] {
            SkeletonAnimation* h = handRef.Get();
            if (h && h->CurrentAnimationName() != TAP_ANIMATION) h->SetAnimation(0, TAP_ANIMATION, true);
        });
        if (i + 1 < requiredHandTap) sequence.AppendInterval(1.3f);
    }
}

// Loops the hand from its resting place to the target. It needs the holder and skeleton found in
// Start, and without a target it starts the clip but no movement.
void Level::PlayMoveAnimTutorialPart() {
    SkeletonAnimation* hand = skeletonAnimation.Get();
    GameObject* holder = tutorialHolder.Get();
    if (!hand || !holder) {
        Log::Error("{}", MISSING_TUTORIAL);
        return;
    }
    if (hand->CurrentAnimationName() != MOVE_ANIMATION) hand->SetAnimation(0, MOVE_ANIMATION, true);
    if (!sequence.IsNull() && sequence.IsActive()) {
        sequence.Restart();
        return;
    }
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    GameObject* target = tutorialTarget.Get();
    if (!tweens || !target) return;
    // The callbacks run for as long as the loop lasts, so they hold a reference to the holder and
    // check it each time.
    ObjectRef holderRef = holder->Ref();
    const Vec2 home = originalPosition;
    sequence = tweens->Sequence(Owner().Ref());
    // One round waits 0.3 seconds, glides for 1 second, hides the hand, pauses 0.5 seconds, then
    // shows it at home. Hiding it first keeps the jump back from being seen.
    sequence.Append(tweens->Move(holderRef, target->transform.Position(), 1.0f).SetDelay(0.3f).SetEase(Ease::InOutQuad))
        .AppendCallback([holderRef] {
            if (GameObject* h = holderRef.Get()) h->SetActive(false);
        })
        .AppendInterval(0.5f)
        .AppendCallback([holderRef, home] {
            if (GameObject* h = holderRef.Get()) {
                h->SetActive(true);
                h->transform.SetPosition(home);
            }
        })
        .SetLoops(-1, LoopType::Restart);
}

// Ends whichever tutorial part is running and hides the hand. After the kill the sequence is no
// longer active, so the next tutorial call builds a new one. With nothing running, the holder's
// visibility is left alone.
void Level::DisableTutorialAnim() {
    if (sequence.IsNull() || !sequence.IsActive()) return;
    sequence.Kill();
    if (GameObject* holder = tutorialHolder.Get()) holder->SetActive(false);
}

void Level::SkipIntro() {
    if (LevelId() != 1) return;
    auto* skip = Owner().GetComponentInChildren<StorySkip>(true);
    // Checked before the fade begins, so a level with nothing to skip does not end up behind a
    // dark screen.
    if (!skip) return;
    if (UIController* ui = UIController::instance)
        if (Image* fade = ui->fadeScreen.Get()) {
            fade->Owner().SetActive(true);
            if (auto* tweens = GetScene().GetSystem<TweenSystem>())
                tweens->Fade(*fade, 1.0f, 0.45f).SetEase(Ease::OutSine);
        }
    // Fired at once and not after the 0.45 second fade, and it also happens when there is no fade
    // image.
    skip->ActivateStorySkipEvent();
}

void Level::UpdateLifePointsUI() {
    // Shows what is left, not what was used: with 3 allowed and 1 wrong answer the text is 2.
    if (Text* lives = lifePointTextHolder.Get()) lives->SetText(fmt::format("{}", maxWrongAnswer - currentWrongAnswer));
}

// A visible hint button is the permission to show a hint. It is hidden before the hint opens, so a
// second call does nothing until HideHint brings the button back.
void Level::UseHint() {
    UIController* ui = UIController::instance;
    GameObject* hintButton = ui ? ui->hintObj.Get() : nullptr;
    if (!hintButton || !hintButton->ActiveSelf()) return;
    hintButton->SetActive(false);
    if (HintManager* hints = hintManagerScript.Get()) hints->ActivateNextHint();
}

void Level::HideHint() {
    HintManager* hints = hintManagerScript.Get();
    if (!hints) return;
    // Close first, then ask what is left, so the button's return is decided on the state after
    // closing.
    hints->CloseActiveHint();
    // the button comes back only while there is still a hint to earn
    if (hints->HintCount() > 1 && hints->HasUnusedHint())
        if (UIController* ui = UIController::instance)
            if (GameObject* hintButton = ui->hintObj.Get()) hintButton->SetActive(true);
}

// Null when the level has no drag script, so callers must check it.
GrabAndMove* Level::Drag() const { return grabAndMoveScript.Get(); }

bool Level::IsDragging() const {
    const GrabAndMove* drag = grabAndMoveScript.Get();
    return drag && drag->isDragging;
}

TargetShape* Level::Shape() const { return targetShapeHolderScript.Get(); }

void Level::Rejected() {
    // Counted before the evaluation, which has to see the new wrong answer.
    currentWrongAnswer += 1;
    EvaluateLoseCondition();
}

void Level::HideShownHint() {
    // Without this check HideHint would run with no hint showing and could bring the button back.
    if (const HintManager* hints = hintManagerScript.Get(); hints && hints->IsCurrentHintActive()) HideHint();
}

// Closes the active hint only when a hint with an enabled picture relates to the given character,
// so acting on another character leaves the hint open.
void Level::HideHintOf(const ObjectRef& character) {
    const HintManager* hints = hintManagerScript.Get();
    if (!hints || !hints->IsCurrentHintActive()) return;
    // Iterates over a copy because HideHint calls into the manager; a change to its list there
    // would otherwise invalidate the loop.
    const std::vector<ComponentRef<Hint>> list = hints->hints;
    for (const ComponentRef<Hint>& ref : list) {
        const Hint* h = ref.Get();
        const SpriteRenderer* picture = h ? h->spriteRenderer.Get() : nullptr;
        if (picture && picture->Enabled() && h->relatedTargert == character) HideHint();
    }
}

// While this is set, GamePlay::CanAct refuses the HUD buttons, so each call needs a matching
// SecondayCamDeActive.
void Level::SecondayCamActive() { isMovingCamera = true; }

void Level::SecondayCamDeActive() { isMovingCamera = false; }

// Sends the characters of the current level to their fixed positions and switches off the target
// shape and any running move-back. It works on the controller's current level, which need not be
// this object; without a controller it uses this level, and with one that has no level loaded it
// does nothing.
void Level::CallBackMultiCharsInChangeZone() {
    GameController* gc = controller.Get();
    Level* current = gc ? gc->CurrentLevel() : this;
    if (!current) return;
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    for (const ObjectRef& ref : current->charList) {
        GameObject* obj = ref.Get();
        CharController* cc = obj ? obj->GetComponent<CharController>() : nullptr;
        // Entries that are gone or have no CharController are passed over, and a list without
        // usable characters leaves shape and drag untouched.
        if (!cc) continue;
        if (TargetShape* shape = current->targetShapeHolderScript.Get()) shape->isEnabled = false;
        if (GrabAndMove* drag = current->grabAndMoveScript.Get()) {
            // a stopped move-back must not leave its flags set, and the reference is never left empty
            if (drag->moveBackTween.IsPlaying()) drag->moveBackTween.Kill();
            if (tweens) drag->moveBackTween = tweens->Placeholder();
        }
        // The shape is already disabled at this point, so a character without position data stays
        // where it is but dragging onto the shape is still off.
        if (!tweens || !cc->dataHolderScriptableObj) continue;
        ComponentRef<CharController> ccRef(cc);
        // The outline is removed when the 0.2 second move ends, through a reference because the
        // character may be destroyed on the way.
        tweens->Move(obj->Ref(), cc->dataHolderScriptableObj->fixedPosOfThisChar, 0.2f).OnComplete([ccRef] {
            if (CharController* c = ccRef.Get()) c->OutlineStatus(false);
        });
    }
}

void Level::RegisterBindings(ComponentBindings<Level>& b) {
    // Field lists the level's configuration, State what play changes, Operation what can be called
    // by name. Odd spellings such as SecondayCamActive are part of the bound names.
    b.Field<&Level::levelType>("levelType")
        .Field<&Level::focus>("focus")
        .Field<&Level::loseFocus>("loseFocus")
        .Field<&Level::hint>("hint")
        .Field<&Level::charToBePoseCount>("charToBePoseCount")
        .Field<&Level::maxWrongAnswer>("maxWrongAnswer")
        .Field<&Level::shapeHolderObject>("shapeHolderObject")
        .Field<&Level::targetShapeHolderScript>("targetShapeHolderScript")
        .Field<&Level::tutorialHolder>("tutorialHolder")
        .Field<&Level::tutorialTarget>("tutorialTarget")
        .Field<&Level::grabAndMoveScript>("grabAndMoveScript")
        .Field<&Level::hintManagerScript>("hintManagerScript")
        .Field<&Level::charList>("charList")
        .Field<&Level::winLosecharList>("winLosecharList")
        .Field<&Level::introCanvas>("introCanvas")
        .Field<&Level::introCamera>("introCamera")
        .Field<&Level::isIntroScene>("isIntroScene")
        .Field<&Level::OnWinEvent>("OnWinEvent")
        .Field<&Level::OnLoseEvent>("OnLoseEvent")
        .Field<&Level::OnSpecialWinEvent>("OnSpecialWinEvent")
        .Field<&Level::OnSpecialWinPreBlockEvent>("OnSpecialWinPreBlockEvent")
        .Field<&Level::requiredHandTap>("requiredHandTap")
        .Field<&Level::charCountNumber>("charCountNumber")
        .Field<&Level::dataAssetHolderList>("dataAssetHolderList")
        .State<&Level::controller>("controller")
        .State<&Level::isWin>("isWin")
        .State<&Level::isLose>("isLose")
        .State<&Level::currentCharToBePoseCount>("currentCharToBePoseCount")
        .State<&Level::currentWrongAnswer>("currentWrongAnswer")
        .State<&Level::lifePointTextHolder>("lifePointTextHolder")
        .State<&Level::levelSound>("levelSound")
        .State<&Level::isMovingCamera>("isMovingCamera")
        .State<&Level::originalPosition>("originalPosition")
        .State<&Level::polygonCollider>("polygonCollider")
        .Operation<&Level::TwiceLevelRunCheck>("TwiceLevelRunCheck")
        .Operation<&Level::ActivateCheckAndHandleOffer>("ActivateCheckAndHandleOffer")
        .Operation<&Level::PlayTapAnimTutorialPart>("PlayTapAnimTutorialPart")
        .Operation<&Level::PlayMoveAnimTutorialPart>("PlayMoveAnimTutorialPart")
        .Operation<&Level::DisableTutorialAnim>("DisableTutorialAnim")
        .Operation<&Level::SkipIntro>("SkipIntro")
        .Operation<&Level::UpdateLifePointsUI>("UpdateLifePointsUI")
        .Operation<&Level::UseHint>("UseHint")
        .Operation<&Level::HideHint>("HideHint")
        .Operation<&Level::SecondayCamActive>("SecondayCamActive")
        .Operation<&Level::SecondayCamDeActive>("SecondayCamDeActive")
        .Operation<&Level::CallBackMultiCharsInChangeZone>("CallBackMultiCharsInChangeZone")
        .Operation<&Level::EvaluateLoseCondition>("EvaluateLoseCondition")
        .Operation<&Level::LoseGameInit>("LoseGameInit")
        .Operation<&Level::WinGameChecker>("WinGameChecker")
        .Operation<&Level::DisableMultiCharOnScene>("DisableMultiCharOnScene")
        .Operation<&Level::PlaySinglePreLoseAnim>("PlaySinglePreLoseAnim")
        .Operation<&Level::MultiCharWinAnimTrigger>("MultiCharWinAnimTrigger");
}

// --- LevelLaunchControl ---

void LevelLaunchControl::Awake() {
    // A duplicate removes its whole object, unlike GameController, which only logs one.
    if (!ClaimInstance(Instance, *this)) GetScene().Destroy(Owner());
}

void LevelLaunchControl::OnDestroy() { ReleaseInstance(Instance, *this); }

// Returns true for a level launched before, and false for a first launch or when controller or
// store is missing.
bool LevelLaunchControl::CheckLevelFirstLaunch() {
    const GameController* gc = GameController::instance;
    if (!gc || !PrefsX::HasStore()) return false;
    const std::string key = PrefKeys::LevelLaunched(gc->currentLevelID);
    // the level's start has marked the key already, so what it read then tells a first launch
    const Level* level = gc->CurrentLevel();
    // The loaded level's field is filled by the zero-delay step queued in Level::Start, so asking
    // earlier gives its initial value. Only without a loaded level is the stored key read, and
    // then a second call returns true because the first one wrote it.
    const bool before = level ? level->launchedBefore : PrefsX::GetInt(key, 0) != 0;
    if (!before) Log::Info("This is the first time level {} is launched.", gc->currentLevelID);
    PrefsX::SetInt(key, 1);
    PrefsX::Flush();
    return before;
}

// Drops the result, for callers that only want the launch recorded.
void LevelLaunchControl::ForceCheckLevelLaunch() { CheckLevelFirstLaunch(); }

void LevelLaunchControl::RegisterBindings(ComponentBindings<LevelLaunchControl>& b) {
    b.Operation<&LevelLaunchControl::ForceCheckLevelLaunch>("ForceCheckLevelLaunch");
}

} // namespace figura

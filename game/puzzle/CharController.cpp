/*
 * Runs one draggable character: its pose cycle, the reaction to a wrong drop, its holding marker
 * and the way home. Start settles the pose order, PlayNextAnimation steps through it while a
 * change zone keeps canChange set, and the pose name it stores is what ResetPosToOrigin compares
 * with the silhouette's winning poses. A wrong drop fills a reaction record, and
 * FinishWrongReaction uses that record to restore the pose and the drawing order. Components are
 * held through references that can be empty, so steps that need a missing one are skipped.
 */
#include "game/puzzle/CharController.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "game/model/LevelModel.h"
#include "game/model/LevelRecord.h"
#include "game/model/PrefsX.h"
#include "game/model/SoundCue.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/ItemHolding.h"
#include "game/puzzle/TargetShape.h"

#include <algorithm>
#include <array>

namespace figura {

using namespace engine;

namespace {
constexpr std::string_view CHANGE_ZONE_TAG = "ChangeZone";
constexpr std::string_view LOSE_SUFFIX = "-lose";
// Ends in "-lose" although it is a pose in its own right, so the wrong-drop code neither strips
// its suffix nor looks for a "-lose" variant of it.
constexpr std::string_view NO_REACTION_POSE = "z-s1-01-1-be-lose";
constexpr std::string_view GIRL_OBJECT = "BaseChar_Girl";
constexpr float SEND_HOME_SECONDS = 0.2f;
constexpr int SHUFFLE_FROM_LEVEL = 4;
constexpr int LEVEL_WITH_UNLOOPED_RETURN = 6;
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> LEVEL_6_RETURNS{{
    {"z-s1-06-1-p1-lose", "z-s1-06-1-p1"},
    {"z-s1-06-1-p2-lose", "z-s1-06-1-p2"},
    {"z-s1-06-1-p3-lose", "z-s1-06-1-p3"},
    {"z-s1-06-1-p4-lose", "z-s1-06-1-p4"},
}};

// The store is checked first, so without one a level counts as not launched and the pose orders
// stay unshuffled.
bool LaunchedBefore(int levelId) { return PrefsX::HasStore() && LevelRecord::Launched(levelId); }

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
} // namespace

void CharController::Awake() { gameController = LevelModel::Controller(); }

void CharController::Start() {
    // The outline belongs to the skeleton component itself; while this reference is empty
    // OutlineStatus does nothing.
    customOutline = GetComponent<SkeletonAnimation>();
    (void)SkeletonAnim(); // others read the cached field directly
    const int levelId = gameController.Get() ? LevelModel::Number() : 0;
    const LevelModel* level = OwningLevel();
    const GrabAndMove* drag = level ? level->Drag() : nullptr;
    const bool launchedBefore = LaunchedBefore(levelId);
    // each character and each launch draws its own order; the scene's source keeps a seeded run repeatable
    if (launchedBefore) rng.Seed(GetScene().random.Generator()());

    if (drag && drag->isMultiCharLevel) {
        // On a multi-character level the shared data's list replaces the configured names. It is
        // cleared first, so without data the list is empty and PlayNextAnimation does nothing.
        posAnimNameHolderList.clear();
        if (!dataHolderScriptableObj || dataHolderScriptableObj->animationListHolder.empty()) {
            Log::Warn("No animations found in dataHolderScriptableObj.");
        } else {
            // Shuffles the shared asset itself and copies it afterwards, so the next character or
            // launch using this asset starts from the new order. From level 4 on the copy is
            // shuffled once more below, which leaves the asset alone: a multi-character level 3
            // launched before gets one shuffle, a level 5 gets two.
            if (launchedBefore) dataHolderScriptableObj->ShuffleAnimationList(rng);
            posAnimNameHolderList = dataHolderScriptableObj->animationListHolder;
        }
    }
    // Without a controller levelId is 0, so this returns as well.
    if (levelId < SHUFFLE_FROM_LEVEL) return;
    if (launchedBefore) ShuffleExceptFirst(posAnimNameHolderList, rng);
}

SkeletonAnimation* CharController::SkeletonAnim() {
    // Looked up on first use and again whenever the reference is empty, so a call that comes
    // before Start works too.
    if (!skeletonAnimation) skeletonAnimation = GetComponent<SkeletonAnimation>();
    return skeletonAnimation.Get();
}

LevelModel* CharController::OwningLevel() const {
    // The running level counts only while the controller taken in Awake is still there. Otherwise,
    // or when no level is running, the object's parents are searched; the result can be null and
    // callers have to check it.
    if (gameController.Get())
        if (LevelModel* l = LevelModel::Running()) return l;
    return LevelModel::InParents(Owner());
}

Vec2 CharController::GrabPoint() const {
    const GameObject* marker = holdingEffect.Get();
    return marker ? marker->transform.Position() : GetTransform().Position();
}

std::optional<Vec2> CharController::WinSettlePosition() const {
    if (!dataHolderScriptableObj) return std::nullopt;
    return dataHolderScriptableObj->winSettelPosition;
}

void CharController::OnTriggerStay2D(Collider2D& other) {
    // Set on each stay instead of once on enter: if two zones overlap and one is left, the exit
    // clears the flag and the next stay in the other sets it again.
    if (other.Owner().CompareTag(CHANGE_ZONE_TAG)) canChange = true;
}

void CharController::OnTriggerExit2D(Collider2D& other) {
    if (other.Owner().CompareTag(CHANGE_ZONE_TAG)) canChange = false;
}

void CharController::PlayNextAnimation() {
    if (!canChange || posAnimNameHolderList.empty()) return;
    SoundCues::Play(SoundCue::ChangePose);
    const int n = static_cast<int>(posAnimNameHolderList.size());
    // Wraps past the end and also brings a negative index into range, since the field can come
    // from configuration. With n = 4, index 3 gives 4 % 4 = 0, and index -3 gives -2, which
    // becomes 2.
    currentAnimIndex = ((currentAnimIndex + 1) % n + n) % n;
    currentAnimName = posAnimNameHolderList[static_cast<size_t>(currentAnimIndex)];
    if (SkeletonAnimation* skel = SkeletonAnim()) skel->SetAnimation(currentAnimName);
    OutlineStatus(true);
    // The event goes out on the first pose change only; later ones find eventTriggered set.
    if (!eventTriggered) {
        OnFirstPosSetEvent.Invoke();
        eventTriggered = true;
    }
}

void CharController::SetPropsOrder(int order) {
    if (auto* items = GetComponent<ItemHolding>()) {
        if (SpriteRenderer* p = items->charHoldingObject.Get()) p->sortingOrder = order;
        if (SpriteRenderer* p = items->charHoldingObjectSecondary.Get()) p->sortingOrder = order;
    }
}

// Plays the "-lose" variant of the current pose and keeps in reaction what is needed to undo it. A
// listener id other than 0 in that record means an earlier reaction has not been closed yet. If
// the variant cannot be played the pose is restored before returning; if it plays, the Complete
// event does that later.
void CharController::PlayCurrentAnimWrongVariant() {
    SkeletonAnimation* skel = SkeletonAnim();
    LevelModel* level = OwningLevel();
    const GrabAndMove* drag = level ? level->Drag() : nullptr;
    const bool multi = drag && drag->isMultiCharLevel;

    // a second wrong drop during the reaction would read "X-lose" as the pose: keep the pose of the first
    std::string animBeforeHit;
    int defaultSortingOrder = skel ? skel->SortingOrder() : 0;
    if (reaction.listener != 0) {
        animBeforeHit = reaction.animBeforeHit;
        // Brings a kept name back to its base pose: "z-s1-06-1-p1-lose" becomes "z-s1-06-1-p1", so
        // the variant name built from it carries the suffix once, not twice.
        if (animBeforeHit != NO_REACTION_POSE && EndsWith(animBeforeHit, LOSE_SUFFIX))
            animBeforeHit.resize(animBeforeHit.size() - LOSE_SUFFIX.size());
        // The skeleton may still have the raised order from the first drop; taking that as the
        // default would leave the character raised after the reaction.
        defaultSortingOrder = reaction.defaultSortingOrder;
        // The id is lost when the record is cleared on the next line, so the listener has to go
        // first or it would stay on the animation state.
        if (skel && skel->State()) skel->State()->Unlisten(reaction.listener);
        reaction = {};
    } else if (skel) {
        animBeforeHit = std::string(skel->CurrentAnimationName());
    }
    const std::string tempNameHolder = animBeforeHit + std::string(LOSE_SUFFIX);

    if (multi) {
        if (skel) skel->SetSortingOrder(WRONG_REACTION_ORDER);
        SetPropsOrder(WRONG_REACTION_PROP_ORDER);
    }
    OutlineStatus(false);
    SoundCues::Play(Owner().Name() == GIRL_OBJECT ? SoundCue::WrongDropGirl : SoundCue::WrongDrop);

    bool reactionPlays = false;
    if (skel && animBeforeHit != NO_REACTION_POSE) {
        if (skel->HasAnimation(tempNameHolder)) {
            if (TrackEntry* e = skel->SetAnimation(0, tempNameHolder, false)) {
                // Cuts straight into the reaction instead of blending over from the pose.
                e->mixDuration = 0.0f;
                reactionPlays = true;
            }
        } else {
            Log::Warn("Animation not found: {}", tempNameHolder);
        }
    }

    if (level) level->Rejected();

    // Filled before either FinishWrongReaction or the listener can read it. The listener id is
    // still 0 at this point.
    reaction.animBeforeHit = animBeforeHit;
    reaction.tempNameHolder = tempNameHolder;
    reaction.defaultSortingOrder = defaultSortingOrder;
    if (skel && animBeforeHit != NO_REACTION_POSE && !reactionPlays) {
        // nothing to wait for: back to the pose at once
        FinishWrongReaction();
        return;
    }
    if (!skel || !skel->State()) return;
    // The callback holds a reference, not a bare this, because the character can be gone when the
    // animation ends. It listens on the whole animation state, so the entry's name is compared,
    // and the end of some other animation does not close the reaction.
    ComponentRef<CharController> self(this);
    reaction.listener = skel->State()->Listen(TrackEventType::Complete, [self](TrackEntry& entry) {
        CharController* c = self.Get();
        if (!c || entry.Name() != c->reaction.tempNameHolder) return;
        c->FinishWrongReaction();
    });
}

void CharController::FinishWrongReaction() {
    SkeletonAnimation* skel = SkeletonAnim();
    if (skel) {
        if (!reaction.animBeforeHit.empty()) skel->SetAnimation(reaction.animBeforeHit);
        // Matters only if a "-lose" animation is still current after the restore above, for
        // example when the kept name itself had the suffix: "z-s1-06-1-p1-lose" is then replaced
        // by "z-s1-06-1-p1", played once without looping.
        if (gameController.Get() && LevelModel::Number() == LEVEL_WITH_UNLOOPED_RETURN)
            for (const auto& [lose, pose] : LEVEL_6_RETURNS)
                if (skel->CurrentAnimationName() == lose) skel->SetAnimation(0, pose, false);
    }
    OutlineStatus(true);
    const LevelModel* level = OwningLevel();
    const GrabAndMove* drag = level ? level->Drag() : nullptr;
    if (drag && drag->isMultiCharLevel) {
        if (skel) skel->SetSortingOrder(reaction.defaultSortingOrder);
        SetPropsOrder(WRONG_REACTION_ORDER);
    }
    // On the direct call from PlayCurrentAnimWrongVariant the id is 0 and there is nothing to
    // remove. The record is cleared last because the steps above still read the pose name and the
    // sorting order from it.
    if (reaction.listener != 0 && skel && skel->State()) skel->State()->Unlisten(reaction.listener);
    reaction = {};
}

void CharController::HideHoldingEffectFor(float seconds) {
    // A call during a running hide is dropped: it neither restarts nor lengthens the wait, even if
    // it asks for more seconds.
    if (hasHoldingEffectBeenDisabled || isHoldingEffectDisabled) return;
    hasHoldingEffectBeenDisabled = true;
    isHoldingEffectDisabled = true;
    if (GameObject* marker = holdingEffect.Get()) marker->SetActive(false);
    StartRoutine(HoldingEffectTimer(seconds));
}

Routine CharController::HoldingEffectTimer(float seconds) {
    co_await WaitForSeconds(seconds);
    // DisableHoldingEffect was called in the meantime, so the marker stays off. The two flags stay
    // set as well, which turns later timed hides into no-ops.
    if (isHoldingEffectShouldBeClose) co_return;
    if (GameObject* marker = holdingEffect.Get()) marker->SetActive(true);
    hasHoldingEffectBeenDisabled = false;
    isHoldingEffectDisabled = false;
}

void CharController::DisableHoldingEffectForXSeconds() { HideHoldingEffectFor(HOLDING_EFFECT_HIDE); }

void CharController::DisableHoldingEffectForXSecondsCustom() { HideHoldingEffectFor(HOLDING_EFFECT_HIDE_SHORT); }

void CharController::DisableHoldingEffect() {
    isHoldingEffectShouldBeClose = true;
    if (GameObject* marker = holdingEffect.Get()) marker->SetActive(false);
}

void CharController::OutlineStatus(bool outlineEnable) {
    if (SkeletonAnimation* s = customOutline.Get()) s->SetOutlineEnabled(outlineEnable);
}

void CharController::DisableColliders() {
    for (const auto& ref : colliders)
        if (Collider2D* c = ref.Get()) c->SetEnabled(false);
}

void CharController::EnableColliders() {
    for (const auto& ref : colliders)
        if (Collider2D* c = ref.Get()) c->SetEnabled(true);
}

TweenHandle CharController::SendHome(float delay) {
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    // The caller gets an empty handle when nothing can be moved. Only missing data is logged; a
    // scene that merely lacks a TweenSystem is passed over silently.
    if (!tweens || !dataHolderScriptableObj) {
        if (!dataHolderScriptableObj) Log::Warn("{}: no dataHolderScriptableObj; cannot send it home", Owner().Path());
        return {};
    }
    // The start point is read now, at the call, so a delay postpones the move but does not change
    // where it starts from.
    TweenHandle h = tweens->Move(Owner().Ref(), dataHolderScriptableObj->fixedPosOfThisChar, SEND_HOME_SECONDS)
                        .SetEase(Ease::OutCubic)
                        .SetFrom(GetTransform().Position());
    if (delay > 0.0f) h.SetDelay(delay);
    return h;
}

void CharController::ResetPosToOrigin() {
    const LevelModel* level = OwningLevel();
    const GrabAndMove* drag = level ? level->Drag() : nullptr;
    // While the drag's own move-back is playing, the character is sent home from here only on a
    // multi-character level or when its current pose is one of the winning ones. In other cases
    // the running tween is left to do its work, and just the outline goes off.
    if (drag && drag->moveBackTween.IsPlaying()) {
        bool sendHome = drag->isMultiCharLevel;
        // level needs no check of its own here, because drag was taken from it and is not null.
        if (!sendHome)
            if (const TargetShape* shape = level->Shape())
                sendHome = std::find(shape->requiredWinningPos.begin(), shape->requiredWinningPos.end(),
                                     currentAnimName) != shape->requiredWinningPos.end();
        if (sendHome) SendHome();
        OutlineStatus(false);
        return;
    }
    OutlineStatus(false);
    SendHome();
}

void CharController::CanChangePosAnymoreSet(bool state) { canChangePosAnymore = state; }

// The cached components, the random source and the reaction record are not bound: Awake, Start and
// the methods above fill them while the game runs. The bound names are text of their own, so
// renaming a member does not change them.
void CharController::RegisterBindings(ComponentBindings<CharController>& b) {
    b.Field<&CharController::posAnimNameHolderList>("posAnimNameHolderList")
        .Field<&CharController::currentAnimName>("currentAnimName")
        .Field<&CharController::currentAnimIndex>("currentAnimIndex")
        .Field<&CharController::holdingEffect>("holdingEffect")
        .Field<&CharController::colliders>("colliders")
        .Field<&CharController::colliderHolder>("colliderHolder")
        .Field<&CharController::OnFirstPosSetEvent>("OnFirstPosSetEvent")
        .Field<&CharController::dataHolderScriptableObj>("dataHolderScriptableObj")
        .State<&CharController::isActive>("isActive")
        .State<&CharController::canChange>("canChange")
        .State<&CharController::isAroundShapeHolder>("isAroundShapeHolder")
        .State<&CharController::isHittingOtherChar>("isHittingOtherChar")
        .State<&CharController::isHoldingEffectDisabled>("isHoldingEffectDisabled")
        .State<&CharController::hasHoldingEffectBeenDisabled>("hasHoldingEffectBeenDisabled")
        .State<&CharController::firstClick>("firstClick")
        .State<&CharController::eventTriggered>("eventTriggered")
        .State<&CharController::canChangePosAnymore>("canChangePosAnymore")
        .State<&CharController::isHoldingEffectShouldBeClose>("isHoldingEffectShouldBeClose")
        .Operation<&CharController::PlayNextAnimation>("PlayNextAnimation")
        .Operation<&CharController::PlayCurrentAnimWrongVariant>("PlayCurrentAnimWrongVariant")
        .Operation<&CharController::DisableHoldingEffectForXSeconds>("DisableHoldingEffectForXSeconds")
        .Operation<&CharController::DisableHoldingEffectForXSecondsCustom>("DisableHoldingEffectForXSecondsCustom")
        .Operation<&CharController::DisableHoldingEffect>("DisableHoldingEffect")
        .Operation<&CharController::OutlineStatus>("OutlineStatus")
        .Operation<&CharController::DisableColliders>("DisableColliders")
        .Operation<&CharController::EnableColliders>("EnableColliders")
        .Operation<&CharController::ResetPosToOrigin>("ResetPosToOrigin")
        .Operation<&CharController::CanChangePosAnymoreSet>("CanChangePosAnymoreSet");
}

} // namespace figura

/*
 * Walks a character in a straight line to a target object and raises an event on arrival. Normal,
 * win and lose moves all go through MoveTo, differing in speed, in the arrival event and in
 * whether a start event is raised. Start launches the normal move, after an optional timed
 * pre-action. One tween handle is shared, so a new move replaces the one under way. BasicEvent
 * only swaps the target, so it has to run before the move that should use it.
 */
#include "game/puzzle/CharMovePoint.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/TrackEntry.h"
#include "engine/tween/TweenSystem.h"
#include "game/flow/GameController.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace figura {

using namespace engine;

namespace {

struct IdleRow {
    int level;
    std::string_view name; ///< empty: any character
    std::string_view animation;
};

// The first matching row wins and names are compared whole, so level 41 with "BaseChar_McFriend"
// passes over the "BaseChar" row and gives "z-s5-41-2-p0".
constexpr std::array<IdleRow, 12> IDLE_POSES{{
    {1, "", "z-s1-01-1-p1"},
    {11, "BaseChar_Girl", "z-s2-11-g-p0"},
    {11, "BaseChar", "z-s2-11-1-p0"},
    {21, "Boy", "z-s3-21-1-p0"},
    {31, "Boy", "z-s4-31-1-p0"},
    {41, "BaseChar", "z-s5-41-1-p0"},
    {41, "BaseChar_McFriend", "z-s5-41-2-p0"},
    {51, "BaseChar_Girl", "z-s6-51-sp-g-p0"},
    {51, "BaseChar", "z-s6-51-sp-1-p0"},
    {51, "BaseChar_McFriend", "z-s6-51-sp-2-p0"},
    {61, "BaseChar", "z-s7-61-sp-1-p0"},
    {61, "BaseChar_McFriend", "z-s7-61-sp-2-p0"},
}};

} // namespace

std::string_view CharMovePoint::IdlePose(int levelId, std::string_view objectName) {
    for (const IdleRow& row : IDLE_POSES)
        if (row.level == levelId && (row.name.empty() || row.name == objectName)) return row.animation;
    return {};
}

SkeletonAnimation* CharMovePoint::skeletonAnimation() {
    if (!_skeletonAnimation) _skeletonAnimation = GetComponent<SkeletonAnimation>();
    return _skeletonAnimation.Get();
}

void CharMovePoint::Start() {
    // Without a target the pre-action is skipped too, not just the move.
    if (!targetTransform) return;
    if (isPreAction) StartRoutine(PreActionThenMove());
    else MoveCharacter();
}

Routine CharMovePoint::PreActionThenMove() {
    co_await WaitForSeconds(preActionTimer);
    AfterPreActionAnimSet();
    MoveCharacter();
}

void CharMovePoint::AfterPreActionAnimSet() {
    // Listeners run before the animation is switched.
    preActionEventHolder.Invoke();
    if (SkeletonAnimation* s = skeletonAnimation()) s->SetAnimation(preActionNewAnimName);
}

void CharMovePoint::MoveTo(float speed, const EventList* arrival, bool raiseStart) {
    GameObject* target = targetTransform.Get();
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    if (!target || !tweens) return;
    // The end point is fixed here, before the start event: a listener that changes the target, or
    // a target that moves later, does not bend this walk. The start position is read after the
    // event, so a listener may still shift the character.
    const Vec2 end = target->transform.Position();
    if (raiseStart) OnStartMoveToTarget.Invoke();
    const Vec2 from = Owner().transform.Position();
    const float distance = std::hypot(end.x - from.x, end.y - from.y);
    if (moveTween.IsActive()) moveTween.Kill();
    // The negated comparison also catches a NaN speed, and the finite check catches a speed so
    // small that the division overflows.
    if (!(speed > 0.0f) || !std::isfinite(distance / speed)) {
        // no speed would divide by zero: the character is placed at once and has arrived
        Owner().transform.SetPosition(end);
        arrival->Invoke();
        return;
    }
    // Duration follows from distance, which keeps the speed constant: 10 units at speed 5 take 2
    // seconds.
    const float seconds = distance / speed;
    ComponentRef<CharMovePoint> self(this);
    // The arrival list is a member of this component, so the callback checks that the component
    // still exists before touching it.
    moveTween = tweens->Move(Owner().Ref(), end, seconds).SetEase(Ease::Linear).OnComplete([self, arrival] {
        if (self.Get()) arrival->Invoke();
    });
}

// Only a running tween counts; a walker still waiting out its pre-action timer is not reported.
bool CharMovePoint::AnyMoving(const GameObject& root) {
    std::vector<CharMovePoint*> walkers;
    root.GetComponentsInChildren(walkers);
    return std::any_of(walkers.begin(), walkers.end(), [](const CharMovePoint* m) { return m->moveTween.IsActive(); });
}

void CharMovePoint::MoveCharacter() { MoveTo(moveSpeed, &OnTargetReach, true); }

void CharMovePoint::MoveCharacterCustomSpeedWin(float speed) {
    // The custom speed is stored, so a later plain MoveCharacter uses it as well.
    moveSpeed = speed;
    MoveTo(speed, &OnTargetWinGameReach, false);
}

void CharMovePoint::MoveCharacterCustomSpeedLose(float speed) {
    moveSpeed = speed;
    MoveTo(speed, &OnTargetLoseGameReach, false);
}

void CharMovePoint::SkipIntro() {
    if (moveTween.IsActive()) moveTween.Kill();
    OnTargetReach.Invoke();
    // The target is read after the arrival event, so a listener that changes it decides where the
    // character is placed.
    GameObject* target = targetTransform.Get();
    if (!target) {
        Log::Warn("SkipIntro called but targetTransform is null. ({})", Owner().Path());
        return;
    }
    Owner().transform.SetPosition(target->transform.Position());
}

void CharMovePoint::SwitchIdlePos() {
    SkeletonAnimation* s = skeletonAnimation();
    if (!s) {
        Log::Error("CharMovePoint on \"{}\": SkeletonAnimation component not found", Owner().Path());
        return;
    }
    const GameController* gc = GameController::instance;
    // Level 0 has no row in the table, so without a controller the current animation stays.
    const int level = gc ? gc->currentLevelID : 0;
    const std::string_view anim = IdlePose(level, Owner().Name());
    if (anim.empty()) return;
    // A zero mix duration cuts straight to the idle pose instead of blending from the previous
    // animation.
    if (TrackEntry* e = s->SetAnimation(0, anim, true)) e->mixDuration = 0.0f;
}

void CharMovePoint::RegisterBindings(ComponentBindings<CharMovePoint>& b) {
    b.Field<&CharMovePoint::OnTargetReach>("OnTargetReach")
        .Field<&CharMovePoint::OnTargetLoseGameReach>("OnTargetLoseGameReach")
        .Field<&CharMovePoint::OnTargetWinGameReach>("OnTargetWinGameReach")
        .Field<&CharMovePoint::OnStartMoveToTarget>("OnStartMoveToTarget")
        .Field<&CharMovePoint::targetTransform>("targetTransform")
        .Field<&CharMovePoint::moveSpeed>("moveSpeed")
        .Field<&CharMovePoint::isPreAction>("isPreAction")
        .Field<&CharMovePoint::preActionTimer>("preActionTimer")
        .Field<&CharMovePoint::preActionNewAnimName>("preActionNewAnimName")
        .Field<&CharMovePoint::preActionEventHolder>("preActionEventHolder")
        .Operation<&CharMovePoint::MoveCharacter>("MoveCharacter")
        .Operation<&CharMovePoint::MoveCharacterCustomSpeedWin>("MoveCharacterCustomSpeedWin")
        .Operation<&CharMovePoint::MoveCharacterCustomSpeedLose>("MoveCharacterCustomSpeedLose")
        .Operation<&CharMovePoint::SkipIntro>("SkipIntro")
        .Operation<&CharMovePoint::SwitchIdlePos>("SwitchIdlePos")
        .Operation<&CharMovePoint::AfterPreActionAnimSet>("AfterPreActionAnimSet");
}

void BasicEvent::Awake() { charMovePoint = GetComponent<CharMovePoint>(); }

void BasicEvent::SetWinPosForIntroChar() {
    // Only later moves are affected; a tween already running keeps its end point.
    if (CharMovePoint* m = charMovePoint.Get()) m->targetTransform = winPosGoHolder;
}

void BasicEvent::SetLosePosForIntroChar() {
    if (CharMovePoint* m = charMovePoint.Get()) m->targetTransform = losePosGoHolder;
}

void BasicEvent::RegisterBindings(ComponentBindings<BasicEvent>& b) {
    b.Field<&BasicEvent::winPosGoHolder>("winPosGoHolder")
        .Field<&BasicEvent::losePosGoHolder>("losePosGoHolder")
        .Operation<&BasicEvent::SetWinPosForIntroChar>("SetWinPosForIntroChar")
        .Operation<&BasicEvent::SetLosePosForIntroChar>("SetLosePosForIntroChar");
}

} // namespace figura

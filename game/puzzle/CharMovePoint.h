#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenHandle.h"

#include <string>
#include <string_view>

namespace figura {

namespace engine {
class SkeletonAnimation;
template <class T> class ComponentBindings;
} // namespace engine

/// Walks a character to a point at a constant speed (story intros, win and lose walks).
class CharMovePoint final : public engine::Component {
public:
    engine::EventList OnTargetReach;         ///< a normal move arrived, or the move was skipped
    engine::EventList OnTargetLoseGameReach; ///< a lose move arrived
    engine::EventList OnTargetWinGameReach;  ///< a win move arrived
    engine::EventList OnStartMoveToTarget;   ///< a normal move started
    engine::ObjectRef targetTransform;
    float moveSpeed = 5.0f; ///< world units a second
    engine::TweenHandle moveTween;
    engine::ComponentRef<engine::SkeletonAnimation> _skeletonAnimation;
    bool isPreAction = false;
    float preActionTimer = 0.0f; ///< seconds before the move
    std::string preActionNewAnimName;
    engine::EventList preActionEventHolder;

    void Start() override;

    void MoveCharacter();
    void MoveCharacterCustomSpeedWin(float speed);
    void MoveCharacterCustomSpeedLose(float speed);
    void SkipIntro();
    void SwitchIdlePos();
    void AfterPreActionAnimSet();

    /// Looked up on first use.
    engine::SkeletonAnimation* skeletonAnimation();
    /// The chapter-start idle pose for a character name; empty for other levels and names.
    static std::string_view IdlePose(int levelId, std::string_view objectName);

    /// Whether any walker under `root` (active ones) is on its way.
    [[nodiscard]] static bool AnyMoving(const engine::GameObject& root);

    static void RegisterBindings(engine::ComponentBindings<CharMovePoint>& b);

private:
    engine::Routine PreActionThenMove();
    /// A zero or negative speed would divide by zero: the character is then placed at once and arrives.
    void MoveTo(float speed, const engine::EventList* arrival, bool raiseStart);
};

/// Points a CharMovePoint at the level's win or lose spot.
class BasicEvent final : public engine::Component {
public:
    engine::ObjectRef winPosGoHolder;
    engine::ObjectRef losePosGoHolder;
    engine::ComponentRef<CharMovePoint> charMovePoint;

    void Awake() override;
    void SetWinPosForIntroChar();
    void SetLosePosForIntroChar();

    static void RegisterBindings(engine::ComponentBindings<BasicEvent>& b);
};

} // namespace figura

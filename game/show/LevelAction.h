#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/tween/TweenHandle.h"

namespace figura {

namespace engine {
class CircleCollider2D;
class SpriteRenderer;
template <class T> class ComponentBindings;
} // namespace engine

/// A bonus spot inside a level: a tap (paid for once with a rewarded advertisement) opens the level's
/// advertisement variant behind a fade.
class LevelAction final : public engine::Component {
public:
    static constexpr float ROTATION_DEGREES = 10.0f;
    static constexpr float ROTATION_TIME = 0.5f;

    engine::ComponentRef<engine::Component> gameController; ///< the game controller when created
    engine::EventList spotEvent;
    engine::ComponentRef<engine::SpriteRenderer> spriteRenderer;
    engine::ComponentRef<engine::CircleCollider2D> circleCollider;
    engine::TweenHandle rotationTween;
    bool isActivated = false;
    /// The level this spot belongs to, taken when it starts: the controller's number has moved on by the
    /// time the spot is tapped under a win screen.
    int levelNumber = 0;

    LevelAction();
    void Start() override;
    void Update() override;

    void OnClickLevelEvent();
    void OnLevelButtonClick();
    void OnFadeComplete();
    void StartRotatingAnimation();

    /// "Level_<n>_ButtonClicked"
    /// The spot of that level was paid for.
    [[nodiscard]] static bool CheckIfPrefExists(int levelId);

    static void RegisterBindings(engine::ComponentBindings<LevelAction>& b);

private:
    void Unlock();
    /// Loads the advertisement variant of `levelId` while the screen is covered.
    static void LoadVariant(int levelId);
};

} // namespace figura

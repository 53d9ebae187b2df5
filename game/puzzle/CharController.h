#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "game/model/CharacterModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace figura {

namespace engine {
class Collider2D;
class SkeletonAnimation;
template <class T> class ComponentBindings;
} // namespace engine

class LevelModel;
struct BaseCharDataHolder;

/// The per-character component: pose list and pose cycling, the wrong-pose reaction that costs a life, the
/// holding-effect marker (the grab point), change zones, outline and sending home.
class CharController final : public CharacterModel {
public:
    /// The game controller, taken when the component is created.
    engine::ComponentRef<engine::Component> gameController;
    engine::ComponentRef<engine::SkeletonAnimation> skeletonAnimation;
    /// Pose names cycled by taps; entry 0 is the starting pose.
    std::vector<std::string> posAnimNameHolderList;
    std::string currentAnimName;
    int currentAnimIndex = 0;
    bool isActive = true;
    /// Stands in a change zone: only then may the pose change.
    bool canChange = false;
    bool isAroundShapeHolder = false;
    bool isHittingOtherChar = false;
    /// Child marker with a circle collider; its position is the grab point.
    engine::ObjectRef holdingEffect;
    bool isHoldingEffectDisabled = false;
    bool hasHoldingEffectBeenDisabled = false;
    std::vector<engine::ComponentRef<engine::Collider2D>> colliders;
    std::vector<engine::ComponentRef<engine::Collider2D>> colliderHolder;
    /// The skeleton's outline override; enabled = drawn highlighted.
    engine::ComponentRef<engine::SkeletonAnimation> customOutline;
    bool firstClick = false;
    engine::EventList OnFirstPosSetEvent;
    bool eventTriggered = false;
    /// Shared character data ("Chars/Data/<name>"); may be null when misconfigured.
    std::shared_ptr<BaseCharDataHolder> dataHolderScriptableObj;
    bool canChangePosAnymore = true;
    engine::Random rng{0x5eed};
    bool isHoldingEffectShouldBeClose = false;

    void Awake() override;
    void Start() override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

    [[nodiscard]] bool IsActive() const override { return isActive; }
    [[nodiscard]] std::optional<engine::Vec2> WinSettlePosition() const override;

    /// The skeleton on this object, looked up on first use and cached; may be null.
    [[nodiscard]] engine::SkeletonAnimation* SkeletonAnim();
    /// The running level (through the game controller, else the level this character sits in); may be null.
    [[nodiscard]] LevelModel* OwningLevel() const;
    /// The holding-effect marker's world position (the grab point); the character's own without a marker.
    [[nodiscard]] engine::Vec2 GrabPoint() const;
    /// Tweens the character home (0.2 s, out-cubic) from where it stands; null handle without data.
    engine::TweenHandle SendHome(float delay = 0.0f);

    void PlayNextAnimation();
    void PlayCurrentAnimWrongVariant();
    void DisableHoldingEffectForXSeconds();
    void DisableHoldingEffectForXSecondsCustom();
    void DisableHoldingEffect();
    void OutlineStatus(bool outlineEnable);
    void DisableColliders();
    void EnableColliders();
    void ResetPosToOrigin();
    void CanChangePosAnymoreSet(bool state);

    static void RegisterBindings(engine::ComponentBindings<CharController>& b);

    /// Seconds the holding effect hides for after a wrong drop, and after a plain drop away.
    static constexpr float HOLDING_EFFECT_HIDE = 0.5f;
    static constexpr float HOLDING_EFFECT_HIDE_SHORT = 0.05f;
    static constexpr int WRONG_REACTION_ORDER = 2024;
    static constexpr int WRONG_REACTION_PROP_ORDER = 2025;

private:
    /// A wrong-pose reaction waiting for its "-lose" animation to complete.
    struct PendingReaction {
        uint32_t listener = 0; ///< AnimationState listener; 0 when none is pending
        std::string animBeforeHit;
        std::string tempNameHolder;
        int defaultSortingOrder = 0;
    };
    void HideHoldingEffectFor(float seconds);
    engine::Routine HoldingEffectTimer(float seconds);
    void FinishWrongReaction();
    void SetPropsOrder(int order);

    PendingReaction reaction;
};

} // namespace figura

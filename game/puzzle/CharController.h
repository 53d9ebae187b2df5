#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"

#include <memory>
#include <string>
#include <vector>

namespace figura {

namespace engine {
class Collider2D;
class SkeletonAnimation;
template <class T> class ComponentBindings;
} // namespace engine

class GameController;
struct BaseCharDataHolder;

/// The per-character component: pose list and pose cycling, the wrong-pose reaction that costs a life, the
/// holding-effect marker (the grab point), change zones, outline and sending home.
class CharController final : public engine::Component {
public:
    engine::ComponentRef<GameController> gameController;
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
};

} // namespace figura

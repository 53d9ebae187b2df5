#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenHandle.h"

#include <memory>
#include <string>
#include <vector>

namespace figura {

namespace engine {
class Collider2D;
class Sprite;
class SpriteRenderer;
template <class T> class ComponentBindings;
} // namespace engine

class CharController;
class EdgeColliderManagerShape;
class GameController;
class GrabAndMove;
class Level;
class ParentHolder;

/// The level's silhouette: judges a character resting on it every physics step, accepts or rejects it,
/// and shows the right and wrong pictures. Judging lives in TargetShape.cpp, the outcomes in
/// TargetShapeFeedback.cpp. Main thread only.
class TargetShape final : public engine::Component {
public:
    /// Tag of the silhouette's trigger collider.
    static constexpr const char* TAG = "TargetShapeToFit";

    engine::ComponentRef<GameController> controller;
    engine::ComponentRef<GrabAndMove> grabAndMoveScript;
    /// The drag input's move-back at start; may be empty until the drag input has started.
    engine::TweenHandle moveBackTween;
    std::vector<std::string> requiredWinningPos;
    engine::ComponentRef<engine::SpriteRenderer> shapeFrameImgHolder;
    std::shared_ptr<const engine::Sprite> originalSprite;
    std::shared_ptr<const engine::Sprite> wrongPosWasDropedVisualFeedback;
    std::shared_ptr<const engine::Sprite> correctPosWasDropedVisualFeedback;
    engine::ObjectRef posterSprite;
    /// Judging on; off while any move-back holds judging (the drag input's moveBackHolds), and where the
    /// drop rules or the level's events switch it.
    bool isEnabled = true;
    /// A close-enough judgement was made; never cleared.
    bool isClose = false;
    /// A rejection interrupted a running move-back; judging waits until the rejection's tween ends or stops.
    bool isMoveBackTweenRunning = false;
    /// Closeness needed for a placement, percent.
    float desiredWinPercentage = 80.0f;
    engine::ComponentRef<EdgeColliderManagerShape> edgeColliderManagerShapeScript;
    /// Characters released inside the silhouette and not yet resolved, in release order (may repeat).
    std::vector<engine::ObjectRef> objectInsideShapeWithoutEdgeTouchHolder;
    /// Copied where two characters collide; an inactive object of the level, may be none.
    engine::ObjectRef collideEffectTemplate;
    /// Closeness of the last judged character, percent.
    float currentClossnesObject = 0.0f;
    /// Levels that skip the two-character "close but not alone" rule.
    std::vector<int> excludedLevelIDs{54, 56, 51, 57};

    void Awake() override;
    void Start() override;
    void OnTriggerStay2D(engine::Collider2D& other) override;

    // judging (TargetShape.cpp)
    void HandleCollision(ParentHolder& parentHolder);
    void ProcessMovement(ParentHolder& parentHolder, CharController& charController, engine::Vec2 latestPosition);
    /// 100 at the settle point, 0 at the home distance, negative beyond; percent.
    [[nodiscard]] float Closeness(const CharController& charController, engine::Vec2 latestPosition);

    // outcomes (TargetShapeFeedback.cpp)
    void StartMoveBackTween(ParentHolder& parentHolder, CharController& charController, engine::Vec2 latestPosition);
    void CheckAndApplyPoseFeedback(CharController& charController, ParentHolder& parentHolder,
                                   engine::Vec2 latestPosition);
    void ApplyPoseFeedback(ParentHolder& parentHolder, CharController& charController, engine::Vec2 latestPosition);
    void WrongPoseDropedVisaulFeedBack();
    void CorrectPoseDropedVisaulFeedBack();
    void CloseColliderOfPlayer(CharController& charCtrl);
    void PosterOpacity();
    void ActivateScript();
    void DeActivateScript();
    /// Timed routine: waits, copies collideEffectTemplate at targetPos (no rotation), waits, destroys the copy.
    engine::Routine SpawnAndDestroyEffect(engine::Vec2 targetPos, float delayBeforeSpawn, float delayBeforeDestroy);
    void SpawnCharCollisionEffect(engine::Vec2 targetPos, float delayBeforeSpawn, float delayBeforeDestroy);
    /// An active copy of collideEffectTemplate at `position` under the template's parent; null when unset.
    engine::GameObject* InstantiateCollideEffect(engine::Vec2 position);

    /// The level this silhouette belongs to (its own ancestors first, else the controller's loaded level).
    [[nodiscard]] Level* OwnerLevel() const;
    [[nodiscard]] bool IsWinningPose(const std::string& name) const;
    [[nodiscard]] bool IsMultiCharLevel() const;

    static void RegisterBindings(engine::ComponentBindings<TargetShape>& b);

private:
    enum class HomeVariant { First, One };
    /// Sends one character home after 0.48 s (0.2 s, out-cubic); the tween becomes the drag input's move-back.
    void SendHome(engine::ObjectRef who, HomeVariant variant, engine::ObjectRef judged);
    void SendFirstHome(engine::ObjectRef judged);
    void SendAllHome(engine::ObjectRef judged);
    void RemoveFirst(engine::ObjectRef who);
    void EffectRoutineAt(engine::Vec2 position);
    void EffectAt(engine::GameObject* obj);
    [[nodiscard]] engine::GameObject* FirstSensor(const CharController& cc) const;
    void ProcessMulti(ParentHolder& parentHolder, CharController& cc, engine::Vec2 latestPosition, float g);
    void SettleSorting(CharController& cc, int skeletonOrder, int propsOrder);

    engine::ComponentRef<Level> level;
    /// The next acceptance came through the "second of two, outline free" rule: judging resumes once it settles.
    bool reenableOnSettle = false;
    std::vector<engine::ObjectId> warnedDegenerate; ///< characters whose home equals their settle point
};

} // namespace figura

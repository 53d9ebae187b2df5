#pragma once

#include "engine/core/Component.h"
#include "engine/tween/TweenHandle.h"

#include <memory>
#include <string>
#include <vector>

namespace figura {

namespace engine {
class Sprite;
class SpriteRenderer;
template <class T> class ComponentBindings;
} // namespace engine

class EdgeColliderManagerShape;
class GameController;
class GrabAndMove;

/// The level's silhouette: judges a character resting on it every physics step, accepts or rejects it,
/// and shows the right and wrong pictures.
class TargetShape final : public engine::Component {
public:
    engine::ComponentRef<GameController> controller;
    engine::ComponentRef<GrabAndMove> grabAndMoveScript;
    engine::TweenHandle moveBackTween;
    std::vector<std::string> requiredWinningPos;
    engine::ComponentRef<engine::SpriteRenderer> shapeFrameImgHolder;
    std::shared_ptr<const engine::Sprite> originalSprite;
    std::shared_ptr<const engine::Sprite> wrongPosWasDropedVisualFeedback;
    std::shared_ptr<const engine::Sprite> correctPosWasDropedVisualFeedback;
    engine::ObjectRef posterSprite;
    bool isEnabled = true;
    bool isClose = false;
    bool isMoveBackTweenRunning = false;
    /// Closeness needed for a placement, percent.
    float desiredWinPercentage = 80.0f;
    engine::ComponentRef<EdgeColliderManagerShape> edgeColliderManagerShapeScript;
    /// Characters released inside the silhouette and not yet resolved, in release order.
    std::vector<engine::ObjectRef> objectInsideShapeWithoutEdgeTouchHolder;
    engine::ObjectRef collideEffectTemplate;
    float currentClossnesObject = 0.0f;
    std::vector<int> excludedLevelIDs{54, 56, 51, 57};

    void Awake() override;
    void Start() override;

    void WrongPoseDropedVisaulFeedBack();

    static void RegisterBindings(engine::ComponentBindings<TargetShape>& b);
};

} // namespace figura

#pragma once

#include "engine/core/Component.h"
#include "engine/tween/TweenHandle.h"

#include <string>

namespace figura {

namespace engine {
class LineRenderer;
template <class T> class ComponentBindings;
} // namespace engine

/// A spider hanging on a drawn thread, lowered by an event.
class Level_59_SpecialAnim final : public engine::Component {
public:
    static constexpr float DROP = 3.65f;
    static constexpr float DROP_DELAY = 1.0f;
    static constexpr float DROP_TIME = 1.0f;

    engine::ObjectRef objectToMove;
    /// Resource of the thread: an object with a line renderer.
    std::string webTemplate;
    engine::ObjectRef webStartPoint;
    engine::ObjectRef webObject;
    engine::ComponentRef<engine::LineRenderer> webLineRenderer;
    engine::ObjectRef webTransform;
    engine::TweenHandle dropSequence;

    void Start() override;
    void LateUpdate() override;
    void MoveSpiderDown();

    static void RegisterBindings(engine::ComponentBindings<Level_59_SpecialAnim>& b);
};

} // namespace figura

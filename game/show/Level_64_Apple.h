#pragma once

#include "engine/assets/EventList.h"
#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
} // namespace engine

/// A small falling object: it drops 1.2 units in 0.2 s when it starts and after every FadeInObject, raising
/// `onMoveComplete` when it lands. Main thread only.
class Level_64_Apple final : public engine::Component {
public:
    static constexpr engine::Vec2 DROP_BY{0.0f, -1.2f};
    static constexpr float DROP_SECONDS = 0.2f;

    engine::EventList onMoveComplete;
    engine::ObjectRef objectToFadeIn; ///< shown at once by FadeInObject; needs a sprite renderer

    void MoveObject();
    void FadeInObject();

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<Level_64_Apple>& b);
};

} // namespace figura

#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace figura {

namespace engine {
class Collider2D;
template <class T> class ComponentBindings;
} // namespace engine

class CharController;
class TargetShape;

/// A contact sensor on a child of a character: tells whether the character is over the silhouette and
/// whether it overlaps another character while inside it.
class AreaSubCheck final : public engine::Component {
public:
    /// Leaving a collider on this layer keeps the overlap flags.
    static constexpr int KEEP_OVERLAP_LAYER = 8;
    /// Stay notifications are counted up to this, then the count starts again at 0.
    static constexpr int32_t FRAME_COUNTER_LIMIT = 2147483645;

    /// The game controller, taken when the component is created.
    engine::ComponentRef<engine::Component> gameController;
    /// The character this sensor belongs to (configured).
    engine::ComponentRef<CharController> charController;
    /// The silhouette the sensor is in, if any.
    engine::ComponentRef<TargetShape> targetShapeCache;
    bool isTargetShapeInside = false;
    /// Touches another character's sensor while inside the silhouette.
    bool isHittingOtherCharSec = false;
    /// Stay notifications, one per physics step per touching collider.
    int32_t frameCounter = 0;

    void Awake() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

    static void RegisterBindings(engine::ComponentBindings<AreaSubCheck>& b);
};

} // namespace figura

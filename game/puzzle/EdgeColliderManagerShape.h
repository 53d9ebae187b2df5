#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace figura {

namespace engine {
class Collider2D;
template <class T> class ComponentBindings;
} // namespace engine

/// Counts the contacts touching the silhouette's outline trigger (on a child of the silhouette).
class EdgeColliderManagerShape final : public engine::Component {
public:
    /// Layers whose colliders count (bit per layer; configured).
    uint32_t layerToDetect = 0;
    /// Never negative.
    int32_t collisionCount = 0;

    [[nodiscard]] bool IsColliding() const { return collisionCount > 0; }
    [[nodiscard]] bool IsLayerDetected(int objectLayer) const;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

    static void RegisterBindings(engine::ComponentBindings<EdgeColliderManagerShape>& b);
};

} // namespace figura

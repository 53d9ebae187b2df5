#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <vector>

namespace figura {

namespace engine {
class Collider2D;
template <class T> class ComponentBindings;
} // namespace engine

class AreaSubCheck;
class TargetShape;

/// On a child of the silhouette: after a wrong drop, scatters a few mark objects where the character's
/// sensors touched the silhouette, for as long as the wrong picture shows (0.5 s).
class ShapeCollPointManager final : public engine::Component {
public:
    /// Layer whose colliders never leave marks.
    static constexpr int IGNORED_LAYER = 7;
    /// Sensors closer than this to a kept one add no mark (world units).
    static constexpr float MIN_SPACING = 0.5f;
    static constexpr float MARK_TIME = 0.5f;

    /// The game controller, taken when the component is created.
    engine::ComponentRef<engine::Component> gameController;
    /// Found on the ancestors when created.
    engine::ComponentRef<TargetShape> targetShape;
    /// Sensors touching the silhouette, oldest first, at most maxSpawnPoints.
    std::vector<engine::ComponentRef<AreaSubCheck>> areaSubChecks;
    bool hasSpawned = false;
    int32_t maxSpawnPoints = 3;
    /// Mark objects (configured), inactive while unused.
    std::vector<engine::ObjectRef> objectPool;

    void Awake() override;
    void Update() override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

    static void RegisterBindings(engine::ComponentBindings<ShapeCollPointManager>& b);

private:
    engine::Routine SpawnMarks();
    [[nodiscard]] bool IsOnSilhouette(const engine::Collider2D& other) const;
};

} // namespace figura

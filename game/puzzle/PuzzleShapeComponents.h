#pragma once

namespace figura::engine {
class ComponentRegistry;
}

namespace figura {

/// TargetShape, AreaSubCheck, ParentHolder, EdgeColliderManagerShape, ShapeCollPointManager, PreShapeManager,
/// MoveObjectSmoothly, OneTimeColliderInteraction, AfterBlockingZone, ObjectPoolScript, ClockVisual.
void RegisterPuzzleShapeComponents(engine::ComponentRegistry& registry);

} // namespace figura

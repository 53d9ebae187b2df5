/*
 * Enters the silhouette-side components into the registry, one name per class. The function keeps
 * no state of its own; it only has to run before something looks these names up in the registry.
 */
#include "game/puzzle/PuzzleShapeComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/RenderFieldCodecs.h"
#include "game/puzzle/AfterBlockingZone.h"
#include "game/puzzle/AreaSubCheck.h"
#include "game/puzzle/ClockVisual.h"
#include "game/puzzle/EdgeColliderManagerShape.h"
#include "game/puzzle/MoveObjectSmoothly.h"
#include "game/puzzle/ObjectPoolScript.h"
#include "game/puzzle/OneTimeColliderInteraction.h"
#include "game/puzzle/ParentHolder.h"
#include "game/puzzle/PreShapeManager.h"
#include "game/puzzle/ShapeCollPointManager.h"
#include "game/puzzle/TargetShape.h"

namespace figura {

// Each string equals its class name. A new component of this group needs its header included above
// and its own line here.
void RegisterPuzzleShapeComponents(engine::ComponentRegistry& registry) {
    registry.Register<TargetShape>("TargetShape");
    registry.Register<AreaSubCheck>("AreaSubCheck");
    registry.Register<ParentHolder>("ParentHolder");
    registry.Register<EdgeColliderManagerShape>("EdgeColliderManagerShape");
    registry.Register<ShapeCollPointManager>("ShapeCollPointManager");
    registry.Register<PreShapeManager>("PreShapeManager");
    registry.Register<MoveObjectSmoothly>("MoveObjectSmoothly");
    registry.Register<OneTimeColliderInteraction>("OneTimeColliderInteraction");
    registry.Register<AfterBlockingZone>("AfterBlockingZone");
    // Has no behaviour, but level resources put it on objects, so its name still has to be known.
    registry.Register<ObjectPoolScript>("ObjectPoolScript");
    registry.Register<ClockVisual>("ClockVisual");
}

} // namespace figura

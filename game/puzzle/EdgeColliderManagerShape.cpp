/*
 * Keeps a running count of trigger contacts on the configured layers, raised on enter and lowered
 * on exit, from which IsColliding answers.
 */
#include "game/puzzle/EdgeColliderManagerShape.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider2D.h"

#include <algorithm>

namespace figura {

using namespace engine;

bool EdgeColliderManagerShape::IsLayerDetected(int objectLayer) const {
    // Layers are tested as bits: a mask of 0 detects nothing.
    return (layerToDetect & Layers::Mask(objectLayer)) != 0;
}

void EdgeColliderManagerShape::OnTriggerEnter2D(Collider2D& other) {
    if (IsLayerDetected(other.Owner().Layer())) ++collisionCount;
}

// a stay heals a count that lost an enter (a collider enabled while already overlapping)
void EdgeColliderManagerShape::OnTriggerStay2D(Collider2D& other) {
    if (IsLayerDetected(other.Owner().Layer())) collisionCount = std::max(collisionCount, 1);
}

void EdgeColliderManagerShape::OnTriggerExit2D(Collider2D& other) {
    // The floor at 0 absorbs an exit whose enter was never counted; otherwise the next real
    // contact would only bring the count back to 0.
    if (IsLayerDetected(other.Owner().Layer())) collisionCount = std::max(collisionCount - 1, 0);
}

void EdgeColliderManagerShape::RegisterBindings(ComponentBindings<EdgeColliderManagerShape>& b) {
    b.Field<&EdgeColliderManagerShape::layerToDetect>("layerToDetect")
        .State<&EdgeColliderManagerShape::collisionCount>("collisionCount");
}

} // namespace figura

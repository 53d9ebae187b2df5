/*
 * Enters the 2D collider types in the component registry, each under a string equal to its class
 * name, so a new shape needs a line here, after the base whose bindings it inherits.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"

namespace figura::engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<Collider2D>("Collider2D"); // first: the shapes inherit its fields
    registry.Register<BoxCollider2D>("BoxCollider2D");
    registry.Register<CircleCollider2D>("CircleCollider2D");
    registry.Register<PolygonCollider2D>("PolygonCollider2D");
    registry.Register<EdgeCollider2D>("EdgeCollider2D");
}

} // namespace figura::engine

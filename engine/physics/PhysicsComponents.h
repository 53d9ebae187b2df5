#pragma once

namespace figura::engine {

class ComponentRegistry;

/// Registers Collider2D, BoxCollider2D, CircleCollider2D, PolygonCollider2D and EdgeCollider2D.
void RegisterPhysicsComponents(ComponentRegistry& registry);

} // namespace figura::engine

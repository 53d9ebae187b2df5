#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// Marker on a character's sensor objects pointing to the character's root, so the silhouette can find the
/// character from the sensor that touches it.
class ParentHolder final : public engine::Component {
public:
    /// The character root (configured); may be none.
    engine::ObjectRef parentTransformHolder;

    static void RegisterBindings(engine::ComponentBindings<ParentHolder>& b);
};

} // namespace figura

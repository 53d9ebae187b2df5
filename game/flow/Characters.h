#pragma once

#include "engine/core/Component.h"

namespace figura {

/// Marks the object holding a level's characters; no behaviour.
class Characters : public engine::Component {};

/// Marks an object of a level's own actions; no behaviour.
class OtherAction : public engine::Component {};

} // namespace figura

#pragma once

#include "engine/core/Component.h"

namespace figura {

/// A marker level resources put on objects; no behaviour.
class ObjectPoolScript final : public engine::Component {};

} // namespace figura

#pragma once

#include "engine/core/Component.h"

namespace figura {

/// A marker level resources put on objects; no behaviour.
class AfterBlockingZone final : public engine::Component {};

} // namespace figura

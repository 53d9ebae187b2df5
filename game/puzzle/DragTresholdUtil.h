#pragma once

#include "engine/core/Component.h"

namespace figura {

/// A marker some level objects carry; no behaviour.
class DragTresholdUtil final : public engine::Component {};

} // namespace figura

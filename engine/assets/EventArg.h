#pragma once

#include "engine/core/GameObject.h"

#include <cstdint>
#include <string>

namespace figura::engine {

/// Kind of the one optional argument of a bindable operation.
enum class ArgKind : uint8_t { None, Bool, Int, Float, String, Object };

/// The argument a configured call passes.
struct EventArg {
    ArgKind kind = ArgKind::None;
    bool b = false;
    int i = 0;
    float f = 0.0f;
    std::string s;
    ObjectRef obj;
};

} // namespace figura::engine

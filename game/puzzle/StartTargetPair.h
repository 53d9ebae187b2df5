#pragma once

#include "engine/assets/FieldCodec.h"
#include "engine/core/GameObject.h"

namespace figura {

/// Two object placements kept together in level data; no logic reads them.
struct StartTargetPair {
    engine::ObjectRef startPoint;
    engine::ObjectRef targetPoint;
};

} // namespace figura

namespace figura::engine {

/// Written as {"startPoint": path, "targetPoint": path}.
template <> struct FieldCodec<figura::StartTargetPair> {
    static bool Read(const Json& j, figura::StartTargetPair& v, LoadContext& ctx);
    static Json Write(const figura::StartTargetPair& v);
};

} // namespace figura::engine

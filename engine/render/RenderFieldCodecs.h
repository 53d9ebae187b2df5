#pragma once

#include "engine/assets/FieldCodec.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace figura::engine {

/// A sorting layer is written by name ("Characters") or by number.
template <> struct FieldCodec<SortingLayer> {
    static bool Read(const Json& j, SortingLayer& v, LoadContext& ctx);
    static Json Write(const SortingLayer& v);
};

/// A sprite is written as its resource path ("Sprites/foo", "Atlases/chars#head"); null clears it.
template <> struct FieldCodec<std::shared_ptr<const Sprite>> {
    static bool Read(const Json& j, std::shared_ptr<const Sprite>& v, LoadContext& ctx);
    static Json Write(const std::shared_ptr<const Sprite>& v);
};

} // namespace figura::engine

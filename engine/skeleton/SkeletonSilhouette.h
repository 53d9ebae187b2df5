#pragma once

#include "engine/render/Texture.h"

#include <memory>

namespace figura::engine {

class Assets;

/// White copy of an atlas image keeping its alpha: drawn with a colour it gives a solid silhouette.
/// Loaded through Assets by the atlas path, so every skeleton on one atlas shares one copy.
struct SkeletonSilhouette {
    std::shared_ptr<const Texture> texture;

    /// Null, with one log line, when the image no longer keeps its pixels.
    [[nodiscard]] static std::shared_ptr<Texture> FromImage(const Texture& image);
    /// The texture of a cached silhouette, holding the cache entry for as long as it is used; null for none.
    [[nodiscard]] static std::shared_ptr<const Texture> Share(const std::shared_ptr<const SkeletonSilhouette>& s);
    static void RegisterLoader(Assets& assets);
};

} // namespace figura::engine

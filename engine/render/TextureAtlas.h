#pragma once

#include "engine/render/TextureRegion.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace figura::engine {

/// One image plus named regions. File format (JSON):
/// {"version": 1, "image": "chars.png",
///  "regions": {"head": {"rect": [x, y, w, h], "pivot": [0.5, 0.5], "border": [left, bottom, right, top],
///                       "pixelsPerUnit": 90}}}
/// "image" is relative to the atlas file; rect in image pixels, y down; pivot, border and pixelsPerUnit optional.
class TextureAtlas {
public:
    /// Builds from parsed JSON; bad regions are skipped with one log line each. `file` names log lines.
    static std::shared_ptr<TextureAtlas> FromJson(const nlohmann::json& j, std::shared_ptr<const Texture> image,
                                                  std::string_view file);

    [[nodiscard]] const std::shared_ptr<const Texture>& Image() const { return image; }
    /// The region, or null.
    [[nodiscard]] const TextureRegion* Find(std::string_view name) const;
    [[nodiscard]] const std::map<std::string, TextureRegion, std::less<>>& Regions() const { return regions; }
    void Add(std::string name, TextureRegion region) { regions[std::move(name)] = std::move(region); }

    std::shared_ptr<const Texture> image;
    /// The picture's resource path ("Atlases/UI.png"), so it can be read again once the renderer has it; empty
    /// when the atlas was made in code or its picture is missing.
    std::string imagePath;

private:
    std::map<std::string, TextureRegion, std::less<>> regions;
};

} // namespace figura::engine

/*
 * Builds an atlas from parsed JSON by checking each region against the image, and looks regions up
 * by name. A region with a bad rect is dropped, while a bad optional field only falls back to its
 * default, so one mistake does not cost the whole atlas. The result is never null, though it may
 * hold no regions.
 */
#include "engine/render/TextureAtlas.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace figura::engine {

namespace {

// On false, `out` may be partly written, so callers read it only after true. The finite check
// comes after the conversion because a number can be too large for a float.
bool ReadFloats(const nlohmann::json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

} // namespace

std::shared_ptr<TextureAtlas> TextureAtlas::FromJson(const nlohmann::json& j, std::shared_ptr<const Texture> image,
                                                     std::string_view file) {
    auto atlas = std::make_shared<TextureAtlas>();
    atlas->image = std::move(image);
    if (!j.is_object() || !j.contains("regions") || !j["regions"].is_object()) {
        Log::Error("{}: regions: expected an object of named regions; atlas is empty", file);
        return atlas;
    }
    const float iw = atlas->image ? static_cast<float>(atlas->image->Width()) : 0.0f;
    const float ih = atlas->image ? static_cast<float>(atlas->image->Height()) : 0.0f;
    const bool placeholder = !atlas->image || atlas->image->IsPlaceholder();
    for (const auto& [name, r] : j["regions"].items()) {
        TextureRegion region;
        region.texture = atlas->image;
        float rect[4];
        // The order matters: the size tests read `rect` only once ReadFloats has filled it.
        if (!r.is_object() || !r.contains("rect") || !ReadFloats(r["rect"], rect, 4) || rect[2] <= 0.0f ||
            rect[3] <= 0.0f) {
            Log::Error("{}: regions.{}.rect: expected [x, y, w, h] with a positive size; region skipped", file, name);
            continue;
        }
        if (placeholder) {
            // the missing image is drawn as a whole checker in place of each region
            region.rect = {0.0f, 0.0f, iw, ih};
        } else if (rect[0] < 0.0f || rect[1] < 0.0f || rect[0] + rect[2] > iw || rect[1] + rect[3] > ih) {
            // On a 64-pixel-wide image, x = 56 with w = 8 ends at 64 and passes; x = 60 ends at 68
            // and is skipped.
            Log::Error("{}: regions.{}.rect lies outside the {}x{} image; region skipped", file, name, iw, ih);
            continue;
        } else {
            region.rect = {rect[0], rect[1], rect[2], rect[3]};
        }
        float pivot[2];
        if (r.contains("pivot")) {
            if (ReadFloats(r["pivot"], pivot, 2)) region.pivot = {pivot[0], pivot[1]};
            else Log::Error("{}: regions.{}.pivot: expected [x, y]; centre used", file, name);
        }
        float border[4];
        if (r.contains("border")) {
            if (ReadFloats(r["border"], border, 4) && border[0] >= 0 && border[1] >= 0 && border[2] >= 0 &&
                border[3] >= 0)
                region.border = {border[0], border[1], border[2], border[3]};
            else Log::Error("{}: regions.{}.border: expected [left, bottom, right, top] >= 0; ignored", file, name);
        }
        if (r.contains("pixelsPerUnit")) {
            float ppu = 0.0f;
            // Wrapping the single value in an array reuses the number and finiteness checks.
            // Otherwise the field stays 0, meaning the sprite default.
            if (ReadFloats(nlohmann::json::array({r["pixelsPerUnit"]}), &ppu, 1) && ppu > 0.0f)
                region.pixelsPerUnit = ppu;
            else Log::Error("{}: regions.{}.pixelsPerUnit: expected a positive number; default used", file, name);
        }
        atlas->regions[name] = std::move(region);
    }
    return atlas;
}

const TextureRegion* TextureAtlas::Find(std::string_view name) const {
    // The map's transparent comparison searches by string_view without building a string. The
    // returned pointer stays valid while other regions are added.
    auto it = regions.find(name);
    return it == regions.end() ? nullptr : &it->second;
}

} // namespace figura::engine

/*
 * Registers the loaders and component types that rendering adds to the engine. The loaders build
 * on each other through the asset store: a sprite asks for a texture or an atlas, and an atlas
 * asks for its image. A failed load is logged and replaced by a placeholder or an empty atlas, so
 * callers still get an object to draw with.
 */
#include "engine/render/RenderModule.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

namespace figura::engine {

namespace {

std::shared_ptr<const Texture> LoadTexture(Assets& assets, std::string_view path) {
    if (auto file = assets.Resolve(path, {".png"}))
        if (auto t = Texture::LoadFile(*file)) return t;
    // Reached both when no file is found and when the file found cannot be loaded.
    Log::Error("missing texture \"{}\"; drawing a placeholder", path);
    return Texture::MakePlaceholder(std::string(path));
}

std::shared_ptr<const TextureAtlas> LoadAtlas(Assets& assets, std::string_view path) {
    const auto file = assets.Resolve(path, {".json"});
    const nlohmann::json* j = file ? assets.Json(path) : nullptr;
    if (!j) {
        Log::Error("missing atlas \"{}\"; its regions draw as placeholders", path);
        // An atlas without regions also tells LoadSprite that the failure has been logged.
        return std::make_shared<TextureAtlas>();
    }
    std::shared_ptr<const Texture> image;
    std::string imagePath;
    if (j->contains("image") && (*j)["image"].is_string()) {
        const std::string rel = (*j)["image"].get<std::string>();
        // the image name comes from content: keep it inside the atlas folder
        if (std::filesystem::path(rel).is_absolute() || rel.find("..") != std::string::npos) {
            Log::Error("{}: image \"{}\" must be a plain relative name; drawing a placeholder", path, rel);
        } else {
            // through the cache: the picture is decoded once and lives as long as any of its sprites, even when
            // the atlas description itself is dropped between levels
            const std::string folder = std::filesystem::path(path).parent_path().generic_string();
            // The image name is relative to the atlas: "Atlases/chars" with "chars.png" gives
            // "Atlases/chars.png", and an atlas without a folder uses the name alone.
            imagePath = folder.empty() ? rel : folder + "/" + rel;
            image = assets.Load<Texture>(imagePath);
            // The atlas records a path only for a real picture, so a placeholder leaves it empty.
            if (!image || image->IsPlaceholder()) imagePath.clear();
        }
    } else {
        Log::Error("{}: image: expected a file name; drawing a placeholder", path);
    }
    // Covers a missing, refused or unloaded image, so FromJson is always given a texture.
    if (!image) image = Texture::MakePlaceholder(std::string(path));
    auto atlas = TextureAtlas::FromJson(*j, std::move(image), path);
    atlas->imagePath = std::move(imagePath);
    return atlas;
}

std::shared_ptr<const Sprite> LoadSprite(Assets& assets, std::string_view path) {
    // The first '#' splits atlas from region: "Atlases/chars#head" looks up "head" in
    // "Atlases/chars". Without one the path names a texture, and the sprite is made from that.
    const size_t hash = path.find('#');
    if (hash == std::string_view::npos) {
        auto sprite = Sprite::FromTexture(assets.Load<Texture>(path));
        sprite->name = std::string(path);
        return sprite;
    }
    const std::string_view atlasPath = path.substr(0, hash);
    const std::string_view regionName = path.substr(hash + 1);
    auto atlas = assets.Load<TextureAtlas>(atlasPath);
    const TextureRegion* region = atlas ? atlas->Find(regionName) : nullptr;
    std::shared_ptr<Sprite> sprite;
    if (region) {
        sprite = Sprite::FromRegion(*region, region->pixelsPerUnit);
    } else {
        // Stays quiet for an empty atlas, otherwise one missing atlas would add a line for each of
        // its sprites.
        if (atlas && !atlas->Regions().empty())
            Log::Error("atlas \"{}\" has no region \"{}\"; drawing a placeholder", atlasPath, regionName);
        sprite = Sprite::FromTexture(Texture::MakePlaceholder(std::string(path)));
    }
    // The full path, region included, is kept even for a placeholder, so saving writes back the
    // reference that was asked for.
    sprite->name = std::string(path);
    return sprite;
}

} // namespace

// Has to run before the first load of these types, including the loads that LoadSprite and
// LoadAtlas make themselves.
void RegisterRenderLoaders(Assets& assets) {
    assets.RegisterLoader<Texture>(LoadTexture);
    assets.RegisterLoader<TextureAtlas>(LoadAtlas);
    assets.RegisterLoader<Sprite>(LoadSprite);
}

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<LineRenderer>("LineRenderer");
}

} // namespace figura::engine

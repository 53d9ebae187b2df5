#pragma once

namespace figura::engine {

class Assets;
class ComponentRegistry;

/// Asset loaders: Texture ("Sprites/foo" -> .png), TextureAtlas ("Atlases/chars" -> .json) and Sprite
/// ("Sprites/foo" or "Atlases/chars#head"). A missing picture loads as a placeholder with one log line.
void RegisterRenderLoaders(Assets& assets);
/// "SpriteRenderer", "LineRenderer" and "Camera".
void RegisterRenderComponents(ComponentRegistry& registry);

} // namespace figura::engine

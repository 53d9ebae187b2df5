#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace figura::engine {

class Assets;
class ComponentRegistry;
class GameObject;
class Scene;

/// Object descriptions: JSON with a "version" and a "root" object
///   { "name", "active", "tag", "layer" (name or number), "position" [x,y], "rotation" (degrees), "scale" [x,y],
///     "components": [ { "type", "enabled", "fields": { name: value } } ],
///     "children": [ ... ], "instance": "Other/Resource" (nests another description here) }.
/// Unknown names and wrong JSON types give one log line naming the file and the field; the rest loads.
namespace Prefab {

/// Instantiates the resource under `parent` (null: a scene root) and runs the creation pass on it. The root
/// is named after the description plus "(Clone)". Returns null, with one log line, when the resource is
/// missing or unreadable.
GameObject* Instantiate(Scene& scene, const ComponentRegistry& registry, Assets& assets, std::string_view path,
                        GameObject* parent);

/// Builds a description already in memory. `clone` appends "(Clone)" to the root name. The creation pass is
/// left to the caller when `awaken` is false (a scene loaded before its first frame).
GameObject* Build(Scene& scene, const ComponentRegistry& registry, Assets* assets, const nlohmann::json& description,
                  std::string_view file, GameObject* parent, bool clone, bool awaken = true);

} // namespace Prefab

} // namespace figura::engine

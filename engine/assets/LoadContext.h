#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace figura::engine {

class Scene;
class GameObject;
class Assets;
class ComponentRegistry;

/// State of one description load: where references resolve and where errors are reported.
struct LoadContext {
    Scene& scene;
    const ComponentRegistry& registry;
    Assets* assets = nullptr; ///< may be null (no asset fields resolved)
    std::string file;         ///< resource path for log lines
    GameObject* root = nullptr;
    std::string field;                         ///< the field being read, for log lines
    std::vector<std::function<void()>> fixups; ///< run once the whole tree exists

    /// One log line naming the file and the field: "Levels/Level_3: charList[0]: expected an object path".
    void Error(std::string_view what) const;
    /// Resolves a reference path: "" or "." is the root, "A/B" is below the root, "/A/B" from the scene roots.
    [[nodiscard]] GameObject* ResolvePath(std::string_view path) const;
    void Defer(std::function<void()> fn) { fixups.push_back(std::move(fn)); }
};

} // namespace figura::engine

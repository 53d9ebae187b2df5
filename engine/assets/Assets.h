#pragma once

#include "engine/core/SceneSystem.h"

#include <nlohmann/json.hpp>

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>

namespace figura::engine {

class ComponentRegistry;
class GameObject;
class Scene;

/// The content folder and a typed cache of what was loaded from it. Resource paths are relative and
/// extension-less where the game names them ("Levels/Level_12", "Level_Icon/3"); each asset type registers
/// a loader. Loaded assets are immutable and shared.
class Assets : public SceneSystem {
public:
    explicit Assets(std::filesystem::path root = {}) : root(std::move(root)) {}

    /// The component types object descriptions are built from (set by the app; may be null in tests).
    void SetRegistry(const ComponentRegistry* r) { registry = r; }
    [[nodiscard]] const ComponentRegistry* Registry() const { return registry; }
    /// Instantiates the description at `path` under `parent` with the "(Clone)" name (see Prefab);
    /// null with one log line when it is missing or there is no registry.
    GameObject* Instantiate(Scene& scene, std::string_view path, GameObject* parent);
    /// Drops cached assets that nothing outside the cache has held at this call and the one before, so what
    /// the next level loads again (a shared atlas, a character) is not decoded twice on a level change.
    /// Parsed JSON files are all dropped (pointers from Json() end here).
    void ReleaseUnused();
    /// Drops everything nothing outside the cache holds, but for what was loaded since the last ReleaseUnused.
    /// Called once the old level is freed and the new one has taken what the two share, it frees the old
    /// level's own assets now instead of two changes later.
    void ReleaseLeftBehind();
    /// ReleaseLeftBehind at the start of the next drawing, after the frame has freed what it destroyed and
    /// the last frame drawn has let go of its pictures: the old level's pictures then go before the new
    /// one's are uploaded.
    void ReleaseLeftBehindBeforeDrawing() { releaseBeforeDrawing = true; }
    /// Called by the drawing at that point.
    void ReleaseAskedBeforeDrawing();
    /// Grows with every asset the two releases above drop: the renderer gives back their uploads then.
    [[nodiscard]] uint64_t Releases() const { return releases; }

    [[nodiscard]] const std::filesystem::path& Root() const { return root; }
    void SetRoot(std::filesystem::path r) { root = std::move(r); }

    /// The file for a resource path: the path itself if it exists, else the first existing of the given
    /// extensions. Refuses absolute paths and "..".
    [[nodiscard]] std::optional<std::filesystem::path> Resolve(std::string_view path,
                                                               std::initializer_list<std::string_view> exts) const;
    [[nodiscard]] bool Exists(std::string_view path, std::initializer_list<std::string_view> exts = {".json"}) const {
        return Resolve(path, exts).has_value();
    }
    /// Parsed JSON of a resource (cached). Missing or broken files give one log line and nullopt.
    [[nodiscard]] const nlohmann::json* Json(std::string_view path);

    template <class T> using Loader = std::function<std::shared_ptr<const T>(Assets&, std::string_view path)>;
    template <class T> void RegisterLoader(Loader<T> loader) {
        loaders[std::type_index(typeid(T))] = std::move(loader);
    }

    /// Loads (once) and returns the asset, or null with one log line.
    template <class T> std::shared_ptr<const T> Load(std::string_view path) {
        auto key = std::make_pair(std::type_index(typeid(T)), std::string(path));
        if (auto it = cache.find(key); it != cache.end()) return std::any_cast<std::shared_ptr<const T>>(it->second);
        auto lit = loaders.find(std::type_index(typeid(T)));
        std::shared_ptr<const T> asset;
        if (lit == loaders.end()) MissingLoader(path);
        else asset = std::any_cast<Loader<T>&>(lit->second)(*this, path);
        loadedSinceRelease.insert(key);
        cache[key] = asset; // a miss is remembered too, so it is logged once
        releasers[std::type_index(typeid(T))] = &UseCountOf<T>;
        return asset;
    }
    /// The asset if it is in the cache now, else null: nothing is loaded and nothing is logged.
    template <class T> std::shared_ptr<const T> Cached(std::string_view path) const {
        auto it = cache.find(std::make_pair(std::type_index(typeid(T)), std::string(path)));
        return it == cache.end() ? nullptr : std::any_cast<std::shared_ptr<const T>>(it->second);
    }
    /// Puts an asset made in code into the cache (tests, generated content).
    template <class T> void Put(std::string_view path, std::shared_ptr<const T> asset) {
        auto key = std::make_pair(std::type_index(typeid(T)), std::string(path));
        loadedSinceRelease.insert(key);
        cache[std::move(key)] = std::move(asset);
        releasers[std::type_index(typeid(T))] = &UseCountOf<T>;
    }
    void ClearCache();

private:
    void MissingLoader(std::string_view path) const;
    [[nodiscard]] bool Unused(const std::pair<std::type_index, std::string>& key, const std::any& asset) const;
    template <class T> static long UseCountOf(const std::any& a) {
        return std::any_cast<const std::shared_ptr<const T>&>(a).use_count();
    }
    std::map<std::type_index, long (*)(const std::any&)> releasers;

    std::filesystem::path root;
    const ComponentRegistry* registry = nullptr;
    std::map<std::type_index, std::any> loaders;
    std::map<std::pair<std::type_index, std::string>, std::any> cache;
    /// Entries found unused by the last ReleaseUnused; dropped if still unused at the next.
    std::set<std::pair<std::type_index, std::string>> idle;
    /// Entries first loaded after the last ReleaseUnused: the new level's, kept by ReleaseLeftBehind.
    std::set<std::pair<std::type_index, std::string>> loadedSinceRelease;
    bool releaseBeforeDrawing = false;
    uint64_t releases = 0;
    std::map<std::string, std::optional<nlohmann::json>, std::less<>> jsonCache;
};

} // namespace figura::engine

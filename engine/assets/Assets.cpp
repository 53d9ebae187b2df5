/*
 * Finds content files, caches parsed JSON and decides when cached assets are let go. An asset
 * counts as unused when the cache holds the only reference to it. ReleaseUnused drops such an
 * entry on the second call in a row that finds it unused, while ReleaseLeftBehind drops it at once
 * unless it was loaded since the last ReleaseUnused. Both raise the release count for each asset
 * they drop.
 */
#include "engine/assets/Assets.h"

#include "engine/assets/Prefab.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <fstream>

namespace figura::engine {

std::optional<std::filesystem::path> Assets::Resolve(std::string_view path,
                                                     std::initializer_list<std::string_view> exts) const {
    const std::filesystem::path rel(path);
    if (path.empty() || rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    const std::filesystem::path full = root / rel;
    // With an error code, a failing file check counts as "not there" instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(full, ec)) return full;
    for (std::string_view ext : exts) {
        std::filesystem::path p = full;
        // The extension is appended, not swapped: "Level_12" becomes "Level_12.json", and a dot
        // already in the name stays.
        p += std::string(ext);
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

const nlohmann::json* Assets::Json(std::string_view path) {
    // An entry without a value is a remembered miss: it returns null without another look at the
    // disk or a second log line.
    if (auto it = jsonCache.find(path); it != jsonCache.end()) return it->second ? &*it->second : nullptr;
    std::optional<nlohmann::json> parsed;
    if (auto file = Resolve(path, {".json"})) {
        // parsing from memory is several times faster than from a stream
        std::ifstream in(*file, std::ios::binary | std::ios::ate);
        std::string text;
        if (in) {
            // The file was opened at its end, so the position is its size; a failed query gives -1
            // and is treated as 0.
            const std::streamoff size = in.tellg();
            text.resize(size > 0 ? static_cast<size_t>(size) : 0);
            in.seekg(0);
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            // Cut to what was really read, in case that is less than the size.
            text.resize(static_cast<size_t>(in.gcount()));
        }
        parsed = ParseJson(text);
        if (parsed->is_discarded()) {
            Log::Warn("{}: not valid JSON or nested deeper than {}; skipped", path, MAX_JSON_DEPTH);
            parsed.reset();
        }
    } else {
        Log::Warn("{}: resource not found", path);
    }
    // Map nodes do not move, so the returned pointer survives later insertions and ends when the
    // cache is cleared.
    auto [it, _] = jsonCache.emplace(std::string(path), std::move(parsed));
    return it->second ? &*it->second : nullptr;
}

GameObject* Assets::Instantiate(Scene& scene, std::string_view path, GameObject* parent) {
    if (!registry) {
        Log::Error("{}: cannot instantiate without a component registry", path);
        return nullptr;
    }
    return Prefab::Instantiate(scene, *registry, *this, path, parent);
}

bool Assets::Unused(const std::pair<std::type_index, std::string>& key, const std::any& asset) const {
    auto rel = releasers.find(key.first);
    // a cached miss (null) is kept so it stays logged once
    return rel != releasers.end() && rel->second(asset) == 1;
}

void Assets::ReleaseUnused() {
    loadedSinceRelease.clear();
    for (auto it = cache.begin(); it != cache.end();) {
        const bool unused = Unused(it->first, it->second);
        if (!unused) {
            // In use again, so the entry must be found unused twice more before it goes.
            idle.erase(it->first);
            ++it;
        } else if (idle.erase(it->first) > 0) {
            it = cache.erase(it);
            ++releases;
        } else {
            // First time unused: only marked, so a level that loads it before the next call still
            // finds it in the cache.
            idle.insert(it->first);
            ++it;
        }
    }
    // parsed files are only a step on the way to the assets above; keeping them would grow with every level
    jsonCache.clear();
}

void Assets::ReleaseLeftBehind() {
    // an atlas description or a sprite holds its picture: what they free is looked at again
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto it = cache.begin(); it != cache.end();) {
            if (!loadedSinceRelease.contains(it->first) && Unused(it->first, it->second)) {
                // Erased from the idle set first, as the key belongs to the cache entry that goes
                // next.
                idle.erase(it->first);
                it = cache.erase(it);
                dropped = true;
                ++releases;
            } else {
                ++it;
            }
        }
    }
}

void Assets::ReleaseAskedBeforeDrawing() {
    if (!releaseBeforeDrawing) return;
    // Cleared so that one request leads to one release, not one per frame.
    releaseBeforeDrawing = false;
    ReleaseLeftBehind();
}

// Assets still held elsewhere live on through their shared pointers, but pointers from Json end
// here.
void Assets::ClearCache() {
    cache.clear();
    idle.clear();
    loadedSinceRelease.clear();
    jsonCache.clear();
}

void Assets::MissingLoader(std::string_view path) const { Log::Error("{}: no loader for this kind of asset", path); }

} // namespace figura::engine

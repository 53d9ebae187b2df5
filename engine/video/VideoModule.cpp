/*
 * Finds the table of video functions, either one set through Use or one loaded from a shared
 * library. Api prefers the set table; otherwise it tries the paths from Places once and keeps the
 * result.
 */
#include "engine/video/VideoModule.h"

#include "engine/core/Log.h"

#include <atomic>
#include <dlfcn.h>
#include <system_error>

namespace figura::engine::video_module {

namespace {

// Atomic, so that Use and Api may run on different threads.
std::atomic<const FiguraVideoApi*> linkedIn{nullptr};

} // namespace

// For /opt/app/bin/game these are /opt/app/bin and /opt/app/lib/figura, in that order. The list is
// empty when the program's own path cannot be read.
std::vector<std::filesystem::path> Places() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    const auto dir = exe.parent_path();
    return {dir / FILE_NAME, dir.parent_path() / "lib" / "figura" / FILE_NAME};
}

// The first module that passes wins. Each failure adds its reason, and why is written only if all
// places fail.
const FiguraVideoApi* Load(const std::vector<std::filesystem::path>& places, std::string* why) {
    std::string reasons;
    for (const auto& place : places) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(place, ec)) {
            reasons += (reasons.empty() ? "" : "; ") + place.string() + ": missing";
            continue;
        }
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            reasons += (reasons.empty() ? "" : "; ") + std::string(e ? e : place.string() + ": cannot load");
            continue;
        }
        auto entry = reinterpret_cast<FiguraVideoEntry>(dlsym(handle, FIGURA_VIDEO_ENTRY));
        const FiguraVideoApi* api = entry ? entry() : nullptr;
        // The version is compared before the function pointers are read, as another version may
        // lay out the table differently.
        if (!api || api->version != FIGURA_VIDEO_API_VERSION || !api->openFile || !api->openMemory || !api->next ||
            !api->rewind || !api->close) {
            reasons += (reasons.empty() ? "" : "; ") + place.string() + ": not a video module of this version";
            dlclose(handle);
            continue;
        }
        // The library stays open, because the table and its functions live inside it.
        return api;
    }
    if (why) *why = places.empty() ? "no place to look in" : reasons;
    return nullptr;
}

const FiguraVideoApi* LoadOrLog(const std::vector<std::filesystem::path>& places) {
    std::string why;
    const FiguraVideoApi* api = Load(places, &why);
    if (!api) Log::Error("video module {} not loaded ({}); promotion videos are unavailable", FILE_NAME, why);
    return api;
}

const FiguraVideoApi* Api() {
    if (const FiguraVideoApi* api = linkedIn.load()) return api;
    // Initialised once even with several threads calling; a failure is kept too, so it is logged
    // once and not retried.
    static const FiguraVideoApi* const loaded = LoadOrLog(Places());
    return loaded;
}

// Null goes back to the loaded module. Decoders that are already open keep the table they started
// with.
void Use(const FiguraVideoApi* api) { linkedIn.store(api); }

} // namespace figura::engine::video_module

#pragma once

#include "engine/video/VideoModuleApi.h"

#include <filesystem>
#include <string>
#include <vector>

namespace figura::engine::video_module {

/// The module's file name.
inline constexpr const char* FILE_NAME = "figura-video.so";

/// Where the module may be: beside the executable, then the installed package's library folder
/// (`<prefix>/lib/figura` for `<prefix>/bin/figura`). Fixed places only.
std::vector<std::filesystem::path> Places();

/// Opens the module from the first of `places` that holds it and checks its table; null with `why` when
/// none loads. Each module loaded stays loaded.
const FiguraVideoApi* Load(const std::vector<std::filesystem::path>& places, std::string* why);

/// Load, with one error line naming the places tried when none loads.
const FiguraVideoApi* LoadOrLog(const std::vector<std::filesystem::path>& places);

/// The module's table, loaded from Places() on the first call (any thread); null when it is missing or
/// broken, logged once.
const FiguraVideoApi* Api();

/// Uses `api` from now on instead of loading the module (programs that link the decoder in).
void Use(const FiguraVideoApi* api);

} // namespace figura::engine::video_module

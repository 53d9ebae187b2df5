#pragma once

#include "engine/render/Display.h"

#include <filesystem>
#include <optional>

namespace figura {

/// The window's size, position and full-screen state between runs: "window.json" in the save folder.
class WindowPlacementFile {
public:
    static constexpr const char* FILE_NAME = "window.json";
    /// None when there is no file yet; a damaged file gives one log line and none.
    [[nodiscard]] static std::optional<engine::WindowPlacement> Load(const std::filesystem::path& saveDir);
    /// Writes a temporary file and renames it over the old one. False with one log line.
    static bool Save(const std::filesystem::path& saveDir, const engine::WindowPlacement& placement);
};

} // namespace figura

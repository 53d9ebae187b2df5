#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace figura::engine {

/// The game's log file in the save folder.
inline constexpr const char* LOG_FILE_NAME = "figura.log";

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

/// Opens a save-folder file for appending (created 0644 when missing) without following a symbolic link at
/// its name, so a link planted there cannot redirect the writes outside the folder. Null on failure (errno set).
FilePtr OpenForAppend(const std::filesystem::path& file);

/// Opens a save-folder file for reading without following a symbolic link; null on failure (errno set).
FilePtr OpenForRead(const std::filesystem::path& file);

} // namespace figura::engine

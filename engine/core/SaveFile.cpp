/*
 * Opens save-folder files through POSIX descriptors and hands them out as FILE streams, because
 * open can refuse a symbolic link at the final name.
 */
#include "engine/core/SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace figura::engine {

namespace {

FilePtr OpenFd(const std::filesystem::path& file, int flags, const char* mode) {
    const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    // A successful fdopen takes over fd; only after a failed one must it be closed here.
    if (!f) ::close(fd);
    return FilePtr(f);
}

} // namespace

FilePtr OpenForAppend(const std::filesystem::path& file) { return OpenFd(file, O_WRONLY | O_APPEND | O_CREAT, "a"); }

FilePtr OpenForRead(const std::filesystem::path& file) { return OpenFd(file, O_RDONLY, "rb"); }

} // namespace figura::engine

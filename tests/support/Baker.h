#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace figura::test {

/// The readable content sources of the tree.
inline const std::filesystem::path CONTENT = std::filesystem::path(FIGURA_SOURCE_DIR) / "content";

struct BakeResult {
    int exitCode = -1;
    std::vector<std::string> errorLines; ///< what the baker wrote on standard error
};

/// Runs the built baker on a content folder (paths are ours, quoted); `extra` is appended to its arguments.
inline BakeResult RunBaker(const std::filesystem::path& content, const std::filesystem::path& out,
                           const std::string& extra = "") {
    const std::filesystem::path err = out.parent_path() / (out.filename().string() + ".stderr");
    const std::string cmd = "\"" + (std::filesystem::path(FIGURA_BINARY_DIR) / "tools" / "figura_bake").string() +
                            "\" --content \"" + content.string() + "\" --out \"" + out.string() + "\" " + extra +
                            " 2> \"" + err.string() + "\"";
    BakeResult r;
    const int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) r.errorLines.push_back(line);
    return r;
}

} // namespace figura::test

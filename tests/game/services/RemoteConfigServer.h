#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace figura::test {

/// The development server tools/remoteconfig, started on 127.0.0.1 on a free port for one test and
/// stopped with it. It serves the document in `File()`, read at every request.
class RemoteConfigServer {
public:
    explicit RemoteConfigServer(const std::filesystem::path& folder, std::vector<std::string> extraArgs = {})
        : file(folder / "remote-values.json") {
        SetValues(R"({"adduration": "30", "ad_inhouse": "", "banner_refresh_time": "15"})");
        std::vector<std::string> args{FIGURA_BINARY_DIR "/tools/figura_remote_config", "--port", "0", "--file",
                                      file.string()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            pid = -1;
            close(out[0]);
            ADD_FAILURE() << "cannot start " << argv[0];
            return;
        }
        // The first line names the port it took; a few seconds at most on a loaded machine.
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
            char buf[256];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        close(out[0]);
        const size_t colon = line.rfind(':');
        const size_t slash = line.find("/config", colon == std::string::npos ? 0 : colon);
        if (colon == std::string::npos || slash == std::string::npos) {
            ADD_FAILURE() << "the server did not say where it listens: " << line;
            return;
        }
        base = "http://127.0.0.1:" + line.substr(colon + 1, slash - colon - 1);
    }
    ~RemoteConfigServer() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    RemoteConfigServer(const RemoteConfigServer&) = delete;
    RemoteConfigServer& operator=(const RemoteConfigServer&) = delete;

    /// The address of the configuration; `mode` picks a way of answering ("slow", "throttle", ...).
    [[nodiscard]] std::string Url(const std::string& mode = {}) const {
        return base + "/config" + (mode.empty() ? "" : "/" + mode);
    }
    /// What the next request answers, as the "values" object's text.
    void SetValues(const std::string& valuesObject) const {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << R"({"version": 1, "values": )" << valuesObject << "}";
    }

private:
    std::filesystem::path file;
    pid_t pid = -1;
    std::string base = "http://127.0.0.1:1";
};

} // namespace figura::test

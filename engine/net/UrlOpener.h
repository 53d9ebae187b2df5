#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace figura::engine {

/// A web address split by the strict parser. Only absolute hierarchical addresses ("scheme://host...") parse.
struct ParsedUrl {
    std::string scheme; ///< lower case
    std::string host;   ///< lower case; an IPv6 literal keeps its brackets
    std::string port;   ///< digits, may be empty
    std::string rest;   ///< path, query and fragment as given (may be empty)
};

/// Opens web pages in the desktop's browser by starting the platform opener (xdg-open) with an argument
/// vector: no shell ever sees the address. Addresses are checked first; a refused one gives one log line.
/// Main thread only.
class UrlOpener {
public:
    /// Starts a program with this argument vector (argv[0] is looked up on PATH); true when it started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    static constexpr size_t MAX_LENGTH = 2048;

    /// Uses the real launcher (posix_spawnp).
    UrlOpener();
    explicit UrlOpener(Launcher launcher);
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    /// Checks the address and hands it to the opener as one argument. False when refused or not started.
    bool Open(std::string_view url);

    /// Schemes that may be opened (lower case). Default: https and http. Only web pages are ever opened:
    /// any other scheme in the list is dropped with one log line.
    void SetAllowedSchemes(std::vector<std::string> schemes);
    [[nodiscard]] const std::vector<std::string>& AllowedSchemes() const { return allowedSchemes; }
    void SetLauncher(Launcher l) { launcher = std::move(l); }
    /// The opener program; default "xdg-open".
    void SetProgram(std::string p) { program = std::move(p); }

    /// Strict parse; nullopt with the reason in `why` when the text is not a plain web address.
    static std::optional<ParsedUrl> Parse(std::string_view url, std::string* why = nullptr);
    /// Parse plus the scheme allowlist; `why` gets the reason of a refusal.
    [[nodiscard]] bool IsAllowed(std::string_view url, std::string* why = nullptr) const;
    /// RFC 3986 percent-encoding of everything but unreserved characters (for query values).
    static std::string PercentEncode(std::string_view text);

    /// The real launcher: posix_spawnp without a shell, inherited descriptors above stderr closed.
    /// The child is reaped later; `pid` (may be null) receives its id.
    static bool Spawn(const std::vector<std::string>& argv, pid_t* pid);

private:
    void ReapChildren();

    Launcher launcher;
    std::string program = "xdg-open";
    std::vector<std::string> allowedSchemes{"https", "http"};
    std::vector<pid_t> children;
};

} // namespace figura::engine

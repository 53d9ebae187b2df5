/*
 * Checks web addresses strictly and starts an external program to show them. Open first collects
 * finished children, then runs IsAllowed, which is Parse plus the scheme list, and only then calls
 * the launcher with the program and the address as separate arguments. The default launcher goes
 * through Spawn and stores the process id in children, which ReapChildren later works off without
 * blocking. Parse keeps no state, so it also serves callers with scheme rules of their own.
 */
#include "engine/net/UrlOpener.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable; Spawn passes it on as the child's
// environment.
extern char** environ;

namespace figura::engine {

namespace {

// Plain ASCII ranges, so the result does not depend on the locale.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for negative char values other than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Legal in addresses but meaningful to shells or to sloppy argument handling further down the opener
// chain; the game's own pages never need them unencoded.
constexpr std::string_view REFUSED_CHARS = "\"'<>\\^`{|};$()";

std::optional<ParsedUrl> Fail(std::string* why, const char* reason) {
    if (why) *why = reason;
    return std::nullopt;
}

// Rejects empty labels inside the name, as in "a..b", but accepts one trailing dot, as in
// "example.com.".
bool ValidHostName(std::string_view host) {
    if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '-') return false;
    char prev = 0;
    for (char c : host) {
        if (!(IsAlpha(c) || IsDigit(c) || c == '-' || c == '.')) return false;
        if (c == '.' && prev == '.') return false;
        prev = c;
    }
    return true;
}

// Checks brackets and characters, not the grouping of the digits; the shortest literal that passes
// has four characters, such as "[::]".
bool ValidIpv6Literal(std::string_view host) {
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
        if (!(IsHex(c) || c == ':' || c == '.')) return false;
    return true;
}

} // namespace

UrlOpener::UrlOpener() {
    // The lambda captures this, so it is valid only while this opener lives at the same address.
    launcher = [this](const std::vector<std::string>& argv) {
        pid_t pid = 0;
        if (!Spawn(argv, &pid)) return false;
        children.push_back(pid);
        return true;
    };
}

UrlOpener::UrlOpener(Launcher l) : launcher(std::move(l)) {}

// One non-blocking pass: a child that is still running is not waited for.
UrlOpener::~UrlOpener() { ReapChildren(); }

std::optional<ParsedUrl> UrlOpener::Parse(std::string_view url, std::string* why) {
    if (url.empty()) return Fail(why, "empty address");
    if (url.size() > MAX_LENGTH) return Fail(why, "address longer than 2048 characters");
    for (char c : url) {
        // Compared as unsigned, so bytes from 0x80 up count as large values on platforms where
        // char is signed.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return Fail(why, "whitespace, control or non-ASCII character");
        if (REFUSED_CHARS.find(c) != std::string_view::npos) return Fail(why, "character not allowed unencoded");
    }
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsAlpha(url[0])) return Fail(why, "no scheme");
    for (char c : url.substr(0, colon))
        if (!(IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.')) return Fail(why, "bad scheme");
    if (url.substr(colon, 3) != "://") return Fail(why, "not an absolute web address");

    ParsedUrl out;
    out.scheme = Lower(url.substr(0, colon));
    const std::string_view afterScheme = url.substr(colon + 3);
    // Without a path, query or fragment find_first_of gives npos, which min turns into the full
    // length.
    const size_t authEnd = std::min(afterScheme.find_first_of("/?#"), afterScheme.size());
    const std::string_view authority = afterScheme.substr(0, authEnd);
    out.rest = std::string(afterScheme.substr(authEnd));
    if (authority.find('@') != std::string_view::npos) return Fail(why, "user information in address");

    std::string_view host = authority;
    std::string_view port;
    // Bracketed hosts are handled apart because their own colons would be mistaken for the port
    // separator. In "[::1]:80" the bracket closes at index 4 and the port starts at 6.
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return Fail(why, "bad host");
        if (close + 1 < host.size()) {
            if (host[close + 1] != ':') return Fail(why, "bad host");
            port = host.substr(close + 2);
            if (port.empty()) return Fail(why, "bad port");
        }
        host = host.substr(0, close + 1);
        if (!ValidIpv6Literal(host)) return Fail(why, "bad host");
    } else {
        const size_t p = host.find(':');
        if (p != std::string_view::npos) {
            port = host.substr(p + 1);
            host = host.substr(0, p);
            if (port.empty()) return Fail(why, "bad port");
        }
        if (!ValidHostName(host)) return Fail(why, host.empty() ? "no host" : "bad host");
    }
    if (!port.empty()) {
        // The order of the tests protects std::stoi: it sees at most five digits, so it can
        // neither overflow nor throw.
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit) || std::stoi(std::string(port)) > 65535)
            return Fail(why, "bad port");
    }
    for (size_t i = 0; i < out.rest.size(); ++i) {
        const char c = out.rest[i];
        // Both hex digits must exist before they are read: "/%41" passes, while "/%4" ends too
        // early and is refused.
        if (c == '%' && (i + 2 >= out.rest.size() || !IsHex(out.rest[i + 1]) || !IsHex(out.rest[i + 2])))
            return Fail(why, "bad percent escape");
        if (c == '[' || c == ']') return Fail(why, "bracket outside the host");
    }
    out.host = Lower(host);
    out.port = std::string(port);
    return out;
}

void UrlOpener::SetAllowedSchemes(std::vector<std::string> schemes) {
    // the opener hands the address to the desktop, which would as readily run a file: or a custom handler
    std::vector<std::string> refused;
    // The match is exact, so "HTTPS" in capitals is dropped too. If nothing remains, IsAllowed
    // refuses every address.
    std::erase_if(schemes, [&](const std::string& scheme) {
        const bool web = scheme == "https" || scheme == "http";
        if (!web) refused.push_back(scheme);
        return !web;
    });
    if (!refused.empty())
        Log::Warn("URL opener: only http and https pages are opened; scheme(s) \"{}\" refused",
                  fmt::join(refused, "\", \""));
    allowedSchemes = std::move(schemes);
}

bool UrlOpener::IsAllowed(std::string_view url, std::string* why) const {
    const auto parsed = Parse(url, why);
    if (!parsed) return false;
    if (std::find(allowedSchemes.begin(), allowedSchemes.end(), parsed->scheme) == allowedSchemes.end()) {
        if (why) *why = "scheme not allowed";
        return false;
    }
    return true;
}

std::string UrlOpener::PercentEncode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            // Unsigned, so the shift gives a table index from 0 to 15. A space (0x20) becomes
            // "%20", and a UTF-8 character is encoded byte by byte.
            const auto u = static_cast<unsigned char>(c);
            out += '%';
            out += HEX[u >> 4];
            out += HEX[u & 0xF];
        }
    }
    return out;
}

bool UrlOpener::Open(std::string_view url) {
    // Collecting here keeps finished openers from piling up as zombies over a long session.
    ReapChildren();
    std::string why;
    if (!IsAllowed(url, &why)) {
        // The address itself stays out of the log: it may carry tokens or forge lines.
        Log::Warn("refused to open a web address ({} characters): {}", url.size(), why);
        return false;
    }
    // Success means the launcher reported a start, not that a page was shown.
    if (!launcher || !launcher({program, std::string(url)})) {
        Log::Warn("could not start the web page opener \"{}\"", program);
        return false;
    }
    return true;
}

bool UrlOpener::Spawn(const std::vector<std::string>& argv, pid_t* pid) {
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow from argv, which outlives the spawn call; the cast only satisfies the C
    // signature.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The argument array must end with a null pointer.
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The browser must not inherit our windows, sockets or save files.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    pid_t child = 0;
    // posix_spawnp returns the error number itself, so the message uses rc and not errno.
    const int rc = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Warn("posix_spawnp \"{}\" failed: {}", argv[0], std::strerror(rc));
        return false;
    }
    if (pid) *pid = child;
    return true;
}

void UrlOpener::ReapChildren() {
    std::erase_if(children, [](pid_t p) {
        int status = 0;
        const pid_t r = waitpid(p, &status, WNOHANG);
        // A running child gives 0 and stays listed. ECHILD means there is no such child left to
        // wait for, so its id is dropped too.
        return r == p || (r < 0 && errno == ECHILD);
    });
}

} // namespace figura::engine

#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace figura::engine {

/// Whether the machine has a usable network, as a phone reports carrier or local network reachability: some
/// interface is up and running, is not loopback, and has an IPv4 or IPv6 address. Read from the operating
/// system on each ask; no traffic is sent. A forced answer (settings, the driver, tests) overrides the reading.
/// Main thread only.
class Reachability {
public:
    enum class Mode { Auto, Reachable, Unreachable };
    /// Answers whether the system has a network right now.
    using Probe = std::function<bool()>;

    /// Reads the system's interfaces.
    Reachability();
    explicit Reachability(Probe probe);

    [[nodiscard]] bool IsReachable() const;
    void Force(Mode mode) { forced = mode; }
    [[nodiscard]] Mode Forced() const { return forced; }

    /// "auto", "reachable" or "unreachable"; nullopt for anything else.
    static std::optional<Mode> ParseMode(std::string_view text);
    static const char* ModeName(Mode mode);
    /// The system reading: an up, running, non-loopback interface with an address.
    static bool SystemHasNetwork();

private:
    Probe probe;
    Mode forced = Mode::Auto;
};

} // namespace figura::engine

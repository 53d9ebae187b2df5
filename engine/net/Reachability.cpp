/*
 * Answers whether a network is there: a forced mode wins, and otherwise the stored probe is called
 * afresh on each ask. The default probe walks the system's interface list and stops at the first
 * entry that qualifies.
 */
#include "engine/net/Reachability.h"

#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <sys/socket.h>

namespace figura::engine {

Reachability::Reachability() : probe(&Reachability::SystemHasNetwork) {}

// An empty probe falls back to the system reading, since calling an empty std::function throws.
Reachability::Reachability(Probe p) : probe(p ? std::move(p) : Probe(&Reachability::SystemHasNetwork)) {}

bool Reachability::IsReachable() const {
    switch (forced) {
    case Mode::Reachable: return true;
    case Mode::Unreachable: return false;
    case Mode::Auto: break;
    }
    return probe();
}

std::optional<Reachability::Mode> Reachability::ParseMode(std::string_view text) {
    if (text == "auto") return Mode::Auto;
    if (text == "reachable") return Mode::Reachable;
    if (text == "unreachable") return Mode::Unreachable;
    return std::nullopt;
}

const char* Reachability::ModeName(Mode mode) {
    switch (mode) {
    case Mode::Reachable: return "reachable";
    case Mode::Unreachable: return "unreachable";
    case Mode::Auto: break;
    }
    return "auto";
}

bool Reachability::SystemHasNetwork() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    // Frees the list on every return path below.
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        // Entries without an address have a null pointer here, which must not be dereferenced.
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        // An interface has an entry per address, so one with only a link-layer address does not
        // count.
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = a->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) return true;
    }
    return false;
}

} // namespace figura::engine

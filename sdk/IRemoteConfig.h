#pragma once

#include "sdk/ServiceTypes.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace figura::sdk {

/// What the last fetch did.
struct FetchInfo {
    enum class Status { Success, Failure, Pending };
    enum class FailureReason { None, Error, Throttled };
    Status lastFetchStatus = Status::Pending;
    FailureReason failureReason = FailureReason::None;
    double throttledEndTime = 0.0; ///< seconds of engine time
    double fetchTime = 0.0;        ///< seconds of engine time of the last successful fetch
};

/// Remote configuration: defaults, one fetch, activation, values as text by key.
class IRemoteConfig {
public:
    using Values = std::vector<std::pair<std::string, std::string>>;

    virtual ~IRemoteConfig() = default;
    virtual void SetDefaults(Values defaults, std::function<void(TaskResult)> done) = 0;
    /// Fetches from the server; a cache expiration of 0 always asks.
    virtual void Fetch(double cacheExpirationSeconds, std::function<void(TaskResult)> done) = 0;
    /// Makes the fetched values the active ones; `done(true)` when anything changed.
    virtual void Activate(std::function<void(bool)> done) = 0;
    [[nodiscard]] virtual FetchInfo Info() const = 0;
    /// Every key known (defaults first, then fetched), in that order.
    [[nodiscard]] virtual std::vector<std::string> Keys() const = 0;
    /// The value of `key` as text: fetched (once fetched), else default, else "".
    [[nodiscard]] virtual std::string GetString(const std::string& key) const = 0;
};

} // namespace figura::sdk

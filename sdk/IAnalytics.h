#pragma once

#include "sdk/ServiceTypes.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace figura::sdk {

/// A named event parameter: text or number.
struct AnalyticsParam {
    std::string name;
    std::variant<std::string, double> value;
};

/// The analytics service: a dependency check that answers when the SDK can be used, then events by name.
class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    /// Asks whether the SDK can start; `done` runs once with the answer (asynchronous).
    virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
    /// True once the SDK is up and events are accepted.
    [[nodiscard]] virtual bool IsReady() const = 0;
    virtual void SetCollectionEnabled(bool enabled) = 0;
    /// Logs one event; parameters keep their order.
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params = {}) = 0;
};

} // namespace figura::sdk

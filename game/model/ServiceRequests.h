#pragma once

#include <functional>
#include <string>

namespace figura {

/// What the parts below the services ask of them: a rewarded advertisement and the rate page. The services
/// install their one implementation when they register; without it a request does nothing.
class ServiceRequests {
public:
    /// Shows a rewarded advertisement; `granted` runs once it was watched. A non-empty `eventAfter` is sent
    /// to analytics once the advertisement was asked for.
    virtual void ShowRewardedAd(std::function<void()> granted, const std::string& eventAfter = {}) = 0;
    virtual void OpenRate() = 0;

    [[nodiscard]] static ServiceRequests* Get() { return installed; }
    static void Install(ServiceRequests* services) { installed = services; }

protected:
    ~ServiceRequests() = default;

private:
    static inline ServiceRequests* installed = nullptr;
};

} // namespace figura

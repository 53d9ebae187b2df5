#pragma once

#include "sdk/IBannerAd.h"
#include "sdk/IFullScreenAd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace figura::sdk {

/// An advertising network: initialisation plus its ad units.
class IAdNetwork {
public:
    virtual ~IAdNetwork() = default;
    /// The network's name as revenue reports carry it.
    [[nodiscard]] virtual const std::string& Name() const = 0;
    /// The SDK key (or game identifier) to initialise with; never logged.
    virtual void SetSdkKey(const std::string& key) = 0;
    /// Devices that get test ads (debug builds only).
    virtual void SetTestDeviceIds(std::vector<std::string> ids) = 0;
    /// Opens the network's debugging screen (mediation debugger, ad inspector); `done(ok)` may be empty.
    virtual void OpenDebugger(std::function<void(bool ok)> done) = 0;
    /// `done(true)` once initialised (asynchronous); `done(false)` when it cannot start.
    virtual void Initialize(std::function<void(bool ok)> done) = 0;
    [[nodiscard]] virtual bool IsInitialized() const = 0;
    /// The device's wall clock in seconds, as the network dates its ads (app-open expiry).
    [[nodiscard]] virtual double Now() const = 0;
    /// The unit of this identifier, made on first use; owned by the network, valid while it lives.
    virtual IFullScreenAd& Interstitial(const std::string& adUnitId) = 0;
    virtual IFullScreenAd& Rewarded(const std::string& adUnitId) = 0;
    virtual IFullScreenAd& AppOpen(const std::string& adUnitId) = 0;
    /// A new banner view, owned by the caller.
    virtual std::unique_ptr<IBannerAd> CreateBanner(const std::string& adUnitId) = 0;
};

} // namespace figura::sdk

#pragma once

#include <string>

namespace figura::sdk {

/// One ad revenue report for attribution.
struct AdRevenueRecord {
    std::string source; ///< e.g. "admob_sdk"
    double revenue = 0.0;
    std::string currency;
    std::string network; ///< the serving ad source; may be empty
};

/// Attribution: tracked events, ad revenue and the device's push token.
class IAttribution {
public:
    virtual ~IAttribution() = default;
    virtual void TrackEvent(const std::string& eventToken) = 0;
    virtual void TrackAdRevenue(const AdRevenueRecord& record) = 0;
    /// The token is a secret of the device: implementations never log its value.
    virtual void SetPushToken(const std::string& token) = 0;
};

} // namespace figura::sdk

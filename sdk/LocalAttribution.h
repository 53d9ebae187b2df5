#pragma once

#include "sdk/IAttribution.h"

#include <string>
#include <vector>

namespace figura::sdk {

/// Attribution stand-in: records and logs what it receives; event tokens and the push token are logged
/// by length only.
class LocalAttribution final : public IAttribution {
public:
    void TrackEvent(const std::string& eventToken) override;
    void TrackAdRevenue(const AdRevenueRecord& record) override;
    void SetPushToken(const std::string& token) override;

    [[nodiscard]] int TrackedEventCount() const { return trackedEvents; }
    [[nodiscard]] const std::vector<AdRevenueRecord>& Revenues() const { return revenues; }
    [[nodiscard]] bool HasPushToken() const { return !pushToken.empty(); }
    /// For tests that check the hand-over; never logged.
    [[nodiscard]] const std::string& PushTokenForTests() const { return pushToken; }

private:
    int trackedEvents = 0;
    std::vector<AdRevenueRecord> revenues;
    std::string pushToken;
};

} // namespace figura::sdk

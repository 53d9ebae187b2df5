#pragma once

#include "sdk/IHeaderBidding.h"

#include <functional>
#include <vector>

namespace figura::sdk {

/// Header-bidding stand-in: every bid answers at the next Tick, with an error while `noBids` is set.
class LocalHeaderBidding final : public IHeaderBidding {
public:
    void Initialize(const std::string& appId, const HeaderBiddingOptions& options) override;
    void RequestBid(int width, int height, const std::string& slotId, std::function<void(BidResult)> done) override;

    void Tick(float dt);
    void SetNoBids(bool value) { noBids = value; }
    [[nodiscard]] bool IsInitialized() const { return initialized; }
    [[nodiscard]] int RequestCount() const { return requests; }

private:
    bool initialized = false;
    bool noBids = false;
    int requests = 0;
    std::vector<std::function<void()>> pending;
};

} // namespace figura::sdk

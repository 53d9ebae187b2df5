#pragma once

#include <functional>
#include <string>

namespace figura::sdk {

/// Options of the header-bidding SDK at start-up.
struct HeaderBiddingOptions {
    bool testing = false;
    bool logging = false; ///< off in release: its output shows identifiers
    bool useGeoLocation = true;
    std::string mediationNetwork; ///< e.g. "APPLOVIN"
};

/// A bid answer: the response text handed to the ad network as a local extra, or the error.
struct BidResult {
    bool ok = false;
    std::string response; ///< ok: the bid response
    std::string error;    ///< not ok: the error
};

/// Header bidding: bids fetched before an ad network load.
class IHeaderBidding {
public:
    virtual ~IHeaderBidding() = default;
    virtual void Initialize(const std::string& appId, const HeaderBiddingOptions& options) = 0;
    /// One bid for a slot of width x height; `done` runs once (asynchronous).
    virtual void RequestBid(int width, int height, const std::string& slotId, std::function<void(BidResult)> done) = 0;
};

} // namespace figura::sdk

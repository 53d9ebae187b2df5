/*
 * Answers bid requests locally by queuing a closure for each and running the queue in Tick.
 */
#include "sdk/LocalHeaderBidding.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <utility>

namespace figura::sdk {

void LocalHeaderBidding::Initialize(const std::string& appId, const HeaderBiddingOptions& options) {
    (void)appId;
    initialized = true;
    engine::Log::Info("local header bidding: initialised (logging {}, testing {})", options.logging, options.testing);
}

void LocalHeaderBidding::RequestBid(int width, int height, const std::string& slotId,
                                    std::function<void(BidResult)> done) {
    (void)slotId;
    ++requests;
    // Both flags are read when the closure runs, so an Initialize between the request and the Tick
    // still yields a bid, such as local-bid-320x50.
    pending.push_back([this, width, height, done = std::move(done)] {
        BidResult r;
        if (!initialized || noBids) {
            r.error = initialized ? "local header bidding: no bid" : "local header bidding: not initialised";
        } else {
            r.ok = true;
            r.response = fmt::format("local-bid-{}x{}", width, height);
        }
        if (done) done(r);
    });
}

void LocalHeaderBidding::Tick(float dt) {
    (void)dt;
    // Swapping the queue out lets a callback request another bid without changing the vector being
    // walked.
    auto work = std::exchange(pending, {});
    for (auto& f : work) f();
}

} // namespace figura::sdk

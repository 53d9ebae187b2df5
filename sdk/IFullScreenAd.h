#pragma once

#include "sdk/AdTypes.h"

#include <functional>
#include <string>

namespace figura::sdk {

/// One full-screen ad unit of a network: interstitial, rewarded or app-open (see Format). Load, ask
/// whether one is ready, show it; the show's completion says whether it was watched, closed early or failed.
class IFullScreenAd {
public:
    using ShowDone = std::function<void(AdOutcome)>;

    virtual ~IFullScreenAd() = default;
    [[nodiscard]] virtual AdFormat Format() const = 0;
    [[nodiscard]] virtual const std::string& AdUnitId() const = 0;
    /// Replaces the listener.
    virtual void SetListener(FullScreenAdListener listener) = 0;
    /// A per-unit parameter for the next load (header-bid responses and the like).
    virtual void SetLocalExtra(const std::string& key, const std::string& value) = 0;
    /// Starts loading; onLoaded or onLoadFailed follows. Ignored while one is loaded, loading or showing.
    virtual void Load() = 0;
    [[nodiscard]] virtual bool IsReady() const = 0;
    /// Drops a loaded ad that will not be shown (a stale one), so the next Load fetches a fresh one.
    virtual void Discard() = 0;
    /// Shows the loaded ad. `done` (may be empty) runs once after the listener's own notifications.
    virtual void Show(ShowDone done = {}) = 0;
};

} // namespace figura::sdk

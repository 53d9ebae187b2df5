#pragma once

#include "sdk/AdTypes.h"

#include <string>

namespace figura::sdk {

/// A banner view at the bottom of the screen. Made by IAdNetwork::CreateBanner; hidden until Show.
class IBannerAd {
public:
    virtual ~IBannerAd() = default;
    [[nodiscard]] virtual const std::string& AdUnitId() const = 0;
    virtual void SetListener(BannerAdListener listener) = 0;
    /// Request extras ("adaptive_banner", "collapsible", header-bid responses).
    virtual void SetExtra(const std::string& key, const std::string& value) = 0;
    virtual void Load() = 0;
    [[nodiscard]] virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    [[nodiscard]] virtual bool IsVisible() const = 0;
};

} // namespace figura::sdk

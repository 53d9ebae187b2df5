/*
 * Declares a banner that is both an ad for its caller and a unit the stage ticks. Its loaded and
 * visible flags change independently, and the stage lists the banner for drawing when both are
 * set.
 */
#pragma once

#include "sdk/IBannerAd.h"
#include "sdk/LocalAdStage.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace figura::sdk {

/// Stand-in banner view: loads after loadDelay (or fails with no fill); visible between Show and Hide;
/// drawn by the view only while loaded and visible.
class LocalBannerAd final : public IBannerAd, public LocalAdUnit {
public:
    LocalBannerAd(std::weak_ptr<LocalAdStage> stage, std::string network, std::string adUnitId);
    ~LocalBannerAd() override;

    [[nodiscard]] const std::string& AdUnitId() const override { return adUnitId; }
    void SetListener(BannerAdListener l) override { listener = std::move(l); }
    void SetExtra(const std::string& key, const std::string& value) override { extras[key] = value; }
    void Load() override;
    [[nodiscard]] bool IsLoaded() const override { return loaded; }
    // Works before a load has finished; the banner then appears once loaded is set.
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    [[nodiscard]] bool IsVisible() const override { return visible; }

    void Tick(float dt) override;

    [[nodiscard]] const std::string& Network() const { return network; }
    [[nodiscard]] const std::map<std::string, std::string>& Extras() const { return extras; }

private:
    // Weak, so a banner does not keep the stage alive and can outlive it; each use has to lock it
    // and handle null.
    std::weak_ptr<LocalAdStage> stage;
    std::string network;
    std::string adUnitId;
    BannerAdListener listener;
    std::map<std::string, std::string> extras;
    bool loading = false;
    bool loaded = false;
    bool visible = false;
    float loadTimer = 0.0f;
    // Listener calls waiting for the next Tick.
    std::vector<std::function<void()>> pending;
};

} // namespace figura::sdk

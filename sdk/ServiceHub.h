#pragma once

#include "engine/core/SceneSystem.h"
#include "engine/net/Reachability.h"
#include "engine/net/UrlOpener.h"
#include "sdk/DeploymentSettings.h"
#include "sdk/IAdNetwork.h"
#include "sdk/IAnalytics.h"
#include "sdk/IAttribution.h"
#include "sdk/IHeaderBidding.h"
#include "sdk/IMessaging.h"
#include "sdk/IRemoteConfig.h"
#include "sdk/ISocialSdk.h"
#include "sdk/LocalAdNetwork.h"
#include "sdk/LocalAdStage.h"
#include "sdk/LocalAnalytics.h"
#include "sdk/LocalAttribution.h"
#include "sdk/LocalHeaderBidding.h"
#include "sdk/LocalMessaging.h"
#include "sdk/LocalRemoteConfig.h"
#include "sdk/LocalSocialSdk.h"

#include <filesystem>
#include <memory>

namespace figura::sdk {

/// The outside services of one run, hung off the scene: `scene.AddSystem<ServiceHub>(settings, saveDir)`,
/// then `scene.GetSystem<ServiceHub>()`. On the desktop every service is a local stand-in; the hub ticks
/// them on the engine clock in its Update. Game code reaches the services only through the bridge and
/// the service objects. Main thread only.
class ServiceHub final : public engine::SceneSystem {
public:
    /// `saveDir` holds the analytics log (empty: events kept in memory only).
    ServiceHub(DeploymentSettings settings, std::filesystem::path saveDir);
    ~ServiceHub() override;

    void Update(engine::Scene& scene, float dt) override;
    /// Advances every stand-in by `dt` seconds (also usable without a scene).
    void Tick(float dt);

    [[nodiscard]] const DeploymentSettings& Settings() const { return settings; }

    /// Full-screen and in-level banner network; menu-banner and app-open network; backup network.
    IAdNetwork& Max() { return max; }
    IAdNetwork& Admob() { return admob; }
    IAdNetwork& FallbackAds() { return fallbackAds; }
    IAnalytics& Analytics() { return analytics; }
    IRemoteConfig& RemoteConfig() { return remoteConfig; }
    IMessaging& Messaging() { return messaging; }
    IAttribution& Attribution() { return attribution; }
    IHeaderBidding& HeaderBidding() { return headerBidding; }
    ISocialSdk& Social() { return social; }
    engine::UrlOpener& Urls() { return urls; }
    /// The network's reachability as the game sees it (forced by settings or the driver, else the system's).
    engine::Reachability& Network() { return network; }

    /// The stand-ins themselves, for drivers, views and tests.
    LocalAdStage& AdStage() { return *stage; }
    LocalAnalytics& LocalAnalyticsService() { return analytics; }
    LocalRemoteConfig& LocalRemoteConfigService() { return remoteConfig; }
    LocalMessaging& LocalMessagingService() { return messaging; }
    LocalAttribution& LocalAttributionService() { return attribution; }
    LocalHeaderBidding& LocalHeaderBiddingService() { return headerBidding; }
    LocalSocialSdk& LocalSocialService() { return social; }

private:
    DeploymentSettings settings;
    std::shared_ptr<LocalAdStage> stage;
    LocalAdNetwork max;
    LocalAdNetwork admob;
    LocalAdNetwork fallbackAds;
    LocalAnalytics analytics;
    LocalRemoteConfig remoteConfig;
    LocalMessaging messaging;
    LocalAttribution attribution;
    LocalHeaderBidding headerBidding;
    LocalSocialSdk social;
    engine::UrlOpener urls;
    engine::Reachability network;
};

} // namespace figura::sdk

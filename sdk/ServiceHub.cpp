#include "sdk/ServiceHub.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <fmt/ranges.h>

namespace figura::sdk {

namespace Log = engine::Log;

ServiceHub::ServiceHub(DeploymentSettings s, std::filesystem::path saveDir)
    : settings(std::move(s)), stage(std::make_shared<LocalAdStage>(settings.ads)), max("local-max", stage),
      admob("local-admob", stage), fallbackAds("local-fallback", stage),
      analytics(settings.analytics, saveDir.empty() ? std::filesystem::path{} : saveDir / settings.analytics.logFile),
      remoteConfig(settings.remoteConfig) {
    urls.SetAllowedSchemes(settings.web.allowedSchemes);
    if (auto mode = engine::Reachability::ParseMode(settings.network.reachability)) network.Force(*mode);
    else
        Log::Warn("settings: \"network.reachability\" is \"{}\", not auto, reachable or unreachable; auto kept",
                  settings.network.reachability);
    // Key names only: the values are the deployment's secrets.
    Log::Info("services: local stand-ins; identifiers set for {}", fmt::join(settings.ConfiguredKeys(), ", "));
}

ServiceHub::~ServiceHub() = default;

void ServiceHub::Update(engine::Scene& scene, float dt) {
    (void)dt;
    // The services live outside the game: they keep running while the game's clock is paused (an ad's
    // countdown runs over a paused game).
    Tick(scene.clock.UnscaledDeltaTime());
}

void ServiceHub::Tick(float dt) {
    max.Tick();
    admob.Tick();
    fallbackAds.Tick();
    stage->Tick(dt);
    analytics.Tick(dt);
    remoteConfig.Tick(dt);
    messaging.Tick(dt);
    headerBidding.Tick(dt);
    social.Tick(dt);
}

} // namespace figura::sdk

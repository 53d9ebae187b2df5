#pragma once

namespace figura::engine {
class GameObject;
}
namespace figura::sdk {
class ServiceHub;
}

namespace figura {

/// Stand-ins for the calls Bridge makes into service objects that are not written yet: analytics
/// start-up (ServicesManager) and cross-promotion (CrossAdsManager). Each logs what it was asked; replace
/// the body with the real call when the service exists.
class PendingServices {
  public:
    /// Until ServicesManager reports its own flag: analytics counts as initialised once the SDK is ready.
    [[nodiscard]] static bool IsFirebaseInitialized(sdk::ServiceHub* hub);
    static void ShowCrossAds(engine::GameObject* container, float delayShow);
    static void HideCrossAds();
};

} // namespace figura

#pragma once

namespace figura::engine {
class GameObject;
}

namespace figura {

/// Stand-ins for the calls Bridge makes into service objects that are not written yet: cross-promotion
/// (CrossAdsManager). Each logs what it was asked; replace the body with the real call when the service
/// exists.
class PendingServices {
  public:
    static void ShowCrossAds(engine::GameObject* container, float delayShow);
    static void HideCrossAds();
};

} // namespace figura

#pragma once

#include "engine/core/Component.h"
#include "engine/core/MainThreadQueue.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace figura::engine {
template <class T> class ComponentBindings;
class GameObject;
class Scene;
} // namespace figura::engine
namespace figura::sdk {
class ServiceHub;
}

namespace figura {

/// The game's one door to the outside services: advertisements, analytics events, cross-promotion and
/// the maker's web pages. Owns the analytics send path: events wait in order until analytics is ready.
/// Lives on a long-lived object of the scene; reach it with Bridge::Instance() (or WithBridge). Main thread.
class Bridge final : public engine::Component {
public:
    using Action = std::function<void()>;

    /// The single live bridge; non-owning, the scene owns the object.
    static inline Bridge* instance = nullptr;
    /// Guards the find-or-create step of Instance only.
    static inline std::mutex lockObject;
    /// Set when the registered bridge is destroyed; from then on none is created again.
    static inline bool applicationIsQuitting = false;

    /// General work for the main thread (attribution events); any thread may post; drained every frame.
    engine::MainThreadQueue ExecuteOnMainThread;
    /// Analytics events in send order; drained every frame while analytics is ready.
    std::deque<Action> LogEventFirebaseOnMainThread;

    /// Finds or creates the bridge in the home scene; null (one error line) after shutdown or without a
    /// home scene.
    static Bridge* Instance();
    /// The scene Instance looks in and creates the bridge in: the game's home scene, shared with the other
    /// services (SingletonServicesScene). May be null. It is forgotten by itself when that scene is destroyed.
    static void SetHomeScene(engine::Scene* scene);
    /// Lets the parts below the services ask for advertisements and the rate page through the model (done
    /// when the services register, when a home scene is set and when a bridge wakes; once is enough).
    static void InstallRequests();
    [[nodiscard]] static bool IsHomeScene(const engine::Scene* scene);
    /// Test fixtures: forget the home scene and the quitting flag (the scene must be gone).
    static void ResetStaticsForTests();

    void Awake() override;
    /// Puts up the local advertisements' view when the services are the local stand-ins.
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Advertisements.
    void ShowInterstitialAd(bool ignoreAdDuration);
    /// `OnCompleted` runs on the main thread only when the reward is granted.
    void ShowRewardedAd(Action OnCompleted);
    void ShowMaxBannerAd();
    void ShowAdmobBannerAd();
    [[nodiscard]] bool IsAdsReady() const;
    [[nodiscard]] bool IsRewardedAdReady() const;
    [[nodiscard]] bool IsInterstitialAdReady() const;

    // Analytics.
    void SendEventToFirebase(const std::string& eventName);
    void SendEventLoadLevel(int lv);
    void SendEventShowHint(int lv);
    void SendEventToAdjust(const std::string& eventToken);
    [[nodiscard]] bool IsFirebaseReady() const;

    // Cross-promotion.
    /// Scales the container to `scale`, removes a UI image on it, then shows the panel after `delayShow` s.
    void ShowCrossAds(engine::GameObject* container, float scale, float delayShow);
    void HideCrossAds(engine::GameObject* container);

    // Web pages.
    void OpenRate();
    void TermsOfService();
    void PrivacyPolicy();

    static void RegisterBindings(engine::ComponentBindings<Bridge>& b);

private:
    [[nodiscard]] sdk::ServiceHub* Hub() const;
    void OpenPage(const std::string& url, const char* what);
    void StartServices();

    bool registered = false;
};

/// Runs `f(bridge)` when a bridge exists; otherwise nothing (Instance has logged why). Use this at call
/// sites that may run during shutdown.
template <class F> void WithBridge(F&& f) {
    if (Bridge* b = Bridge::Instance()) f(*b);
}

} // namespace figura

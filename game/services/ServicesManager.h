#pragma once

#include "engine/core/MainThreadQueue.h"
#include "game/model/SingletonServices.h"
#include "game/services/RemoteConfigTargets.h"
#include "sdk/ServiceTypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace figura::engine {
template <class T> class ComponentBindings;
}
namespace figura::sdk {
class ServiceHub;
struct PushMessage;
} // namespace figura::sdk

namespace figura {

/// Starts analytics (dependency check, collection on), fetches the remote configuration once and applies
/// its keys, subscribes to push messages and hands the push token to attribution, and starts the social
/// SDK. Everything it does goes to the log. Lives for the whole run; reach it through Instance().
class ServicesManager final : public SingletonServices<ServicesManager> {
public:
    sdk::DependencyStatus dependencyStatus = sdk::DependencyStatus::UnavailableOther;
    /// Analytics is up; Bridge sends its queued events from then on.
    bool isFirebaseInitialized = false;
    /// SDK completions and notifications for the main thread (any thread may post); drained every frame.
    engine::MainThreadQueue ExecuteOnMainThread;
    /// Push topic; empty in the scene, then taken from the deployment settings. Never logged.
    std::string topic;

    static constexpr std::string_view KEY_AD_DURATION = "adduration";
    static constexpr std::string_view KEY_AD_INHOUSE = "ad_inhouse";
    static constexpr std::string_view KEY_BANNER_REFRESH_TIME = "banner_refresh_time";

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    [[nodiscard]] bool IsFirebaseInitialized() const { return isFirebaseInitialized; }
    /// Replaces where applied values go (the game's connection is set when created).
    void SetRemoteConfigTargets(RemoteConfigTargets t) { targets = std::move(t); }

    void InitializeFirebase();
    void InitializeFirebaseRemoteConfig();
    void FetchDataAsync();
    void FetchComplete(const sdk::TaskResult& fetchTask);
    void InitializeFirebaseMessanging();
    /// Logs how `task` ended; true when it completed.
    bool LogTaskCompletion(const sdk::TaskResult& task, std::string_view operation);
    void OnMessageReceived(const std::string& sender, const sdk::PushMessage& e);
    void OnTokenReceived(const std::string& sender, const std::string& token);
    void FacebookInitCallback();

    static void RegisterBindings(engine::ComponentBindings<ServicesManager>& b);

private:
    [[nodiscard]] sdk::ServiceHub* Hub() const;
    /// Wraps an SDK completion so it runs on the main thread, and never after this service is gone.
    template <class... A, class F> auto OnMain(F f);
    void ApplyRemoteValues();
    void ApplyNumber(std::string_view key, const std::string& value, int min, int max,
                     const std::function<void(int)>& target);

    RemoteConfigTargets targets;
    /// Lives as long as this component; SDK callbacks hold it weakly.
    std::shared_ptr<int> life = std::make_shared<int>(0);
    bool remoteConfigStarted = false;
};

} // namespace figura

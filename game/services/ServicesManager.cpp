/*
 * Brings up the social SDK, analytics, remote configuration and push messages through a chain of
 * SDK completions. Awake handles the social SDK; Start asks for the dependency check, and an
 * Available answer leads on to InitializeFirebase, which starts remote configuration and
 * messaging. The configuration then goes from defaults to fetch, activation and ApplyRemoteValues,
 * which hands checked values to the targets. Completions wrapped by OnMain wait in
 * ExecuteOnMainThread until Update drains it, and are dropped once OnDestroy has reset life.
 */
#include "game/services/ServicesManager.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "sdk/LogText.h"
#include "sdk/ServiceHub.h"

#include <charconv>
#include <optional>
#include <utility>

namespace figura {

namespace Log = engine::Log;
using sdk::LogSafe;

namespace {

// OutOfRange is kept apart from NotWhole so that a number too large for long long is reported as
// out of bounds, not as bad text.
enum class NumberProblem { None, NotWhole, OutOfRange };

// The whole text must be an optional minus and decimal digits: " 45", "+45", "4.5" and "45s" are refused.
NumberProblem ParseWholeNumber(const std::string& text, long long& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* digits = (begin != end && *begin == '-') ? begin + 1 : begin;
    // Refuses empty text and a lone minus.
    if (digits == end) return NumberProblem::NotWhole;
    for (const char* p = digits; p != end; ++p)
        if (*p < '0' || *p > '9') return NumberProblem::NotWhole;
    // On overflow from_chars leaves out untouched, so the caller must not take it as the parsed
    // number.
    const auto [last, ec] = std::from_chars(begin, end, out);
    if (ec == std::errc::result_out_of_range) return NumberProblem::OutOfRange;
    return (ec == std::errc() && last == end) ? NumberProblem::None : NumberProblem::NotWhole;
}

size_t RecordCount(const std::string& records) {
    if (records.empty()) return 0;
    // One more than the separators: "a;b" gives 2.
    size_t n = 1;
    for (char c : records)
        if (c == ';') ++n;
    return n;
}

// Signed addresses carry tokens in their query; the log keeps scheme, host and path only.
std::string WithoutQuery(const std::string& link) { return link.substr(0, link.find_first_of("?#")); }

} // namespace

// The first test comes before the queue is touched, because the queue belongs to this service; the
// second covers a service destroyed between posting and draining. Arguments are copied into the
// queued action, since it runs later than the completion that brought them. The return type is
// deduced, so this definition has to stay above its first use in Awake.
template <class... A, class F> auto ServicesManager::OnMain(F f) {
    return [this, weak = std::weak_ptr<int>(life), f = std::move(f)](A... args) {
        if (!weak.lock()) return;
        ExecuteOnMainThread.Post([weak, f, args...] {
            if (weak.lock()) f(args...);
        });
    };
}

// Looked up anew at each step rather than kept; where there is no hub, the step ends early.
sdk::ServiceHub* ServicesManager::Hub() const { return GetScene().GetSystem<sdk::ServiceHub>(); }

void ServicesManager::Awake() {
    SingletonServices::Awake();
    if (IsDuplicate()) return;
    // Overwrites whatever SetRemoteConfigTargets was given earlier, so replacements have to be set
    // after Awake.
    targets = GameRemoteConfigTargets();
    sdk::ServiceHub* hub = Hub();
    if (!hub) {
        Log::Warn("ServicesManager: no services set up on the scene; analytics, remote configuration and push are off");
        return;
    }
    // A topic configured in the scene wins over the settings.
    if (topic.empty()) topic = hub->Settings().pushTopic;
    sdk::ISocialSdk& social = hub->Social();
    // An SDK that is already up is activated at once; otherwise activation waits for
    // FacebookInitCallback.
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        social.Initialize(OnMain<>([this] { FacebookInitCallback(); }), OnMain<bool>([](bool shown) {
                              Log::Info("Facebook: the game is {}", shown ? "shown again" : "covered");
                          }));
    }
}

void ServicesManager::FacebookInitCallback() {
    sdk::ServiceHub* hub = Hub();
    // The completion carries no result, so success is read back from the SDK.
    if (hub && hub->Social().IsInitialized()) hub->Social().ActivateApp();
    else Log::Info("Failed to Initialize the Facebook SDK");
}

void ServicesManager::Start() {
    if (IsDuplicate()) return;
    sdk::ServiceHub* hub = Hub();
    if (!hub) return;
    hub->Analytics().CheckDependencies(OnMain<sdk::DependencyStatus>([this](sdk::DependencyStatus status) {
        // Kept for every outcome; with any status but Available, neither remote configuration nor
        // messaging is started from here.
        dependencyStatus = status;
        if (status == sdk::DependencyStatus::Available) InitializeFirebase();
        else Log::Error("Could not resolve all Firebase dependencies: {}", sdk::DependencyStatusName(status));
    }));
}

void ServicesManager::Update() { ExecuteOnMainThread.Drain(); }

void ServicesManager::OnDestroy() {
    // The handlers belong to the live instance, so a duplicate being destroyed must leave them in
    // place.
    if (!IsDuplicate()) {
        if (sdk::ServiceHub* hub = Hub()) hub->Messaging().SetHandlers({}, {});
        life.reset(); // completions still held by the SDKs now do nothing
    }
    SingletonServices::OnDestroy();
}

void ServicesManager::InitializeFirebase() {
    sdk::ServiceHub* hub = Hub();
    if (!hub) return;
    Log::Info("Firebase Initialized");
    // Set before configuration and messaging begin, so true does not mean that remote values have
    // arrived.
    isFirebaseInitialized = true;
    hub->Analytics().SetCollectionEnabled(true);
    InitializeFirebaseRemoteConfig();
    InitializeFirebaseMessanging();
}

void ServicesManager::InitializeFirebaseRemoteConfig() {
    sdk::ServiceHub* hub = Hub();
    if (!hub || remoteConfigStarted) return; // one fetch per run
    remoteConfigStarted = true;
    // The fetch is chained to this completion so that it follows the defaults; the result is
    // ignored, so a failed call still leads to a fetch.
    hub->RemoteConfig().SetDefaults({{std::string(KEY_AD_DURATION), "30"},
                                     {std::string(KEY_AD_INHOUSE), ""},
                                     {std::string(KEY_BANNER_REFRESH_TIME), "15"}},
                                    OnMain<sdk::TaskResult>([this](const sdk::TaskResult&) {
                                        Log::Info("RemoteConfig configured and ready!");
                                        FetchDataAsync();
                                    }));
}

void ServicesManager::FetchDataAsync() {
    sdk::ServiceHub* hub = Hub();
    if (!hub) return;
    Log::Info("Fetching data...");
    hub->RemoteConfig().Fetch(0.0, OnMain<sdk::TaskResult>([this](const sdk::TaskResult& r) { FetchComplete(r); }));
}

void ServicesManager::FetchComplete(const sdk::TaskResult& fetchTask) {
    sdk::ServiceHub* hub = Hub();
    if (!hub) return;
    // The task status is only logged; what happens next depends on lastFetchStatus.
    switch (fetchTask.status) {
    case sdk::TaskResult::Status::Canceled: Log::Info("Fetch canceled."); break;
    case sdk::TaskResult::Status::Faulted: Log::Info("Fetch encountered an error."); break;
    case sdk::TaskResult::Status::Completed: Log::Info("Fetch completed successfully!"); break;
    }
    const sdk::FetchInfo info = hub->RemoteConfig().Info();
    switch (info.lastFetchStatus) {
    case sdk::FetchInfo::Status::Success:
        // Posted directly, not through OnMain, so the action has to test life itself.
        ExecuteOnMainThread.Post([this, weak = std::weak_ptr<int>(life)] {
            if (!weak.lock()) return;
            sdk::ServiceHub* h = Hub();
            if (!h) return;
            // The keys are read once the fetched values are active, so this run's values are the ones applied.
            h->RemoteConfig().Activate(OnMain<bool>([this](bool) {
                sdk::ServiceHub* h2 = Hub();
                if (!h2) return;
                Log::Info("Remote data loaded and ready (last fetch time {:.1f}).",
                          h2->RemoteConfig().Info().fetchTime);
                // Runs whichever flag Activate reports.
                ApplyRemoteValues();
            }));
        });
        break;
    // Nothing is applied on failure, so the targets keep their current values; remoteConfigStarted
    // stays set, so InitializeFirebaseRemoteConfig will not fetch again.
    case sdk::FetchInfo::Status::Failure:
        if (info.failureReason == sdk::FetchInfo::FailureReason::Throttled)
            Log::Info("Fetch throttled until {:.1f} s of game time", info.throttledEndTime);
        else if (info.failureReason == sdk::FetchInfo::FailureReason::Error)
            Log::Info("Fetch failed for unknown reason");
        break;
    case sdk::FetchInfo::Status::Pending: Log::Info("Latest Fetch call still pending."); break;
    }
}

void ServicesManager::ApplyRemoteValues() {
    sdk::ServiceHub* hub = Hub();
    if (!hub) return;
    const sdk::IRemoteConfig& rc = hub->RemoteConfig();
    const sdk::RemoteBoundsSettings& bounds = hub->Settings().remoteBounds;
    // Every key is logged, but only the three known ones have an effect.
    for (const std::string& key : rc.Keys()) {
        const std::string value = rc.GetString(key);
        // Remote text never reaches the log raw: escaped and cut, the promotion list by its size only.
        if (key == KEY_AD_INHOUSE)
            Log::Info("key: {} - ({} characters, {} records)", key, value.size(), RecordCount(value));
        else Log::Info("key: {} - {}", LogSafe(key, 64), LogSafe(value));
        if (key == KEY_AD_DURATION) {
            ApplyNumber(key, value, bounds.adDurationMin, bounds.adDurationMax, targets.setAdDuration);
        } else if (key == KEY_BANNER_REFRESH_TIME) {
            ApplyNumber(key, value, bounds.bannerRefreshMin, bounds.bannerRefreshMax, targets.setBannerRefreshTime);
        } else if (key == KEY_AD_INHOUSE) {
            // An empty list is not delivered, because the target is promised non-empty text.
            if (!value.empty() && targets.initCrossAds) targets.initCrossAds(value);
        }
    }
}

void ServicesManager::ApplyNumber(std::string_view key, const std::string& value, int min, int max,
                                  const std::function<void(int)>& target) {
    long long n = 0;
    switch (ParseWholeNumber(value, n)) {
    case NumberProblem::NotWhole:
        Log::Warn("remote value of \"{}\" is not a whole number (\"{}\"); the current value is kept", key,
                  LogSafe(value, 40));
        return;
    // The parser left n at 0, which could lie inside the bounds, so it is replaced: with a min of
    // 10 it becomes 9 and fails the test below. The LL keeps the subtraction from overflowing int.
    case NumberProblem::OutOfRange:
        n = min - 1LL; // beyond any integer: certainly outside the bounds
        break;
    case NumberProblem::None: break;
    }
    // Both bounds are allowed values: with 10 to 120, "120" is applied and "121" refused. Passing
    // also proves that n fits an int.
    if (n < min || n > max) {
        Log::Warn("remote value of \"{}\" is {}, outside {} to {}; the current value is kept", key, LogSafe(value, 40),
                  min, max);
        return;
    }
    if (target) target(static_cast<int>(n));
}

void ServicesManager::InitializeFirebaseMessanging() {
    sdk::ServiceHub* hub = Hub();
    if (!hub) return;
    sdk::IMessaging& messaging = hub->Messaging();
    // The notifications may come on any thread: messages only log, the token goes through the queue.
    const std::weak_ptr<int> weak = life;
    // Set before subscribing and asking for permission, so that notifications following those
    // calls find a handler.
    messaging.SetHandlers(
        [this, weak](const std::string& sender, const sdk::PushMessage& message) {
            if (weak.lock()) OnMessageReceived(sender, message);
        },
        [this, weak](const std::string& sender, const std::string& token) {
            if (weak.lock()) OnTokenReceived(sender, token);
        });
    // Only the subscription depends on the topic; permission is requested either way.
    if (topic.empty()) Log::Warn("ServicesManager: no push topic in the settings; not subscribed to one");
    else
        messaging.Subscribe(topic, OnMain<sdk::TaskResult>(
                                       [this](const sdk::TaskResult& t) { LogTaskCompletion(t, "SubscribeAsync"); }));
    Log::Info("Firebase Messaging Initialized");
    messaging.SetTokenRegistrationOnInitEnabled(false);
    messaging.RequestPermission(
        OnMain<sdk::TaskResult>([this](const sdk::TaskResult& t) { LogTaskCompletion(t, "RequestPermissionAsync"); }));
}

bool ServicesManager::LogTaskCompletion(const sdk::TaskResult& task, std::string_view operation) {
    switch (task.status) {
    case sdk::TaskResult::Status::Canceled: Log::Info("{} canceled.", operation); return false;
    case sdk::TaskResult::Status::Faulted:
        Log::Info("{} encounted an error.", operation);
        for (const std::string& error : task.errors) Log::Info("{}", LogSafe(error));
        return false;
    case sdk::TaskResult::Status::Completed: Log::Info("{} completed", operation); return true;
    }
    // Reached only by a status outside the three named ones.
    return false;
}

void ServicesManager::OnMessageReceived(const std::string& sender, const sdk::PushMessage& e) {
    // A message may carry personal data: texts are escaped and cut, the body is logged by its size only.
    Log::Info("Received a new message");
    // The notification part is optional; sender, link and data are likewise logged only when
    // present.
    if (e.notification) {
        Log::Info("title: {}", LogSafe(e.notification->title, 100));
        Log::Info("body: ({} characters)", e.notification->body.size());
        if (e.notification->androidChannelId)
            Log::Info("android channel_id: {}", LogSafe(*e.notification->androidChannelId, 64));
    }
    if (!sender.empty()) Log::Info("from: {}", LogSafe(sender, 100));
    // For a link without "?" or "#" find_first_of gives npos, and substr then keeps it whole.
    if (!e.link.empty()) Log::Info("link: {}", LogSafe(WithoutQuery(e.link)));
    if (!e.data.empty()) {
        Log::Info("data:");
        for (const auto& [key, value] : e.data) Log::Info(" {}: {}", LogSafe(key, 64), LogSafe(value, 40));
    }
}

void ServicesManager::OnTokenReceived(const std::string& sender, const std::string& token) {
    (void)sender;
    Log::Info("Received Registration Token ({} characters)", token.size());
    // The token is copied because the reference need not outlive this call; attribution gets it
    // when the queue is drained.
    ExecuteOnMainThread.Post([this, token] {
        if (sdk::ServiceHub* hub = Hub()) hub->Attribution().SetPushToken(token);
    });
}

void ServicesManager::RegisterBindings(engine::ComponentBindings<ServicesManager>& b) {
    b.Field<&ServicesManager::topic>("topic");
}

} // namespace figura

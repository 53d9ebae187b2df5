#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace figura::sdk {

/// Settings record of the main ad network (full-screen and in-level banner units).
struct MaxSettings {
    std::string version = "local-1";
    std::string maxSdkKey;
    bool showMediationDebugger = false;
    std::string androidBannerAdUnitID;
    std::string androidInterstitialAdUnitID;
    std::string androidRewardedAdUnitID;
    std::string iOSBannerAdUnitID;
    std::string iOSInterstitialAdUnitID;
    std::string iOSRewardedAdUnitID;
};

/// Settings record of the menu-banner and app-open network.
struct AdmobSettings {
    bool useCollapsibleBanner = false;
    bool isShowDebug = false;
    std::string testDeviceId;
    std::string androidBannerAdUnitID;
    std::string androidAppOpenAdUnitID;
    std::string iOSBannerAdUnitID;
    std::string iOSAppOpenAdUnitID;
};

/// Settings record of the backup ad network.
struct FallbackAdsSettings {
    std::string androidGameID;
    std::string iOSGameID;
    std::string androidInterstitialAdUnitID;
    std::string androidRewardedAdUnitID;
    std::string iOSInterstitialAdUnitID;
    std::string iOSRewardedAdUnitID;
};

/// Header-bidding identifiers (36-character 8-4-4-4-12 hexadecimal forms).
struct AmazonSettings {
    std::string appId;
    std::string bannerSlotId;
    std::string interstitialVideoSlotId;
    std::string rewardedVideoSlotId;
    bool logging = false; ///< off by default: debug output shows identifiers
};

/// Pages the bridge opens.
struct WebSettings {
    std::string applicationId;  ///< percent-encoded into the store page's "id" query value
    std::string storePage;      ///< store details page, without query
    std::string termsOfService; ///< maker's terms page
    std::string privacyPolicy;  ///< maker's privacy page
    std::vector<std::string> allowedSchemes{"https"};
};

/// How the local advertisement stand-ins behave.
struct StandInAdSettings {
    bool forcedNoFill = false;        ///< every load fails with "no fill" (tests: "no advertisement loaded")
    float loadDelay = 0.5f;           ///< seconds of engine time from load request to loaded
    float interstitialSeconds = 5.0f; ///< countdown of an interstitial
    float rewardedSeconds = 15.0f;    ///< countdown a rewarded ad must run for its reward
    float appOpenSeconds = 3.0f;
    double revenuePerImpression = 0.0005; ///< reported value in USD
    std::string decision = "watch";       ///< start decision: "watch", "close" or "none"
    /// Units that never fill: a network name ("local-max") or a network and format ("local-max/REWARDED").
    std::vector<std::string> noFill;
    /// Share of loads that fill, by network or network and format ("local-admob/BANNER": "0.5"); spread
    /// evenly over the loads rather than drawn at random.
    std::vector<std::pair<std::string, std::string>> fillRates;
    /// Networks whose initialisation fails.
    std::vector<std::string> failInit;
    bool callbackThread = false; ///< SDK notifications come from a worker thread instead of the main one
    /// A window away from the front at least this long (seconds) counts as a return for the app-open ad.
    float appOpenAfterBackgroundSeconds = 30.0f;
};

/// Analytics stand-in.
struct AnalyticsSettings {
    float readyDelay = 1.0f;                 ///< seconds after start-up until analytics reports ready
    bool dependenciesAvailable = true;       ///< false: the dependency check answers "unavailable"
    std::string logFile = "analytics.jsonl"; ///< plain file name inside the save folder
};

/// Remote configuration stand-in: the values a fetch returns.
struct RemoteConfigSettings {
    std::vector<std::pair<std::string, std::string>> values; ///< in file order
    bool fetchFails = false;
    std::string url;         ///< optional server (https, or http to this machine only); empty: values above
    int timeoutSeconds = 10; ///< whole fetch, 1 to 60; connecting gets at most 5 of them
};

/// Accepted ranges of remotely configured numbers.
/// The network as the game sees it.
struct NetworkSettings {
    /// "auto" reads the machine's interfaces; "reachable" or "unreachable" force the answer (demos, tests).
    std::string reachability = "auto";
};

struct RemoteBoundsSettings {
    int adDurationMin = 0;
    int adDurationMax = 86400;
    int bannerRefreshMin = 5;
    int bannerRefreshMax = 3600;
};

/// Limits of the promoted games' list and of their video downloads.
struct CrossPromotionSettings {
    int maxRecords = 20; ///< records taken from the remote list
    int maxParallelDownloads = 2;
    int maxVideoBytes = 30 * 1024 * 1024; ///< cut-off against Content-Length and while streaming
    int connectTimeoutSeconds = 10;
    int totalTimeoutSeconds = 120;
    int maxRedirects = 3;
    std::vector<std::string> allowedSchemes{"https"}; ///< for video addresses, redirects and store links
    bool allowLoopbackHttp = false;                   ///< plain http to 127.0.0.1 only (local servers, tests)
};

/// Everything that differs between deployments: service keys, ad unit identifiers, web addresses, and the
/// behaviour of the local stand-ins. Loaded from the JSON file given by --settings; built-in defaults
/// otherwise. Identifier values are never logged, only key names.
struct DeploymentSettings {
    MaxSettings max;
    AdmobSettings admob;
    FallbackAdsSettings fallbackAds;
    AmazonSettings amazon;
    WebSettings web;
    std::string adjustAppToken;
    std::string facebookAppId;
    std::string pushTopic;
    StandInAdSettings ads;
    AnalyticsSettings analytics;
    RemoteConfigSettings remoteConfig;
    RemoteBoundsSettings remoteBounds;
    CrossPromotionSettings crossPromotion;
    NetworkSettings network;

    /// The built-in deployment (local stand-in identifiers).
    static DeploymentSettings Defaults();
    /// Reads `path` over the defaults. A missing or unreadable file, or bad JSON, gives one log line and the
    /// defaults; each bad or unknown key gives one log line naming it and keeps its default.
    static DeploymentSettings Load(const std::filesystem::path& path);
    /// Same from text; `origin` names the source in log lines.
    static DeploymentSettings Parse(std::string_view text, std::string_view origin);

    /// Dotted names of the keys that hold a non-empty identifier (for a log line; no values).
    [[nodiscard]] std::vector<std::string> ConfiguredKeys() const;
};

} // namespace figura::sdk

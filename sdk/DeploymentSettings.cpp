/*
 * Builds a settings record from JSON text, starting from built-in values so that whatever the text
 * omits or gets wrong keeps its default. A table pairs section and key names with pointers into
 * one record, and both the parser and the key listing walk it. Load reads the file's bytes and
 * passes them to Parse, which fills a fresh record through the table and then checks rules that a
 * value's type alone cannot express. Refused input leads to a warning and a default, not to an
 * error for the caller.
 */
#include "sdk/DeploymentSettings.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <variant>

namespace figura::sdk {

namespace {

using Json = nlohmann::ordered_json;
namespace Log = engine::Log;

using FieldPtr = std::variant<std::string*, bool*, float*, int*, double*, std::vector<std::string>*,
                              std::vector<std::pair<std::string, std::string>>*>;

// One row of the key table. The field points into the record given to Entries, so a row is usable
// only while that record exists and stays where it is.
struct Entry {
    const char* section;
    const char* name;
    FieldPtr field;
    bool identifier = false; ///< a key or id of a service: counted in ConfiguredKeys, never logged
};

// The one list of keys the file may hold; the JSON form is {"section": {"name": value}}.
std::vector<Entry> Entries(DeploymentSettings& s) {
    // A key can be set from the file only if it has a row here. The pointer's type selects the
    // check in ReadValue, so a new field of a listed type needs just its row, while a new type
    // also needs an alternative in FieldPtr and a branch there. Rows marked true must point to a
    // std::string, because ConfiguredKeys reads them as such.
    return {
        {"max", "version", &s.max.version},
        {"max", "maxSdkKey", &s.max.maxSdkKey, true},
        {"max", "showMediationDebugger", &s.max.showMediationDebugger},
        {"max", "androidBannerAdUnitID", &s.max.androidBannerAdUnitID, true},
        {"max", "androidInterstitialAdUnitID", &s.max.androidInterstitialAdUnitID, true},
        {"max", "androidRewardedAdUnitID", &s.max.androidRewardedAdUnitID, true},
        {"max", "iOSBannerAdUnitID", &s.max.iOSBannerAdUnitID, true},
        {"max", "iOSInterstitialAdUnitID", &s.max.iOSInterstitialAdUnitID, true},
        {"max", "iOSRewardedAdUnitID", &s.max.iOSRewardedAdUnitID, true},
        {"admob", "useCollapsibleBanner", &s.admob.useCollapsibleBanner},
        {"admob", "isShowDebug", &s.admob.isShowDebug},
        {"admob", "testDeviceId", &s.admob.testDeviceId, true},
        {"admob", "androidBannerAdUnitID", &s.admob.androidBannerAdUnitID, true},
        {"admob", "androidAppOpenAdUnitID", &s.admob.androidAppOpenAdUnitID, true},
        {"admob", "iOSBannerAdUnitID", &s.admob.iOSBannerAdUnitID, true},
        {"admob", "iOSAppOpenAdUnitID", &s.admob.iOSAppOpenAdUnitID, true},
        {"fallbackAds", "androidGameID", &s.fallbackAds.androidGameID, true},
        {"fallbackAds", "iOSGameID", &s.fallbackAds.iOSGameID, true},
        {"fallbackAds", "androidInterstitialAdUnitID", &s.fallbackAds.androidInterstitialAdUnitID, true},
        {"fallbackAds", "androidRewardedAdUnitID", &s.fallbackAds.androidRewardedAdUnitID, true},
        {"fallbackAds", "iOSInterstitialAdUnitID", &s.fallbackAds.iOSInterstitialAdUnitID, true},
        {"fallbackAds", "iOSRewardedAdUnitID", &s.fallbackAds.iOSRewardedAdUnitID, true},
        {"amazon", "appId", &s.amazon.appId, true},
        {"amazon", "bannerSlotId", &s.amazon.bannerSlotId, true},
        {"amazon", "interstitialVideoSlotId", &s.amazon.interstitialVideoSlotId, true},
        {"amazon", "rewardedVideoSlotId", &s.amazon.rewardedVideoSlotId, true},
        {"amazon", "logging", &s.amazon.logging},
        {"web", "applicationId", &s.web.applicationId},
        {"web", "storePage", &s.web.storePage},
        {"web", "termsOfService", &s.web.termsOfService},
        {"web", "privacyPolicy", &s.web.privacyPolicy},
        {"web", "allowedSchemes", &s.web.allowedSchemes},
        {"adjust", "appToken", &s.adjustAppToken, true},
        {"facebook", "appId", &s.facebookAppId, true},
        {"push", "topic", &s.pushTopic, true},
        {"ads", "forcedNoFill", &s.ads.forcedNoFill},
        {"ads", "loadDelay", &s.ads.loadDelay},
        {"ads", "interstitialSeconds", &s.ads.interstitialSeconds},
        {"ads", "rewardedSeconds", &s.ads.rewardedSeconds},
        {"ads", "appOpenSeconds", &s.ads.appOpenSeconds},
        {"ads", "revenuePerImpression", &s.ads.revenuePerImpression},
        {"ads", "decision", &s.ads.decision},
        {"ads", "noFill", &s.ads.noFill},
        {"ads", "fillRates", &s.ads.fillRates},
        {"ads", "failInit", &s.ads.failInit},
        {"ads", "callbackThread", &s.ads.callbackThread},
        {"ads", "appOpenAfterBackgroundSeconds", &s.ads.appOpenAfterBackgroundSeconds},
        {"analytics", "readyDelay", &s.analytics.readyDelay},
        {"analytics", "dependenciesAvailable", &s.analytics.dependenciesAvailable},
        {"analytics", "logFile", &s.analytics.logFile},
        {"remoteConfig", "values", &s.remoteConfig.values},
        {"remoteConfig", "fetchFails", &s.remoteConfig.fetchFails},
        {"remoteConfig", "url", &s.remoteConfig.url},
        {"remoteConfig", "timeoutSeconds", &s.remoteConfig.timeoutSeconds},
        {"remoteBounds", "adDurationMin", &s.remoteBounds.adDurationMin},
        {"remoteBounds", "adDurationMax", &s.remoteBounds.adDurationMax},
        {"remoteBounds", "bannerRefreshMin", &s.remoteBounds.bannerRefreshMin},
        {"remoteBounds", "bannerRefreshMax", &s.remoteBounds.bannerRefreshMax},
        {"crossPromotion", "maxRecords", &s.crossPromotion.maxRecords},
        {"crossPromotion", "maxParallelDownloads", &s.crossPromotion.maxParallelDownloads},
        {"crossPromotion", "maxVideoBytes", &s.crossPromotion.maxVideoBytes},
        {"crossPromotion", "connectTimeoutSeconds", &s.crossPromotion.connectTimeoutSeconds},
        {"crossPromotion", "totalTimeoutSeconds", &s.crossPromotion.totalTimeoutSeconds},
        {"crossPromotion", "maxRedirects", &s.crossPromotion.maxRedirects},
        {"crossPromotion", "allowedSchemes", &s.crossPromotion.allowedSchemes},
        {"crossPromotion", "allowLoopbackHttp", &s.crossPromotion.allowLoopbackHttp},
        {"network", "reachability", &s.network.reachability},
    };
}

// Accepts a single path component of 1 to 64 bytes: "analytics.jsonl" passes, "logs/a.jsonl" and
// ".." do not. Both slash styles are refused on every platform.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 64) return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be negative
    // and be refused as a control character.
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Reads one value; returns the reason when it is refused (the default stays).
const char* ReadValue(const Json& j, const Entry& e) {
    // The field's own type decides which JSON type is accepted, with no conversion from text: for
    // a float, 2 and 0.5 are read but "0.5" is refused. Each branch assigns only after its last
    // check, which is what lets the caller report that the default was kept.
    return std::visit(
        [&](auto* field) -> const char* {
            using T = std::remove_pointer_t<decltype(field)>;
            if constexpr (std::is_same_v<T, std::string>) {
                if (!j.is_string()) return "should be a text";
                *field = j.get<std::string>();
            } else if constexpr (std::is_same_v<T, bool>) {
                if (!j.is_boolean()) return "should be true or false";
                *field = j.get<bool>();
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                if (!j.is_number()) return "should be a number";
                const double d = j.get<double>();
                // The range is checked as a double, before the cast, so narrowing to float cannot
                // overflow. Both ends are allowed.
                if (!std::isfinite(d) || d < 0.0 || d > 1.0e6) return "should be a number from 0 to 1000000";
                *field = static_cast<T>(d);
            } else if constexpr (std::is_same_v<T, int>) {
                // A number written with a fraction or exponent counts as floating point, so 3.0 is
                // refused here although its value is whole.
                if (!j.is_number_integer()) return "should be a whole number";
                // Read wider than int so the range check sees the value before it is narrowed:
                // 5000000000 is refused instead of being cut down to some other int.
                const auto v = j.get<long long>();
                if (v < 0 || v > 100000000) return "should be a whole number from 0 to 100000000";
                *field = static_cast<int>(v);
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                if (!j.is_array()) return "should be a list of texts";
                // Collected aside so that a bad item late in the list, as in ["https", 5], leaves
                // the default list whole. An accepted list replaces the default and does not add
                // to it; [] therefore empties it.
                std::vector<std::string> out;
                for (const auto& item : j) {
                    if (!item.is_string()) return "should be a list of texts";
                    out.push_back(item.get<std::string>());
                }
                *field = std::move(out);
            } else {
                if (!j.is_object()) return "should be an object of texts";
                std::vector<std::pair<std::string, std::string>> out;
                // Pairs come out in file order because Json is the ordered variant; the plain
                // nlohmann::json would sort them by key.
                for (const auto& [k, v] : j.items()) {
                    if (!v.is_string()) return "should be an object of texts";
                    out.emplace_back(k, v.template get<std::string>());
                }
                *field = std::move(out);
            }
            return nullptr;
        },
        e.field);
}

} // namespace

// Sets only what differs from the member initialisers in the header; everything else, such as the
// empty admob.testDeviceId, comes from there.
DeploymentSettings DeploymentSettings::Defaults() {
    // Local stand-in identifiers in the shapes the real services issue; a deployment replaces them.
    DeploymentSettings s;
    s.max.maxSdkKey = "LOCAL-stand-in-sdk-key-0000000000000000000000000000000000000000000000000000000000000";
    s.max.androidBannerAdUnitID = "local0000banner01";
    s.max.androidInterstitialAdUnitID = "local0000inter001";
    s.max.androidRewardedAdUnitID = "local0000reward01";
    s.max.iOSBannerAdUnitID = "local0000banner02";
    s.max.iOSInterstitialAdUnitID = "local0000inter002";
    s.max.iOSRewardedAdUnitID = "local0000reward02";
    s.admob.androidBannerAdUnitID = "ca-app-pub-0000000000000000/0000000001";
    s.admob.androidAppOpenAdUnitID = "ca-app-pub-0000000000000000/0000000002";
    s.admob.iOSBannerAdUnitID = "ca-app-pub-0000000000000000/0000000003";
    s.admob.iOSAppOpenAdUnitID = "ca-app-pub-0000000000000000/0000000004";
    s.fallbackAds.androidGameID = "0000001";
    s.fallbackAds.iOSGameID = "0000002";
    s.fallbackAds.androidInterstitialAdUnitID = "Interstitial_Android";
    s.fallbackAds.androidRewardedAdUnitID = "Rewarded_Android";
    s.fallbackAds.iOSInterstitialAdUnitID = "Interstitial_iOS";
    s.fallbackAds.iOSRewardedAdUnitID = "Rewarded_iOS";
    s.amazon.appId = "00000000-0000-0000-0000-000000000001";
    s.amazon.bannerSlotId = "00000000-0000-0000-0000-000000000002";
    s.amazon.interstitialVideoSlotId = "00000000-0000-0000-0000-000000000003";
    s.amazon.rewardedVideoSlotId = "00000000-0000-0000-0000-000000000004";
    s.web.applicationId = "com.example.figura";
    s.web.storePage = "https://play.google.com/store/apps/details";
    s.web.termsOfService = "https://figura.example/terms.html";
    s.web.privacyPolicy = "https://figura.example/policy";
    s.adjustAppToken = "localadjust0";
    s.facebookAppId = "000000000000000";
    // Copied once, after applicationId is set. A file that changes web.applicationId alone leaves
    // this topic at the built-in id, so push.topic has to be given as well.
    s.pushTopic = s.web.applicationId;
    return s;
}

DeploymentSettings DeploymentSettings::Load(const std::filesystem::path& path) {
    // Binary mode hands the bytes to the parser unchanged, without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warn("settings file \"{}\" not found or unreadable; built-in settings used", path.string());
        return Defaults();
    }
    std::stringstream text;
    text << in.rdbuf();
    // An empty file also ends up here: its empty text is not valid JSON, so Parse logs that and
    // returns the defaults.
    return Parse(text.str(), path.string());
}

DeploymentSettings DeploymentSettings::Parse(std::string_view text, std::string_view origin) {
    DeploymentSettings s = Defaults();
    // The false argument turns off exceptions: a syntax error yields a discarded value, tested
    // next.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warn("settings \"{}\": not a JSON object; built-in settings used", origin);
        return s;
    }
    // These pointers lead into s, so reading a value through a row writes straight into the record
    // that is returned.
    const auto entries = Entries(s);
    for (const auto& [section, body] : j.items()) {
        // The top-level version is a number outside any section, unlike the text key max.version.
        // Leaving it out gives no warning.
        if (section == "version") {
            if (!body.is_number_integer() || body.get<long long>() != 1)
                Log::Warn("settings \"{}\": version should be 1; read anyway", origin);
            continue;
        }
        if (!body.is_object()) {
            Log::Warn("settings \"{}\": \"{}\" should be an object; its defaults kept", origin, section);
            continue;
        }
        for (const auto& [name, value] : body.items()) {
            const Entry* entry = nullptr;
            // Both names must match, since key names repeat between sections: allowedSchemes
            // exists under web and crossPromotion, appId under amazon and facebook.
            for (const Entry& e : entries)
                if (section == e.section && name == e.name) entry = &e;
            if (!entry) {
                Log::Warn("settings \"{}\": unknown key \"{}.{}\" ignored", origin, section, name);
                continue;
            }
            // Values stay out of these lines: some are service keys.
            if (const char* why = ReadValue(value, *entry))
                Log::Warn("settings \"{}\": \"{}.{}\" {}; default kept", origin, section, name, why);
        }
    }
    // A second set of defaults is needed because s may already be overwritten. The checks below
    // wait until all keys are read, so the order of keys in the file does not affect them.
    const DeploymentSettings defaults = Defaults();
    if (!IsPlainFileName(s.analytics.logFile)) {
        Log::Warn("settings \"{}\": \"analytics.logFile\" should be a plain file name; default kept", origin);
        s.analytics.logFile = defaults.analytics.logFile;
    }
    // ReadValue has already limited this to 0 to 100000000; 0 and 61 get through there and are
    // replaced here.
    if (s.remoteConfig.timeoutSeconds < 1 || s.remoteConfig.timeoutSeconds > 60) {
        Log::Warn("settings \"{}\": \"remoteConfig.timeoutSeconds\" should be 1 to 60; default kept", origin);
        s.remoteConfig.timeoutSeconds = defaults.remoteConfig.timeoutSeconds;
    }
    // Equal limits are allowed. One bad pair resets all four values: adDurationMin 90000 with the
    // default maximum of 86400 also discards banner limits set in the file.
    if (s.remoteBounds.adDurationMin > s.remoteBounds.adDurationMax ||
        s.remoteBounds.bannerRefreshMin > s.remoteBounds.bannerRefreshMax) {
        Log::Warn("settings \"{}\": \"remoteBounds\" has a minimum above its maximum; defaults kept", origin);
        s.remoteBounds = defaults.remoteBounds;
    }
    // The comparison is case-sensitive, so "Watch" is replaced by the default.
    if (s.ads.decision != "watch" && s.ads.decision != "close" && s.ads.decision != "none") {
        Log::Warn("settings \"{}\": \"ads.decision\" should be watch, close or none; default kept", origin);
        s.ads.decision = defaults.ads.decision;
    }
    return s;
}

std::vector<std::string> DeploymentSettings::ConfiguredKeys() const {
    // Entries needs a mutable record, so this const method lists the rows of a copy.
    DeploymentSettings copy = *this;
    std::vector<std::string> keys;
    // Names follow table order. Defaults() gives 24: 25 rows are marked, and admob.testDeviceId is
    // empty.
    for (const Entry& e : Entries(copy))
        if (e.identifier && !std::get<std::string*>(e.field)->empty())
            keys.push_back(std::string(e.section) + "." + e.name);
    return keys;
}

} // namespace figura::sdk

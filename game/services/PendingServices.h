#pragma once

namespace figura::sdk {
class ServiceHub;
}

namespace figura {

/// Stand-ins for the calls Bridge makes into service objects that are not written yet: analytics
/// start-up (ServicesManager). Replace the body with the real call when the service exists.
class PendingServices {
  public:
    /// Until ServicesManager reports its own flag: analytics counts as initialised once the SDK is ready.
    [[nodiscard]] static bool IsFirebaseInitialized(sdk::ServiceHub* hub);
};

} // namespace figura

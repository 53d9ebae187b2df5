#include "game/services/PendingServices.h"

#include "sdk/ServiceHub.h"

namespace figura {

bool PendingServices::IsFirebaseInitialized(sdk::ServiceHub* hub) {
    return hub && hub->Analytics().IsReady();
}

} // namespace figura

#include "game/select/RateController.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"

namespace figura {

using namespace engine;

void RateController::Awake() { ClaimInstance(instance, *this); }

void RateController::OnDestroy() { ReleaseInstance(instance, *this); }

void RateController::CheckRateStatus() {
    Log::Debug("RateController.CheckRateStatus: not built yet");
}

void RateController::RegisterBindings(ComponentBindings<RateController>& b) {
    b.Operation<&RateController::CheckRateStatus>("CheckRateStatus");
}

} // namespace figura

#include "game/show/HintManager.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"

namespace figura {

using namespace engine;

void HintManager::ActivateNextHint() {
    Log::Debug("HintManager.ActivateNextHint: not built yet");
}

void HintManager::CloseActiveHint() {
    Log::Debug("HintManager.CloseActiveHint: not built yet");
}

int HintManager::HintCount() const {
    return static_cast<int>(hints.size());
}

void HintManager::RegisterBindings(ComponentBindings<HintManager>& b) {
    b.Field<&HintManager::hints>("hints")
        .Operation<&HintManager::ActivateNextHint>("ActivateNextHint")
        .Operation<&HintManager::CloseActiveHint>("CloseActiveHint");
}

} // namespace figura

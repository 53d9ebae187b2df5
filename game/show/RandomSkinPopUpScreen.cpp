#include "game/show/RandomSkinPopUpScreen.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"

namespace figura {

using namespace engine;

void RandomSkinPopUpScreen::CheckAndHandleOffer() {
    Log::Debug("RandomSkinPopUpScreen.CheckAndHandleOffer: not built yet");
}

void RandomSkinPopUpScreen::RegisterBindings(ComponentBindings<RandomSkinPopUpScreen>& b) {
    b.Operation<&RandomSkinPopUpScreen::CheckAndHandleOffer>("CheckAndHandleOffer");
}

} // namespace figura

#include "game/show/PlaySingleWinPosAnim.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"

namespace figura {

using namespace engine;

void PlaySingleWinPosAnim::InitSingleWinPosAnim() {
    Log::Debug("PlaySingleWinPosAnim.InitSingleWinPosAnim: not built yet");
}

void PlaySingleWinPosAnim::RegisterBindings(ComponentBindings<PlaySingleWinPosAnim>& b) {
    b.Operation<&PlaySingleWinPosAnim::InitSingleWinPosAnim>("InitSingleWinPosAnim");
}

} // namespace figura

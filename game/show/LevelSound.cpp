#include "game/show/LevelSound.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"

namespace figura {

using namespace engine;

void LevelSound::PlayWinSound() {
    Log::Debug("LevelSound.PlayWinSound: not built yet");
}

void LevelSound::PlayLoseSound() {
    Log::Debug("LevelSound.PlayLoseSound: not built yet");
}

void LevelSound::RegisterBindings(ComponentBindings<LevelSound>& b) {
    b.Field<&LevelSound::winSound>("winSound")
        .Field<&LevelSound::loseSound>("loseSound")
        .Operation<&LevelSound::PlayWinSound>("PlayWinSound")
        .Operation<&LevelSound::PlayLoseSound>("PlayLoseSound");
}

} // namespace figura

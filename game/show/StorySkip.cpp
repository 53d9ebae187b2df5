#include "game/show/StorySkip.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"

namespace figura {

using namespace engine;

void StorySkip::ActivateStorySkipEvent() { Log::Debug("StorySkip.ActivateStorySkipEvent: not built yet"); }

void StorySkip::RegisterBindings(ComponentBindings<StorySkip>& b) {
    b.Operation<&StorySkip::ActivateStorySkipEvent>("ActivateStorySkipEvent");
}

} // namespace figura

#include "game/show/StorySkip.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
#include "game/model/LevelModel.h"
#include "game/model/LevelRecord.h"
#include "game/show/SoundManager.h"

namespace figura {

using namespace engine;

void StorySkip::Awake() {
    FlowModel* flow = FlowModel::Get();
    uiController = flow ? flow->ScreenController() : nullptr;
    soundManager = SoundManager::instance;
}

void StorySkip::ActivateStorySkipEvent() {
    // read again at use: the cached pointers are not owned and the controllers may be gone by now
    FlowModel* flow = FlowModel::Get();
    uiController = flow ? flow->ScreenController() : nullptr;
    soundManager = SoundManager::instance;
    Image* fade = flow ? flow->ScreenFadeImage() : nullptr;
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    ComponentRef<StorySkip> self(this);
    auto behindTheFade = [self] {
        StorySkip* s = self.Get();
        if (!s) return;
        if (SoundManager* sm = SoundManager::instance) sm->StopLevelStartSounds();
        s->OnWithoutIntro.Invoke();
        if (FlowModel* f = FlowModel::Get()) f->EndScreenFade();
    };
    if (!fade || !tweens) {
        behindTheFade();
        return;
    }
    fade->Owner().SetActive(true);
    tweens->Fade(*fade, 1.0f, ShortFadeDuration).SetEase(Ease::Linear).OnComplete(behindTheFade);
}

bool StorySkip::CheckIfLevelVisited(int32_t levelId) { return LevelRecord::Visited(levelId); }

void StorySkip::RegisterBindings(ComponentBindings<StorySkip>& b) {
    b.Field<&StorySkip::OnWithoutIntro>("OnWithoutIntro")
        .Operation<&StorySkip::ActivateStorySkipEvent>("ActivateStorySkipEvent");
}

} // namespace figura

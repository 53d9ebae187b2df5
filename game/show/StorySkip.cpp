#include "game/show/StorySkip.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
#include "game/flow/UIController.h"
#include "game/model/PrefKeys.h"
#include "game/model/PrefsX.h"
#include "game/show/SoundManager.h"

namespace figura {

using namespace engine;

void StorySkip::Awake() {
    uiController = UIController::instance;
    soundManager = SoundManager::instance;
}

void StorySkip::ActivateStorySkipEvent() {
    // read again at use: the cached pointers are not owned and the controllers may be gone by now
    uiController = UIController::instance;
    soundManager = SoundManager::instance;
    UIController* ui = uiController;
    Image* fade = ui ? ui->fadeScreen.Get() : nullptr;
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    ComponentRef<StorySkip> self(this);
    auto behindTheFade = [self] {
        StorySkip* s = self.Get();
        if (!s) return;
        if (SoundManager* sm = SoundManager::instance) sm->StopLevelStartSounds();
        s->OnWithoutIntro.Invoke();
        if (UIController* u = UIController::instance) u->EndFadeScreen();
    };
    if (!fade || !tweens) {
        behindTheFade();
        return;
    }
    fade->Owner().SetActive(true);
    tweens->Fade(*fade, 1.0f, ShortFadeDuration).SetEase(Ease::Linear).OnComplete(behindTheFade);
}

bool StorySkip::CheckIfLevelVisited(int32_t levelId) { return PrefsX::HasKey(PrefKeys::LevelVisited(levelId)); }

void StorySkip::RegisterBindings(ComponentBindings<StorySkip>& b) {
    b.Field<&StorySkip::OnWithoutIntro>("OnWithoutIntro")
        .Operation<&StorySkip::ActivateStorySkipEvent>("ActivateStorySkipEvent");
}

} // namespace figura

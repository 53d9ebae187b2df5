/*
 * Sends the win and lose clips through one checked path to a single audio source, so the clip
 * asked for last is the one the source holds.
 */
#include "game/show/LevelSound.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/audio/AudioSource.h"
#include "game/show/SoundManager.h"

namespace figura {

using namespace engine;

void LevelSound::Start() { audioSource = GetComponent<AudioSource>(); }

void LevelSound::PlayOnLevelSource(const AudioClipPtr& clip) {
    const SoundManager* sm = SoundManager::instance;
    if (!sm || !sm->soundEnable || !clip) return;
    // Covers a sound asked for before `Start` has run, or a source that was not there at that
    // time. If there is still none, the call does nothing.
    if (!audioSource) audioSource = GetComponent<AudioSource>();
    AudioSource* src = audioSource.Get();
    if (!src) return;
    src->clip = clip;
    src->Play();
}

void LevelSound::PlayWinSound() { PlayOnLevelSource(winSound); }

void LevelSound::PlayLoseSound() { PlayOnLevelSource(loseSound); }

void LevelSound::RegisterBindings(ComponentBindings<LevelSound>& b) {
    b.Field<&LevelSound::winSound>("winSound")
        .Field<&LevelSound::loseSound>("loseSound")
        .State<&LevelSound::audioSource>("audioSource")
        .Operation<&LevelSound::PlayWinSound>("PlayWinSound")
        .Operation<&LevelSound::PlayLoseSound>("PlayLoseSound");
}

} // namespace figura

#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <vector>

namespace figura {

namespace engine {
class AudioSource;
template <class T> class ComponentBindings;
} // namespace engine

/// The one audio controller: music playlists, effects, jingles, chapter clips, laughs and the two switches.
/// Until the sound issue lands its operations only log the call and keep the switches.
class SoundManager final : public engine::Component {
public:
    static inline SoundManager* instance = nullptr; ///< non-owning

    std::vector<engine::AudioClipPtr> listMusicGamePlay;
    std::vector<engine::AudioClipPtr> listMusicMainMenu;
    std::vector<engine::AudioClipPtr> listMusicSelectLevel;
    std::vector<engine::AudioClipPtr> listDialogWin;
    std::vector<engine::AudioClipPtr> listDialogLose;
    engine::ComponentRef<engine::AudioSource> audioSource;
    engine::ComponentRef<engine::AudioSource> backgroundSound;
    engine::ComponentRef<engine::AudioSource> nextPageLevelAudioSource;
    engine::AudioClipPtr mainButton;
    engine::AudioClipPtr hintButton;
    engine::AudioClipPtr playButton;
    engine::AudioClipPtr choiceLevel;
    engine::AudioClipPtr settingOpenButton;
    engine::AudioClipPtr settingCloseButton;
    engine::AudioClipPtr itemShopBuyButton;
    engine::AudioClipPtr getFreeSkinButton;
    std::vector<engine::AudioClipPtr> winSound;
    std::vector<engine::AudioClipPtr> loseSound;
    engine::AudioClipPtr changePose;
    engine::AudioClipPtr correctPosDrop;
    engine::AudioClipPtr specialSpotClickSound;
    std::vector<engine::AudioClipPtr> wrongPosDropHolderList;
    std::vector<engine::AudioClipPtr> levelLaughSongsHolderList;
    std::vector<engine::AudioClipPtr> levelLoseholderList;
    std::vector<engine::AudioClipPtr> levelStartholderList;
    std::vector<engine::AudioClipPtr> levelAdsLaughSounds;
    std::vector<engine::AudioClipPtr> wrongPosGirlDropHolderList;
    float volSound = 1.0f;
    bool soundEnable = true;
    bool musicEnable = true;
    bool haveSound = true;
    int lastPlayedIndex = -1;
    bool isPlaying = false;

    void Awake() override;
    void OnDestroy() override;

    [[nodiscard]] bool SoundEnable() const { return soundEnable; }
    void SetSoundEnable(bool on);
    [[nodiscard]] bool MusicEnable() const { return musicEnable; }
    void SetMusicEnable(bool on);

    void PlayAudioClip(const engine::AudioClipPtr& audio);
    void PlayRandomAudioClip(const std::vector<engine::AudioClipPtr>& listAudioClip);
    void PlaySoundWin();
    void PlaySoundLose();
    void PlayWin();
    void PlayLose();
    void PlayBackgroundSound(const std::vector<engine::AudioClipPtr>& listBg);
    void StopBackgroundSound();
    void UpdateSoundBG();
    void ControlBGM();
    void SoundBackground();
    void UpdateVolume();
    void PlayNextPageLevel();
    void PlayLevelStartSounds();
    void StopLevelStartSounds();
    void PlayLoseLevelSound();
    void PlayListWinLaughSounds();
    void PlayAudioClipLevel(const engine::AudioClipPtr& clip);
    void PlayNextAudioClipInLoop(const std::vector<engine::AudioClipPtr>& clipList);

    static void RegisterBindings(engine::ComponentBindings<SoundManager>& b);
};

} // namespace figura

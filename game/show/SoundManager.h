#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <functional>
#include <vector>

namespace figura {

namespace engine {
class AudioSource;
template <class T> class ComponentBindings;
} // namespace engine

/// The one audio controller: music playlists with a fade between clips, effects as one-shots on one source,
/// jingles with a dip of the music under them, chapter start and lose clips, a win laugh per level and the
/// two player switches (persisted as "SoundKey" / "MusicKey"). Every clip is configured on the object; other
/// code asks for them through `instance`. Main thread only.
class SoundManager final : public engine::Component {
public:
    static inline SoundManager* instance = nullptr; ///< non-owning

    std::vector<engine::AudioClipPtr> listMusicGamePlay;
    std::vector<engine::AudioClipPtr> listMusicMainMenu;
    std::vector<engine::AudioClipPtr> listMusicSelectLevel;
    std::vector<engine::AudioClipPtr> listDialogWin;
    std::vector<engine::AudioClipPtr> listDialogLose;
    /// Effects: every effect is a one-shot here, so they overlap.
    engine::ComponentRef<engine::AudioSource> audioSource;
    /// Music; whether it loops is configured on the source.
    engine::ComponentRef<engine::AudioSource> backgroundSound;
    /// Page-turn of the level list, with its own configured clip.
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
    /// Entry n - 1 is the win laugh of level n.
    std::vector<engine::AudioClipPtr> levelLaughSongsHolderList;
    /// One clip per chapter of ten levels (entry 0: levels 1..10).
    std::vector<engine::AudioClipPtr> levelLoseholderList;
    /// One clip per chapter, played when its first level starts.
    std::vector<engine::AudioClipPtr> levelStartholderList;
    /// Only entry 0 is used (the advertisement variant of level 52).
    std::vector<engine::AudioClipPtr> levelAdsLaughSounds;
    std::vector<engine::AudioClipPtr> wrongPosGirlDropHolderList;
    /// Volume factor of effects and music; 1 from Start on.
    float volSound = 1.0f;
    bool soundEnable = true;
    bool musicEnable = true;
    /// Master switch (configured): false silences effects and music.
    bool haveSound = true;
    int lastPlayedIndex = -1;
    /// A chapter lose clip started less than 5 s ago.
    bool isPlaying = false;
    /// Transient source of the current chapter clip; none when no clip plays.
    engine::ComponentRef<engine::AudioSource> levelStartAudioSource;
    /// The running music fade; stale when none runs.
    engine::RoutineHandle coFadeBackgroundSound;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    [[nodiscard]] bool SoundEnable() const { return soundEnable; }
    /// Stores the switch and persists it ("SoundKey").
    void SetSoundEnable(bool on);
    [[nodiscard]] bool MusicEnable() const { return musicEnable; }
    /// Stores the switch and persists it ("MusicKey").
    void SetMusicEnable(bool on);

    void PlayAudioClip(const engine::AudioClipPtr& audio);
    void PlayRandomAudioClip(const std::vector<engine::AudioClipPtr>& listAudioClip);
    void PlaySoundWin();
    void PlaySoundLose();
    void PlayWin();
    void PlayLose();
    void PlayBackgroundSound(const std::vector<engine::AudioClipPtr>& listBg);
    /// One of the manager's playlists, when there is a manager.
    static void PlayMusicList(std::vector<engine::AudioClipPtr> SoundManager::*list);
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
    /// Waits `timeDelay` seconds, then PlayAudioClip(audio).
    void PlaySoundDelay(float timeDelay, engine::AudioClipPtr audio);

    /// Fades the source out over duration / 2 (from volSound), runs `callback`, fades it in over the other
    /// half and ends at full volume.
    engine::Routine IEFadeInSound(engine::ComponentRef<engine::AudioSource> source, float duration,
                                  std::function<void()> callback);
    /// The music from volSound to 0 over 1 s.
    engine::Routine VolumeDown();
    /// The music from 0 to volSound over 1 s.
    engine::Routine VolumeUp();

    static void RegisterBindings(engine::ComponentBindings<SoundManager>& b);

private:
    /// A uniform pick, or null (one log line naming `what`) for an empty list.
    engine::AudioClipPtr Pick(const std::vector<engine::AudioClipPtr>& list, const char* what);
    engine::Routine IELevelClipEnd(engine::ComponentRef<engine::AudioSource> source, double seconds);
    engine::Routine IEPlaySoundDelay(float timeDelay, engine::AudioClipPtr audio);
    engine::Routine IEClearIsPlaying();

    engine::RoutineHandle levelClipRoutine;
    engine::RoutineHandle isPlayingRoutine;
};

} // namespace figura

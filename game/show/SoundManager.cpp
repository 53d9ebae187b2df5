#include "game/show/SoundManager.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"
#include "game/flow/SectionSettings.h"

namespace figura {

using namespace engine;

namespace {
void Pending(const char* op) { Log::Debug("SoundManager.{}: music and effects come with the sound manager", op); }
} // namespace

void SoundManager::Awake() {
    ClaimInstance(instance, *this);
    soundEnable = SectionSettings::SoundEnable();
    musicEnable = SectionSettings::MusicEnable();
}

void SoundManager::OnDestroy() { ReleaseInstance(instance, *this); }

void SoundManager::SetSoundEnable(bool on) {
    soundEnable = on;
    SectionSettings::SetSoundEnable(on);
}

void SoundManager::SetMusicEnable(bool on) {
    musicEnable = on;
    SectionSettings::SetMusicEnable(on);
}

void SoundManager::PlayAudioClip(const AudioClipPtr&) { Pending("PlayAudioClip"); }
void SoundManager::PlayRandomAudioClip(const std::vector<AudioClipPtr>&) { Pending("PlayRandomAudioClip"); }
void SoundManager::PlaySoundWin() { Pending("PlaySoundWin"); }
void SoundManager::PlaySoundLose() { Pending("PlaySoundLose"); }
void SoundManager::PlayWin() { Pending("PlayWin"); }
void SoundManager::PlayLose() { Pending("PlayLose"); }
void SoundManager::PlayBackgroundSound(const std::vector<AudioClipPtr>&) { Pending("PlayBackgroundSound"); }
void SoundManager::StopBackgroundSound() { Pending("StopBackgroundSound"); }
void SoundManager::UpdateSoundBG() { Pending("UpdateSoundBG"); }
void SoundManager::ControlBGM() { Pending("ControlBGM"); }
void SoundManager::SoundBackground() { Pending("SoundBackground"); }
void SoundManager::UpdateVolume() { volSound = 1.0f; }
void SoundManager::PlayNextPageLevel() { Pending("PlayNextPageLevel"); }
void SoundManager::PlayLevelStartSounds() { Pending("PlayLevelStartSounds"); }
void SoundManager::StopLevelStartSounds() { Pending("StopLevelStartSounds"); }
void SoundManager::PlayLoseLevelSound() { Pending("PlayLoseLevelSound"); }
void SoundManager::PlayListWinLaughSounds() { Pending("PlayListWinLaughSounds"); }
void SoundManager::PlayAudioClipLevel(const AudioClipPtr&) { Pending("PlayAudioClipLevel"); }
void SoundManager::PlayNextAudioClipInLoop(const std::vector<AudioClipPtr>&) { Pending("PlayNextAudioClipInLoop"); }

void SoundManager::RegisterBindings(ComponentBindings<SoundManager>& b) {
    b.Field<&SoundManager::listMusicGamePlay>("listMusicGamePlay")
        .Field<&SoundManager::listMusicMainMenu>("listMusicMainMenu")
        .Field<&SoundManager::listMusicSelectLevel>("listMusicSelectLevel")
        .Field<&SoundManager::listDialogWin>("listDialogWin")
        .Field<&SoundManager::listDialogLose>("listDialogLose")
        .Field<&SoundManager::audioSource>("audioSource")
        .Field<&SoundManager::backgroundSound>("backgroundSound")
        .Field<&SoundManager::nextPageLevelAudioSource>("nextPageLevelAudioSource")
        .Field<&SoundManager::mainButton>("mainButton")
        .Field<&SoundManager::hintButton>("hintButton")
        .Field<&SoundManager::playButton>("playButton")
        .Field<&SoundManager::choiceLevel>("choiceLevel")
        .Field<&SoundManager::settingOpenButton>("settingOpenButton")
        .Field<&SoundManager::settingCloseButton>("settingCloseButton")
        .Field<&SoundManager::itemShopBuyButton>("itemShopBuyButton")
        .Field<&SoundManager::getFreeSkinButton>("getFreeSkinButton")
        .Field<&SoundManager::winSound>("winSound")
        .Field<&SoundManager::loseSound>("loseSound")
        .Field<&SoundManager::changePose>("changePose")
        .Field<&SoundManager::correctPosDrop>("correctPosDrop")
        .Field<&SoundManager::specialSpotClickSound>("specialSpotClickSound")
        .Field<&SoundManager::wrongPosDropHolderList>("wrongPosDropHolderList")
        .Field<&SoundManager::levelLaughSongsHolderList>("levelLaughSongsHolderList")
        .Field<&SoundManager::levelLoseholderList>("levelLoseholderList")
        .Field<&SoundManager::levelStartholderList>("levelStartholderList")
        .Field<&SoundManager::levelAdsLaughSounds>("levelAdsLaughSounds")
        .Field<&SoundManager::wrongPosGirlDropHolderList>("wrongPosGirlDropHolderList")
        .Field<&SoundManager::haveSound>("haveSound")
        .State<&SoundManager::volSound>("volSound")
        .State<&SoundManager::soundEnable>("soundEnable")
        .State<&SoundManager::musicEnable>("musicEnable")
        .State<&SoundManager::lastPlayedIndex>("lastPlayedIndex")
        .State<&SoundManager::isPlaying>("isPlaying")
        .Operation<&SoundManager::PlaySoundWin>("PlaySoundWin")
        .Operation<&SoundManager::PlaySoundLose>("PlaySoundLose")
        .Operation<&SoundManager::PlayWin>("PlayWin")
        .Operation<&SoundManager::PlayLose>("PlayLose")
        .Operation<&SoundManager::StopBackgroundSound>("StopBackgroundSound")
        .Operation<&SoundManager::UpdateSoundBG>("UpdateSoundBG")
        .Operation<&SoundManager::ControlBGM>("ControlBGM")
        .Operation<&SoundManager::UpdateVolume>("UpdateVolume")
        .Operation<&SoundManager::PlayNextPageLevel>("PlayNextPageLevel")
        .Operation<&SoundManager::PlayLevelStartSounds>("PlayLevelStartSounds")
        .Operation<&SoundManager::StopLevelStartSounds>("StopLevelStartSounds")
        .Operation<&SoundManager::PlayLoseLevelSound>("PlayLoseLevelSound")
        .Operation<&SoundManager::PlayListWinLaughSounds>("PlayListWinLaughSounds");
}

} // namespace figura

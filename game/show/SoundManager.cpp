// Music changes fade the playing clip out for half the time, pick again and fade in for the other half; a
// new change cancels the running fade and starts over from volSound. Jingles dip the music for three
// seconds on two routines nobody cancels. Chapter clips play on a transient source destroyed when the clip
// has run its length; its routine is cancelled when the source is stopped early, so it is never destroyed
// twice.
#include "game/show/SoundManager.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/model/LevelModel.h"
#include "game/model/SectionSettings.h"
#include "game/model/SoundCue.h"
#include "game/model/TaskUtil.h"

#include <algorithm>

namespace figura {

using namespace engine;

namespace {

// Covers both halves: one second down and one second up.
constexpr float MUSIC_FADE_SECONDS = 2.0f;
constexpr float DIP_SECONDS = 1.0f;
// Counted from the start of the dip, not from its end: the music falls during the first second,
// stays silent for two, and is back at full volume after about four.
constexpr float DIP_HOLD_SECONDS = 3.0f;
// A fixed time, independent of how long the lose clip really is.
constexpr float LOSE_CLIP_GUARD_SECONDS = 5.0f;

// Level sounds ask this first, so they stay silent while no game controller exists.
bool HasController() {
    const FlowModel* flow = FlowModel::Get();
    return flow && flow->Controller();
}

bool IsAdsLevel() {
    const LevelModel* level = LevelModel::Running();
    return level && level->Type() == LevelType::AdsLevel;
}

// the cue reads the live manager: none, none plays
void PlayCue(SoundCue cue) {
    SoundManager* sm = SoundManager::instance;
    if (!sm) return;
    switch (cue) {
    case SoundCue::ChangePose: sm->PlayAudioClip(sm->changePose); break;
    case SoundCue::WrongDrop: sm->PlayRandomAudioClip(sm->wrongPosDropHolderList); break;
    case SoundCue::WrongDropGirl: sm->PlayRandomAudioClip(sm->wrongPosGirlDropHolderList); break;
    case SoundCue::CorrectDrop: sm->PlayAudioClip(sm->correctPosDrop); break;
    case SoundCue::SpecialSpotClick: sm->PlayAudioClip(sm->specialSpotClickSound); break;
    case SoundCue::MainButton: sm->PlayAudioClip(sm->mainButton); break;
    // The page sound has its own source and does not go through PlayAudioClip.
    case SoundCue::NextPage: sm->PlayNextPageLevel(); break;
    }
}

} // namespace

void SoundManager::Awake() {
    // PlayCue is a free function that looks up the live manager at each call, so it does not
    // matter that a manager about to be rejected installs it too.
    SoundCues::Install(&PlayCue);
    if (!ClaimInstance(instance, *this)) {
        // A rejected manager leaves before reading the settings, and the first one carries on.
        GetScene().Destroy(Owner());
        return;
    }
    soundEnable = SectionSettings::SoundEnable();
    musicEnable = SectionSettings::MusicEnable();
}

void SoundManager::Start() {
    // The level is set first because SoundBackground copies it to the music source.
    volSound = 1.0f;
    SoundBackground();
}

void SoundManager::OnDestroy() { ReleaseInstance(instance, *this); }

void SoundManager::SetSoundEnable(bool on) {
    // The member is what playback checks and the setting is what the next Awake reads, so both
    // must change together.
    soundEnable = on;
    SectionSettings::SetSoundEnable(on);
}

void SoundManager::SetMusicEnable(bool on) {
    // Changes the switch only. Music already playing goes on until UpdateSoundBG starts or stops
    // it accordingly.
    musicEnable = on;
    SectionSettings::SetMusicEnable(on);
}

AudioClipPtr SoundManager::Pick(const std::vector<AudioClipPtr>& list, const char* what) {
    if (list.empty()) {
        Log::Warn("SoundManager: {} list is empty; nothing plays", what);
        return nullptr;
    }
    // The upper bound is exclusive, so three clips give index 0, 1 or 2. The chosen entry may
    // itself be null.
    return list[static_cast<size_t>(GetScene().random.Range(0, static_cast<int>(list.size())))];
}

void SoundManager::PlayAudioClip(const AudioClipPtr& audio) {
    // Effects depend on haveSound and soundEnable, music on haveSound and musicEnable, so a player
    // can turn off either one alone. A null clip, such as Pick returns for an empty list, ends
    // here.
    if (!haveSound || !soundEnable || !audio) return;
    if (AudioSource* src = audioSource.Get()) src->PlayOneShot(audio, volSound);
}

void SoundManager::PlayRandomAudioClip(const std::vector<AudioClipPtr>& listAudioClip) {
    // Tested here as well as in PlayAudioClip, so that with the sound off no random number is
    // drawn and an empty list logs no warning.
    if (!haveSound || !soundEnable) return;
    PlayAudioClip(Pick(listAudioClip, "effect"));
}

void SoundManager::PlaySoundWin() { PlayRandomAudioClip(winSound); }
void SoundManager::PlaySoundLose() { PlayRandomAudioClip(loseSound); }

void SoundManager::PlayWin() {
    // The music is dipped so that the dialogue can be heard over it.
    ControlBGM();
    PlayRandomAudioClip(listDialogWin);
}

void SoundManager::PlayLose() {
    ControlBGM();
    PlayRandomAudioClip(listDialogLose);
}

// Taking a pointer to member lets callers name a list without holding a manager; with no live
// instance the call does nothing.
void SoundManager::PlayMusicList(std::vector<AudioClipPtr> SoundManager::*list) {
    if (SoundManager* sm = instance) sm->PlayBackgroundSound(sm->*list);
}

void SoundManager::PlayBackgroundSound(const std::vector<AudioClipPtr>& listBg) {
    if (!haveSound || !musicEnable) return;
    AudioSource* music = backgroundSound.Get();
    if (!music) return;
    if (listBg.empty()) {
        Log::Warn("SoundManager: music list is empty; the music stays as it is");
        return;
    }
    // With nothing to fade out, the first clip starts at once at the source's present volume.
    if (!music->clip) {
        music->clip = Pick(listBg, "music");
        music->Play();
        return;
    }
    // Two fades would both write the volume each frame. Cancelling one before its midpoint also
    // drops its pending clip change, so the latest request wins.
    StopRoutine(coFadeBackgroundSound);
    // the pick is made when the fade-out ends
    std::vector<AudioClipPtr> picked = listBg;
    ComponentRef<AudioSource> ref(music);
    coFadeBackgroundSound = StartRoutine(IEFadeInSound(ref, MUSIC_FADE_SECONDS, [this, ref, picked] {
        if (AudioSource* m = ref.Get()) {
            m->clip = Pick(picked, "music");
            m->Play();
        }
    }));
}

void SoundManager::StopBackgroundSound() {
    AudioSource* music = backgroundSound.Get();
    if (!music) return;
    StopRoutine(coFadeBackgroundSound);
    ComponentRef<AudioSource> ref(music);
    // Uses the same fade as a music change. The callback stops the source at the silent midpoint,
    // and the second half then raises the volume of a silent source, ready for the next clip,
    // which starts without a fade because the clip is null.
    coFadeBackgroundSound = StartRoutine(IEFadeInSound(ref, MUSIC_FADE_SECONDS, [ref] {
        if (AudioSource* m = ref.Get()) {
            m->Stop();
            m->clip = nullptr;
        }
    }));
}

void SoundManager::UpdateSoundBG() {
    if (!haveSound) return;
    // Turning the music on picks from the main menu list, whichever list played before.
    if (musicEnable) PlayBackgroundSound(listMusicMainMenu);
    else StopBackgroundSound();
}

void SoundManager::ControlBGM() {
    // The rise is scheduled now and not chained to the fall, so it comes even if the fall ends
    // early or late.
    StartRoutine(VolumeDown());
    TaskUtil::Delay(
        *this, [this] { StartRoutine(VolumeUp()); }, DIP_HOLD_SECONDS);
}

void SoundManager::SoundBackground() {
    if (AudioSource* music = backgroundSound.Get()) music->volume = volSound;
}

void SoundManager::UpdateVolume() {
    volSound = 1.0f;
    SoundBackground();
}

void SoundManager::PlayNextPageLevel() {
    if (!soundEnable) return;
    AudioSource* page = nextPageLevelAudioSource.Get();
    // Quick page turns let the running sound finish and do not restart it.
    if (page && !page->IsPlaying()) page->Play();
}

void SoundManager::PlayLevelStartSounds() {
    // A level clip that is still running blocks a new one. PlayLoseLevelSound shares this source
    // reference, so a lose clip blocks it too.
    if (!HasController() || IsAdsLevel() || levelStartAudioSource) return;
    const int id = LevelModel::Number();
    int entry = -1;
    // Only the first level of each ten has a start clip: level 1 gives entry 0, level 11 entry 1
    // and level 21 entry 2, while level 5 leaves -1 and plays nothing.
    if (id == 1) entry = 0;
    else if (id > 1 && (id - 1) % 10 == 0) entry = (id - 1) / 10;
    if (entry < 0 || entry >= static_cast<int>(levelStartholderList.size())) return;
    PlayAudioClipLevel(levelStartholderList[static_cast<size_t>(entry)]);
}

void SoundManager::StopLevelStartSounds() {
    AudioSource* src = levelStartAudioSource.Get();
    if (!src) return;
    // The end routine must be stopped before the source is destroyed here. As the reference is
    // shared, this also cuts off a running lose clip.
    StopRoutine(levelClipRoutine);
    src->Stop();
    GetScene().Destroy(*src);
    levelStartAudioSource = {};
}

void SoundManager::PlayLoseLevelSound() {
    // Repeated losses within the guard time are ignored, so their clips do not pile up.
    if (isPlaying) return;
    if (!HasController()) return;
    // Ten levels share one clip: levels 1 to 10 give index 0, level 11 and level 20 both give 1.
    // Past the end of the list nothing plays.
    const int index = (LevelModel::Number() - 1) / 10;
    if (index < 0 || index >= static_cast<int>(levelLoseholderList.size())) return;
    // the guard is set only when a clip really starts, or a short list would silence every later loss
    isPlaying = true;
    PlayAudioClipLevel(levelLoseholderList[static_cast<size_t>(index)]);
    Log::Info("PlayLoseLevelSound {}-{}", index * 10 + 1, index * 10 + 10);
    StopRoutine(isPlayingRoutine);
    isPlayingRoutine = StartRoutine(IEClearIsPlaying());
}

Routine SoundManager::IEClearIsPlaying() {
    co_await WaitForSeconds(LOSE_CLIP_GUARD_SECONDS);
    isPlaying = false;
}

void SoundManager::PlayListWinLaughSounds() {
    if (!HasController()) return;
    const int id = LevelModel::Number();
    const int count = static_cast<int>(levelLaughSongsHolderList.size());
    // Entries go by level, level 1 using entry 0. A level beyond the list plays nothing, and this
    // test comes before the special cases below, so they do not apply to it either.
    if (id < 1 || id > count) {
        Log::Info("Current level is not mapped to any index.");
        return;
    }
    int index = id - 1;
    if (index < 0 || index >= count) {
        Log::Info("Index out of range for current level.");
        return;
    }
    // On the final level the last entry is used, even if the list is longer than the number of
    // levels.
    if (SectionSettings::CurrentLevel() == SectionSettings::TotalLevel && id == SectionSettings::TotalLevel)
        index = count - 1;
    const bool adsLevel = IsAdsLevel();
    if (id == 52 && adsLevel) {
        if (!levelAdsLaughSounds.empty() && levelAdsLaughSounds[0]) {
            PlayAudioClip(levelAdsLaughSounds[0]);
            Log::Info("{}", levelAdsLaughSounds[0]->Name());
        }
    }
    // Entry 45 is the 46th clip, so the list must hold more than 45. It replaces the level's own
    // laugh, hence the return.
    if (SectionSettings::BiggestPlayLevel() == 45 && adsLevel && count > 45) {
        const AudioClipPtr& laugh = levelLaughSongsHolderList[45];
        PlayAudioClip(laugh);
        Log::Info("{}", laugh ? laugh->Name() : std::string("(none)"));
        return;
    }
    PlayAudioClip(levelLaughSongsHolderList[static_cast<size_t>(index)]);
}

void SoundManager::PlayAudioClipLevel(const AudioClipPtr& clip) {
    if (!clip) return;
    // Each level clip gets a fresh source on the manager's object, which can be stopped by itself
    // without touching the effects or the music.
    AudioSource& src = Owner().AddComponent<AudioSource>();
    src.playOnAwake = false;
    src.clip = clip;
    src.Play();
    // A later clip takes over this reference while an earlier one may still be playing; the
    // earlier source is then ended by its own routine.
    levelStartAudioSource = &src;
    levelClipRoutine = StartRoutine(IELevelClipEnd(ComponentRef<AudioSource>(&src), clip->Length()));
}

Routine SoundManager::IELevelClipEnd(ComponentRef<AudioSource> source, double seconds) {
    co_await WaitForSeconds(static_cast<float>(seconds));
    if (AudioSource* src = source.Get()) GetScene().Destroy(*src);
    // The reference may already belong to a newer clip, so it is cleared only if it still means
    // the source that has just ended.
    if (levelStartAudioSource == source) levelStartAudioSource = {};
}

void SoundManager::PlayNextAudioClipInLoop(const std::vector<AudioClipPtr>& clipList) {
    if (clipList.empty()) {
        Log::Warn("Clip list is null or empty.");
        return;
    }
    // Steps through the list in turn and wraps around: with three clips, index 2 is followed by 0.
    // A negative index counts as -1, so the first call plays entry 0. The position is shared
    // between lists, and the remainder keeps it in range when the next list is shorter.
    lastPlayedIndex = (std::max(lastPlayedIndex, -1) + 1) % static_cast<int>(clipList.size());
    const AudioClipPtr& clip = clipList[static_cast<size_t>(lastPlayedIndex)];
    // The index has already moved on, so a null entry costs one call and the next call tries the
    // entry after it.
    if (!clip) {
        Log::Warn("Next audio clip to play is null.");
        return;
    }
    // a one-shot at the origin, which the engine forgets when it ends
    GameObject& holder = GetScene().CreateObject("One shot audio");
    AudioSource& src = holder.AddComponent<AudioSource>();
    src.playOnAwake = false;
    src.clip = clip;
    // The source is fully set up before the object wakes, and playback starts only after that.
    GetScene().Awaken(holder);
    src.Play();
    ObjectRef ref(&holder);
    TaskUtil::Delay(
        *this,
        [this, ref] {
            // The holder may have been destroyed before the delay ran out, so it is looked up
            // again.
            if (GameObject* o = ref.Get()) GetScene().Destroy(*o);
        },
        static_cast<float>(clip->Length()));
}

void SoundManager::PlaySoundDelay(float timeDelay, AudioClipPtr audio) {
    // The clip is owned by the routine, since the caller's copy may be gone when the delay ends.
    StartRoutine(IEPlaySoundDelay(timeDelay, std::move(audio)));
}

Routine SoundManager::IEPlaySoundDelay(float timeDelay, AudioClipPtr audio) {
    co_await WaitForSeconds(timeDelay);
    // The sound switches are checked now, not at the request, so sound turned off during the delay
    // stays off.
    PlayAudioClip(audio);
}

// Fades out, runs the callback at silence, then fades in. With a duration of 2 each half lasts one
// second: 0.25 seconds into the first half the volume is 0.75 of volSound, and 0.25 seconds into
// the second half it is 0.25 of it.
Routine SoundManager::IEFadeInSound(ComponentRef<AudioSource> source, float duration, std::function<void()> callback) {
    const float half = duration * 0.5f;
    float t = 0.0f;
    do {
        AudioSource* src = source.Get();
        // The source is resolved again on each frame; if it has gone, the routine ends and the
        // callback is not run.
        if (!src) co_return;
        t += DeltaTime();
        // A half of zero length counts as complete, which avoids a division by zero. The clamp
        // keeps a long last frame, say t = 1.03, from pushing the volume below 0.
        src->volume = volSound * (1.0f - std::clamp(half > 0.0f ? t / half : 1.0f, 0.0f, 1.0f));
        co_await NextFrame();
    } while (t < half);
    if (AudioSource* src = source.Get()) src->volume = 0.0f;
    // At this point the clip can be changed or stopped without an audible cut.
    if (callback) callback();
    t = 0.0f;
    do {
        AudioSource* src = source.Get();
        if (!src) co_return;
        t += DeltaTime();
        src->volume = std::clamp(half > 0.0f ? t / half : 1.0f, 0.0f, 1.0f) * volSound;
        co_await NextFrame();
    } while (t < half);
    if (AudioSource* src = source.Get()) src->volume = 1.0f;
}

// Starts from volSound, not from the source's present volume. A missing source skips the write,
// but the routine still runs its full second.
Routine SoundManager::VolumeDown() {
    float t = 0.0f;
    while (t < DIP_SECONDS) {
        t += DeltaTime();
        if (AudioSource* music = backgroundSound.Get())
            music->volume = volSound * (1.0f - std::clamp(t / DIP_SECONDS, 0.0f, 1.0f));
        co_await NextFrame();
    }
}

// The counterpart of VolumeDown: it begins near 0 and its last pass leaves the volume at volSound.
Routine SoundManager::VolumeUp() {
    float t = 0.0f;
    while (t < DIP_SECONDS) {
        t += DeltaTime();
        if (AudioSource* music = backgroundSound.Get())
            music->volume = volSound * std::clamp(t / DIP_SECONDS, 0.0f, 1.0f);
        co_await NextFrame();
    }
}

// The operations bound here all take no arguments; methods that need a clip, a list or a switch
// value are left to C++ callers.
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
        .Operation<&SoundManager::SoundBackground>("SoundBackground")
        .Operation<&SoundManager::UpdateVolume>("UpdateVolume")
        .Operation<&SoundManager::PlayNextPageLevel>("PlayNextPageLevel")
        .Operation<&SoundManager::PlayLevelStartSounds>("PlayLevelStartSounds")
        .Operation<&SoundManager::StopLevelStartSounds>("StopLevelStartSounds")
        .Operation<&SoundManager::PlayLoseLevelSound>("PlayLoseLevelSound")
        .Operation<&SoundManager::PlayListWinLaughSounds>("PlayListWinLaughSounds");
}

} // namespace figura

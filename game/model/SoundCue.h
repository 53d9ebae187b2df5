#pragma once

namespace figura {

/// The effect sounds the parts below the show ask for; the sound manager knows the clips.
enum class SoundCue {
    ChangePose,
    WrongDrop,
    WrongDropGirl,
    CorrectDrop,
    SpecialSpotClick,
    MainButton,
    NextPage,
};

/// Where a cue goes: the sound manager installs its player when it wakes. Without one a cue plays nothing.
class SoundCues {
public:
    using Player = void (*)(SoundCue);
    static void Install(Player p) { player = p; }
    static void Play(SoundCue cue) {
        if (player) player(cue);
    }

private:
    static inline Player player = nullptr;
};

} // namespace figura

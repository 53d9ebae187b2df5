#pragma once

#include "app/Driver.h"
#include "engine/core/Math.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace figura {

class CharController;
class GameApp;
class Level;
class LevelAction;

/// `figura --autoplay LEVELS`: plays levels the way a player does, through pointer events only: press near a
/// character's grab point, tap it in its change zone until it shows a winning pose, drag it in small steps
/// to its settle point and release. Every level whose number is a multiple of WRONG_DROP_EVERY first gets
/// one deliberate wrong drop that costs a life (the next level of the run when that one has no place for
/// it). Everything it needs comes from the loaded level's components at run time. Frames and pointer events
/// go through the automation driver (fixed steps headless); the stand-in ad stage is told to have no ads,
/// so no full-screen advertisement swallows the presses. Main thread only.
class Autoplay {
public:
    /// Which resource of a level number is played.
    enum class Variant { Level, Ads, NoIntro };

    struct LevelResult {
        int level = 0;
        Variant variant = Variant::Level;
        bool won = false;
        /// Game seconds from the load to the win screen, or to giving up.
        double seconds = 0.0;
        /// Deliberate wrong drops made (each cost a life).
        int wrongDrops = 0;
        /// An advertisement variant entered through the level's bonus spot.
        bool throughSpot = false;
        /// Why the level was not won; empty when it was.
        std::string reason;
    };

    /// Game seconds one level may take before it counts as not won.
    static constexpr double MAX_LEVEL_SECONDS = 60.0;
    /// Levels whose number is a multiple of this get one deliberate wrong drop before the win (or the next
    /// level played, when that one has no place for it).
    static constexpr int WRONG_DROP_EVERY = 7;

    /// "1-70", "5", "1,3,10-12": the levels in the order given, each in 1..70. Null with `error` set on
    /// anything else (empty parts, reversed ranges, other characters).
    static std::optional<std::vector<int>> ParseLevels(std::string_view text, std::string& error);

    /// `app` must have booted; it must outlive this.
    explicit Autoplay(GameApp& app);

    /// Opens the level through the game's own path, plays it and waits for the win screen. The advertisement
    /// and no-intro variants are entered from the normal level, as the game does; one whose win leads
    /// straight back into the normal level (no win screen) counts as won when it does.
    LevelResult PlayLevel(int level, Variant variant = Variant::Level);
    /// Opens the normal level, taps its bonus spot, watches the rewarded advertisement it asks for and wins the
    /// advertisement variant it opens.
    LevelResult PlaySpotVariant(int level);
    /// Opens the level and drops a wrong pose on the silhouette until the lives run out and the lose screen
    /// shows. False (with a log line) when it could not.
    bool LoseLevel(int level);
    /// Places one character of the level now showing (pose taps, drag, release), as PlayLevel does for each;
    /// false (with a log line) when the silhouette did not accept it.
    bool PlaceCharacter(CharController& cc);

    /// For screenshots (the tour): called once the opened level's characters are ready, and once the last
    /// one is placed. They may step frames.
    std::function<void()> onOpened;
    std::function<void()> onPlaced;
    /// Called once LoseLevel has spent the last life, before the lose screen opens.
    std::function<void()> onLivesGone;
    /// The level being played (for the callbacks), 0 before the first.
    [[nodiscard]] int PlayingLevel() const { return playingLevel; }
    /// Plays the levels in order, one line each on `out`; after each level won that has a bonus spot, the
    /// advertisement variant through that spot (a line of its own); then a total line. Returns 0 when all were won.
    int Run(const std::vector<int>& levels, std::FILE* out);

    /// One line of the report, without its newline.
    static std::string Describe(const LevelResult& r);
    /// "Levels/Level_12", "Levels/LevelAds/Level_12_Ads", "Levels/NonIntro/Level_31_NoIntro".
    static std::string ResourceName(int level, Variant variant);

private:
    /// Why the current level stopped; set by the steps below when they return false.
    struct Stop {
        std::string reason;
    };

    [[nodiscard]] double Now() const;
    void Step();
    /// Closes a rating question that has come up, as a player would.
    void DismissRatePopup();
    /// Steps until `done` holds; false (and a reason naming `what`) when `seconds` or the level's budget run out.
    bool WaitUntil(const std::function<bool()>& done, double seconds, std::string_view what);
    void Pointer(const char* action, engine::Vec2 world);
    bool Open(int level, Variant variant);
    /// Waits for a story intro's walk to end, as a player does: its characters home and the input free.
    bool WaitIntro();
    [[nodiscard]] Level* CurrentLevel() const;
    /// The drag input idle and the character at rest.
    bool WaitReady(CharController& cc);
    /// A point within `radius` of the character's grab point where a press reaches it (not over the
    /// interface, on screen, picked by the drag input's own choice rules); nearest the grab point first.
    [[nodiscard]] std::optional<engine::Vec2> PressPoint(CharController& cc, float radius);
    /// PressPoint once one is free, waiting (bounded) for what covers the character to go.
    std::optional<engine::Vec2> WaitPressPoint(CharController& cc, float radius);
    [[nodiscard]] bool PressReaches(CharController& cc, engine::Vec2 world);
    [[nodiscard]] bool IsWinning(const CharController& cc) const;
    [[nodiscard]] bool HasWinningPose(const CharController& cc) const;
    /// Taps until the pose is (or is not) a winning one.
    bool PoseTo(CharController& cc, bool winning);
    /// Press, moves of a few pixels a frame, a short hold, release with the character's root at `target`.
    bool DragTo(CharController& cc, engine::Vec2 target);
    bool Place(CharController& cc);
    /// Where a wrong pose of the character costs a life: its settle point, or on a multi-character level a
    /// spot where its sensor lies on the silhouette's outline. Null when there is none.
    [[nodiscard]] std::optional<engine::Vec2> WrongDropPoint(CharController& cc) const;
    bool WrongDrop(CharController& cc, engine::Vec2 target);
    bool Fail(std::string reason);
    /// The loaded level's bonus spot, or null.
    [[nodiscard]] LevelAction* BonusSpot() const;
    /// Sets the stand-in advertisements' decision; one on screen ends the way it says.
    void EndShownAd(const char* action);
    /// Taps the bonus spot, watches its advertisement and waits for the variant to load.
    bool TapBonusSpot();

    GameApp& app;
    Driver driver;
    Stop stop;
    double levelStart = 0.0;
    int wrongDrops = 0;
    int playingLevel = 0;
    /// A level owed its wrong drop but had no place for it; the next one makes it.
    bool wrongDropOwed = false;
    /// The level last opened had a bonus spot.
    bool hadSpot = false;
    /// PlayLevel enters the advertisement variant through the normal level's bonus spot.
    bool viaSpot = false;
};

} // namespace figura

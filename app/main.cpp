/*
 * Reads the command line, settles the save and data folders, boots the game and hands it to one
 * mode: replay, tour, autoplay, drive or the ordinary loop. What has to be on disk before the
 * boot, such as a replay's preferences, is prepared first. The options are then moved into the
 * GameApp, so later code asks app.Options() for them. A refused level list, session or folder
 * exits with 2, and a failed boot or recording start with 1.
 */
#include "FigVersion.h"
#include "app/AppOptions.h"
#include "app/Autoplay.h"
#include "app/Driver.h"
#include "app/GameApp.h"
#include "app/SessionRecorder.h"
#include "app/SessionReplay.h"
#include "app/Tour.h"
#include "engine/core/Log.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <unistd.h>

namespace {

// An environment variable that is set but empty counts as unset. With XDG_DATA_HOME=/data the
// result is /data/figura; with only HOME=/home/u it is /home/u/.local/share/figura.
std::filesystem::path DefaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "figura";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "figura";
    return std::filesystem::current_path() / "figura-save";
}

std::filesystem::path DefaultDataDir(const char* argv0) {
    // an installed game keeps its content in <prefix>/share/figura beside bin/; the build puts it in
    // <build>/data, beside app/. The executable's own path, since argv[0] may be a bare name from PATH.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Used when the /proc link cannot be read; argv[0] is then resolved against the current
    // folder.
    if (ec || exe.empty()) exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
    // Two steps up from the executable: /usr/bin/figura leads to /usr/share/figura. The Scenes
    // folder must be there, so a share/figura without it is passed over.
    if (const auto installed = exe.parent_path().parent_path() / "share" / "figura";
        std::filesystem::is_directory(installed / "Scenes", ec))
        return installed;
    // Climbs from the executable's folder: for /src/build/app/figura it tries /src/build/app/data,
    // then /src/build/data, and so on, and the nearest match wins.
    for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::is_directory(dir / "data", ec)) return dir / "data";
        // The parent of the root is the root itself, so without this break the loop would never
        // end.
        if (dir == dir.root_path()) break;
    }
    // Last resort: the path compiled into the program.
    return std::filesystem::path(FIGURA_DATA_DIR);
}

/// A replay never writes into someone's progress: a folder of its own unless an empty one is given.
bool ReplaySaveDir(std::filesystem::path& dir) {
    std::error_code ec;
    if (dir.empty()) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // Process id and clock reading together keep replays started side by side apart. Only the
        // name is chosen here; the folder is not created.
        dir = std::filesystem::temp_directory_path(ec) / fmt::format("figura-replay-{}-{}", getpid(), stamp);
        return true;
    }
    // A folder that does not exist yet is accepted. One whose contents cannot be listed is
    // refused, because is_empty returns false on an error.
    if (std::filesystem::exists(dir, ec) && !std::filesystem::is_empty(dir, ec)) {
        figura::engine::Log::Error("replay: the save folder {} is not empty; give an empty one or none", dir.string());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    figura::AppOptions o;
    CLI::App cli{"figura: tap a character to change its pose, drag it onto the silhouette"};
    cli.set_version_flag("--version", std::string("figura ") + FIGURA_VERSION + " (" + FIGURA_COMMIT + ")",
                         "print the version and the commit it was built from");
    cli.add_flag("--headless", o.headless, "run without window or audio device (fixed 1/60 s frames)");
    cli.add_option("--frames", o.frames, "stop after this many frames");
    std::string saveDir, dataDir, settings, screenshot;
    cli.add_option("--save-dir", saveDir, "where progress and the log live (default: the user's data folder)");
    cli.add_option("--data", dataDir, "the baked content folder (default: the build's data folder)");
    cli.add_option("--settings", settings, "deployment settings file (service keys, ad units, web addresses)");
    cli.add_option("--screenshot", screenshot, "save a PNG of the frame given by --screenshot-frame");
    cli.add_option("--screenshot-frame", o.screenshotFrame, "frame to capture (default 60)")
        ->check(CLI::PositiveNumber);
    // Width and height have the same limits that ReadHeader in app/SessionReplay.cpp sets for a
    // recorded size.
    cli.add_option("--width", o.width, "window or headless width in pixels (default 540)")->check(CLI::Range(64, 8192));
    cli.add_option("--height", o.height, "window or headless height in pixels (default 960)")
        ->check(CLI::Range(64, 8192));
    // The option is kept so that its count can tell a seed given by the user from the default,
    // even if both are the same number.
    auto* seedOpt = cli.add_option("--seed", o.seed, "random seed (headless runs are deterministic for a seed)");
    std::string record, replay;
    auto* drive = cli.add_flag("--drive", o.drive, "JSON commands on standard input, JSON answers on standard output");
    auto* rec = cli.add_option("--record", record, "write the session's pointer events to this file");
    auto* rep = cli.add_option("--replay", replay, "play a recorded session back headless, then stop");
    // An exclusion works in both directions, so it is declared on one side only. --record remains
    // possible together with --drive or --autoplay.
    rep->excludes(drive)->excludes(rec);
    std::string autoplay;
    auto* play = cli.add_option("--autoplay", autoplay,
                                "play and win these levels through pointer events (\"1-70\", "
                                "\"5\", \"1,3,10-12\"), one line each, then a total");
    play->excludes(drive)->excludes(rep);
    std::string autoplayShots;
    cli.add_option("--autoplay-shots", autoplayShots,
                   "with --autoplay: save a screenshot of each level, its "
                   "characters placed, into this folder (level-NN.png)")
        ->needs(play);
    std::string tour;
    auto* tourOpt = cli.add_option("--tour", tour,
                                   "play through every screen on a save folder of its own and save a "
                                   "screenshot of each into this folder, then stop");
    tourOpt->excludes(drive)->excludes(rep)->excludes(play);
    // Returns from main by itself for --help, --version and wrong arguments, so nothing below runs
    // then.
    CLI11_PARSE(cli, argc, argv);
    // a player's windowed game draws its own seed each run (a recording keeps it); scripted runs keep the fixed one
    if (seedOpt->count() == 0 && !o.headless && !o.drive && play->count() == 0 && tourOpt->count() == 0)
        o.seed = (static_cast<unsigned long long>(std::random_device{}()) << 32) ^ std::random_device{}();
    // Taken from the counts, not the values: asking for exactly the default size still counts as a
    // given size.
    o.sizeGiven = cli.count("--width") > 0 || cli.count("--height") > 0;

    // Stays empty without --autoplay and later selects that mode. The list is parsed before the
    // boot, so a mistyped one ends the program before the game starts.
    std::optional<std::vector<int>> autoplayLevels;
    if (play->count() > 0) {
        std::string error;
        autoplayLevels = figura::Autoplay::ParseLevels(autoplay, error);
        if (!autoplayLevels) {
            figura::engine::Log::Error("{}", error);
            return 2;
        }
        o.drawEveryFrame = false; // a screenshot still draws its frame
    }

    // a replay without --save-dir gets a folder of its own below, never the player's
    const auto ownFolder = [](const char* what) {
        return (std::filesystem::temp_directory_path() /
                fmt::format("figura-{}-{}-{}", what, getpid(),
                            std::chrono::steady_clock::now().time_since_epoch().count()))
            .string();
    };
    if (!tour.empty()) {
        o.drawEveryFrame = false;
        // Replaces even a --save-dir from the command line, because the tour depends on the first
        // launch opening level 1.
        saveDir = ownFolder("tour"); // a first launch, and nobody's progress
    }
    // the autoplayer opens levels by rewriting the progress: not the player's unless asked
    if (autoplayLevels && saveDir.empty()) saveDir = ownFolder("autoplay");
    // In a replay without --save-dir the path is left empty on purpose: ReplaySaveDir below fills
    // it in. Without the test on `replay`, the player's own folder would be used here.
    o.saveDir = saveDir.empty() && replay.empty() ? DefaultSaveDir() : std::filesystem::path(saveDir);
    o.dataDir = dataDir.empty() ? DefaultDataDir(argv[0]) : std::filesystem::path(dataDir);
    o.settingsFile = settings;
    o.screenshot = screenshot;
    o.recordFile = record;
    o.replayFile = replay;

    // Also marks the mode: once the game is booted, a filled session means replay.
    std::optional<figura::RecordedSession> session;
    if (!replay.empty()) {
        std::string error;
        session = figura::SessionReplay::Load(replay, error);
        if (!session) {
            figura::engine::Log::Error("{}", error);
            return 2;
        }
        // Must come before SeedPrefs, which writes into the folder chosen or accepted here.
        if (!ReplaySaveDir(o.saveDir)) return 2;
        if (!figura::SessionReplay::SeedPrefs(*session, o.saveDir, error)) {
            figura::engine::Log::Error("replay: {}", error);
            return 2;
        }
        // The recording has the last word: its seed and size replace those from the command line.
        figura::SessionReplay::ApplyTo(*session, o);
        // Clears only the option; the local `screenshot` keeps the file name for the end of the
        // replay.
        o.screenshot.clear(); // taken once the replay has ended
        if (!session->headless)
            figura::engine::Log::Warn(
                "replay: {} was recorded in a window; its frame times are replayed as fixed steps", replay);
    }

    // `o` is moved from here and must not be read again.
    figura::GameApp app(std::move(o));
    if (!app.Boot()) return 1;
    // Declared after `app`, so it is destroyed first; it holds a pointer to the app. Start needs
    // the booted game and has to come before the first frame, or early events would be absent from
    // the file.
    figura::SessionRecorder recorder;
    if (!record.empty() && !recorder.Start(app, record)) return 1;

    if (session) {
        // A negative frame option lets Run work out the length from the session; any other value
        // is the frame count to stop at.
        figura::SessionReplay::Run(app, *session, app.Options().frames);
        figura::engine::Log::Info("replayed {} pointer events over {} frames; save folder {}", session->events.size(),
                                  app.FrameCount(), app.Options().saveDir.string());
        // Shows the state after the last replayed frame, whatever --screenshot-frame says.
        if (!screenshot.empty() && !app.SaveScreenshot(screenshot)) return 1;
        return 0;
    }
    // The exit code is 1 when the tour missed a screen or a level did not end as planned.
    if (!tour.empty()) return figura::Tour(app, tour).Run();
    if (autoplayLevels) {
        figura::Autoplay player(app);
        if (!autoplayShots.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(autoplayShots, ec);
            if (ec) {
                figura::engine::Log::Error("cannot make the screenshot folder {}: {}", autoplayShots, ec.message());
                return 2;
            }
            // Called by the autoplayer during Run below, while everything captured by reference is
            // still alive. Level 5 is saved as level-05.png.
            player.onPlaced = [&] {
                app.SaveScreenshot(std::filesystem::path(autoplayShots) /
                                   fmt::format("level-{:02}.png", player.PlayingLevel()));
            };
        }
        const int code = player.Run(*autoplayLevels, stdout);
        // Stopped while the app still exists, so the end line can carry the last frame. The
        // player's result is kept first and stays the exit code.
        recorder.Stop();
        return code;
    }
    if (app.Options().drive) {
        figura::Driver driver(app);
        const int code = driver.Run(STDIN_FILENO, stdout);
        recorder.Stop();
        return code;
    }
    // The ordinary game, and a headless run without any other mode; like the branches above, it
    // ends the recording before leaving.
    const int code = app.Run();
    recorder.Stop();
    return code;
}

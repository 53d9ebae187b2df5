/*
 * Reads a recorded session into memory, checks it, and plays its pointer events back into a booted
 * game. Load takes the input line by line: the first non-blank line goes to ReadHeader and the
 * later ones to ReadEvent, and each returns an empty text or the reason that ends the load.
 * SeedPrefs and ApplyTo carry the header into the save folder and the options, so they belong
 * before the boot, while Run needs the booted game. Run walks the events once from front to back,
 * which works because ReadEvent refuses frames that go backwards.
 */
#include "app/SessionReplay.h"

#include "app/AppOptions.h"
#include "app/GameApp.h"
#include "app/SessionRecorder.h"
#include "engine/core/Clock.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"

#include <cmath>
#include <fstream>
#include <istream>
#include <limits>

namespace figura {

using namespace engine;
using Json = nlohmann::json;

namespace {

// The whole number under `key` when it lies within min and max, both included; nullopt when it is
// missing, out of range or written as a fraction, so 540.0 is refused too. `max` must not be
// negative, because it is cast to unsigned for the first comparison.
std::optional<long> Whole(const Json& j, const char* key, long min, long max) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    // Compared as unsigned first: 18446744073709551615 read as a signed value would turn into -1.
    if (it->is_number_unsigned() && it->get<unsigned long long>() > static_cast<unsigned long long>(max))
        return std::nullopt;
    const long long v = it->get<long long>();
    if (v < min || v > max) return std::nullopt;
    return static_cast<long>(v);
}

// Accepts whole and fractional numbers alike. The limit is tested on the double, before the value
// is narrowed to float.
std::optional<float> Coordinate(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    const double d = it->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1.0e6) return std::nullopt;
    return static_cast<float>(d);
}

/// The text under `key`; nullopt when it is missing or not a text.
std::optional<std::string> Text(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

/// One line of at most `max` bytes into `line`; false at the end of input. A longer line stops reading at
/// max + 1 bytes, so an endless stream without line breaks is never read whole.
bool ReadLine(std::istream& in, std::string& line, size_t max) {
    line.clear();
    // `c` is an int so that a 0xFF byte, returned as 255, is not taken for the end of input.
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        if (c == '\n') return true;
        line += static_cast<char>(c);
        // The rest of the long line stays in the stream, so the caller has to notice the size and
        // stop reading, as Load does.
        if (line.size() > max) return true;
    }
    // A last line without a line break still counts: "a\nb" gives "a", then "b", then false. A
    // break at the very end adds no extra empty line.
    return !line.empty();
}

/// Header checks; empty when fine.
std::string ReadHeader(const Json& h, RecordedSession& s) {
    if (!h.is_object() || !Text(h, "format") || *Text(h, "format") != SessionRecorder::FORMAT)
        return "not a figura session (the first line must be its header)";
    // The range is wider than the one supported version so that version 2 gets the "not supported"
    // message below. A negative or textual version is reported as missing.
    const auto version = Whole(h, "version", 0, std::numeric_limits<int>::max());
    if (!version) return "header has no version";
    if (*version != SessionRecorder::VERSION)
        return fmt::format("version {} is not supported (this build reads {})", *version, SessionRecorder::VERSION);
    // Not read through Whole, whose signed result could not hold the upper half of the 64-bit
    // seeds. The parser stores non-negative whole numbers as unsigned, so this test also refuses
    // negative numbers and fractions.
    auto seed = h.find("seed");
    if (seed == h.end() || !seed->is_number_unsigned()) return "header \"seed\" must be a whole number";
    s.seed = seed->get<unsigned long long>();
    const auto w = Whole(h, "width", 64, 8192), hh = Whole(h, "height", 64, 8192);
    if (!w || !hh) return "header \"width\" and \"height\" must be whole numbers from 64 to 8192";
    s.width = static_cast<int>(*w);
    s.height = static_cast<int>(*hh);
    // Optional: without the key the session keeps its default of true, but a value of the wrong
    // type is still an error.
    if (auto headless = h.find("headless"); headless != h.end()) {
        if (!headless->is_boolean()) return "header \"headless\" must be true or false";
        s.headless = headless->get<bool>();
    }
    if (auto p = h.find("prefs"); p != h.end()) {
        if (!p->is_object()) return "header \"prefs\" must be an object";
        for (const auto& [key, value] : p->items()) {
            // a huge unsigned number must not wrap into a small signed one
            const bool fits =
                value.is_string() ||
                (value.is_number_integer() && !value.is_number_unsigned() &&
                 value.get<long long>() >= std::numeric_limits<int32_t>::min() &&
                 value.get<long long>() <= std::numeric_limits<int32_t>::max()) ||
                (value.is_number_unsigned() && value.get<unsigned long long>() <= std::numeric_limits<int32_t>::max());
            if (!fits) return fmt::format("header preference \"{}\" must be a 32-bit whole number or a text", key);
        }
        // Copied only after every entry has passed. SeedPrefs relies on this when it reads each
        // value that is not a text as an int32_t.
        s.prefs = *p;
    }
    return {};
}

// Adds one event to the session or sets its end frame; returns the reason when the line is
// refused, empty when it is fine.
std::string ReadEvent(const Json& j, RecordedSession& s) {
    if (!j.is_object()) return "expected an object";
    // endFrame stays at -1 until an end line is read. Zero is a valid end, so the test is for 0 or
    // more.
    if (s.endFrame >= 0) return "nothing may follow the end line";
    if (j.contains("end")) {
        const auto end = Whole(j, "end", 0, SessionReplay::MAX_FRAME);
        if (!end) return fmt::format("\"end\" must be a whole number from 0 to {}", SessionReplay::MAX_FRAME);
        // The end may share the last event's frame: with that event at frame 90, 90 is accepted
        // and 89 is refused.
        if (!s.events.empty() && *end < s.events.back().frame) return "\"end\" comes before the last event";
        s.endFrame = *end;
        return {};
    }
    const auto frame = Whole(j, "frame", 1, SessionReplay::MAX_FRAME);
    if (!frame) return fmt::format("\"frame\" must be a whole number from 1 to {}", SessionReplay::MAX_FRAME);
    // Equal frames are fine, since several events can fall within one frame. Run depends on this
    // order, as it never looks back.
    if (!s.events.empty() && *frame < s.events.back().frame) return "frames must not go backwards";
    // A missing action, or one that is not a text, becomes an empty one and ends in the same error
    // as an unknown word.
    const std::string action = Text(j, "action").value_or("");
    PointerAction a;
    if (action == "down") a = PointerAction::Down;
    else if (action == "move") a = PointerAction::Move;
    else if (action == "up") a = PointerAction::Up;
    else return "\"action\" must be down, move or up";
    const auto x = Coordinate(j, "x"), y = Coordinate(j, "y");
    if (!x || !y) return "\"x\" and \"y\" must be numbers within +-1e6";
    s.events.push_back(PointerEvent{a, {*x, *y}, *frame});
    return {};
}

} // namespace

std::optional<RecordedSession> SessionReplay::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("replay {}: cannot open the file", file.string());
        return std::nullopt;
    }
    return Load(in, file.string(), error);
}

std::optional<RecordedSession> SessionReplay::Load(std::istream& in, std::string_view name, std::string& error) {
    RecordedSession s;
    std::string line;
    long number = 0;
    bool haveHeader = false;
    while (ReadLine(in, line, MAX_LINE_BYTES)) {
        ++number;
        // Checked before parsing, because ReadLine has handed over only the beginning of such a
        // line.
        if (line.size() > MAX_LINE_BYTES) {
            error = fmt::format("replay {}:{}: line longer than {} bytes", name, number, MAX_LINE_BYTES);
            return std::nullopt;
        }
        // blank lines count too, so an endless stream of them ends
        if (number > MAX_LINES) {
            error = fmt::format("replay {}:{}: more than {} lines", name, number, MAX_LINES);
            return std::nullopt;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are allowed even before the header; they still advance the line number used
        // in the errors.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        const Json j = ParseJson<Json>(line);
        std::string why = j.is_discarded() ? "not JSON" : haveHeader ? ReadEvent(j, s) : ReadHeader(j, s);
        if (!why.empty()) {
            error = fmt::format("replay {}:{}: {}", name, number, why);
            return std::nullopt;
        }
        // Reached only by a line that passed its check, so the first such line is the header.
        haveHeader = true;
        // The cap is 5,184,000 * 4 = 20,736,000 events. MAX_LINES leaves room for two lines more,
        // so a header followed by 20,736,001 events and no end line passes that limit and is
        // caught here.
        if (s.events.size() > static_cast<size_t>(MAX_FRAME) * 4) {
            error = fmt::format("replay {}:{}: too many events", name, number);
            return std::nullopt;
        }
    }
    if (!haveHeader) {
        error = fmt::format("replay {}: empty file, no session header", name);
        return std::nullopt;
    }
    // A missing end line is no error: endFrame is still -1 then, and FramesToRun works out a
    // length.
    return s;
}

// Replays run headless even when the recording was made in a window. The frame limit in the
// options is left alone for the caller to pass to Run.
void SessionReplay::ApplyTo(const RecordedSession& s, AppOptions& o) {
    o.seed = s.seed;
    o.width = s.width;
    o.height = s.height;
    o.headless = true;
}

bool SessionReplay::SeedPrefs(const RecordedSession& s, const std::filesystem::path& saveDir, std::string& error) {
    if (s.prefs.empty()) return true;
    PrefsStore store(saveDir);
    bool ok = true;
    // The store call stands left of `&& ok`, so the remaining preferences are still written after
    // one has failed. Flush below is ordered the same way.
    for (const auto& [key, value] : s.prefs.items())
        ok = (value.is_string() ? store.SetString(key, value.get<std::string>())
                                : store.SetInt(key, value.get<int32_t>())) &&
             ok;
    ok = store.Flush() && ok;
    if (!ok) error = fmt::format("could not write the recorded preferences into {}", saveDir.string());
    return ok;
}

long SessionReplay::FramesToRun(const RecordedSession& s) {
    if (s.endFrame >= 0) return s.endFrame;
    // With the last event at frame 300 the result is 300 + FRAME_RATE, which leaves time for its
    // effects to play out. With no events it is FRAME_RATE alone, and the sum never exceeds
    // MAX_FRAME.
    const long last = s.events.empty() ? 0 : s.events.back().frame;
    return std::min(MAX_FRAME, last + static_cast<long>(Clock::FRAME_RATE));
}

// `frames` is the frame count to reach, not a number of frames to add. Events recorded for frames
// beyond it are never handed over.
void SessionReplay::Run(GameApp& app, const RecordedSession& s, long frames) {
    if (frames < 0) frames = FramesToRun(s);
    auto* input = app.GetScene().GetSystem<Input>();
    size_t next = 0;
    while (app.FrameCount() < frames) {
        // Recorded frames count from 1: while FrameCount is 0, the events of frame 1 are the ones
        // due.
        const long coming = app.FrameCount() + 1;
        // handed over one frame at a time: the input queue stays short however long the session is
        for (; input && next < s.events.size() && s.events[next].frame <= coming; ++next) {
            const PointerEvent& e = s.events[next];
            input->InjectPointer(e.action, e.screen.x, e.screen.y, e.frame);
        }
        // The fixed step keeps real time out of the replay. A false result ends it early, before
        // `frames` is reached.
        if (!app.Frame(1.0f / Clock::FRAME_RATE)) break;
    }
}

} // namespace figura

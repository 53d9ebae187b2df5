// content/sounds/Sounds.json -> Sounds/<name>.wav (16-bit mono PCM). Every clip is synthesised from a short
// readable description: named instruments (additive or two-operator FM voices with an ADSR envelope and
// optional filters), and per clip any mix of
//   "tones":  single sounds with a pitch glide (effects),
//   "tracks": notes on a beat grid (jingles, fanfares),
//   "song":   chords, step patterns, a melody in scale degrees and a soft drum kit (music loops),
//   "voice" / "laugh": formant-filtered syllables (voices and laughs).
// Loops render into a circular buffer (tails wrap into the start), so the loop length is sample-exact and
// seamless; the buffer is then rotated to an upward zero crossing so both ends sit on zero. One-shots get
// short fades at both ends. Each clip is normalised to its peak, so levels stay consistent across clips.
#include "tools/bake/BakeContext.h"
#include "tools/bake/Steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <set>

namespace figura::bake {

namespace {

// Serves twice: BakeSounds reads this file, and the same path is passed to the SourceReader and to
// BakeError as the place an error belongs to.
constexpr const char* SOUNDS_SOURCE = "sounds/Sounds.json";
constexpr double TWO_PI = 2.0 * std::numbers::pi;
// Upper bound in seconds for an explicit clip length, for the start and gate of a tone and for the
// start of a syllable.
constexpr double MAX_SECONDS = 60.0;

// Noise ignores pitch altogether. Fm is the one kind that needs state beyond a single phase, so
// RenderTone computes it itself and Osc treats it as a plain sine.
enum class Wave { Sine, Triangle, Square, Saw, Noise, Fm };

// Settings of one voice, constant while it sounds; the running state (phases, filters, envelope)
// lives in RenderTone, so one Instrument can be shared by many notes.
struct Instrument {
    Wave wave = Wave::Sine;
    // Entry h scales the partial at h + 1 times the pitch, so the first number is the fundamental.
    // The amplitudes are summed as given, without being scaled to a total of 1.
    std::vector<double> harmonics; // additive partial amplitudes (overrides the wave when set)
    double ratio = 1.0;            // FM modulator ratio
    double index = 0.0;            // FM index at the attack
    double indexDecay = 0.0;       // seconds for the index to fall by e (0: constant)
    // Attack and release are linear ramps in seconds, while decay is a time constant: after that
    // many seconds the distance to the sustain level has shrunk to about 37%. Sustain is a level
    // from 0 to 1.
    double attack = 0.005, decay = 0.1, sustain = 0.0, release = 0.05;
    double gain = 0.5;
    double lowpass = 0.0, highpass = 0.0; // Hz, 0: none
    double detune = 0.0;                  // cents of a second, detuned oscillator
    double vibratoRate = 0.0, vibratoCents = 0.0;
};

/// RBJ biquad (direct form I).
struct Biquad {
    // The default coefficients pass the input through unchanged, so a default-built Biquad can
    // stand in where no filter is wanted.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs. They belong to one signal, so each voice needs its own
    // filter object.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Computes coefficients once for a fixed cutoff. Type strings other than "lowpass" and
    // "highpass" select the bandpass, so a misspelt type gives no error.
    static Biquad Make(const char* type, double freq, double q, double rate) {
        Biquad f;
        // The upper limit keeps the cutoff below half the sample rate, where the formulas stop
        // making sense. At a rate of 8000 the hat's 7000 Hz highpass is pulled down to 3600 Hz.
        freq = std::clamp(freq, 10.0, rate * 0.45);
        const double w = TWO_PI * freq / rate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        double b0 = 0, b1 = 0, b2 = 0;
        const std::string_view t(type);
        if (t == "lowpass") b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
        else if (t == "highpass") b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
        else b0 = alpha, b1 = 0, b2 = -alpha; // bandpass, peak gain 1
        const double a0 = 1 + alpha;
        // Dividing by a0 here makes the leading feedback coefficient 1, so Run needs no division
        // per sample.
        f.b0 = b0 / a0, f.b1 = b1 / a0, f.b2 = b2 / a0, f.a1 = -2 * c / a0, f.a2 = (1 - alpha) / a0;
        return f;
    }
    // Must be called once per sample, in time order, because each result depends on the stored
    // history.
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older slots have to be filled before the newer ones are overwritten; swapping a pair
        // would lose one sample of history.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Returns one sample for a phase counted in cycles, not radians; whole cycles are dropped first,
// so 2.25 and 0.25 give the same value. Only Noise touches the generator, and it advances it on
// each call.
double Osc(Wave w, double phase, std::mt19937& rng) {
    const double p = phase - std::floor(phase);
    switch (w) {
    case Wave::Sine: return std::sin(TWO_PI * p);
    // Starts at the top: phase 0 gives 1, phase 0.5 gives -1, and the value climbs back to 1 at
    // the end of the cycle.
    case Wave::Triangle: return 4.0 * std::fabs(p - 0.5) - 1.0;
    case Wave::Square: return p < 0.5 ? 0.7 : -0.7;
    case Wave::Saw: return 2.0 * p - 1.0;
    case Wave::Noise: return std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
    case Wave::Fm: return std::sin(TWO_PI * p);
    }
    return 0.0;
}

/// A mono buffer; loops wrap writes around their end.
struct Buffer {
    std::vector<double> s;
    bool loop = false;
    /// checking only: voices read their settings but render nothing
    bool silent = false;
    // All renderers mix through here by adding, so voices overlap freely and the sum may exceed 1
    // until BakeSounds levels the clip. One-shots drop samples outside the buffer.
    void Add(long i, double v) {
        const long n = static_cast<long>(s.size());
        // Keeps the modulo below from dividing by zero when the buffer has no samples.
        if (n == 0) return;
        // The remainder of a negative number is negative in C++, hence the second step: with n =
        // 100, index -3 becomes 97 and index 205 becomes 5. A voice longer than the loop wraps
        // repeatedly and adds onto itself.
        if (loop) i = ((i % n) + n) % n;
        else if (i < 0 || i >= n) return;
        s[static_cast<size_t>(i)] += v;
    }
};

/// One voice: `freq` glides exponentially to `to` over the gate `len`; the envelope releases after it.
void RenderTone(Buffer& out, const Instrument& in, double rate, double at, double len, double freq, double to,
                double gain, std::mt19937& rng) {
    // Leaving here happens after the caller has evaluated the arguments, so a checking run still
    // reads and validates the tone's settings.
    if (out.silent) return;
    // The release is added after the gate, so a note sounds longer than its written length by
    // in.release seconds.
    const double total = len + in.release;
    const long start = std::lround(at * rate);
    const long count = std::lround(total * rate);
    Biquad lp = in.lowpass > 0 ? Biquad::Make("lowpass", in.lowpass, 0.707, rate) : Biquad{};
    Biquad hp = in.highpass > 0 ? Biquad::Make("highpass", in.highpass, 0.707, rate) : Biquad{};
    // The second oscillator starts a quarter cycle away from the first, so the two are not in step
    // at the onset of the note.
    double phase = 0, phase2 = 0.25, modPhase = 0;
    // Cents to a frequency ratio: 10 cents give about 1.0058, so a 440 Hz note gets a partner near
    // 442.5 Hz and the pair beats about 2.5 times a second.
    const double detune = std::pow(2.0, in.detune / 1200.0);
    // the envelope and glide advance by per-sample factors: no transcendental calls per sample for them
    const double glideStep = len > 0 && to != freq ? std::exp(std::log(to / freq) / (len * rate)) : 1.0;
    const double decayStep = std::exp(-1.0 / (std::max(in.decay, 1e-4) * rate));
    // At least one sample, so an attack of 0 does not divide by zero: sample 0 is then silent and
    // the level is full from sample 1.
    const double attackSamples = std::max(in.attack * rate, 1.0);
    const double releaseSamples = std::max(in.release * rate, 1.0);
    const long gateSamples = std::lround(len * rate);
    const double indexStep = in.indexDecay > 0 ? std::exp(-1.0 / (in.indexDecay * rate)) : 1.0;
    // env and releaseFrom start at 0, so a gate that rounds to no samples at all stays silent
    // through its release.
    double decayLevel = 1.0, glideF = freq, env = 0.0, releaseFrom = 0.0, index = in.index;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The glide stops with the gate, so the release rings on at the last pitch reached.
        if (i > 0 && i < gateSamples) glideF *= glideStep;
        double f = glideF;
        // Vibrato bends a copy of the pitch. Applying it to glideF would make the deviations pile
        // up from sample to sample.
        if (in.vibratoCents > 0) f *= std::exp2(in.vibratoCents / 1200.0 * std::sin(TWO_PI * in.vibratoRate * t));
        // ADSR; the release starts from wherever the gate left the level
        if (i < gateSamples) {
            if (i < attackSamples) {
                env = i / attackSamples;
            } else {
                // decayLevel runs from 1 towards 0 and is mapped onto the span from full level to
                // sustain. With a sustain of 0.4 and decayLevel at 0.5 the envelope is 0.7.
                env = in.sustain + (1.0 - in.sustain) * decayLevel;
                decayLevel *= decayStep;
            }
            // Remembers the level on each gate sample, so a note cut off during its attack
            // releases from the height it had reached and does not jump.
            releaseFrom = env;
        } else {
            env = releaseFrom * std::max(0.0, 1.0 - static_cast<double>(i - gateSamples) / releaseSamples);
        }
        double v;
        if (!in.harmonics.empty()) {
            v = 0;
            // The partials are whole multiples of the pitch, so wrapping the phase to 0..1 below
            // causes no step in any of them. A fractional multiple would click at each wrap.
            for (size_t h = 0; h < in.harmonics.size(); ++h)
                v += in.harmonics[h] * std::sin(TWO_PI * phase * double(h + 1));
        } else if (in.wave == Wave::Fm) {
            // The modulator shifts the carrier's phase by up to index radians. As the index decays
            // the sound loses its overtones and approaches a plain sine.
            v = std::sin(TWO_PI * phase + index * std::sin(TWO_PI * modPhase));
            index *= indexStep;
            modPhase += f * in.ratio / rate;
            modPhase -= std::floor(modPhase);
        } else {
            v = Osc(in.wave, phase, rng);
        }
        if (in.detune != 0) {
            // The average keeps the pair within the range of the two sources. The partner uses the
            // plain wave even when harmonics are set, so a harmonics voice with detune is mixed
            // with its wave, sine by default.
            v = 0.5 * (v + Osc(in.wave == Wave::Fm ? Wave::Sine : in.wave, phase2, rng));
            phase2 += f * detune / rate;
        }
        // The phase is accumulated from the momentary frequency, not computed as frequency times
        // time, so glides and vibrato leave the waveform continuous.
        phase += f / rate;
        phase -= std::floor(phase);
        phase2 -= std::floor(phase2);
        if (in.lowpass > 0) v = lp.Run(v);
        if (in.highpass > 0) v = hp.Run(v);
        // The envelope is applied after the filters, so their ringing is faded with the note and
        // cannot stick out beyond its release.
        out.Add(start + i, v * env * gain * in.gain);
    }
}

// Centre frequencies in Hz of the three resonators for each vowel, scaled by the voice when
// rendered. Syllables checks names against this table, since the lookup in RenderSyllable throws
// on an unknown one.
const std::map<std::string, std::array<double, 3>, std::less<>> VOWELS = {
    {"a", {800, 1150, 2900}}, {"e", {480, 1750, 2600}}, {"i", {310, 2300, 3000}},
    {"o", {470, 820, 2700}},  {"u", {340, 700, 2500}},  {"m", {280, 1000, 2200}}};

// Times are in seconds and `at` marks the start of the vowel; the breath lies before it. The pitch
// runs from pitch0 to pitch1 in Hz and both must be above 0, because the glide divides one by the
// other.
struct Syllable {
    double at = 0, len = 0.12, pitch0 = 300, pitch1 = 280, breath = 0, gain = 1;
    std::string vowel = "a";
};

/// A glottal pulse train through three formant resonators, an "h" of filtered breath before it.
void RenderSyllable(Buffer& out, const Syllable& sy, double formantScale, double rate, std::mt19937& rng) {
    if (out.silent) return;
    const auto& fm = VOWELS.at(sy.vowel);
    Biquad f[3];
    const double amp[3] = {1.0, 0.6, 0.25};
    // Higher formants get a narrower relative bandwidth, with Q values of 6, 8 and 10. A voice
    // scale of 1.17 moves the first formant of "a" from 800 to 936 Hz.
    for (int k = 0; k < 3; ++k) f[k] = Biquad::Make("bandpass", fm[k] * formantScale, 6.0 + 2.0 * k, rate);
    Biquad breathFilter = Biquad::Make("bandpass", fm[1] * formantScale, 1.5, rate);
    // May be negative when the breath is longer than `at`. Buffer::Add then drops that part in a
    // one-shot and wraps it to the end in a loop.
    const long start = std::lround((sy.at - sy.breath) * rate);
    // The extra 0.03 s holds the fade after the vowel; it must match the 0.03 in the envelope
    // below, or the tail is cut short or padded with silence.
    const long count = std::lround((sy.len + sy.breath + 0.03) * rate);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    double phase = 0;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate - sy.breath; // 0 at the vowel's start
        double v = 0;
        if (t < 0) {
            // Runs from 0 to 1 across the breath, so the half sine below swells from silence and
            // returns to it just as the vowel begins. Without breath, t is not negative and this
            // branch is not entered.
            const double u = (t + sy.breath) / std::max(sy.breath, 1e-4);
            v = breathFilter.Run(noise(rng)) * 1.6 * std::sin(std::numbers::pi * u);
        } else {
            const double g = std::clamp(t / sy.len, 0.0, 1.0);
            // Equal ratios over time, like the glide of a tone, with a fixed 1% wobble at 5.5 Hz.
            // g is held at 1 after the vowel, so the tail keeps the final pitch.
            const double p = sy.pitch0 * std::pow(sy.pitch1 / sy.pitch0, g) * (1.0 + 0.01 * std::sin(TWO_PI * 5.5 * t));
            phase += p / rate;
            const double frac = phase - std::floor(phase);
            const double src = 1.0 - 2.0 * frac + 0.08 * noise(rng); // bright saw as the glottal source
            for (int k = 0; k < 3; ++k) v += amp[k] * f[k].Run(src);
            // Three factors: a 12 ms fade in, a 30 ms fade out after the vowel, and a slow sag to
            // 65% of the level by the vowel's end.
            const double env = std::min(1.0, t / 0.012) *
                               (t < sy.len ? 1.0 : std::max(0.0, 1.0 - (t - sy.len) / 0.03)) * (1.0 - 0.35 * g);
            v *= env * 2.2;
        }
        out.Add(start + i, v * sy.gain);
    }
}

/// Soft drum kit on one step.
void RenderDrum(Buffer& out, char kind, double at, double gain, double rate, std::mt19937& rng) {
    // Unlike a tone, a drum has fixed sounds and lengths; the caller chooses only the kind, the
    // time and the gain.
    if (out.silent) return;
    const long start = std::lround(at * rate);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    if (kind == 'k') {
        double phase = 0;
        const long n = std::lround(0.28 * rate);
        for (long i = 0; i < n; ++i) {
            const double t = i / rate;
            // The pitch drops from 138 Hz towards 48 Hz and is near 81 Hz after 35 ms. Adding it
            // to a running phase keeps the sweep free of jumps.
            phase += (48.0 + 90.0 * std::exp(-t / 0.035)) / rate;
            // The 2 ms ramp takes the edge off the start, and by 0.28 s the decay has fallen to
            // about 4%.
            out.Add(start + i, std::sin(TWO_PI * phase) * std::exp(-t / 0.09) * std::min(1.0, t / 0.002) * gain);
        }
    } else if (kind == 's') {
        Biquad bp = Biquad::Make("bandpass", 1900, 0.9, rate);
        double phase = 0;
        const long n = std::lround(0.2 * rate);
        for (long i = 0; i < n; ++i) {
            const double t = i / rate;
            phase += 190.0 / rate;
            // Filtered noise gives the rattle and a 190 Hz sine the body; the sine dies twice as
            // fast, so the end of the hit is mostly noise.
            const double v =
                bp.Run(noise(rng)) * 1.4 * std::exp(-t / 0.06) + 0.4 * std::sin(TWO_PI * phase) * std::exp(-t / 0.03);
            out.Add(start + i, v * std::min(1.0, t / 0.001) * gain);
        }
    } else { // hat
        Biquad hp = Biquad::Make("highpass", 7000, 0.7, rate);
        const long n = std::lround(0.06 * rate);
        for (long i = 0; i < n; ++i) {
            const double t = i / rate;
            out.Add(start + i, hp.Run(noise(rng)) * std::exp(-t / 0.015) * gain);
        }
    }
}

// Turns JSON into render calls, and is used by BakeSounds for both rendering and checking. Code
// after a src.Fail relies on it not returning: Freq, for example, dereferences the note right
// after its check.
struct SoundReader {
    SourceReader src{SOUNDS_SOURCE};
    double rate = 44100;
    std::map<std::string, Instrument, std::less<>> instruments;

    /// "C4", "F#5", "Bb3" or a number of Hz.
    double Freq(const Json& v, const std::string& field) const {
        // Both limits are exclusive, so 0 is refused; a glide takes the logarithm of a ratio of
        // two such frequencies and needs both above zero.
        if (v.is_number()) {
            const double f = v.get<double>();
            if (!(f > 0 && f < 20000)) src.Fail(field, "expected a frequency 0..20000 Hz");
            return f;
        }
        if (!v.is_string()) src.Fail(field, "expected a note name (\"C5\") or Hz");
        const auto m = Midi(v.get<std::string>());
        if (!m) src.Fail(field, fmt::format("\"{}\" is not a note name", v.get<std::string>()));
        // Equal temperament around A4, note 69 at 440 Hz: "A5" is note 81, one octave up, and
        // gives 880 Hz.
        return 440.0 * std::pow(2.0, (*m - 69) / 12.0);
    }

    // Accepts a capital letter, at most one accidental and exactly one octave digit; anything else
    // gives no value. "C4" is 0 + 12 * 5 = 60 and "Bb3" is 11 - 1 + 48 = 58. Chord and the song
    // key reuse it by appending a "4".
    static std::optional<int> Midi(const std::string& s) {
        static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
        if (s.size() < 2 || !base.contains(s[0])) return std::nullopt;
        int n = base.at(s[0]);
        size_t i = 1;
        if (s[i] == '#') ++n, ++i;
        else if (s[i] == 'b') --n, ++i;
        // The length test comes first because "C#" has no character left after its accidental; the
        // last test rejects trailing text such as "C10".
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])) || i + 1 != s.size()) return std::nullopt;
        return n + 12 * (s[i] - '0' + 1);
    }

    Instrument ReadInstrument(const Json& j, const std::string& where) const {
        if (!j.is_object()) src.Fail(where, "expected an instrument object");
        static const std::map<std::string, Wave, std::less<>> waves = {
            {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square},
            {"saw", Wave::Saw},   {"noise", Wave::Noise},       {"fm", Wave::Fm}};
        static const std::set<std::string, std::less<>> keys = {
            "wave",    "harmonics", "ratio", "index",   "indexDecay", "attack", "decay",
            "sustain", "release",   "gain",  "lowpass", "highpass",   "detune", "vibrato"};
        // Unknown keys are an error, so a mistyped setting is reported instead of quietly leaving
        // the default in place. A new setting must be added to the key list above as well as read
        // below.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.contains(it.key())) src.Fail(FieldPath(where, it.key()), "unknown instrument key");
        Instrument in;
        const std::string w = src.String(j, "wave", where, "sine");
        auto it = waves.find(w);
        if (it == waves.end())
            src.Fail(FieldPath(where, "wave"),
                     fmt::format("\"{}\" is not sine, triangle, square, saw, noise or fm", w));
        in.wave = it->second;
        if (j.contains("harmonics")) {
            const Json& h = j["harmonics"];
            if (!h.is_array() || h.empty() || h.size() > 32)
                src.Fail(FieldPath(where, "harmonics"), "expected 1..32 amplitudes");
            for (const Json& a : h) {
                if (!a.is_number()) src.Fail(FieldPath(where, "harmonics"), "expected numbers");
                in.harmonics.push_back(a.get<double>());
            }
        }
        // The defaults are repeated from the Instrument struct, and the ones passed here decide
        // the value of a field left out of the JSON. Change both places together.
        in.ratio = Range(j, "ratio", where, 1.0, 0.0, 32.0);
        in.index = Range(j, "index", where, 0.0, 0.0, 50.0);
        in.indexDecay = Range(j, "indexDecay", where, 0.0, 0.0, 10.0);
        in.attack = Range(j, "attack", where, 0.005, 0.0, 10.0);
        in.decay = Range(j, "decay", where, 0.1, 0.0, 10.0);
        in.sustain = Range(j, "sustain", where, 0.0, 0.0, 1.0);
        in.release = Range(j, "release", where, 0.05, 0.0, 10.0);
        in.gain = Range(j, "gain", where, 0.5, 0.0, 4.0);
        in.lowpass = Range(j, "lowpass", where, 0.0, 0.0, 20000.0);
        in.highpass = Range(j, "highpass", where, 0.0, 0.0, 20000.0);
        in.detune = Range(j, "detune", where, 0.0, -100.0, 100.0);
        if (j.contains("vibrato")) {
            const Json& v = j["vibrato"];
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                src.Fail(FieldPath(where, "vibrato"), "expected [rate Hz, depth cents]");
            in.vibratoRate = v[0].get<double>();
            in.vibratoCents = v[1].get<double>();
        }
        return in;
    }

    double Range(const Json& j, const std::string& key, const std::string& where, double def, double lo,
                 double hi) const {
        const double v = src.Number(j, key, where, def);
        // Both ends are allowed. The test is written as a negated "inside" so that a NaN, which
        // fails both comparisons, is refused too.
        if (!(v >= lo && v <= hi)) src.Fail(FieldPath(where, key), fmt::format("expected {}..{}", lo, hi));
        return v;
    }

    // An "inst" is either an object written in place or a name from the shared table. Names
    // resolve only because BakeSounds fills the table before it reads any clip.
    Instrument Inst(const Json& obj, const std::string& where) const {
        const Json& v = src.Require(obj, "inst", where);
        if (v.is_object()) return ReadInstrument(v, FieldPath(where, "inst"));
        const std::string name = src.String(obj, "inst", where);
        auto it = instruments.find(name);
        if (it == instruments.end()) src.Fail(FieldPath(where, "inst"), fmt::format("no instrument \"{}\"", name));
        return it->second;
    }

    void Tones(Buffer& out, const Json& list, const std::string& where, std::mt19937& rng) const {
        if (!list.is_array()) src.Fail(where, "expected a list of tones");
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& t = list[i];
            const std::string w = fmt::format("{}[{}]", where, i);
            const Instrument in = Inst(t, w);
            const double f = Freq(src.Require(t, "freq", w), FieldPath(w, "freq"));
            // Without a target the tone ends on its own pitch, which RenderTone takes as no glide.
            const double to = t.contains("to") ? Freq(t["to"], FieldPath(w, "to")) : f;
            RenderTone(out, in, rate, Range(t, "at", w, 0.0, 0.0, MAX_SECONDS),
                       Range(t, "len", w, 0.1, 0.0, MAX_SECONDS), f, to, Range(t, "gain", w, 1.0, 0.0, 4.0), rng);
        }
    }

    // The caller must have checked that "tracks" exists, since indexing a const JSON object with a
    // missing key is not allowed.
    void Tracks(Buffer& out, const Json& clip, const std::string& where, std::mt19937& rng) const {
        // Seconds per beat: 120 bpm gives 0.5, so a note at beat 3 starts at 1.5 s.
        const double beat = 60.0 / Range(clip, "bpm", where, 120.0, 20.0, 400.0);
        const Json& tracks = clip["tracks"];
        if (!tracks.is_array()) src.Fail(FieldPath(where, "tracks"), "expected a list");
        for (size_t k = 0; k < tracks.size(); ++k) {
            const std::string w = fmt::format("{}.tracks[{}]", where, k);
            const Json& tr = tracks[k];
            const Instrument in = Inst(tr, w);
            const double gain = Range(tr, "gain", w, 1.0, 0.0, 4.0);
            const Json& notes = src.Require(tr, "notes", w);
            if (!notes.is_array()) src.Fail(FieldPath(w, "notes"), "expected [[beat, note, beats], ...]");
            for (size_t n = 0; n < notes.size(); ++n) {
                const Json& e = notes[n];
                const std::string nw = fmt::format("{}.notes[{}]", w, n);
                if (!e.is_array() || e.size() < 3 || !e[0].is_number() || !e[2].is_number())
                    src.Fail(nw, "expected [beat, note, beats] (and an optional glide-to note)");
                const double f = Freq(e[1], nw);
                // An optional fourth entry is the pitch the note glides to over its gate.
                const double to = e.size() > 3 ? Freq(e[3], nw) : f;
                RenderTone(out, in, rate, e[0].get<double>() * beat, e[2].get<double>() * beat, f, to, gain, rng);
            }
        }
    }

    /// A chord name: root, optional "m", optional "7".
    std::vector<int> Chord(const std::string& name, const std::string& field) const {
        std::string s = name;
        bool seventh = false, minor = false;
        // The "7" is stripped before the "m", since it comes last in a name. "Am7" leaves "A",
        // note 69, and yields 69, 72, 76 and 79.
        if (!s.empty() && s.back() == '7') seventh = true, s.pop_back();
        if (!s.empty() && s.back() == 'm') minor = true, s.pop_back();
        // Roots are placed in octave 4. A name that carries its own octave, such as "C4", becomes
        // "C44" and is refused.
        const auto root = Midi(s + "4");
        if (!root) src.Fail(field, fmt::format("\"{}\" is not a chord (root, optional m, optional 7)", name));
        std::vector<int> c = {*root, *root + (minor ? 3 : 4), *root + 7};
        if (seventh) c.push_back(*root + 10);
        return c;
    }

    void Song(Buffer& out, const Json& song, const std::string& where, double beat, int bars, std::mt19937& rng) const {
        const int steps = 16;
        // Four beats to a bar, sixteen steps, so a step is a quarter of a beat: 0.125 s at 120
        // bpm.
        const double step = beat * 4.0 / steps;
        const Json& chordsJ = src.Require(song, "chords", where);
        if (!chordsJ.is_array() || chordsJ.empty()) src.Fail(FieldPath(where, "chords"), "expected one chord per bar");
        std::vector<std::vector<int>> chords;
        for (size_t i = 0; i < chordsJ.size(); ++i) {
            const std::string field = fmt::format("{}.chords[{}]", where, i);
            if (!chordsJ[i].is_string()) src.Fail(field, "expected a chord name such as \"Am\"");
            chords.push_back(Chord(chordsJ[i].get<std::string>(), field));
        }
        const auto keyRoot = Midi(src.String(song, "key", where, "C") + "4");
        if (!keyRoot) src.Fail(FieldPath(where, "key"), "expected a note letter");
        const bool minorKey = src.String(song, "scale", where, "major") == "minor";
        const int major[7] = {0, 2, 4, 5, 7, 9, 11}, minor[7] = {0, 2, 3, 5, 7, 8, 10};
        const Json& parts = src.Require(song, "parts", where);
        if (!parts.is_array()) src.Fail(FieldPath(where, "parts"), "expected a list");
        auto hz = [](double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); };
        for (size_t p = 0; p < parts.size(); ++p) {
            const Json& part = parts[p];
            const std::string w = fmt::format("{}.parts[{}]", where, p);
            const std::string play = src.String(part, "play", w);
            const double gain = Range(part, "gain", w, 1.0, 0.0, 4.0);
            // Octave 4 means no shift, matching the octave in which chords and key are built; 3
            // moves the part down by 12 semitones.
            const int octaveShift = static_cast<int>(Range(part, "octave", w, 4, 0, 8)) - 4;
            if (play == "drums") {
                // The first letter of each name is what RenderDrum switches on, so a new drum
                // needs a distinct initial and its own branch there.
                for (const char* kind : {"kick", "snare", "hat"}) {
                    if (!part.contains(kind)) continue;
                    const std::string pat = src.String(part, kind, w);
                    if (pat.size() != steps) src.Fail(FieldPath(w, kind), "expected 16 steps");
                    // The one-bar pattern repeats in each bar. A capital X plays at full gain and
                    // a small x at 70%; any other character is a rest.
                    for (int b = 0; b < bars; ++b)
                        for (int s = 0; s < steps; ++s)
                            if (pat[static_cast<size_t>(s)] == 'x' || pat[static_cast<size_t>(s)] == 'X')
                                RenderDrum(out, kind[0], (b * steps + s) * step,
                                           gain * (pat[static_cast<size_t>(s)] == 'X' ? 1.0 : 0.7), rate, rng);
                }
                continue;
            }
            const Instrument in = Inst(part, w);
            if (play == "melody") {
                const Json& lines = src.Require(part, "bars", w);
                if (!lines.is_array() || lines.empty())
                    src.Fail(FieldPath(w, "bars"), "expected one line of eighths per bar");
                for (int b = 0; b < bars; ++b) {
                    const std::string lw = fmt::format("{}.bars[{}]", w, b % lines.size());
                    const Json& lineJ = lines[static_cast<size_t>(b) % lines.size()];
                    if (!lineJ.is_string()) src.Fail(lw, "expected a line of eighths such as \"1 - 3 5 . . 2 -\"");
                    const std::string line = lineJ.get<std::string>();
                    // tokens of one eighth each: degree 1..7 with ' (up) or , (down), "-" holds, "." rests
                    std::vector<std::string> tokens;
                    for (size_t i = 0; i < line.size();) {
                        if (line[i] == ' ') {
                            ++i;
                            continue;
                        }
                        // A token is one character plus the octave marks that follow it, so spaces
                        // are optional: "1'-3" is the three tokens "1'", "-" and "3".
                        size_t j = i + 1;
                        while (j < line.size() && (line[j] == '\'' || line[j] == ',')) ++j;
                        tokens.push_back(line.substr(i, j - i));
                        i = j;
                    }
                    if (tokens.size() != 8) src.Fail(lw, fmt::format("expected 8 eighths, got {}", tokens.size()));
                    for (size_t i = 0; i < tokens.size(); ++i) {
                        const std::string& t = tokens[i];
                        // Holds are counted by the note before them. A "-" that opens a bar has no
                        // note there and is silent, as a note does not extend over the bar line.
                        if (t == "-" || t == ".") continue;
                        if (t[0] < '1' || t[0] > '7') src.Fail(lw, fmt::format("\"{}\" is not a scale degree", t));
                        // In C major, degree 3 is 60 + 4 = 64, and "3'" adds 12 to give 76. In
                        // minor the same degree is 63.
                        int midi = *keyRoot + (minorKey ? minor : major)[t[0] - '1'] + 12 * octaveShift;
                        for (size_t c = 1; c < t.size(); ++c) midi += t[c] == '\'' ? 12 : -12;
                        size_t len = 1;
                        while (i + len < tokens.size() && tokens[i + len] == "-") ++len;
                        const double at = (b * 8 + static_cast<double>(i)) * beat * 0.5;
                        // Gates last 90% of the written length, which separates repeated notes. A
                        // degree with one hold at 120 bpm spans 0.5 s and is gated for 0.45 s.
                        RenderTone(out, in, rate, at, len * beat * 0.5 * 0.9, hz(midi), hz(midi), gain, rng);
                    }
                }
                continue;
            }
            if (play != "bass" && play != "arp" && play != "chord")
                src.Fail(FieldPath(w, "play"), fmt::format("\"{}\" is not bass, arp, chord, melody or drums", play));
            const std::string pat = src.String(part, "pattern", w);
            if (pat.size() != steps) src.Fail(FieldPath(w, "pattern"), "expected 16 steps");
            // Counts the notes played since the start of the part and is not reset at bar lines,
            // so the figure carries on through chord changes.
            int arp = 0;
            for (int b = 0; b < bars; ++b) {
                const std::vector<int>& chord = chords[static_cast<size_t>(b) % chords.size()];
                for (int s = 0; s < steps; ++s) {
                    const char c = pat[static_cast<size_t>(s)];
                    // Any character other than these two starts a note; which one matters only to
                    // the bass.
                    if (c == '.' || c == '-') continue;
                    // Holds reach at most to the end of the pattern, so a note cannot run into the
                    // next bar, where the chord may differ.
                    int len = 1;
                    while (s + len < steps && pat[static_cast<size_t>(s + len)] == '-') ++len;
                    const double at = (b * steps + s) * step, gate = len * step * 0.92;
                    if (play == "chord") {
                        for (int m : chord)
                            RenderTone(out, in, rate, at, gate, hz(m + 12 * octaveShift), hz(m + 12 * octaveShift),
                                       gain / 3.0, rng);
                        continue;
                    }
                    int m;
                    // 'o' plays the fifth, '^' the octave and other characters the root. Roots six
                    // or more semitones above the key drop an octave to keep the line low: in C
                    // (60), a G chord at 67 is played at 55.
                    if (play == "bass")
                        m = chord[0] + (c == 'o' ? 7 : c == '^' ? 12 : 0) - (chord[0] >= *keyRoot + 6 ? 12 : 0);
                    else {
                        // up through the chord tones, then the same an octave higher
                        const int n = static_cast<int>(chord.size()), idx = arp++;
                        // For a C triad the notes run 60, 64, 67, 72, 76, 79 and then start again,
                        // because the octave is added on every second pass.
                        m = chord[static_cast<size_t>(idx % n)] + ((idx / n) % 2 ? 12 : 0);
                    }
                    RenderTone(out, in, rate, at, gate, hz(m + 12 * octaveShift), hz(m + 12 * octaveShift), gain, rng);
                }
            }
        }
    }

    // Gathers both sources into one list, so a clip may mix a laugh with written syllables. An
    // empty result means the clip has no voice part.
    std::vector<Syllable> Syllables(const Json& clip, const std::string& where) const {
        std::vector<Syllable> out;
        if (clip.contains("laugh")) {
            const Json& l = clip["laugh"];
            const std::string w = FieldPath(where, "laugh");
            const int count = static_cast<int>(Range(l, "count", w, 4, 1, 12));
            double pitch = Range(l, "pitch", w, 300, 60, 1200);
            const double fall = Range(l, "fall", w, 0.94, 0.5, 1.5);
            const double stepLen = Range(l, "step", w, 0.16, 0.05, 1.0);
            const std::string vowel = src.String(l, "vowel", w, "a");
            if (!VOWELS.contains(vowel)) src.Fail(FieldPath(w, "vowel"), "expected a, e, i, o, u or m");
            for (int i = 0; i < count; ++i) {
                Syllable s;
                // The 0.05 s lead leaves room for the first syllable's 0.035 s breath, which would
                // otherwise start before the clip.
                s.at = 0.05 + i * stepLen;
                s.len = stepLen * 0.55;
                // Each "ha" falls around the current pitch, which then shrinks by `fall`. With the
                // defaults the first runs from 318 to 276 Hz, and the second is centred on 282 Hz.
                s.pitch0 = pitch * 1.06;
                s.pitch1 = pitch * 0.92;
                s.breath = 0.035;
                s.vowel = vowel;
                // With the permitted maximum of 12 syllables the last gain is 0.12, so it stays
                // positive; raising that limit past 13 would turn it negative.
                s.gain = 1.0 - 0.08 * i;
                out.push_back(s);
                pitch *= fall;
            }
        }
        if (clip.contains("syllables")) {
            const Json& list = clip["syllables"];
            if (!list.is_array()) src.Fail(FieldPath(where, "syllables"), "expected a list");
            for (size_t i = 0; i < list.size(); ++i) {
                const Json& j = list[i];
                const std::string w = fmt::format("{}.syllables[{}]", where, i);
                Syllable s;
                s.at = Range(j, "at", w, 0.0, 0.0, MAX_SECONDS);
                s.len = Range(j, "len", w, 0.12, 0.01, 5.0);
                const Json& p = src.Require(j, "pitch", w);
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                    src.Fail(FieldPath(w, "pitch"), "expected [from Hz, to Hz]");
                s.pitch0 = p[0].get<double>();
                s.pitch1 = p[1].get<double>();
                // The glide in RenderSyllable raises their ratio to a power, so a zero or negative
                // pitch has to be stopped here.
                if (s.pitch0 <= 0 || s.pitch1 <= 0) src.Fail(FieldPath(w, "pitch"), "expected frequencies above 0");
                s.breath = Range(j, "breath", w, 0.0, 0.0, 0.5);
                s.gain = Range(j, "gain", w, 1.0, 0.0, 4.0);
                s.vowel = src.String(j, "vowel", w, "a");
                if (!VOWELS.contains(s.vowel)) src.Fail(FieldPath(w, "vowel"), "expected a, e, i, o, u or m");
                out.push_back(s);
            }
        }
        return out;
    }
};

void WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& pcm, int rate) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Bytes are written lowest first by shifting, so the file is little-endian whatever machine
    // runs the tool.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) { out.put(static_cast<char>(v & 0xff)), out.put(static_cast<char>(v >> 8)); };
    const auto bytes = static_cast<uint32_t>(pcm.size() * 2);
    // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, hence 36 plus
    // the sample data.
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVE", 4);
    // The format block: 16 bytes long, plain PCM, one channel, the sample rate, bytes per second,
    // 2 bytes per frame and 16 bits per sample. Changing the channel count or sample width means
    // changing several of these together.
    out.write("fmt ", 4), u32(16), u16(1), u16(1), u32(static_cast<uint32_t>(rate)),
        u32(static_cast<uint32_t>(rate) * 2), u16(2), u16(16);
    out.write("data", 4), u32(bytes);
    for (int16_t s : pcm) u16(static_cast<uint16_t>(s));
    // A failed open also leaves the stream in an error state, so this test covers it as well as
    // failed writes.
    if (!out) throw BakeError(SOUNDS_SOURCE, "", fmt::format("cannot write {}", file.string()));
}

/// Rotates a loop so it starts on an upward zero crossing near its start; a rotation keeps it seamless.
void RotateToZeroCrossing(std::vector<double>& s, double rate) {
    const size_t n = s.size();
    // Only the first 20 ms are searched, which limits how far the start of the music can move. If
    // no crossing is found there, the loop stays as it is.
    const size_t window = std::min(n, static_cast<size_t>(rate * 0.02));
    for (size_t i = 0; i < window; ++i) {
        // For i = 0 the previous sample is the last one, since the loop's end leads into its
        // start.
        const double a = s[(n + i - 1) % n], b = s[i];
        if (a <= 0.0 && b > 0.0) {
            // Starts on whichever side of the crossing is nearer to zero, so that setting it to 0
            // changes it least: between -0.01 and 0.03 the first is chosen.
            const size_t at = std::fabs(a) < std::fabs(b) ? (n + i - 1) % n : i;
            std::rotate(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at), s.end());
            s[0] = 0.0; // the crossing itself: within one step of zero anyway
            return;
        }
    }
}

} // namespace

// Handles clips one at a time: validate, render into a fresh buffer, level, shape the ends, write.
// Sample rate and instruments are read first because each clip depends on them. In checking mode
// it walks the same settings but renders and writes nothing.
void BakeSounds(BakeContext& ctx) {
    const Json root = ctx.ReadJson(SOUNDS_SOURCE);
    SoundReader r;
    r.src.RequireVersion(root);
    r.rate = r.Range(root, "sampleRate", "", 44100, 8000, 96000);
    if (const auto it = root.find("instruments"); it != root.end()) {
        if (!it->is_object()) r.src.Fail("instruments", "expected an object of name: instrument");
        for (auto i = it->begin(); i != it->end(); ++i)
            r.instruments[i.key()] = r.ReadInstrument(i.value(), FieldPath("instruments", i.key()));
    }
    const Json& clips = r.src.Require(root, "clips", "");
    if (!clips.is_array()) r.src.Fail("clips", "expected a list");
    std::set<std::string> names;
    for (size_t c = 0; c < clips.size(); ++c) {
        const Json& clip = clips[c];
        const std::string where = fmt::format("clips[{}]", c);
        const std::string name = r.src.String(clip, "name", where);
        if (name.empty() || name.find("..") != std::string::npos || name[0] == '/')
            r.src.Fail(FieldPath(where, "name"), "expected a relative name such as \"Ui/click\"");
        // Each name becomes a file path, so a repeated one would overwrite the earlier clip's
        // output.
        if (!names.insert(name).second) r.src.Fail(FieldPath(where, "name"), fmt::format("\"{}\" is used twice", name));
        // Each clip has its own generator seeded from its name, so adding, removing or reordering
        // other clips leaves its noise alone. Within a clip the parts share the generator, so
        // their order affects the result.
        std::mt19937 rng(static_cast<uint32_t>(std::hash<std::string>{}(name)));

        Buffer buf;
        if (clip.contains("loop") && !clip["loop"].is_boolean())
            r.src.Fail(FieldPath(where, "loop"), "expected true or false");
        buf.loop = clip.value("loop", false);
        double seconds = 0;
        int bars = 0;
        double beat = 0.5;
        if (clip.contains("song")) {
            beat = 60.0 / r.Range(clip, "bpm", where, 120.0, 20.0, 400.0);
            bars = static_cast<int>(r.Range(clip, "bars", where, 8, 1, 64));
            // Four beats per bar: 8 bars at 120 bpm make 16 s. An explicit "seconds" below
            // replaces this length.
            seconds = bars * 4 * beat;
        }
        if (clip.contains("seconds")) seconds = r.Range(clip, "seconds", where, 1.0, 0.01, MAX_SECONDS);
        if (seconds <= 0) r.src.Fail(FieldPath(where, "seconds"), "missing (how long the clip is)");
        buf.silent = ctx.checking;
        // In checking mode the buffer stays empty, and the silent flag makes the renderers return
        // early.
        if (!buf.silent) buf.s.assign(static_cast<size_t>(std::lround(seconds * r.rate)), 0.0);

        if (clip.contains("tones")) r.Tones(buf, clip["tones"], FieldPath(where, "tones"), rng);
        if (clip.contains("tracks")) r.Tracks(buf, clip, where, rng);
        if (clip.contains("song")) r.Song(buf, clip["song"], FieldPath(where, "song"), beat, bars, rng);
        // Runs for each clip, since it looks for both of its keys itself and returns an empty list
        // when neither is there.
        const auto syllables = r.Syllables(clip, where);
        if (!syllables.empty()) {
            const std::string voice = r.src.String(clip, "voice", where, "girl");
            const std::map<std::string, double, std::less<>> scale = {{"boy", 1.0}, {"girl", 1.17}, {"kid", 1.3}};
            auto it = scale.find(voice);
            if (it == scale.end()) r.src.Fail(FieldPath(where, "voice"), "expected boy, girl or kid");
            for (const Syllable& s : syllables) RenderSyllable(buf, s, it->second, r.rate, rng);
        }
        if (!clip.contains("tones") && !clip.contains("tracks") && !clip.contains("song") && syllables.empty())
            r.src.Fail(where, "nothing to play: give tones, tracks, song, syllables or laugh");

        // Checking ends before the peak is measured, as an empty buffer would be reported as
        // silence. The settings that are normally read later are therefore read here.
        if (ctx.checking) {
            (void)r.Range(clip, "peak", where, 0.7, 0.05, 0.98);
            (void)ctx.OutPath("Sounds/" + name + ".wav");
            continue;
        }
        // level out: normalise to the clip's peak, with a soft knee so stacked voices never clip
        double peak = 0;
        for (double v : buf.s) peak = std::max(peak, std::fabs(v));
        // Also protects the division by the peak below.
        if (peak < 1e-9) r.src.Fail(where, "renders as silence");
        const double target = r.Range(clip, "peak", where, 0.7, 0.05, 0.98);
        // A sample at the clip's peak ends at tanh(1.1 * target) / tanh(1.1), about 0.81 for the
        // default target of 0.7. With targets up to 0.98 the result stays below 1, and loud
        // samples are squeezed more than quiet ones.
        for (double& v : buf.s) v = std::tanh(v / peak * target * 1.1) / std::tanh(1.1);
        if (buf.loop) {
            // A loop gets no fades, since they would make an audible dip at each repeat.
            RotateToZeroCrossing(buf.s, r.rate);
        } else {
            const size_t n = buf.s.size(), in = std::min(n, static_cast<size_t>(r.rate * 0.002)),
                         outLen = std::min(n, static_cast<size_t>(r.rate * 0.01));
            // The first sample is multiplied by 0 and so is the last one below, so a one-shot
            // starts and ends at exactly zero. At 44100 Hz the fades take 88 and 441 samples.
            for (size_t i = 0; i < in; ++i) buf.s[i] *= static_cast<double>(i) / in;
            for (size_t i = 0; i < outLen; ++i) buf.s[n - 1 - i] *= static_cast<double>(i) / outLen;
        }
        std::vector<int16_t> pcm(buf.s.size());
        // Scaling by 32767 keeps both 1 and -1 inside the 16-bit range; the clamp guards the
        // conversion, which would otherwise wrap on larger values.
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::lround(std::clamp(buf.s[i], -1.0, 1.0) * 32767.0));
        WriteWav(ctx.OutPath("Sounds/" + name + ".wav"), pcm, static_cast<int>(r.rate));
    }
}

} // namespace figura::bake

#pragma once

#include "engine/assets/Assets.h"
#include "engine/assets/FieldCodec.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace figura::engine {

/// A loaded sound (WAV or OGG), immutable and shared. Resource paths are extension-less ("Sounds/win").
class AudioClip {
public:
    /// `samples` is the backend's decoded data (may be null: a clip that only has a length, e.g. silent runs).
    AudioClip(std::string name, double lengthSeconds, std::shared_ptr<void> samples = {})
        : name(std::move(name)), length(lengthSeconds), samples(std::move(samples)) {}

    /// The resource path it was loaded from.
    [[nodiscard]] const std::string& Name() const { return name; }
    /// Seconds.
    [[nodiscard]] double Length() const { return length; }
    /// Backend-owned decoded samples; only the backend that made them reads them.
    [[nodiscard]] const std::shared_ptr<void>& Samples() const { return samples; }

    /// Largest sound file loaded.
    static constexpr uint64_t MAX_FILE_BYTES = 64u << 20;

    /// Length in seconds read from a WAV (RIFF PCM or float) or Ogg Vorbis file header, without decoding;
    /// nullopt when the file is neither, is damaged or is too large, with the reason in `why` (may be null).
    /// Every backend checks a sound with it before decoding. WAV sample data cut short of its stated size
    /// counts as far as it goes, unless `whole` (the decoder's rule) refuses it.
    [[nodiscard]] static std::optional<double> ProbeLength(const std::filesystem::path& file,
                                                           std::string* why = nullptr, bool whole = false);
    /// The same for a sound already open (read from its start).
    [[nodiscard]] static std::optional<double> ProbeLength(std::istream& in, std::string* why = nullptr,
                                                           bool whole = false);

private:
    std::string name;
    double length = 0.0;
    std::shared_ptr<void> samples;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// A clip field is written as its resource path; a missing clip gives one line naming the file and field and
/// leaves the field empty (it plays nothing).
template <> struct FieldCodec<AudioClipPtr> {
    static bool Read(const Json& j, AudioClipPtr& v, LoadContext& ctx);
    static Json Write(const AudioClipPtr& v) { return v ? Json(v->Name()) : Json(nullptr); }
};

} // namespace figura::engine

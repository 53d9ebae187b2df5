#pragma once

#include "engine/assets/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace figura {

namespace engine {
class Assets;
} // namespace engine

/// A character's shared data: home, settle point and the pose list of multi-character levels. One per
/// character, loaded once ("Chars/Data/<name>") and shared by every level that names it; it lives for the
/// whole run, so a shuffled pose order carries over to later launches.
/// File: {"version": 1, "fixedPosOfThisChar": [x, y], "winSettelPosition": [x, y], "animationListHolder": [...]}.
struct BaseCharDataHolder {
    /// Home position, world units; every move-back goes here.
    engine::Vec2 fixedPosOfThisChar;
    /// Where the character settles inside the silhouette when placed correctly, world units.
    engine::Vec2 winSettelPosition;
    /// Pose names on multi-character levels; entry 0 is the starting pose.
    std::vector<std::string> animationListHolder;
    /// Shuffles all but the first entry when there are more than 2, with the caller's draws.
    void ShuffleAnimationList(engine::Random& draws);

    /// Makes Assets load these from JSON, each path once per run (idempotent).
    static void RegisterLoader(engine::Assets& assets);
    /// The run-wide shared asset at `path`, or null with one log line. Main thread only.
    [[nodiscard]] static std::shared_ptr<BaseCharDataHolder> Load(engine::Assets& assets, std::string_view path);
    /// Parses the file form; null with one log line naming `file` when it is unusable.
    [[nodiscard]] static std::shared_ptr<BaseCharDataHolder> FromJson(const nlohmann::json& j, std::string_view file);
};

/// Every entry but the first moves to a different place (single-cycle shuffle of entries 1..n-1).
void ShuffleExceptFirst(std::vector<std::string>& list, engine::Random& rng);

} // namespace figura

namespace figura::engine {

/// A character data asset is written as its resource path ("Chars/Data/Boy_L1"); null clears it.
template <> struct FieldCodec<std::shared_ptr<BaseCharDataHolder>> {
    static bool Read(const Json& j, std::shared_ptr<BaseCharDataHolder>& v, LoadContext& ctx);
    static Json Write(const std::shared_ptr<BaseCharDataHolder>& v);
};

} // namespace figura::engine

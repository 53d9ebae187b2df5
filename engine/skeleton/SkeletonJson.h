#pragma once

#include "engine/skeleton/SkeletonData.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace figura::engine {

class Assets;

/// Reads our skeleton JSON format (see engine/skeleton/FORMAT.md). Every reference is resolved and checked
/// here, so a skeleton that loads can be posed and drawn without further checks.
class SkeletonJson {
public:
    static constexpr int VERSION = 1;

    struct Result {
        std::shared_ptr<const SkeletonData> data; ///< null on error
        std::string error;                        ///< "bones[2] \"arm\": parent \"sholder\" not found"
    };

    /// Parses without logging. `file` names the data in log lines and becomes SkeletonData::name.
    [[nodiscard]] static Result Parse(const nlohmann::json& json, std::string_view file);
    /// Parses; on error logs one line "<file>: <item>: <problem>; skeleton not loaded" and returns null.
    [[nodiscard]] static std::shared_ptr<const SkeletonData> Load(const nlohmann::json& json, std::string_view file);
    /// Parses JSON text (files that are not even JSON get the same one-line error).
    [[nodiscard]] static std::shared_ptr<const SkeletonData> LoadText(std::string_view text, std::string_view file);

    /// Makes Assets::Load<SkeletonData>(path) read "<path>.json" from the content folder.
    static void RegisterLoader(Assets& assets);
};

} // namespace figura::engine

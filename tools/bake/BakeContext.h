#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace figura::bake {

using Json = nlohmann::json;

/// Bad source data: names the source file (relative to content/) and the field. The baker prints it as one
/// line and exits non-zero.
class BakeError : public std::runtime_error {
public:
    BakeError(std::string file, std::string field, const std::string& what);
    std::string file;
    std::string field;
};

/// What every step gets: where the sources are, where the baked files go, and what earlier steps produced
/// (so later steps can check their references at bake time instead of at run time).
struct BakeContext {
    std::filesystem::path contentDir;
    std::filesystem::path outDir;
    /// Sprite resource paths the art steps made ("Atlases/UI#btn_play") with their size in pixels.
    std::map<std::string, std::array<int, 2>, std::less<>> sprites;
    /// Resource paths of fonts copied into the data folder ("Fonts/DejaVuSans").
    std::set<std::string, std::less<>> fonts;
    /// The check pass before the bake: steps read and check every source as usual but paint, synthesise and
    /// write nothing (pictures are 1x1 stand-ins, so atlases still list their regions). A bad source then fails
    /// in a fraction of a second, before the data folder is touched.
    bool checking = false;
    /// Grab point (x, y) and its depth inside the outline by "figure/pose", found once for both passes.
    std::map<std::string, std::array<double, 3>, std::less<>> grabPoints;
    /// Data-folder files (relative paths) this bake wrote, or would have written while checking.
    std::set<std::string, std::less<>> made;

    /// True when this bake made `relPath` or an earlier bake left it in the data folder.
    [[nodiscard]] bool Has(const std::string& relPath) const;
    /// Forgets what a pass collected (sprites, fonts, made files), ready for the next pass.
    void ResetPass();

    /// Parses a source file (path relative to content/); a missing or malformed file is a BakeError.
    [[nodiscard]] Json ReadJson(const std::string& relPath) const;
    /// Writes a baked JSON file (path relative to the data folder), creating folders.
    /// Tab-indented for reading; `compact` for the big files the game parses on a level change.
    void WriteJson(const std::string& relPath, const Json& j, bool compact = false);
    /// Output path for a baked file, its folder created (not while checking); records it as made.
    [[nodiscard]] std::filesystem::path OutPath(const std::string& relPath);
};

/// Typed reads from a source object with errors that name the file and the field ("buttons[2].size").
class SourceReader {
public:
    SourceReader(std::string file) : file(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& field, const std::string& what) const;

    const Json& Require(const Json& obj, const std::string& key, const std::string& where) const;
    [[nodiscard]] std::string String(const Json& obj, const std::string& key, const std::string& where) const;
    [[nodiscard]] std::string String(const Json& obj, const std::string& key, const std::string& where,
                                     const std::string& def) const;
    [[nodiscard]] double Number(const Json& obj, const std::string& key, const std::string& where) const;
    [[nodiscard]] double Number(const Json& obj, const std::string& key, const std::string& where, double def) const;
    /// "#rrggbb" or "#rrggbbaa" to 0..1 channels.
    [[nodiscard]] std::array<double, 4> Color(const Json& value, const std::string& field) const;
    /// A version field that must be a positive integer.
    void RequireVersion(const Json& root) const;

    std::string file;
};

/// "a.b" joined for field names; an empty base gives the key alone.
std::string FieldPath(std::string_view base, std::string_view key);

} // namespace figura::bake

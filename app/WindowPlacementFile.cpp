/*
 * Keeps the window's size, position and full-screen state in a small JSON file. Load takes the
 * file whole or not at all: one field out of range gives nullopt, while an absent field keeps its
 * default. Save completes a temporary file first and then renames it over the old one, so a failed
 * write leaves the earlier placement in place.
 */
#include "app/WindowPlacementFile.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace figura {

namespace Log = engine::Log;
using engine::WindowPlacement;

namespace {

constexpr int MIN_SIZE = 64;
constexpr int MAX_SIZE = 16384;
constexpr int MAX_OFFSET = 1 << 20;

} // namespace

std::optional<WindowPlacement> WindowPlacementFile::Load(const std::filesystem::path& saveDir) {
    const auto file = saveDir / FILE_NAME;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file);
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so leads to nullopt.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    WindowPlacement p;
    bool ok = j.is_object();
    auto readInt = [&](const char* key, int& out, int lo, int hi) {
        // After one bad field the later ones are skipped, so only the first is logged.
        if (!ok) return;
        const auto it = j.find(key);
        if (it == j.end()) return; // a missing field keeps its default
        if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi) {
            Log::Warn("{}: \"{}\" is not a whole number from {} to {}; the window opens at its default place",
                      file.string(), key, lo, hi);
            ok = false;
            return;
        }
        out = it->get<int>();
    };
    readInt("x", p.x, -MAX_OFFSET, MAX_OFFSET);
    readInt("y", p.y, -MAX_OFFSET, MAX_OFFSET);
    readInt("width", p.width, MIN_SIZE, MAX_SIZE);
    readInt("height", p.height, MIN_SIZE, MAX_SIZE);
    if (ok && j.contains("fullscreen")) {
        if (j["fullscreen"].is_boolean()) p.fullscreen = j["fullscreen"].get<bool>();
        else ok = false;
    }
    if (!j.is_object()) Log::Warn("{}: not a JSON object; the window opens at its default place", file.string());
    if (!ok) return std::nullopt;
    return p;
}

bool WindowPlacementFile::Save(const std::filesystem::path& saveDir, const WindowPlacement& p) {
    nlohmann::json j{{"version", 1}, {"width", p.width}, {"height", p.height}, {"fullscreen", p.fullscreen}};
    // If either coordinate is CENTERED, both are left out, and Load then keeps the defaults of
    // WindowPlacement for them.
    if (p.x != WindowPlacement::CENTERED && p.y != WindowPlacement::CENTERED) {
        j["x"] = p.x;
        j["y"] = p.y;
    }
    const auto file = saveDir / FILE_NAME;
    auto temp = file;
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename. The flush brings out write errors,
        // such as a full disk, while the old file is still untouched.
        std::ofstream out(temp, std::ios::trunc);
        out << j.dump(1) << '\n';
        if (!out.flush()) {
            Log::Warn("cannot write {}; the window's place is not remembered", temp.string());
            return false;
        }
    }
    std::error_code ec;
    // Both names are in the same folder, so the rename stays within one file system and replaces
    // the old file in one step.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        Log::Warn("cannot replace {}: {}; the window's place is not remembered", file.string(), ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace figura

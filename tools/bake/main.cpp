// figura_bake: content/ -> data folder. Steps run in table order; later steps may check what earlier ones
// made (the scene checks its sprites against the UI atlas). One error line and exit 1 on bad source data.
#include "tools/bake/BakeContext.h"
#include "tools/bake/Scenery.h"
#include "tools/bake/Steps.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace figura::bake;

struct Step {
    const char* name;
    void (*run)(BakeContext&);
};

// Add a step: write tools/bake/<Thing>Step.cpp, declare it in Steps.h, add a row here (after what it uses).
constexpr Step STEPS[] = {
    {"fonts", BakeFonts},        {"ui-art", BakeUiArt},  {"icons", BakeIcons},
    {"scenery", BakeScenery},    {"sounds", BakeSounds}, {"characters", BakeCharacters},
    {"skins", BakeSkinPreviews}, {"levels", BakeLevels}, {"promo", BakePromoClips},
    {"scene", BakeScene},        {"logo", BakeLogo},     {"firework", BakeWinFirework},
};

constexpr const char* STAMP = ".bake-stamp";
// written before the first step: a bake that failed half-way still marks the folder as ours to clear
constexpr const char* OWNER = ".bake-owner";

/// Clears a data folder the baker made before, so removed sources leave no stale files. A folder without
/// our stamp is left alone (it may not be ours).
bool ClearOldOutput(const std::filesystem::path& out) {
    std::error_code ec;
    if (!std::filesystem::exists(out, ec)) return true;
    const bool ours = std::filesystem::exists(out / STAMP, ec) || std::filesystem::exists(out / OWNER, ec);
    if (!ours && !std::filesystem::is_empty(out, ec)) {
        std::fprintf(stderr, "bake: %s is not empty and was not made by the baker; refusing to write into it\n",
                     out.string().c_str());
        return false;
    }
    for (const auto& entry : std::filesystem::directory_iterator(out, ec))
        std::filesystem::remove_all(entry.path(), ec);
    return true;
}

/// Runs the steps (or the one named); false after printing the first error.
bool RunSteps(BakeContext& ctx, const std::string& only) {
    for (const Step& step : STEPS) {
        if (!only.empty() && only != step.name) continue;
        try {
            step.run(ctx);
        } catch (const BakeError& e) {
            std::fprintf(stderr, "bake: %s\n", e.what());
            return false;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bake: step %s failed: %s\n", step.name, e.what());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"figura content baker"};
    std::string content, out, only, preview;
    std::vector<std::string> previewPoses;
    std::string previewMotion;
    app.add_option("--content", content, "the content source folder")->required();
    app.add_option("--out", out, "the data folder to write");
    app.add_option("--only", only, "run one step (by name) and keep the rest of the folder");
    app.add_option("--preview-characters", preview, "draw every character in every pose into this PNG and stop");
    app.add_option("--preview-poses", previewPoses, "the poses to preview (default: all)")->delimiter(',');
    app.add_option("--preview-motion", previewMotion, "instead, this character's animations in the first preview pose");
    std::string scenerySheet;
    app.add_option("--scenery-sheet", scenerySheet, "after the bake, draw every backdrop and prop into this PNG");
    CLI11_PARSE(app, argc, argv);

    BakeContext ctx;
    ctx.contentDir = content;
    ctx.outDir = out;
    if (!std::filesystem::is_directory(ctx.contentDir)) {
        std::fprintf(stderr, "bake: content folder %s does not exist\n", content.c_str());
        return 1;
    }
    if (!preview.empty()) {
        try {
            if (previewMotion.empty()) PreviewCharacters(ctx, preview, previewPoses);
            else PreviewMotion(ctx, preview, previewMotion, previewPoses.empty() ? "stand" : previewPoses.front());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bake: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (out.empty()) {
        std::fprintf(stderr, "bake: --out is required\n");
        return 1;
    }
    // every source is checked before anything is baked: a bad one fails fast and leaves the old data alone
    ctx.checking = true;
    if (!RunSteps(ctx, only)) return 1;
    ctx.checking = false;
    ctx.ResetPass();
    if (only.empty() && !ClearOldOutput(ctx.outDir)) return 1;
    std::filesystem::create_directories(ctx.outDir);
    std::filesystem::remove(ctx.outDir / STAMP);
    std::ofstream(ctx.outDir / OWNER) << "figura_bake\n";
    if (!RunSteps(ctx, only)) return 1;
    if (!scenerySheet.empty()) WriteScenerySheet(scenerySheet);
    // written last: a failed bake leaves no stamp, so the build runs it again
    std::ofstream(ctx.outDir / STAMP) << "baked\n";
    return 0;
}

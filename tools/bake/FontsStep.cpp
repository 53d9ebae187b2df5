/*
 * Copies the fonts and text files lying directly in the content's font folder to Fonts/, and
 * records each font in `ctx.fonts` by its name without extension.
 */
#include "tools/bake/BakeContext.h"
#include "tools/bake/Steps.h"

#include <algorithm>
#include <vector>

namespace figura::bake {

// Fonts ship as they are (each under its own licence, copied alongside).
void BakeFonts(BakeContext& ctx) {
    const auto dir = ctx.contentDir / "fonts";
    if (!std::filesystem::is_directory(dir)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    // Directory order is unspecified, so sorting keeps runs alike.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        const auto ext = f.extension().string();
        if (ext != ".ttf" && ext != ".otf" && ext != ".txt") continue;
        const auto to = ctx.OutPath("Fonts/" + f.filename().string());
        if (!ctx.checking) std::filesystem::copy_file(f, to, std::filesystem::copy_options::overwrite_existing);
        // Also done when only checking, though nothing is copied then.
        if (ext != ".txt") ctx.fonts.insert("Fonts/" + f.stem().string());
    }
}

} // namespace figura::bake

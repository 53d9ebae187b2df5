/*
 * Writes three unusable font files and one intact copy of the baked font into a temporary folder,
 * then checks that each bad file is refused for its own reason and the good one accepted. The
 * check is static and reports through a string, so it runs without a cache. The cache part reads
 * the same files through an asset root, so the folder is removed last.
 */
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/FontCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace figura::engine::test {
namespace {

namespace fs = std::filesystem;

// Damaged fonts reached the font library without a word; the header and table directory are checked first.
TEST(FontCache, DamagedFontFilesAreRefusedWithTheirReason) {
    const fs::path real = fs::path(FIGURA_DATA_DIR) / "Fonts" / "DejaVuSans.ttf";
    if (!fs::exists(real)) GTEST_SKIP() << "no baked font at " << real;
    std::ifstream in(real, std::ios::binary);
    const std::vector<char> font{std::istreambuf_iterator<char>(in), {}};
    const fs::path dir = fs::temp_directory_path() / ("figura-fonts-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Fonts");
    auto write = [&](const char* name, const std::vector<char>& bytes) {
        std::ofstream(dir / "Fonts" / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    };
    write("Cut.ttf", {font.begin(), font.begin() + static_cast<long>(font.size() / 2)});
    std::vector<char> tables = font;
    // Byte 4 is the high half of the big-endian table count, so the count becomes at least 65280;
    // at 16 bytes a record the directory alone needs 1044480 bytes.
    tables[4] = char(0xff); // table count: a directory larger than the file
    write("Tables.ttf", tables);
    // Thirteen bytes, one more than the 12-byte header, so length alone does not explain the
    // refusal.
    write("Text.ttf", {'h', 'e', 'l', 'l', 'o', ' ', 'f', 'o', 'n', 't', 's', '!', '!'});
    write("Good.ttf", font);

    struct Case {
        const char* name;
        const char* why;
    };
    for (const Case& c : {Case{"Cut", "runs past the end"}, Case{"Tables", "damaged table directory"},
                          Case{"Text", "not a TrueType"}}) {
        std::string why;
        EXPECT_FALSE(FontCache::CheckFontFile(dir / "Fonts" / (std::string(c.name) + ".ttf"), why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
    std::string why;
    EXPECT_TRUE(FontCache::CheckFontFile(dir / "Fonts" / "Good.ttf", why)) << why;

    FontCache cache;
    if (cache.Ready()) {
        Assets assets(dir);
        LogCapture log;
        EXPECT_EQ(cache.Get(&assets, "Fonts/Cut", 20), nullptr);
        // The second request must fail as quietly as it fails fast: the count below allows one log
        // line for both.
        EXPECT_EQ(cache.Get(&assets, "Fonts/Cut", 20), nullptr);
        EXPECT_EQ(log.Count("cannot open font"), 1u) << "remembered, not retried every text";
        EXPECT_NE(cache.Get(&assets, "Fonts/Good", 20), nullptr);
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace figura::engine::test

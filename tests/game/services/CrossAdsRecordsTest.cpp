/*
 * Pins down the text format of promotion records and the rules every field must pass. A list is
 * split at semicolons and each record at hyphens into id, video address, game address and name; a
 * bad record is dropped without harming its neighbours. The JSON form used for storage goes
 * through the same kind of checks when read back. Cache file names and display names are covered
 * at the end.
 */
#include "engine/core/Log.h"
#include "game/services/CrossAdsInfo.h"

#include <gtest/gtest.h>

namespace figura {
namespace {

// Neither address contains a hyphen, since a hyphen separates fields and would split the record in
// the wrong place.
const std::string V = "https://cdn.figura.example/v.mp4";
const std::string G = "https://store.figura.example/game";

TEST(CrossAdsRecords, ReadsValidRecordsInOrderFirstIdWins) {
    const auto list = CrossAdsRecords::Parse(
        "3-" + V + "-" + G + "-Pose Party;5-" + V + "-" + G + "-;3-" + V + "-" + G + "-Again", {});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], CrossAdsInfo(3, V, G, "Pose Party"));
    EXPECT_EQ(list[1], CrossAdsInfo(5, V, G, ""));
}

TEST(CrossAdsRecords, MixedListKeepsOnlyTheWellFormedRecord) {
    // Only the first record survives: x-V has two fields, 5-a-b-c-d has five, and the last repeats
    // id 3 with other addresses.
    const auto list = CrossAdsRecords::Parse("3-" + V + "-" + G + "-N;x-V;5-a-b-c-d;3-" + V + "2-" + G + "2-N2", {});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 3);
    EXPECT_EQ(list[0].gameName, "N");
}

TEST(CrossAdsRecords, RefusesBadRecords) {
    struct Case {
        const char* what;
        std::string record;
    };
    // The prefix is 27 characters long, so 2022 letters bring the address to exactly 2049.
    const std::string longUrl = "https://cdn.figura.example/" + std::string(2049 - 27, 'a');
    ASSERT_EQ(longUrl.size(), 2049u);
    // Apart from the empty one, each record breaks a rule in an otherwise plausible form. The
    // ten-digit id would still fit a 32-bit int, so it is refused for its length, not for
    // overflow; nine digits are accepted further down.
    const Case cases[] = {
        {"hyphen inside a field", "3-https://cdn.my-host.example/v.mp4-" + G + "-N"},
        {"non-numeric id", "x3-" + V + "-" + G + "-N"},
        {"negative id", "-3-" + V + "-" + G + "-N"},
        {"ten-digit id", "1234567890-" + V + "-" + G + "-N"},
        {"file: video", "3-file:///etc/passwd-" + G + "-N"},
        {"javascript: game link", "3-" + V + "-javascript:alert(1)-N"},
        {"2049-character address", "3-" + longUrl + "-" + G + "-N"},
        {"plain http elsewhere", "3-http://cdn.figura.example/v.mp4-" + G + "-N"},
        {"control character in name", "3-" + V + "-" + G + "-Bad\nBiggestPlayLevelKey"},
        {"name too long", "3-" + V + "-" + G + "-" + std::string(65, 'n')},
        // forms a JSON writer refuses, so the record could never be stored
        {"overlong letter in name", "3-" + V + "-" + G + "-Sky \xC0\x90p"},
        {"surrogate in name", "3-" + V + "-" + G + "-Sky \xED\xA0\x80"},
        {"past U+10FFFF in name", "3-" + V + "-" + G + "-Sky \xF5\x80\x80\x80"},
        {"three fields", "3-" + V + "-" + G},
        {"empty record", ""},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        EXPECT_TRUE(CrossAdsRecords::Parse(c.record, {}).empty()) << c.what;
        // A refused record logs exactly one line. The empty record is exempt from that check.
        if (!c.record.empty()) {
            EXPECT_EQ(log.Count("refused"), 1u) << c.what;
            EXPECT_FALSE(log.Contains("BiggestPlayLevelKey")) << c.what; // the record's text stays out
        }
    }
}

TEST(CrossAdsRecords, LoopbackHttpOnlyWhenAllowed) {
    const std::string record = "3-http://127.0.0.1:8719/clips/a.mp4-" + G + "-N";
    EXPECT_TRUE(CrossAdsRecords::Parse(record, {}).empty());
    CrossAdsRules rules;
    rules.allowLoopbackHttp = true;
    EXPECT_EQ(CrossAdsRecords::Parse(record, rules).size(), 1u);
    // The switch opens loopback only: a private network address over plain http stays refused.
    EXPECT_TRUE(CrossAdsRecords::Parse("3-http://10.0.0.1/a.mp4-" + G + "-N", rules).empty());
}

TEST(CrossAdsRecords, StoredFormRoundTripsAndIsCheckedAgain) {
    // The quotes in the name make the round trip depend on correct JSON escaping.
    const CrossAdsInfo info(7, V, G, "Grandpa \"Dash\"");
    const std::string json = CrossAdsRecords::ToJson(info);
    EXPECT_EQ(json.find("{\"id\":7,\"videoUrl\""), 0u);
    std::string why;
    EXPECT_EQ(CrossAdsRecords::FromJson(json, {}, &why), info);
    // Well-formed JSON is not enough: the file: address is refused on reading just as it is in a
    // list.
    EXPECT_FALSE(CrossAdsRecords::FromJson(R"({"id":7,"videoUrl":"file:///x","gameUrl":"https://a.b","gameName":""})",
                                           {}, &why));
    EXPECT_FALSE(CrossAdsRecords::FromJson("{\"id\":", {}, &why));
    EXPECT_FALSE(CrossAdsRecords::FromJson("[]", {}, &why));
}

TEST(CrossAdsRecords, CacheNamesComeFromTheNumberAlone) {
    EXPECT_EQ(CrossAdsRecords::CacheFileName(5), "cache5.mp4");
    EXPECT_EQ(CrossAdsRecords::CacheFileName(999999999), "cache999999999.mp4");
    // Display names are repaired instead of refused: the control character is removed, and 80
    // letters are cut to 64.
    EXPECT_EQ(CrossAdsRecords::DisplayName("Pose\x01 Party"), "Pose Party");
    EXPECT_EQ(CrossAdsRecords::DisplayName(std::string(80, 'n')).size(), 64u);
}

} // namespace
} // namespace figura

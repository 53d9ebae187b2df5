/*
 * Tests the checks made on JSON text around nlohmann::json: a nesting limit applied ahead of
 * parsing, and a UTF-8 test. A text nested too deeply comes back as a discarded value, the same as
 * malformed JSON, so callers have one failure to look for.
 */
#include "engine/core/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace figura::engine {
namespace {

// Nested(2) gives [[1]]: the depth is the number of opening brackets.
std::string Nested(int depth, const std::string& open = "[", const std::string& close = "]") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += "1";
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

TEST(JsonText, NestingBeyondTheLimitIsRefusedBeforeParsing) {
    EXPECT_FALSE(ParseJson(Nested(MAX_JSON_DEPTH)).is_discarded());
    EXPECT_TRUE(ParseJson(Nested(MAX_JSON_DEPTH + 1)).is_discarded());
    EXPECT_TRUE(ParseJson(Nested(100000, "{\"a\":", "}")).is_discarded()) << "deep enough to crash a copy";
    EXPECT_TRUE(ParseJson<nlohmann::ordered_json>(Nested(5000)).is_discarded());
    EXPECT_TRUE(ParseJson("{\"a\": ").is_discarded()) << "still not JSON";
}

TEST(JsonText, BracketsInsideTextsDoNotCount) {
    // The escaped quote does not end the text, so the braces after it must not count either.
    const std::string text = R"({"a": ")" + std::string(500, '[') + R"(\"{{{", "b": [1, 2]})";
    const nlohmann::json j = ParseJson(text);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["b"].size(), 2u);
    // The text here is one escaped backslash, so the quote after it does close the text and the
    // later brackets count: three levels here, four below.
    EXPECT_TRUE(JsonDepthWithin(R"(["\\", [[]]])", 3));
    EXPECT_FALSE(JsonDepthWithin(R"(["\\", [[[]]]])", 3));
}

TEST(JsonText, Utf8IsWhatAJsonWriterTakes) {
    const struct {
        const char* what;
        std::string_view text;
        bool valid;
    } cases[] = {
        {"plain", "Grandpa Dash", true},
        {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"stray continuation", "a\x80", false},
        {"truncated", "\xE2\x82", false},
        {"overlong", "\xC0\x90", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.what;
        // nlohmann::json throws when dumping invalid UTF-8, so the accepted texts are also passed
        // through a real dump.
        if (!c.valid) continue;
        EXPECT_NO_THROW((void)nlohmann::json(std::string(c.text)).dump()) << c.what;
    }
}

} // namespace
} // namespace figura::engine

#include "engine/core/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace figura::engine {
namespace {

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
    const std::string text = R"({"a": ")" + std::string(500, '[') + R"(\"{{{", "b": [1, 2]})";
    const nlohmann::json j = ParseJson(text);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["b"].size(), 2u);
    EXPECT_TRUE(JsonDepthWithin(R"(["\\", [[]]])", 3));
    EXPECT_FALSE(JsonDepthWithin(R"(["\\", [[[]]]])", 3));
}

} // namespace
} // namespace figura::engine

#include "engine/core/json_depth.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonDepthTest, CountsOnlyBracketsOutsideStrings)
{
    struct Case {
        std::string text;
        int depth;
    };
    const Case cases[] = {
        {"1", 0},
        {"{}", 1},
        {R"({"a": [1, {"b": []}]})", 4},
        {R"(["[[[[", "{{{"])", 1},          // brackets inside strings
        {R"(["\"[[[", "\\", [2]])", 2},       // an escaped quote does not end the string; an escaped backslash does not escape the quote after it
        {"]]]][", 1},                         // malformed: closing brackets never go below zero
    };
    for (const Case& c : cases) EXPECT_EQ(engine::JsonNestingDepth(c.text), c.depth) << c.text;
}

TEST(JsonDepthTest, StopsCountingPastTheLimit)
{
    const std::string deep(1'000'000, '[');
    EXPECT_EQ(engine::JsonNestingDepth(deep), engine::MaxJsonDepth + 1);
    EXPECT_EQ(engine::JsonNestingDepth(std::string(64, '[') + std::string(64, ']')), 64);
}

} // namespace

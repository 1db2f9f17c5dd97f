/*
 * Checks LevelState on its own, without a board: when it counts as solved, when two states fit
 * each other and how it prints. Make builds the states from literal lists and leaves moves and
 * time at their defaults, which tests set afterwards where needed.
 */
#include "lib/game/level_state.h"

#include <gtest/gtest.h>

using spectrel::session::LevelState;

namespace {

// A type given twice keeps only its last list, because each entry is assigned by key.
LevelState Make(std::initializer_list<std::pair<std::string, std::vector<int32_t>>> lists)
{
    LevelState s;
    for (const auto& [type, list] : lists) s.TileStates[type] = list;
    return s;
}

} // namespace

TEST(LevelStateTest, CheckComplete)
{
    // A state without lists, or with an empty one, has no misplaced tile and so counts as
    // complete.
    EXPECT_TRUE(LevelState{}.CheckComplete());
    EXPECT_TRUE(Make({{"A", {0, 1, 2}}, {"B", {0}}, {"C", {}}}).CheckComplete());
    // One unsolved type is enough to fail, even when the others are in order.
    EXPECT_FALSE(Make({{"A", {0, 1, 2}}, {"B", {1, 0}}}).CheckComplete());
    EXPECT_FALSE(Make({{"A", {0, 2, 1}}}).CheckComplete());
}

TEST(LevelStateTest, ValidateComparesTypesAndLengthsOnly)
{
    LevelState solved = Make({{"A", {0, 1, 2}}, {"B", {0, 1}}});
    struct Case {
        const char* what;
        LevelState other;
        bool valid;
    };
    const Case cases[] = {
        {"same", solved, true},
        {"arbitrary values", Make({{"B", {5, 5}}, {"A", {-1, 9, 9}}}), true},
        {"extra type", Make({{"A", {0, 1, 2}}, {"B", {0, 1}}, {"C", {0}}}), false},
        {"missing type", Make({{"A", {0, 1, 2}}}), false},
        {"shorter list", Make({{"A", {0, 1}}, {"B", {0, 1}}}), false},
        {"longer list", Make({{"A", {0, 1, 2}}, {"B", {0, 1, 2}}}), false},
        {"type names are exact", Make({{"a", {0, 1, 2}}, {"B", {0, 1}}}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelState::Validate(&solved, &c.other), c.valid) << c.what;
        // Validation must be symmetric. A check that walks only the first state's types would miss
        // an extra type in the second.
        EXPECT_EQ(LevelState::Validate(&c.other, &solved), c.valid) << c.what << " (swapped)";
    }
    EXPECT_FALSE(LevelState::Validate(&solved, static_cast<const LevelState*>(nullptr)));
    EXPECT_FALSE(LevelState::Validate(static_cast<const LevelState*>(nullptr), &solved));
}

TEST(LevelStateTest, ToString)
{
    EXPECT_EQ(LevelState{}.ToString(), "(), Moves=0, TimeRemaining=0");
    LevelState one = Make({{"A", {1, 0}}});
    one.Moves = 3;
    // Every number and every list is followed by its separator, including the last, so the
    // trailing commas are part of the expected text.
    EXPECT_EQ(one.ToString(), "(A=[1,0,], ), Moves=3, TimeRemaining=0");
    LevelState two = Make({{"Hex", {2, 0, 1}}, {"Sq", {}}});
    two.Moves = 12;
    two.TimeRemaining = 42.5f;
    EXPECT_EQ(two.ToString(), "(Hex=[2,0,1,], Sq=[], ), Moves=12, TimeRemaining=42.5");
}

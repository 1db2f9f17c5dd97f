/*
 * Checks the rule that picks which level count is kept, and which session values a progress reset
 * changes or leaves alone.
 */
#include "lib/session/player_session.h"

#include <gtest/gtest.h>

using spectrel::session::PlayerLevelScore;
using spectrel::session::PlayerSession;

namespace {

TEST(PlayerLevelScoreTest, KeepsTheLowestPositiveCount)
{
    // A stored count of zero or less gives way to the latest, so -3 then 20 keeps 20. Otherwise
    // the smaller one stays, 0 included: 5 then 0 gives 0.
    struct Case {
        int32_t before, latest, after;
    } cases[] = {{0, 12, 12}, {12, 15, 12}, {12, 9, 9}, {-3, 20, 20}, {5, 5, 5}, {5, 0, 0}};
    for (const auto& c : cases) {
        PlayerLevelScore score{"l", c.before};
        score.Update(c.latest);
        EXPECT_EQ(score.Score, c.after) << c.before << " then " << c.latest;
    }
}

TEST(PlayerSessionTest, ResetTakesXpAndCountsTheReset)
{
    PlayerSession session;
    session.Xp = 30;
    session.NumResets = 2;
    session.MusicMuted = true;
    session.TotalPlayTime.Ticks = 99;
    session.ResetProgress();
    EXPECT_EQ(session.Xp, 0);
    EXPECT_EQ(session.NumResets, 3);
    EXPECT_TRUE(session.MusicMuted);
    EXPECT_EQ(session.TotalPlayTime.Ticks, 99);
}

} // namespace

/*
 * Checks the daily puzzles from three sides: when a day's set gives way to the next, what the
 * saved state keeps, and how candidate levels are weighted and drawn. A typical test sets the time
 * zone and TestClock, calls DailyPuzzleSchedule, and reads the result back through the player
 * session's DailyPuzzleState. Picker tests instead prepare solves and history, call Pick, and
 * compare the candidate weights. Whether a set was started or ended is read from captured log
 * lines, so the capture has to be cleared just before the call under test. Frame carries out a
 * pending save, and InitSession then reads it back.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/random.h"
#include "game/game/daily_puzzle_picker.h"
#include "game/game/daily_puzzle_schedule.h"
#include "game/game/daily_puzzle_state.h"
#include "lib/utils/ilist_extensions.h"
#include "tests/game/session/session_fixture.h"

using namespace sessiontest;
using spectrel::utils::DateTime;
using spectrel::utils::DateTimeKind;
using spectrel::utils::TestClock;
using spectrel::utils::ToIso8601;
using vantor::game::DailyPuzzlePicker;
using vantor::game::DailyPuzzleSchedule;
using vantor::game::WeightedItem;
using vantor::session::DailyPuzzleState;
using vantor::session::DailyPuzzleType;

namespace {

// The result of FromParts is dereferenced unchecked, so the parts must form a valid date and time.
// The time is on the wall clock of the zone in force, which is why tests that depend on the zone
// set it first.
DateTime Local(int y, int mo, int d, int h, int mi) { return *DateTime::FromParts(y, mo, d, h, mi, 0, 0, DateTimeKind::Local); }

// A missing id records a failure and returns 9999, a weight no test expects, so the caller's
// comparison fails too and shows which lookup went wrong.
int WeightOf(const std::vector<WeightedItem>& items, const std::string& id)
{
    for (const auto& item : items)
        if (item.Id == id) return item.Weight;
    ADD_FAILURE() << id << " is not a candidate";
    return 9999;
}

// Clusters 0 (tutorial), 1..4; the player works in cluster 1.
class DailyPuzzleTest : public SessionFixture {
protected:
    // The catalogue must be in place before InitSession, because the session is built on it. Pack
    // sizes matter to the weight tests: solving five of the six levels in p1a leaves p1a-5
    // unsolved, and p3 with five levels has an odd middle.
    void SetUp() override
    {
        SessionFixture::SetUp();
        Pack tutorial = MakePack("tut", 2);
        tutorial.IsTutorial = true;
        SetCatalogue({MakeCluster(0, "c0", 0, {tutorial}),
                      MakeCluster(1, "c1", 0, {MakePack("p1a", 6), MakePack("p1b", 2)}),
                      MakeCluster(2, "c2", 0, {MakePack("p2", 5), MakePack("p2boss", 2, true)}),
                      MakeCluster(3, "c3", 0, {MakePack("p3", 5), MakePack("p3boss", 1, true)}),
                      MakeCluster(4, "c4", 0, {MakePack("p4", 2)})});
        InitSession();
    }
    // The move count decides whether a level can still be improved on: 5 is a perfect solve for
    // these levels, more is not.
    void Solve(const std::string& levelId, int moves) { sessions->CompleteLevel(LevelById(levelId), moves); }
    // Goes through sessions on every call, so a call after InitSession reads the session that is
    // current then. Keep a copy, not a reference, to compare across a reload.
    DailyPuzzleState& State() { return sessions->PlayerSession->DailyPuzzleState; }
};

TEST_F(DailyPuzzleTest, RolloverHappensAtLocalMidnightAndAfterAClockCorrection)
{
    // POSIX zone strings give the offset west of Greenwich, so CET-1 is one hour ahead of UTC;
    // with no daylight-saving part it stays so all year.
    savetest::ScopedTimeZone tz("CET-1");
    TestClock::Set(Local(2026, 3, 3, 23, 59));
    DailyPuzzleSchedule::StartNewSessionIfExpired(); // no session yet: nothing
    EXPECT_FALSE(State().SessionIsActive);
    DailyPuzzleSchedule::StartSession();
    EXPECT_TRUE(State().SessionIsActive);
    // The session is dated by its local midnight, not by the 23:59 at which it began, so one
    // minute later it already belongs to yesterday.
    EXPECT_EQ(State().SessionStartDate, Local(2026, 3, 3, 0, 0));
    // These two marks are set only so that the end of the test can show that a rollover wiped
    // them.
    State().Complete(DailyPuzzleType::Past);
    State().HasRevealedDivination = true;
    Frame();

    struct Step {
        DateTime now;
        bool newSession;
        // 0 stands for the one step outside March 2026, whose session is dated 1 January 2030.
        int day; // of March 2026: the session's day afterwards
    } steps[] = {{Local(2026, 3, 4, 0, 0), true, 4},  {Local(2026, 3, 4, 23, 59), false, 4},
                 // A clock set forward to 2030 and then corrected: the 2030 session gives way to today's.
                 {Local(2030, 1, 1, 12, 0), true, 0}, {Local(2026, 3, 5, 8, 0), true, 5},
                 {Local(2026, 3, 5, 23, 0), false, 5}, {Local(2026, 3, 2, 12, 0), true, 2}};
    for (const auto& step : steps) {
        TestClock::Set(step.now);
        // Without this, the EndSession line of an earlier step would still be captured and make a
        // step with no rollover look like one.
        engine::Log::ClearCaptured();
        // A session expires when its day differs from today, in either direction: going from 5
        // March back to 2 March starts a new one as well.
        DailyPuzzleSchedule::StartNewSessionIfExpired();
        EXPECT_EQ(engine::Log::CapturedContains("DailyPuzzleState.EndSession"), step.newSession) << step.now.ToString();
        EXPECT_EQ(State().SessionStartDate, step.day ? Local(2026, 3, step.day, 0, 0) : Local(2030, 1, 1, 0, 0))
            << step.now.ToString();
        // A rollover asks for a major save and a check within the same day does not. The Frame
        // call that ends each step clears the request, so the next step starts with none pending.
        EXPECT_EQ(sessions->IsMajorSavePending(), step.newSession);
        Frame();
    }
    EXPECT_FALSE(State().IsComplete(DailyPuzzleType::Past));
    EXPECT_FALSE(State().HasRevealedDivination);
}

TEST_F(DailyPuzzleTest, SessionStateSurvivesASaveAcrossDays)
{
    savetest::ScopedTimeZone tz("CET-1");
    TestClock::Set(Local(2026, 3, 3, 23, 59));
    DailyPuzzleSchedule::StartSession();
    // A copy, since the reload below must be compared with the values from before it.
    const DailyPuzzleState before = State();
    Frame();
    InitSession();
    EXPECT_EQ(State(), before);
    EXPECT_EQ(State().SessionStartDate.Kind, DateTimeKind::Local);
    TestClock::Set(Local(2026, 3, 4, 0, 0));
    DailyPuzzleSchedule::StartNewSessionIfExpired();
    EXPECT_EQ(State().SessionStartDate, Local(2026, 3, 4, 0, 0));
}

TEST_F(DailyPuzzleTest, ComplimentsAreThreeDifferentNumbersFromOneToFifteen)
{
    // The set drops duplicates, so a size of 3 proves the numbers differ, and because it is sorted
    // its first and last elements are the smallest and largest. Fifty seeds make a rare clash or
    // an out-of-range draw likely to show.
    for (uint32_t seed = 0; seed < 50; ++seed) {
        engine::Random::InitState(seed);
        State().StartSession(Local(2026, 1, 1, 0, 0));
        std::set<int> values;
        for (auto type : vantor::session::AllDailyPuzzleTypes) values.insert(State().ComplimentIndices.at(type));
        EXPECT_EQ(values.size(), 3u);
        EXPECT_GE(*values.begin(), 1);
        EXPECT_LE(*values.rbegin(), 15);
    }
}

TEST_F(DailyPuzzleTest, StateOperations)
{
    DailyPuzzleState state;
    EXPECT_FALSE(state.AllAvailablePuzzlesComplete()); // no session
    state.StartSession(Local(2026, 1, 1, 0, 0));
    EXPECT_TRUE(state.AllAvailablePuzzlesComplete()); // active, nothing available
    // Past and Future get the same level, which enters PreviousDailyLevels once; Present gets none
    // and so is not available.
    state.SetLevelId(DailyPuzzleType::Past, "a");
    state.SetLevelId(DailyPuzzleType::Present, std::nullopt);
    state.SetLevelId(DailyPuzzleType::Future, "a");
    EXPECT_TRUE(state.IsAvailable(DailyPuzzleType::Past));
    EXPECT_FALSE(state.IsAvailable(DailyPuzzleType::Present));
    EXPECT_EQ(state.PreviousDailyLevels, std::vector<std::string>{"a"});
    EXPECT_FALSE(state.AllAvailablePuzzlesComplete());
    state.Complete(DailyPuzzleType::Past);
    // Past and Future are enough: Present has no level, so it does not hold up completion.
    state.Complete(DailyPuzzleType::Future);
    EXPECT_TRUE(state.AllAvailablePuzzlesComplete());
    state.SetPackId(DailyPuzzleType::Past, "p1a");
    // Only the id was passed in, so the name in the log line comes from the catalogue.
    EXPECT_TRUE(engine::Log::CapturedContains("DailyPuzzleState: Pack for Past = p1a (p1a-name)"));
    state.CurrentPage = 2;
    // Ending a session drops the day's levels and completion marks but keeps the packs, the page
    // and the history of daily levels, which later picks depend on.
    state.EndSession();
    EXPECT_FALSE(state.SessionIsActive);
    EXPECT_TRUE(state.LevelIds.empty() && state.CompleteStates.empty());
    EXPECT_EQ(state.GetPackId(DailyPuzzleType::Past), "p1a");
    EXPECT_EQ(state.CurrentPage, 2);
    EXPECT_EQ(state.PreviousDailyLevels.size(), 1u);
}

TEST_F(DailyPuzzleTest, PastAndPresentWeights)
{
    // Together with the history below this covers each combination: p1a-0 is improvable and unused
    // (0), p1a-1 improvable but used (-1), p1a-2 perfect and unused (-2), p1a-3 perfect and used
    // (-3).
    for (int i = 0; i < 5; ++i) Solve("p1a-" + std::to_string(i), i < 2 ? 9 : 5); // 0,1 above perfect (5)
    State().PreviousDailyLevels = {"p1a-1", "p1a-3", "p1a-5"};
    DailyPuzzlePicker picker;
    picker.Pick();
    EXPECT_TRUE(engine::Log::CapturedContains("Current cluster = c1"));
    // Past: never a Past puzzle before anything that was; then one that can be improved on, then one
    // no daily has used.
    EXPECT_EQ(WeightOf(picker.PastCandidates, "p1a-0"), 0);
    EXPECT_EQ(WeightOf(picker.PastCandidates, "p1a-1"), -1);
    EXPECT_EQ(WeightOf(picker.PastCandidates, "p1a-2"), -2);
    EXPECT_EQ(WeightOf(picker.PastCandidates, "p1a-3"), -3);
    // Only the five solved levels are candidates; p1a-5 is in the daily history but unsolved, so
    // it is left out.
    EXPECT_EQ(picker.PastCandidates.size(), 5u);
    // The list runs from oldest to newest. Both levels fall below -3, the lowest weight of a level
    // that was never Past, so p1a-1 at -1 now wins.
    State().PreviousPastLevels = {"p1a-4", "p1a-0"};
    picker.Pick();
    EXPECT_EQ(WeightOf(picker.PastCandidates, "p1a-4"), -4); // least recently Past
    EXPECT_EQ(WeightOf(picker.PastCandidates, "p1a-0"), -5);
    EXPECT_EQ(picker.GetLevelForType(DailyPuzzleType::Past), "p1a-1");
    State().PreviousPastLevels.clear();
    picker.Pick();
    // Present: -20 when previously daily, else 0; +10 when solved.
    EXPECT_EQ(WeightOf(picker.PresentCandidates, "p1a-0"), 10);
    // Used before (-20) and solved (+10) gives -10.
    EXPECT_EQ(WeightOf(picker.PresentCandidates, "p1a-3"), -10);
    EXPECT_EQ(WeightOf(picker.PresentCandidates, "p1a-4"), 10);
    EXPECT_EQ(WeightOf(picker.PresentCandidates, "p1a-5"), -20);
    EXPECT_EQ(WeightOf(picker.PresentCandidates, "p1b-0"), 0);
    // Present draws on the whole current cluster, solved or not: six levels of p1a and two of p1b.
    EXPECT_EQ(picker.PresentCandidates.size(), 8u);
    EXPECT_EQ(picker.GetLevelForType(DailyPuzzleType::Past), "p1a-0");
    // Several solved, unused levels tie at 10 and the draw among them is random, so only the pack
    // is checked.
    EXPECT_EQ(picker.GetLevelForType(DailyPuzzleType::Present).value().substr(0, 4), "p1a-");
}

TEST_F(DailyPuzzleTest, FutureWeightsFavourTwoClustersAheadAndLaterLevels)
{
    for (int i = 0; i < 5; ++i) Solve("p1a-" + std::to_string(i), 5);
    // Opens c3 alone, so the bonus for an opened cluster reaches p3 and p3boss but not p2 or p4.
    sessions->OpenCluster(*ClusterById("c3"));
    DailyPuzzlePicker picker;
    picker.Pick();
    // The current cluster is c1 (Index 1), so the target is Index 3.
    struct Case {
        const char* level;
        int weight;
    } cases[] = {
        {"p3-3", 50},     // target (30), later half of 5 (+10), opened (+10)
        {"p3-2", 40},     // position 2 of 5 is not in the later half
        {"p3boss-0", 30}, // boss (-10) at position 0 of 1, opened
        {"p2-0", 10},     // one from the target, unopened
        {"p2boss-0", 0},  // one from the target, boss
        {"p2boss-1", 0},  // position 1 of 2 is not in the later half
        {"p1a-4", 10},    // the current cluster is two from the target; 4 of 6 is in the later half
        {"p1a-3", 0},
        {"p4-0", 10},     // one past the target
    };
    // The later half begins strictly past the middle: position 3 of 5 and 4 of 6 count, while 3 of
    // 6 and 1 of 2 sit exactly on it and do not.
    for (const auto& c : cases) EXPECT_EQ(WeightOf(picker.FutureCandidates, c.level), c.weight) << c.level;
    // By the same rules p3-4 also reaches 50 and ties with p3-3, so the exact level is left open.
    EXPECT_EQ(picker.GetLevelForType(DailyPuzzleType::Future).value().substr(0, 3), "p3-");
    // Tutorial clusters never supply candidates or packs.
    for (const auto& item : picker.FutureCandidates) EXPECT_NE(item.Id.substr(0, 3), "tut");
    // The fallback is the forbidden id itself, so a type without a pack fails just as a tutorial
    // pack would.
    for (auto type : vantor::session::AllDailyPuzzleTypes) EXPECT_NE(picker.GetPackForType(type).value_or("tut"), "tut");
}

TEST(PickBestTest, ChoosesUniformlyAmongTheHighestWeights)
{
    const std::vector<WeightedItem> items = {{"zero", 0}, {"tenA", 10}, {"tenB", 10}, {"minus", -20}};
    std::map<std::string, int> counts;
    engine::Random::InitState(12345);
    for (int i = 0; i < 2000; ++i) ++counts[DailyPuzzlePicker::PickBest(items).value()];
    // Checked before counts is indexed by name, since indexing a map adds the missing key. Two
    // entries mean that the lower weights were never drawn.
    EXPECT_EQ(counts.size(), 2u);
    // 2000 draws over two equal weights give 1000 each with a standard deviation of about 22, so
    // 120 allows for chance but not for a real bias.
    EXPECT_NEAR(counts["tenA"], 1000, 120);
    EXPECT_NEAR(counts["tenB"], 1000, 120);
    EXPECT_FALSE(DailyPuzzlePicker::PickBest({}).has_value());
    // The order is ascending by weight: negative when the first item weighs less, zero on a tie
    // whatever the ids.
    EXPECT_LT(DailyPuzzlePicker::SortByWeight({"a", 1}, {"b", 2}), 0);
    EXPECT_EQ(DailyPuzzlePicker::SortByWeight({"a", 2}, {"b", 2}), 0);
}

TEST(ShuffleTest, EveryOrderIsEquallyLikelyAndShortListsStay)
{
    std::map<std::vector<int>, int> counts;
    engine::Random::InitState(7);
    for (int i = 0; i < 6000; ++i) {
        // Rebuilt for each round so that every shuffle starts from the same order; otherwise a
        // biased shuffle could even out over repeated passes.
        std::vector<int> list = {1, 2, 3};
        ++counts[spectrel::utils::IListExtensions::Shuffle(list)];
    }
    EXPECT_EQ(counts.size(), 6u);
    // 6000 shuffles over six orders give 1000 each, with a standard deviation of about 29.
    for (const auto& [order, n] : counts) EXPECT_NEAR(n, 1000, 150);
    std::vector<int> empty, one = {4};
    EXPECT_TRUE(spectrel::utils::IListExtensions::Shuffle(empty).empty());
    EXPECT_EQ(spectrel::utils::IListExtensions::Shuffle(one), std::vector<int>{4});
}

TEST_F(DailyPuzzleTest, FewSolvesFallBackToTheFourthCluster)
{
    Solve("p1a-0", 5);
    DailyPuzzleSchedule::StartSession();
    EXPECT_TRUE(engine::Log::CapturedContains("ATTN: No current pack."));
    // With one solve there is no current pack, so the three types take the first three levels of
    // c3 in order. Packs are dealt in the same way but separately: Present has level p3-1 from p3,
    // yet its pack is p3boss.
    EXPECT_EQ(State().GetLevelId(DailyPuzzleType::Past), "p3-0");
    EXPECT_EQ(State().GetLevelId(DailyPuzzleType::Present), "p3-1");
    EXPECT_EQ(State().GetLevelId(DailyPuzzleType::Future), "p3-2");
    EXPECT_EQ(State().GetPackId(DailyPuzzleType::Past), "p3");
    EXPECT_EQ(State().GetPackId(DailyPuzzleType::Present), "p3boss");
    EXPECT_EQ(State().GetPackId(DailyPuzzleType::Future), std::nullopt); // the cluster has two packs only
}

TEST_F(DailyPuzzleTest, ALevelPickedOnSeveralDaysIsRememberedOnce)
{
    savetest::ScopedTimeZone tz("CET-1");
    // Past can draw only on these five solved levels, so six days must repeat at least one, which
    // is what puts the history to the test.
    for (int i = 0; i < 5; ++i) Solve("p1a-" + std::to_string(i), 5);
    for (int day = 1; day <= 6; ++day) {
        TestClock::Set(Local(2026, 4, day, 9, 0));
        // StartNewSessionIfExpired does nothing without an active session, so the first day needs
        // StartSession.
        if (State().SessionIsActive) DailyPuzzleSchedule::StartNewSessionIfExpired();
        else DailyPuzzleSchedule::StartSession();
    }
    const auto& previous = State().PreviousDailyLevels;
    EXPECT_EQ(std::set<std::string>(previous.begin(), previous.end()).size(), previous.size());
    EXPECT_GE(previous.size(), 3u);
}

// Starts a session on the first check of the day, as the title and the daily menu do.
void CheckDay()
{
    auto& state = vantor::session::SessionManager::Instance()->PlayerSession->DailyPuzzleState;
    if (state.SessionIsActive) DailyPuzzleSchedule::StartNewSessionIfExpired();
    else DailyPuzzleSchedule::StartSession();
}

// A player with 30 solved levels: Past goes round all 30 before one returns, and then goes round
// again in the same order of turns; the three puzzles of a day are always three levels.
TEST_F(DailyPuzzleTest, PastGoesRoundEverySolvedLevelAndTheDaysPicksDiffer)
{
    Pack tutorial = MakePack("tut", 2);
    tutorial.IsTutorial = true;
    SetCatalogue({MakeCluster(0, "c0", 0, {tutorial}), MakeCluster(1, "c1", 0, {MakePack("a", 10), MakePack("b", 10)}),
                  MakeCluster(2, "c2", 0, {MakePack("c", 10), MakePack("d", 10)}), MakeCluster(3, "c3", 0, {MakePack("e", 6)}),
                  MakeCluster(4, "c4", 0, {MakePack("f", 6)})});
    InitSession();
    // Levels 0, 3, 6 and 9 of each pack take 8 moves and can be improved on, so the first round
    // mixes 12 such levels with 18 perfect ones.
    for (const char* pack : {"a", "b", "c"})
        for (int i = 0; i < 10; ++i) Solve(std::string(pack) + "-" + std::to_string(i), i % 3 == 0 ? 8 : 5);
    // The 60 days from 1 March run across the change to summer time on 29 March.
    savetest::ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    engine::Random::InitState(99);
    std::vector<std::string> pasts;
    for (int day = 0; day < 60; ++day) {
        TestClock::Set(Local(2026, 3, 1, 10, 0) + spectrel::utils::TimeSpan::FromDays(day));
        CheckDay();
        std::set<std::string> picks;
        for (auto type : vantor::session::AllDailyPuzzleTypes) picks.insert(State().GetLevelId(type).value_or("none"));
        EXPECT_EQ(picks.size(), 3u) << "day " << day;
        pasts.push_back(State().GetLevelId(DailyPuzzleType::Past).value_or("none"));
        Frame();
    }
    const std::set<std::string> firstRound(pasts.begin(), pasts.begin() + 30), secondRound(pasts.begin() + 30, pasts.end());
    EXPECT_EQ(firstRound.size(), 30u);
    EXPECT_EQ(secondRound, firstRound);
    // Once all 30 have been Past, the one used longest ago comes next, so each level returns after
    // exactly 30 days.
    for (int day = 30; day < 60; ++day) EXPECT_EQ(pasts[size_t(day)], pasts[size_t(day - 30)]) << "day " << day;
}

// Checked every hour over three weeks that hold daylight-saving changes and a month's end, each zone
// gets exactly one new set per local calendar day, starting at its local midnight.
TEST_F(DailyPuzzleTest, EveryLocalDayGetsOneSetInEveryZone)
{
    for (int i = 0; i < 5; ++i) Solve("p1a-" + std::to_string(i), 5);
    for (const char* zone : {"UTC0", "JST-9", "EST5EDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3", "NZST-12NZDT,M9.5.0,M4.1.0/3",
                             "IST-5:30", "HST10"}) {
        savetest::ScopedTimeZone tz(zone);
        // Drops the previous zone's session, so that CheckDay starts afresh in this one.
        State() = {};
        const DateTime start = *DateTime::FromParts(2026, 3, 20, 0, 30, 0, 0, DateTimeKind::Utc);
        std::map<std::string, int> setsPerDay;
        for (int hour = 0; hour < 21 * 24; ++hour) {
            // Steps in real UTC hours, so a local hour that is skipped or repeated at a clock
            // change needs no special handling.
            TestClock::Set(start + spectrel::utils::TimeSpan{hour * spectrel::utils::TimeSpan::TicksPerHour});
            engine::Log::ClearCaptured();
            CheckDay();
            const std::string today = DateTime::Today().ToString().substr(0, 10);
            if (engine::Log::CapturedContains("DailyPuzzleState.StartSession")) ++setsPerDay[today];
            EXPECT_EQ(State().SessionStartDate, DateTime::Today()) << zone << " " << DateTime::Now().ToString();
        }
        // 504 hours from 00:30 UTC touch 21 dates in UTC and 22 in zones whose offset shifts the
        // span across a midnight.
        EXPECT_GE(setsPerDay.size(), 21u) << zone;
        for (const auto& [day, sets] : setsPerDay) EXPECT_EQ(sets, 1) << zone << " " << day;
    }
}

// A session saved in one zone and read in another keeps its calendar day: travelling east starts the
// new day at the new midnight, travelling west never deals the same day twice.
TEST_F(DailyPuzzleTest, TravelNeitherSkipsNorRepeatsADay)
{
    for (int i = 0; i < 5; ++i) Solve("p1a-" + std::to_string(i), 5);
    struct Case {
        const char* from;
        const char* to;
        DateTime started; // UTC instants
        DateTime later;
        bool newSet;
    } cases[] = {
        // Made on 03-12 in London; in Tokyo at 00:30 on 03-13 it is a new day.
        {"UTC0", "JST-9", *DateTime::FromParts(2027, 3, 12, 0, 10), *DateTime::FromParts(2027, 3, 12, 15, 30), true},
        {"UTC0", "JST-9", *DateTime::FromParts(2027, 3, 12, 0, 10), *DateTime::FromParts(2027, 3, 12, 14, 30), false},
        // Made at 01:00 on 03-12 in Tokyo; landing in London on the morning of 03-12, it is the same day.
        {"JST-9", "UTC0", *DateTime::FromParts(2027, 3, 11, 16, 0), *DateTime::FromParts(2027, 3, 12, 9, 0), false},
        {"JST-9", "UTC0", *DateTime::FromParts(2027, 3, 11, 16, 0), *DateTime::FromParts(2027, 3, 13, 0, 5), true},
        {"EST5EDT", "CET-1CEST,M3.5.0,M10.5.0/3", *DateTime::FromParts(2027, 3, 12, 6, 0), *DateTime::FromParts(2027, 3, 12, 22, 0), false},
        {"EST5EDT", "CET-1CEST,M3.5.0,M10.5.0/3", *DateTime::FromParts(2027, 3, 12, 6, 0), *DateTime::FromParts(2027, 3, 12, 23, 30), true},
    };
    // The EST5EDT cases start at 01:00 on 03-12 in New York. In central Europe 22:00 UTC is 23:00
    // on that same date, so the set stays; 23:30 UTC is 00:30 on 03-13, so a new one is due.
    for (const auto& c : cases) {
        const std::string label = std::string(c.from) + " -> " + c.to + " " + ToIso8601(c.later);
        {
            // The inner block ends the first zone before the second begins, and its Frame call
            // saves the session while the first zone still applies.
            savetest::ScopedTimeZone tz(c.from);
            State() = {};
            TestClock::Set(DateTime{c.started.Ticks, DateTimeKind::Utc});
            DailyPuzzleSchedule::StartSession();
            Frame();
        }
        savetest::ScopedTimeZone tz(c.to);
        InitSession();
        // Without an active session the expiry check would do nothing, and the cases that expect
        // no new set would pass for the wrong reason.
        ASSERT_TRUE(State().SessionIsActive) << label;
        TestClock::Set(DateTime{c.later.Ticks, DateTimeKind::Utc});
        // StartSession above has already logged the line that is looked for below.
        engine::Log::ClearCaptured();
        DailyPuzzleSchedule::StartNewSessionIfExpired();
        EXPECT_EQ(engine::Log::CapturedContains("DailyPuzzleState.StartSession"), c.newSet) << label;
    }
}

} // namespace

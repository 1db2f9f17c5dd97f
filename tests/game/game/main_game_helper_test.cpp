/*
 * Takes campaign levels through MainGameHelper from start to result, on real managers with a
 * recording screen, menus and analytics. UseCampaign must come first in a test that plays, since
 * it builds the catalogue and session and registers the one playable board. Starting a level
 * resumes its saved state or makes a fresh one, and each move is saved under the level's id. A
 * solve stores the result and removes that state before the finish animation, and the record for
 * the level-complete screen arrives only once the test runs that animation.
 */
#include "game/game/main_game_helper.h"

#include "game/data/data_manager.h"
#include "game/session/session_manager.h"
#include "tests/game/game/game_flow_fixture.h"

namespace {

using flowtest::Board;
using flowtest::MakePack;
using sessiontest::MakeCluster;
using vantor::game::MainGameHelper;

class MainGameHelperTest : public flowtest::GameFlowFixture {
protected:
    void SetUp() override
    {
        GameFlowFixture::SetUp();
        helper = engine::Node::Create("MainGameHelper")->AddComponent<MainGameHelper>();
        helper->Menus = &menus;
    }
    // c1: pack p1 with one level (perfect 2) and a boss pack; c2 and c3 both open at 40 XP.
    void UseCampaign()
    {
        auto c1 = MakeCluster(0, "c1", 0, {MakePack("p1", {2}), MakePack("b1", {5}, true)});
        // Differs from the cluster's own index of 0, so the music check can tell which of the two
        // is used.
        c1.MusicIndex = 2;
        // The shared threshold lets a single XP point open two clusters at once.
        SetCatalogue({c1, MakeCluster(1, "c2", 40, {MakePack("q2", {5})}),
                      MakeCluster(2, "c3", 40, {MakePack("q3", {5})})});
        InitSession();
        // Only p1-0 gets a board; the other levels exist in the catalogue alone. Three tiles give
        // a perfect score of 2, the same as the catalogue's.
        board = RegisterRow("p1-0", 3);
        level = data->GetLevel("p1-0");
    }
    void Play(std::optional<vantor::menu::GameScreenOptions> options = std::nullopt)
    {
        helper->PlayLevel(level, options);
        ASSERT_EQ(manager->GameHelper, helper);
    }
    // Solves, plays the finish animation and returns what the level-complete screen got.
    vantor::data::LevelCompleteData SolveAndFinish()
    {
        // The shuffled row is one cycle of three tiles, which takes 3 - 1 = 2 swaps, exactly the
        // perfect score.
        EXPECT_EQ(SolveFully(), 2);
        screen->FinishAnimation();
        EXPECT_FALSE(menus.levelCompletes.empty());
        // Fatal assertions work only in functions that return void, so a missing record is
        // reported above and an empty one is returned here, because back() on an empty vector is
        // undefined.
        return menus.levelCompletes.empty() ? vantor::data::LevelCompleteData{} : menus.levelCompletes.back();
    }

    MainGameHelper* helper = nullptr;
    Board* board = nullptr;
    vantor::data::Level* level = nullptr;
};

TEST_F(MainGameHelperTest, NewGameSavesEveryMoveAndResumesAfterExit)
{
    UseCampaign();
    Play();
    ASSERT_EQ(screen->played.size(), 1u);
    EXPECT_TRUE(screen->played[0].IsNewGame);
    EXPECT_EQ(manager->LevelState.Moves, 0);
    EXPECT_EQ(sessions->PlayerSession->CurrentLevelInProgress, "p1-0");
    EXPECT_TRUE(sessions->IsMajorSavePending());
    EXPECT_EQ(analytics.events, std::vector<std::string>{"start p1-0"});
    // The state is stored at the start, before any move, so a level that was merely opened can be
    // resumed too.
    ASSERT_NE(sessions->GetLevelState("p1-0"), nullptr);
    EXPECT_EQ(sessions->GetLevelState("p1-0")->Moves, 0);
    EXPECT_TRUE(screen->menuButton->activeSelf());
    EXPECT_TRUE(screen->zoomButton->activeSelf());
    EXPECT_FALSE(screen->limitGroup->activeSelf());

    SwapOneHome();
    EXPECT_EQ(manager->LevelState.Moves, 1);
    // Written to the "states" file at once, not at the next frame.
    auto onDisk = sessions->SaveSystem->LoadLevelStates();
    ASSERT_NE(onDisk.find("p1-0"), onDisk.end());
    EXPECT_EQ(onDisk.at("p1-0"), manager->LevelState);

    helper->HandleUserExit();
    // Leaving clears the marker of the level in progress but keeps its saved state, which the
    // second Play below depends on.
    EXPECT_FALSE(sessions->PlayerSession->CurrentLevelInProgress.has_value());
    ASSERT_EQ(menus.levelSelects.size(), 1u);
    EXPECT_EQ(menus.levelSelects[0].pack, level->Pack);
    EXPECT_EQ(menus.levelSelects[0].level, level);
    EXPECT_FALSE(menus.levelSelects[0].scrollToNextIncomplete);
    ASSERT_NE(sessions->GetLevelState("p1-0"), nullptr);

    vantor::menu::GameScreenOptions fromList;
    fromList.DoZoomIn = true;
    fromList.IsNewGame = true; // the strategy decides this one
    Play(fromList);
    ASSERT_EQ(screen->played.size(), 2u);
    // The caller's IsNewGame is overruled because a saved state exists, while its DoZoomIn passes
    // through unchanged.
    EXPECT_FALSE(screen->played[1].IsNewGame);
    EXPECT_TRUE(screen->played[1].DoZoomIn);
    EXPECT_EQ(manager->LevelState.Moves, 1);
    EXPECT_EQ(manager->LevelState, onDisk.at("p1-0"));

    EXPECT_EQ(helper->Music(), spectrel::ui::ScreenMusic::Track(2)); // the cluster's track
}

TEST_F(MainGameHelperTest, ASavedStateThatIsNoArrangementOfTheBoardIsDroppedForAFreshStart)
{
    UseCampaign();
    const spectrel::session::LevelState solved = board->CreateSolvedState();
    // The cases below fill in places for a single tile type, so the board must have just one.
    ASSERT_EQ(solved.TileStates.size(), 1u);
    const std::string type = solved.TileStates.begin()->first;
    // Builds a state to save. A valid list for this row names the places 0, 1 and 2 once each. An
    // empty key stands for the board's own tile type, so a case spells out just what it breaks.
    auto state = [&](std::vector<int32_t> places, int32_t moves = 4, std::string key = "") {
        spectrel::session::LevelState s;
        s.TileStates[key.empty() ? type : key] = std::move(places);
        s.Moves = moves;
        return s;
    };
    // A repeated place looks solved and never completes; a short list leaves a tile that cannot move.
    for (const auto& bad : {state({0, 0, 1}), state({1, 0}), state({2, 0, 1}, 4, "other"), state({2, 0, 1}, -3), state({0, 1, 3})}) {
        SCOPED_TRACE(bad.ToString());
        // Besides the repeated place and the short list, the cases cover a tile type the board
        // lacks, a negative move count, and place 3, which lies outside 0 to 2.
        sessions->SaveLevelState("p1-0", bad);
        // A message left from the case before would satisfy the check below.
        engine::Log::ClearCaptured();
        Play();
        EXPECT_TRUE(screen->played.back().IsNewGame);
        EXPECT_TRUE(engine::Log::CapturedContains("is not an arrangement of its board; the level starts afresh"));
        EXPECT_EQ(manager->LevelState.Moves, 0);
        EXPECT_TRUE(spectrel::session::LevelState::IsArrangementOf(manager->LevelState, board));
        EXPECT_EQ(*sessions->GetLevelState("p1-0"), manager->LevelState) << "the fresh state replaced it on the disk";
    }
    // A real arrangement resumes.
    sessions->SaveLevelState("p1-0", state({2, 0, 1}));
    Play();
    // The same places were refused above with -3 moves and with a foreign type, so the list itself
    // was not the reason there.
    EXPECT_FALSE(screen->played.back().IsNewGame);
    EXPECT_EQ(manager->LevelState.Moves, 4);
}

TEST_F(MainGameHelperTest, PerfectFirstSolveWinsOneXpAndReplayWinsNone)
{
    UseCampaign();
    SetAverages({{"p1-0", 5}});
    Play();
    // The finish animation is deliberately not run yet, so the checks that follow see what the
    // solve alone has stored.
    EXPECT_EQ(SolveFully(), 2);

    // Solved: the completion, the cleared marker and the state's removal are on the disk before the
    // finish animation starts, so nothing that ends the game during it can lose the solve.
    EXPECT_EQ(sessions->GetLevelState("p1-0"), nullptr);
    EXPECT_TRUE(sessions->SaveSystem->LoadLevelStates().empty());
    // The solve has been written already, unlike the start of a level, which leaves its save
    // pending.
    EXPECT_FALSE(sessions->IsSavePending());
    vantor::session::SessionManager::SaveFilePtr onDisk;
    sessions->SaveSystem->LoadSession([&](auto file) { onDisk = file; });
    // No frame runs in between, so the load must have called back before it returned.
    ASSERT_TRUE(onDisk && onDisk->SessionData);
    EXPECT_EQ(onDisk->SessionData->Xp, 1);
    ASSERT_EQ(onDisk->SessionData->PlayerLevelScores.size(), 1u);
    EXPECT_EQ(onDisk->SessionData->PlayerLevelScores[0].Score, 2);
    EXPECT_FALSE(onDisk->SessionData->CurrentLevelInProgress.has_value());
    EXPECT_TRUE(menus.levelCompletes.empty());

    screen->FinishAnimation();
    ASSERT_EQ(menus.levelCompletes.size(), 1u);
    const auto first = menus.levelCompletes[0];
    EXPECT_EQ(first.Level, level);
    EXPECT_EQ(first.Board, board);
    EXPECT_EQ(first.Moves, 2);
    EXPECT_EQ(first.AverageMoves, 5);
    EXPECT_TRUE(first.DidGetPerfectMoves);
    EXPECT_TRUE(first.DidBeatAverageMoves);
    EXPECT_EQ(first.XpWon, 1);
    EXPECT_EQ(first.PreviousXp, 0);
    EXPECT_EQ(first.CurrentXp, 1);
    // The pack has a single level, so its first solve also completes the pack.
    EXPECT_EQ(first.PackJustCompleted, level->Pack);
    EXPECT_EQ(sessions->GetLevelScore("p1-0"), 2);
    EXPECT_EQ(analytics.events.back(), "complete p1-0");

    Play();
    // The solve removed the saved state, so there is nothing to resume.
    EXPECT_TRUE(screen->played.back().IsNewGame);
    const auto replay = SolveAndFinish();
    // The level already has a score, so solving it again earns no XP and reports no unlock, even
    // with the perfect number of moves.
    EXPECT_EQ(replay.XpWon, 0);
    EXPECT_EQ(replay.CurrentXp, replay.PreviousXp);
    EXPECT_EQ(replay.PackJustCompleted, nullptr);
    EXPECT_EQ(replay.ClusterJustUnlocked, nullptr);
    EXPECT_EQ(replay.ClusterBossJustUnlocked, nullptr);
    EXPECT_FALSE(replay.DidJustCompleteAllLevels);
    EXPECT_FALSE(replay.DidJustUnlockDailyPuzzles);
}

TEST_F(MainGameHelperTest, AverageIsBeatenBelowItOrWithAPerfectSolve)
{
    UseCampaign();
    struct Case {
        std::optional<int> average;
        int moves;
        bool beat;
        bool perfect;
    };
    // The perfect score is 2. With an average of 20, 19 moves beat it and 20 only equal it. Fewer
    // moves than the perfect score, as in the last case, also count as perfect.
    const Case cases[] = {
        {20, 19, true, false},
        {20, 20, false, false},
        {1, 2, true, true},         // perfect beats even a lower average
        {std::nullopt, 2, false, true}, // unknown average is never beaten
        {std::nullopt, 1, false, true},
    };
    for (const Case& c : cases) {
        if (c.average) SetAverages({{"p1-0", *c.average}});
        else SetAverages({});
        Play();
        // A solved state is put in place directly so that the move count can be chosen freely.
        // Real play could not reach 1, because the shuffled row needs two swaps. HandleMove then
        // treats it as the solving move.
        manager->LevelState = board->CreateSolvedState();
        manager->LevelState.Moves = c.moves;
        helper->HandleMove();
        screen->FinishAnimation();
        const auto result = menus.levelCompletes.back();
        EXPECT_EQ(result.AverageMoves, c.average.value_or(-1)) << c.moves;
        EXPECT_EQ(result.DidBeatAverageMoves, c.beat) << c.average.value_or(-1) << " / " << c.moves;
        EXPECT_EQ(result.DidGetPerfectMoves, c.perfect) << c.average.value_or(-1) << " / " << c.moves;
    }
}

TEST_F(MainGameHelperTest, SolveReportsWhatItUnlocked)
{
    UseCampaign();
    struct Case {
        int xpBefore;
        bool daily;
        const char* cluster; // the last one crossed, in catalogue order
    };
    // Going from 39 to 40 reaches the threshold of c2 and c3 together, and the later one is
    // reported. Going from 40 to 41 crosses nothing, so neither a cluster nor the daily puzzles
    // count as newly unlocked.
    const Case cases[] = {{39, true, "c3"}, {40, false, nullptr}};
    for (const Case& c : cases) {
        // Every other level is played: this solve completes the game.
        sessions->PlayerSession->Xp = c.xpBefore;
        // p1-0 is left out on purpose, so solving it is a first completion and earns the point.
        // Replacing the list also undoes the solve of the previous case.
        sessions->PlayerSession->PlayerLevelScores = {{"b1-0", 5}, {"q2-0", 5}, {"q3-0", 5}};
        engine::Log::ClearCaptured();
        Play();
        const auto result = SolveAndFinish();
        EXPECT_EQ(result.PreviousXp, c.xpBefore);
        EXPECT_EQ(result.CurrentXp, c.xpBefore + 1);
        EXPECT_EQ(result.DidJustUnlockDailyPuzzles, c.daily) << c.xpBefore;
        EXPECT_EQ(result.ClusterJustUnlocked, c.cluster ? data->GetCluster(c.cluster) : nullptr) << c.xpBefore;
        EXPECT_EQ(result.PackJustCompleted, data->GetPack("p1"));
        // p1 is the cluster's only pack besides the boss pack, so completing it unlocks the boss.
        EXPECT_EQ(result.ClusterBossJustUnlocked, data->GetCluster("c1"));
        EXPECT_TRUE(result.DidJustCompleteAllLevels);
        // The catalogue has four levels. Three have scores before the solve and all four after it,
        // and each number is logged once per solve.
        EXPECT_EQ(CountLog("total=4"), 1);
        EXPECT_EQ(CountLog("prev=3"), 1);
        EXPECT_EQ(CountLog("curr=4"), 1);
        // The text is compared for this case because each of its unlock fields is filled. No
        // averages were set, so the average prints as -1 and is not beaten despite the perfect
        // solve.
        if (c.xpBefore == 39) {
            EXPECT_EQ(result.ToString(), "Moves: 2\n\rAverageMoves: -1\n\rTotalXpWon: 1\n\rDidBeatAverageMoves: False\n\r"
                                         "DidGetPerfectMoves: True\n\rClusterJustUnlocked: c3\n\rPackJustCompleted: p1\n\r"
                                         "ClusterBossJustUnlocked: c1\n\rDidJustUnlockDailyPuzzles: True\n\r"
                                         "DidJustCompleteAllLevels: True\n\r");
        }
    }
}

TEST_F(MainGameHelperTest, RecordPrintsEmptyIdsWhenNothingWasUnlocked)
{
    // The unlock pointers are left null, and the text must print them as empty ids without
    // following them.
    vantor::data::LevelCompleteData record;
    record.Moves = 12;
    record.AverageMoves = -1;
    EXPECT_EQ(record.ToString(), "Moves: 12\n\rAverageMoves: -1\n\rTotalXpWon: 0\n\rDidBeatAverageMoves: False\n\r"
                                 "DidGetPerfectMoves: False\n\rClusterJustUnlocked: \n\rPackJustCompleted: \n\r"
                                 "ClusterBossJustUnlocked: \n\rDidJustUnlockDailyPuzzles: False\n\r"
                                 "DidJustCompleteAllLevels: False\n\r");
}

TEST_F(MainGameHelperTest, LevelWithoutBoardIsNotStarted)
{
    UseCampaign();
    // Calls the helper directly, because Play starts only p1-0 and expects the start to succeed.
    helper->PlayLevel(data->GetLevel("q2-0"), std::nullopt);
    EXPECT_TRUE(engine::Log::CapturedContains("Board not registered for level q2-0"));
    EXPECT_TRUE(screen->played.empty());
    // The refusal comes before any bookkeeping, so no marker or saved state is left behind for a
    // level that cannot be shown.
    EXPECT_FALSE(sessions->PlayerSession->CurrentLevelInProgress.has_value());
    EXPECT_EQ(sessions->GetLevelState("q2-0"), nullptr);
}

TEST_F(MainGameHelperTest, RestartReturnsMovesToZeroAndKeepsItSaved)
{
    UseCampaign();
    Play();
    // One move first, so that the count has something to fall back from.
    SwapOneHome();
    helper->HandleRestart();
    EXPECT_EQ(manager->LevelState.Moves, 0);
    ASSERT_NE(sessions->GetLevelState("p1-0"), nullptr);
    // Compares the states as wholes, so the restarted game must match its saved copy in more than
    // the move count.
    EXPECT_EQ(*sessions->GetLevelState("p1-0"), manager->LevelState);
}

} // namespace

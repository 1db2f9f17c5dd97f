/*
 * Plays daily puzzles on real managers, with a recording screen and menus in place of the
 * interface, and checks the limit, the loss and the win of the three puzzle types. Play sets the
 * type and starts a level; the fake screen applies the state and hands control back to the helper,
 * and from then on swaps and simulated frames drive the puzzle. Present counts down seconds, Past
 * counts down moves, and Future has no limit. A loss needs simulated time to pass before its popup
 * appears, while the menus hear of a win only after the test runs the screen's finish animation.
 */
#include "game/game/daily_puzzle_game_helper.h"

#include <cctype>

#include "game/data/data_manager.h"
#include "game/session/session_manager.h"
#include "lib/ui/generic_popup.h"
#include "lib/ui/popup_manager.h"
#include "tests/game/game/game_flow_fixture.h"

namespace {

using flowtest::BoardTile;
using flowtest::MakePack;
using sessiontest::MakeCluster;
using vantor::game::DailyPuzzleGameHelper;
using vantor::session::DailyPuzzleType;

// Popups may show their texts in capitals.
std::string Lower(std::string text)
{
    // The cast matters because tolower is undefined for negative values other than EOF, and a
    // plain char may be negative.
    for (char& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

class DailyPuzzleGameHelperTest : public flowtest::GameFlowFixture {
protected:
    void SetUp() override
    {
        GameFlowFixture::SetUp();
        helper = engine::Node::Create("DailyHelper")->AddComponent<DailyPuzzleGameHelper>();
        // One object takes both menu roles, so a test can see that a daily result did not also
        // reach the campaign's list.
        helper->Menus = &menus;
        helper->DailyMenu = &menus;
        popups = engine::Node::Create("Popups")->AddComponent<spectrel::ui::PopupManager>();
        // n-0 and b-0 have perfect scores of 15 (normal and boss pack), n-1 of 14, n-2 of 2.
        SetCatalogue({MakeCluster(0, "c1", 0, {MakePack("n", {15, 14, 2}), MakePack("b", {15}, true)})});
        InitSession();
        // A row of three tiles has a perfect score of its own of 2, yet the limits follow the
        // catalogue: n-0 gets 45 seconds from its 15, not 6 from the row. The gap leaves room to
        // lose slowly or solve early.
        for (const char* id : {"n-0", "n-1", "n-2", "b-0"}) RegisterRow(id, 3);
    }
    void Play(DailyPuzzleType type, const std::string& levelId)
    {
        // The type must be in place before PlayLevel, which sets up the limit while it starts the
        // level.
        helper->DailyPuzzleType = type;
        helper->PlayLevel(levelId);
        // A fatal assertion leaves only this function, so the test body still runs on after a
        // failed start.
        ASSERT_EQ(manager->GameHelper, helper);
    }
    // Null means either that no popup is open or that the open one is of another class. Tests that
    // expect no popup at all ask CurrentPopup directly.
    spectrel::ui::GenericPopup* ShownPopup() const
    {
        return dynamic_cast<spectrel::ui::GenericPopup*>(popups->CurrentPopup());
    }
    // Needs both buttons, so a false result says only that at least one of them is hidden.
    bool UiVisible() const { return screen->menuButton->activeSelf() && screen->zoomButton->activeSelf(); }

    DailyPuzzleGameHelper* helper = nullptr;
    spectrel::ui::PopupManager* popups = nullptr;
};

TEST_F(DailyPuzzleGameHelperTest, PresentGivesThreeSecondsPerPerfectMoveSixForBoss)
{
    struct Case {
        const char* levelId;
        float seconds;
        const char* label;
    };
    // Both levels have a perfect score of 15, so the pack alone makes the difference: 15 * 3 = 45
    // and 15 * 6 = 90.
    const Case cases[] = {{"n-0", 45, "45"}, {"b-0", 90, "90"}};
    for (const Case& c : cases) {
        Play(DailyPuzzleType::Present, c.levelId);
        const auto& options = screen->played.back();
        EXPECT_TRUE(options.IsNewGame);
        EXPECT_FALSE(options.DoZoomIn);
        EXPECT_TRUE(options.TransitionIn);
        // No frame has run since the start, so the clock must hold the exact full time. In the
        // second case it also has to drop what was left of the first.
        EXPECT_EQ(manager->GameTimer->TimeRemaining, c.seconds) << c.levelId;
        EXPECT_TRUE(manager->GameTimer->isRunning);
        EXPECT_EQ(screen->limitValue->text, c.label);
        EXPECT_TRUE(screen->timeIcon->activeSelf());
        EXPECT_FALSE(screen->movesIcon->activeSelf());
        EXPECT_TRUE(screen->limitGroup->activeSelf());
    }
}

TEST_F(DailyPuzzleGameHelperTest, PresentTimeUpLosesOnceAndRetryRestoresTheFullTime)
{
    Play(DailyPuzzleType::Present, "n-0");
    // One move is made so that the retry has a count to reset.
    SwapOneHome();
    ASSERT_EQ(manager->LevelState.Moves, 1);
    const int xp = sessions->PlayerSession->Xp;

    // This is 180 frames of 0.25 seconds. A quarter is exact in binary, so the clock reaches 0
    // without rounding error and can be compared for equality.
    RunFor(45); // exactly 0 left is not yet time up
    EXPECT_EQ(manager->GameTimer->TimeRemaining, 0.0f);
    EXPECT_EQ(CountLog("DailyPuzzleGameHelper. Time up!"), 0);
    RunFor(0.25f);
    EXPECT_EQ(CountLog("DailyPuzzleGameHelper. Time up!"), 1);
    EXPECT_FALSE(helper->DidWin);
    EXPECT_FALSE(manager->GameTimer->isRunning);
    EXPECT_FALSE(manager->BoardInputManager->InputEnabled);
    EXPECT_FALSE(UiVisible());
    EXPECT_EQ(screen->limitValue->text, "0");

    RunFor(1.25f); // the fail popup follows a second later
    EXPECT_EQ(CountLog("DailyPuzzleGameHelper. Time up!"), 1);
    spectrel::ui::GenericPopup* popup = ShownPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Lower(popup->Title->text), "popup_daily_fail_time_title");
    EXPECT_EQ(Lower(popup->Body->text), "popup_daily_fail_body");
    EXPECT_EQ(sessions->PlayerSession->Xp, xp);
    EXPECT_FALSE(sessions->PlayerSession->DailyPuzzleState.IsComplete(DailyPuzzleType::Present));

    popup->ConfirmClicked();
    // Waits at most 20 frames, or 5 seconds, and stops as soon as the restart is seen, so that
    // almost none of the new time is spent before the checks.
    for (int frame = 0; frame < 20 && screen->restarts == 0; ++frame) RunFor(0.25f);
    EXPECT_EQ(screen->restarts, 1);
    EXPECT_EQ(manager->LevelState.Moves, 0);
    EXPECT_TRUE(manager->GameTimer->isRunning);
    // The full time again, at most one frame of it spent.
    EXPECT_GE(manager->GameTimer->TimeRemaining, 44.75f);
    EXPECT_TRUE(manager->BoardInputManager->InputEnabled);
    RunFor(1);
    // The label drops the fraction instead of rounding: 43.75 seconds left reads 43.
    EXPECT_EQ(screen->limitValue->text, std::to_string(int(manager->GameTimer->TimeRemaining)));
}

TEST_F(DailyPuzzleGameHelperTest, PastLimitIsTheLargerOfRecordedAndPerfectScore)
{
    struct Case {
        int recorded; // 0: never solved
        int target;
    };
    // The perfect score of n-1 is 14, so a record of 20 stands, a record of 10 is raised to 14,
    // and a missing record falls back to 14.
    const Case cases[] = {{20, 20}, {10, 14}, {0, 14}};
    for (const Case& c : cases) {
        sessions->PlayerSession->PlayerLevelScores.clear();
        if (c.recorded > 0) sessions->PlayerSession->PlayerLevelScores.push_back({"n-1", c.recorded});
        // Without this, the warning count would include warnings from earlier cases.
        engine::Log::ClearCaptured();
        Play(DailyPuzzleType::Past, "n-1");
        EXPECT_EQ(helper->TargetMoves, c.target) << c.recorded;
        EXPECT_EQ(screen->limitValue->text, std::to_string(c.target));
        EXPECT_TRUE(screen->movesIcon->activeSelf());
        EXPECT_FALSE(screen->timeIcon->activeSelf());
        EXPECT_EQ(CountLog("ATTN: shouldn't have picked a level without an existing LevelScore!"), c.recorded > 0 ? 0 : 1);
    }
}

TEST_F(DailyPuzzleGameHelperTest, PastCountsDownAndItsLastMoveWinsOnlyIfItSolves)
{
    for (bool lastMoveSolves : {false, true}) {
        // The recorded 20 exceeds the perfect 14, so each pass starts with 20 moves.
        sessions->PlayerSession->PlayerLevelScores = {{"n-1", 20}};
        sessions->PlayerSession->DailyPuzzleState.CompleteStates[DailyPuzzleType::Past] = false;
        menus.dailyCompletes.clear();
        Play(DailyPuzzleType::Past, "n-1");
        const int xp = sessions->PlayerSession->Xp;
        // The three tiles start in one cycle; swapping the same pair twice returns there.
        BoardTile* x = manager->CurrentBoard->ActiveBoardTiles()[0];
        BoardTile* y = OccupantOfHome(x);
        for (int move = 1; move <= 19; ++move) {
            Swap(x, y);
            ASSERT_EQ(screen->limitValue->text, std::to_string(20 - move)) << move;
            ASSERT_FALSE(manager->LevelState.CheckComplete());
        }
        ASSERT_TRUE(manager->BoardInputManager->InputEnabled);
        // Move 1 brings x home and leaves the other two tiles exchanged, and each odd move returns
        // there. After 19 moves the board is therefore one swap from solved: bringing a tile home
        // solves it on move 20, while swapping x and y again restores the unsolved cycle.
        if (lastMoveSolves) SwapOneHome();
        else Swap(x, y);
        ASSERT_EQ(manager->LevelState.Moves, 20);
        EXPECT_EQ(helper->DidWin, lastMoveSolves);
        EXPECT_FALSE(manager->BoardInputManager->InputEnabled);
        EXPECT_EQ(sessions->PlayerSession->DailyPuzzleState.IsComplete(DailyPuzzleType::Past), lastMoveSolves);
        EXPECT_EQ(sessions->PlayerSession->Xp, xp + (lastMoveSolves ? 1 : 0));
        // A daily win is not a campaign completion.
        EXPECT_EQ(sessions->PlayerSession->PlayerLevelScores.size(), 1u);
        EXPECT_EQ(sessions->GetLevelScore("n-1"), 20);
        EXPECT_TRUE(menus.levelCompletes.empty());
        if (lastMoveSolves) {
            // The save is already requested here, before the finish animation has run.
            EXPECT_TRUE(sessions->IsMajorSavePending());
            EXPECT_TRUE(menus.dailyCompletes.empty()); // waits for the finish animation
            screen->FinishAnimation();
            ASSERT_EQ(menus.dailyCompletes.size(), 1u);
            EXPECT_EQ(menus.dailyCompletes[0].first, DailyPuzzleType::Past);
            EXPECT_EQ(menus.dailyCompletes[0].second, data->GetLevel("n-1"));
            // The rest of the loop follows the loss, which a win never reaches.
            continue;
        }
        RunFor(1.25f);
        spectrel::ui::GenericPopup* popup = ShownPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Lower(popup->Title->text), "popup_daily_fail_moves_title");
        // Retry: the full limit and no moves again, and the countdown works again.
        popup->ConfirmClicked();
        // Gives the retry time to restart the level before its state is checked.
        RunFor(1);
        EXPECT_EQ(manager->LevelState.Moves, 0);
        EXPECT_EQ(helper->TargetMoves, 20);
        EXPECT_EQ(screen->limitValue->text, "20");
        SwapOneHome();
        EXPECT_EQ(screen->limitValue->text, "19");
        EXPECT_TRUE(manager->BoardInputManager->InputEnabled);
    }
}

TEST_F(DailyPuzzleGameHelperTest, FutureHasNoLimitIsNeverSavedAndCanOnlyBeWonOrLeft)
{
    // A campaign state for the same level is ignored and left alone.
    spectrel::session::LevelState campaign = cache->GetBoard("n-2")->CreateShuffledState();
    campaign.Moves = 7;
    sessions->SaveLevelState("n-2", campaign);

    Play(DailyPuzzleType::Future, "n-2");
    EXPECT_EQ(manager->LevelState.Moves, 0);
    EXPECT_FALSE(manager->LevelState.CheckComplete());
    EXPECT_FALSE(screen->limitGroup->activeSelf());
    EXPECT_TRUE(UiVisible());
    EXPECT_FALSE(manager->GameTimer->isRunning);
    BoardTile* x = manager->CurrentBoard->ActiveBoardTiles()[0];
    BoardTile* y = OccupantOfHome(x);
    // Even counts restore the starting cycle and odd counts leave two tiles exchanged, so none of
    // the 200 moves solves the board.
    for (int move = 0; move < 200; ++move) Swap(x, y);
    RunFor(2);
    EXPECT_TRUE(helper->DidWin);
    EXPECT_TRUE(manager->BoardInputManager->InputEnabled);
    EXPECT_EQ(popups->CurrentPopup(), nullptr);
    EXPECT_EQ(sessions->GetLevelState("n-2")->Moves, 7);

    const int xp = sessions->PlayerSession->Xp;
    helper->HandleUserExit();
    EXPECT_FALSE(UiVisible());
    EXPECT_FALSE(manager->BoardInputManager->InputEnabled);
    EXPECT_TRUE(flowtest::SfxSounding("ShuffleOut"));
    EXPECT_EQ(menus.dailyReturns, 0); // the tiles fly out first
    // Ten seconds is a generous bound for the fly-out, not its exact length.
    RunFor(10);
    EXPECT_EQ(menus.dailyReturns, 1);
    EXPECT_EQ(sessions->PlayerSession->Xp, xp);
    EXPECT_FALSE(sessions->PlayerSession->DailyPuzzleState.IsComplete(DailyPuzzleType::Future));

    Play(DailyPuzzleType::Future, "n-2");
    SolveFully();
    EXPECT_TRUE(helper->DidWin);
    EXPECT_TRUE(sessions->PlayerSession->DailyPuzzleState.IsComplete(DailyPuzzleType::Future));
    EXPECT_EQ(sessions->PlayerSession->Xp, xp + 1);
}

TEST_F(DailyPuzzleGameHelperTest, WinStopsTheClockSoTimeUpCannotFollow)
{
    // The clock starts at 45 seconds, so the 60 seconds run below would go well past time up if it
    // were still ticking.
    Play(DailyPuzzleType::Present, "n-0");
    SolveFully();
    EXPECT_TRUE(helper->DidWin);
    EXPECT_FALSE(manager->GameTimer->isRunning);
    // Read after the win, so that the point it earned is not taken for a later change.
    const int xp = sessions->PlayerSession->Xp;
    RunFor(60);
    EXPECT_EQ(CountLog("DailyPuzzleGameHelper. Time up!"), 0);
    EXPECT_EQ(sessions->PlayerSession->Xp, xp);
    EXPECT_EQ(popups->CurrentPopup(), nullptr);
}

} // namespace

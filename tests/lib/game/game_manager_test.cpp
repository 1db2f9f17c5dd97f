/*
 * Exercises the game manager as the keeper of a level's state: which board is current, where each
 * tile stands and how many moves were spent. A test registers a board with the cache, prepares a
 * game with a recording strategy, and then compares the manager's state with the tiles and with
 * the copies the strategy was asked to save. The manager changes the state while the board moves
 * its tiles, so tests that check tiles after a swap call both. The timer tests reuse this setup
 * because the remaining time is mirrored into that state.
 */
#include "lib/game/game_manager.h"

#include <functional>

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.h"
#include "engine/ui/label.h"
#include "lib/game/board_cache.h"
#include "lib/game/game_timer.h"
#include "lib/game/i_game_helper.h"
#include "lib/settings/game_config.h"
#include "tests/lib/game/board_fixture.h"

namespace {

using namespace spectrel::game;
using engine::Node;
using spectrel::session::LevelState;

// A strategy that keeps a copy of every state it is asked to save.
class RecordingHelper : public spectrel::game::IGameHelper {
public:
    std::vector<LevelState> saved;
    int moves = 0;
    void HandleStart() override {}
    void HandleMove() override { ++moves; }
    void HandleUserExit() override {}
    // Copies the state out of the live manager at the moment of the call, so a later change does
    // not alter what was recorded. It goes through the singleton, so a manager must exist before a
    // save is asked for.
    void SaveLevelState() override { saved.push_back(spectrel::game::GameManager::Instance()->LevelState); }
    void ShowUI(bool) override {}
    engine::Node* GetMenuPopupPrefab() override { return nullptr; }
    void HandleRestart() override {}
    spectrel::ui::ScreenMusic Music() const override { return spectrel::ui::ScreenMusic::Keep(); }
};

// Hands out the very settings object the test holds, not a copy. A test can therefore flip
// DontShuffleBoards between two PrepareGame calls and have the next lookup see it.
class FixedSettings : public spectrel::settings::IGameSettingsProvider {
public:
    explicit FixedSettings(std::shared_ptr<spectrel::settings::GameSettings> s) : settings(std::move(s)) {}
    std::string Version() const override { return "test"; }
    std::shared_ptr<spectrel::settings::GameSettings> GameSettings() const override { return settings; }
    std::shared_ptr<spectrel::settings::GameSettings> settings;
};

class GameManagerTest : public boardtest::BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
        cache = Node::Create("BoardCache")->AddComponent<BoardCache>();
        manager = Node::Create("GameManager")->AddComponent<GameManager>();
        gameSettings = std::make_shared<spectrel::settings::GameSettings>();
        auto* config = Node::Create("GameConfig")->AddComponent<spectrel::settings::GameConfigManager>();
        config->GameSettingsProviderAsset = std::make_shared<FixedSettings>(gameSettings);
    }
    void TearDown() override
    {
        engine::Log::SetCapture(false);
        BoardFixture::TearDown();
    }

    // Three squares of A and two of B, registered as "L1" and attached with a fresh state.
    Board* PrepareFiveTileBoard()
    {
        // Columns 0 to 2 are A, 3 and 4 are B. Three tiles of one type need at most two swaps and
        // two tiles need one, which gives the perfect score of 3 set below.
        Board* board = BuildGrid(5, 1, [](int c, int) { return boardtest::TileCell{c < 3 ? "A" : "B"}; });
        board->PerfectScore = 3;
        cache->Register("L1", board);
        EXPECT_TRUE(manager->PrepareGame("L1", nullptr, &helper, nullptr));
        // Brings the tiles in line with the new state, so that their CurrentPositionIndex values
        // and the manager's lists start out equal; OccupantOfHome and the swap tests rely on this.
        board->ApplyLevelState(manager->LevelState);
        return board;
    }
    // The tile of `type` standing where `tile` belongs.
    static BoardTile* OccupantOfHome(Board* board, BoardTile* tile)
    {
        // Position indices are compared within one type only. If the tiles for places 0, 1, 2
        // stand at 1, 2, 0, asking for the first returns the third. A solved tile gets itself
        // back.
        for (BoardTile* other : board->BoardTilesByType().at(tile->TileType))
            if (other->CurrentPositionIndex == tile->SolvedPositionIndex) return other;
        return nullptr;
    }

    BoardCache* cache = nullptr;
    GameManager* manager = nullptr;
    RecordingHelper helper;
    std::shared_ptr<spectrel::settings::GameSettings> gameSettings;
};

TEST_F(GameManagerTest, FirstFrameSwitchesBoardInputOffAndListensToIt)
{
    auto* input = Node::Create("Input")->AddComponent<BoardInputManager>();
    input->InputEnabled = true;
    manager->BoardInputManager = input;
    Frame();
    EXPECT_FALSE(input->InputEnabled);
    EXPECT_EQ(input->Listener, manager);
}

TEST_F(GameManagerTest, PrepareGameOfUnknownBoardFailsWithoutTouchingState)
{
    LevelState before;
    // Seven moves mark this state as the test's own: a fresh state has 0, so a manager that
    // replaced it before failing would be noticed.
    before.Moves = 7;
    manager->LevelState = before;
    EXPECT_FALSE(manager->PrepareGame("missing", nullptr, &helper, nullptr));
    EXPECT_TRUE(engine::Log::CapturedContains("Board not registered for level missing"));
    EXPECT_EQ(manager->LevelState, before);
    EXPECT_EQ(manager->CurrentBoard, nullptr);
    EXPECT_TRUE(helper.saved.empty());
}

TEST_F(GameManagerTest, PrepareGameShowsOnlyItsBoardAndSavesTheState)
{
    Board* other = BuildGrid(2, 1);
    cache->Register("other", other);
    Board* board = PrepareFiveTileBoard();
    EXPECT_EQ(manager->CurrentBoard, board);
    EXPECT_EQ(manager->CurrentBoardKey, "L1");
    EXPECT_TRUE(board->ParentContainer->activeSelf());
    EXPECT_FALSE(other->ParentContainer->activeSelf());
    ASSERT_EQ(helper.saved.size(), 1u);
    EXPECT_EQ(helper.saved[0], manager->LevelState);
    EXPECT_EQ(manager->LevelState.Moves, 0);
    EXPECT_FALSE(manager->LevelState.CheckComplete());

    // A given state is taken as it is.
    LevelState resumed = board->CreateSolvedState();
    // A solved state with 4 moves cannot be mistaken for a fresh one, which has 0 moves and is not
    // complete, so equality shows that no shuffle or reset was applied.
    resumed.Moves = 4;
    ASSERT_TRUE(manager->PrepareGame("L1", &resumed, &helper, nullptr));
    EXPECT_EQ(manager->LevelState, resumed);
}

TEST_F(GameManagerTest, FreshStateFollowsTutorialThenDebugSettingThenShuffle)
{
    Board* board = BuildGrid(3, 1);
    cache->Register("L1", board);
    spectrel::data::TutorialDef tutorial;
    tutorial.TileOrders = {{"A", {0, 2, 1}}};
    spectrel::data::TutorialDef emptyTutorial;

    struct Case {
        const spectrel::data::TutorialDef* tutorial;
        bool dontShuffle;
        std::vector<int32_t> expected; // empty: any shuffle (no tile home)
    };
    // Tile orders in the tutorial win even with shuffling switched off. A tutorial without orders
    // counts the same as none here and leaves the solved order 0, 1, 2. The last row has neither
    // orders nor the switch and gets a real shuffle.
    const Case cases[] = {
        {&tutorial, true, {0, 2, 1}},
        {&emptyTutorial, true, {0, 1, 2}},
        {nullptr, true, {0, 1, 2}},
        {nullptr, false, {}},
    };
    for (const Case& c : cases) {
        gameSettings->DontShuffleBoards = c.dontShuffle;
        ASSERT_TRUE(manager->PrepareGame("L1", nullptr, &helper, c.tutorial));
        const std::vector<int32_t>& list = manager->LevelState.TileStates.at("A");
        if (c.expected.empty()) {
            ASSERT_EQ(list.size(), 3u);
            // The outcome is not fixed, so the rule is checked instead: no entry may equal its own
            // index. For three tiles that leaves 1, 2, 0 and 2, 0, 1.
            for (int k = 0; k < 3; ++k) EXPECT_NE(list[size_t(k)], k);
        } else {
            EXPECT_EQ(list, c.expected);
        }
        EXPECT_EQ(manager->LevelState.Moves, 0);
    }
}

TEST_F(GameManagerTest, SwapCountsOneMoveSavesAndAsksTheStrategy)
{
    Board* board = PrepareFiveTileBoard();
    helper.saved.clear();
    BoardTile* first = board->BoardTilesByType().at("A")[0];
    BoardTile* occupant = OccupantOfHome(board, first);
    ASSERT_NE(occupant, nullptr);
    std::vector<int32_t> before = manager->LevelState.TileStates.at("A");

    manager->SwapTiles(first, occupant);
    board->SwapTiles(first, occupant);

    std::vector<int32_t> expected = before;
    // List entries are indexed by a tile's solved place and hold its current one, so a swap
    // exchanges two entries. In 1, 2, 0 the tile for place 0 stands at 1, and place 0 is held by
    // the tile for place 2; exchanging entries 0 and 2 gives 0, 2, 1, and the first tile is home.
    std::swap(expected[size_t(first->SolvedPositionIndex)], expected[size_t(occupant->SolvedPositionIndex)]);
    EXPECT_EQ(manager->LevelState.TileStates.at("A"), expected);
    EXPECT_TRUE(first->IsSolved());
    EXPECT_EQ(manager->LevelState.Moves, 1);
    EXPECT_EQ(helper.moves, 1);
    ASSERT_FALSE(helper.saved.empty());
    EXPECT_EQ(helper.saved.back(), manager->LevelState);
    // The state and the tiles agree after the swap.
    for (BoardTile* tile : board->BoardTilesByType().at("A"))
        EXPECT_EQ(manager->LevelState.TileStates.at("A")[size_t(tile->SolvedPositionIndex)], tile->CurrentPositionIndex);
}

TEST_F(GameManagerTest, SwapOfUnknownTypeIsNotCounted)
{
    Board* board = PrepareFiveTileBoard();
    helper.saved.clear();
    LevelState before = manager->LevelState;
    BoardTile* a = board->BoardTilesByType().at("A")[0];
    BoardTile* b = board->BoardTilesByType().at("A")[1];
    // Only the state loses its list; both tiles stay on the board. The manager then fails at the
    // lookup, and such a swap must cost no move, save nothing and not reach the strategy.
    manager->LevelState.TileStates.erase("A");
    manager->SwapTiles(a, b);
    EXPECT_TRUE(engine::Log::CapturedContains("No state list for tile type: A"));
    EXPECT_EQ(manager->LevelState.Moves, before.Moves);
    EXPECT_TRUE(helper.saved.empty());
    EXPECT_EQ(helper.moves, 0);
}

TEST_F(GameManagerTest, HintCostsThreeMovesAndPutsOneTileHome)
{
    Board* board = PrepareFiveTileBoard();
    int homeBefore = 0;
    for (BoardTile* tile : board->ActiveBoardTiles()) homeBefore += tile->IsSolved();
    BoardTile* touch = nullptr;
    BoardTile* swap = nullptr;
    board->GetTileForHint(touch, swap);
    ASSERT_NE(touch, nullptr);
    ASSERT_NE(swap, nullptr);

    // The screen charges the rest of the hint when it is confirmed; the swap adds the last move.
    manager->AddMoves(GameManager::MoveCostPerHint - 1);
    manager->SwapTiles(touch, swap);
    board->SwapTiles(touch, swap);

    EXPECT_EQ(manager->LevelState.Moves, 3);
    int homeAfter = 0;
    for (BoardTile* tile : board->ActiveBoardTiles()) homeAfter += tile->IsSolved();
    // A lower bound, because one swap can bring home one tile or two: two B tiles in each other's
    // place are both solved by it, while a cycle of three A tiles gains one.
    EXPECT_GE(homeAfter, homeBefore + 1);
    EXPECT_EQ(helper.saved.back().Moves, 3);
}

TEST_F(GameManagerTest, TheMoveCountSaturatesInsteadOfWrapping)
{
    PrepareFiveTileBoard();
    manager->LevelState.Moves = std::numeric_limits<int32_t>::max() - 1;
    // From one below the maximum, the 2 moves added here would pass it by one, and signed overflow
    // is undefined in C++. The count has to stop at the maximum and stay there when one more is
    // added.
    manager->AddMoves(GameManager::MoveCostPerHint - 1);
    EXPECT_EQ(manager->LevelState.Moves, std::numeric_limits<int32_t>::max());
    manager->AddMoves(1);
    // The save made by PrepareGame held 0 moves, so reading the saved copy also shows that
    // AddMoves saves.
    EXPECT_EQ(helper.saved.back().Moves, std::numeric_limits<int32_t>::max());
}

TEST_F(GameManagerTest, RestartGivesAFreshSavedStateWithNoMoves)
{
    Board* board = PrepareFiveTileBoard();
    BoardTile* a = board->BoardTilesByType().at("A")[0];
    manager->SwapTiles(a, OccupantOfHome(board, a));
    ASSERT_EQ(manager->LevelState.Moves, 1);
    manager->RestartLevel();
    EXPECT_EQ(manager->LevelState.Moves, 0);
    EXPECT_FALSE(manager->LevelState.CheckComplete());
    EXPECT_EQ(helper.saved.back(), manager->LevelState);
}

TEST_F(GameManagerTest, DebugCompletionsSolveWithFixedMovesWithoutSaving)
{
    manager->CompletePerfect(); // no board: nothing happens
    EXPECT_EQ(helper.moves, 0);

    Board* board = PrepareFiveTileBoard();
    // Lambdas, not member pointers: g++ 12's vptr sanitizer misreads a call through a member pointer here.
    const std::pair<std::function<void()>, int32_t> cases[] = {{[this] { manager->CompletePerfect(); }, 3},
                                                               {[this] { manager->CompleteBeatAverage(); }, 4},
                                                               {[this] { manager->CompleteNormal(); }, 10000}};
    // The board stays solved after the first round, so the later rounds show that the move count
    // is replaced and not added to: 3, then 4, then 10000.
    for (const auto& [complete, moves] : cases) {
        helper.saved.clear();
        helper.moves = 0;
        complete();
        EXPECT_TRUE(manager->LevelState.CheckComplete());
        EXPECT_EQ(manager->LevelState.Moves, moves);
        for (BoardTile* tile : board->ActiveBoardTiles()) EXPECT_TRUE(tile->IsSolved());
        EXPECT_EQ(helper.moves, 1);
        EXPECT_TRUE(helper.saved.empty());
    }
}

class GameTimerTest : public GameManagerTest {};

TEST_F(GameTimerTest, CountsDownShowsWholeSecondsNeverNegativeAndFiresOnceBelowZero)
{
    auto* label = Node::Create("Label")->AddComponent<engine::Label>();
    auto* timer = Node::Create("Timer")->AddComponent<GameTimer>();
    timer->Text = label;
    int fired = 0;
    timer->OnTimeUp = [&] { ++fired; };
    timer->TimeRemaining = 1.5f;
    timer->StartTimer();
    EXPECT_TRUE(engine::Log::CapturedContains("StartTimer"));

    // Quarter seconds are exact, so the frame that reaches 0 is known.
    const char* shown[] = {"1", "1", "0", "0", "0", "0", "0", "0"};
    // The first seven frames leave 1.25, 1, 0.75, 0.5, 0.25, 0 and -0.25. The label drops the
    // fraction and stops at 0. The callback waits for a value below zero, so the sixth frame, at
    // exactly 0, does not fire it and the seventh does.
    const int firedAfter[] = {0, 0, 0, 0, 0, 0, 1, 1};
    for (int i = 0; i < 8; ++i) {
        Frame(0.25f);
        EXPECT_EQ(label->text, shown[i]) << i;
        EXPECT_EQ(fired, firedAfter[i]) << "frame " << i << ", remaining " << timer->TimeRemaining;
        EXPECT_EQ(manager->LevelState.TimeRemaining, timer->TimeRemaining);
    }

    timer->TimeRemaining = 2.5f;
    timer->StartTimer();
    Frame(0.25f);
    EXPECT_EQ(label->text, "2");
    timer->Pause();
    for (int i = 0; i < 20; ++i) Frame(0.25f);
    EXPECT_EQ(timer->TimeRemaining, 2.25f);
    timer->Unpause();
    // From 2.25, nine frames end at exactly 0 and the tenth at -0.25, the first value that fires.
    for (int i = 0; i < 10; ++i) Frame(0.25f);
    EXPECT_EQ(fired, 2); // a new start may fire again
    timer->StopTimer();
    EXPECT_TRUE(engine::Log::CapturedContains("StopTimer"));
    for (int i = 0; i < 4; ++i) Frame(0.25f);
    EXPECT_EQ(timer->TimeRemaining, -0.25f);
    EXPECT_EQ(fired, 2);
}

TEST_F(GameTimerTest, FramesAStillWindowSleptThroughCountAndTheNextSecondIsAskedFor)
{
    auto* label = Node::Create("Label")->AddComponent<engine::Label>();
    auto* timer = Node::Create("Timer")->AddComponent<GameTimer>();
    timer->Text = label;
    timer->TimeRemaining = 3.5f;
    timer->StartTimer();
    Frame(0.25f);
    EXPECT_EQ(timer->TimeRemaining, 3.25f);
    // Its next change, the label's "2", is due in a quarter second (and a hair).
    EXPECT_NEAR(engine::Time::wakeAt - engine::Time::unscaledTime, 0.25f, 0.01f);

    // Four slept frames advance the clocks without an Update; the next Update counts all five.
    for (int i = 0; i < 4; ++i) engine::Time::Advance(0.25f);
    engine::Time::wakeAt = 1e30f;
    Frame(0.25f);
    // The timer counts by elapsed clock time: 3.25 less four slept quarters and the frame's own
    // quarter is 2.0.
    EXPECT_EQ(timer->TimeRemaining, 2.0f);
    EXPECT_EQ(label->text, "2");

    // A pause slept through does not count once it ends.
    timer->Pause();
    Frame(0.25f);
    for (int i = 0; i < 8; ++i) engine::Time::Advance(0.25f);
    timer->Unpause();
    Frame(0.25f);
    // More than two seconds passed on the clock during the pause, yet only the frame after Unpause
    // is taken off 2.0.
    EXPECT_EQ(timer->TimeRemaining, 1.75f);
}

} // namespace

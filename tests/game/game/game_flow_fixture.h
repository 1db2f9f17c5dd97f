#pragma once
// One level's flow over real managers: a hand-built board in the board cache, a small catalogue,
// a session saving into a private folder, and a stand-in game screen and menus that record calls.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/label.h"
#include "game/data/level_complete_data.h"
#include "game/menu/game_screen/i_game_screen.h"
#include "game/menu/i_menu_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/game/board_cache.h"
#include "lib/game/board_input_manager.h"
#include "lib/game/board_transitioner.h"
#include "lib/game/game_manager.h"
#include "lib/game/game_timer.h"
#include "lib/game/i_game_helper.h"
#include "lib/privacy/analytics_event_base.h"
#include "lib/scores/average_scores_manager.h"
#include "tests/game/session/session_fixture.h"
#include "tests/lib/game/board_fixture.h"

namespace flowtest {

// True while an effect source of the audio manager plays the clip of this effect id.
inline bool SfxSounding(const std::string& id)
{
    auto* audio = spectrel::audio::AudioManager::Instance();
    if (!audio) return false;
    for (auto* source : audio->SfxAudioSources)
        if (source && source->isPlaying() && source->clip && source->clip->name == id) return true;
    return false;
}

using spectrel::game::Board;
using spectrel::game::BoardTile;
using spectrel::game::GameManager;

// Borrows the grid builder of the board tests without their scene resets.
class GridBoards : public boardtest::BoardFixture {
public:
    void TestBody() override {}
    void MakeTemplates()
    {
        templates = engine::Node::Create("Templates");
        templates->SetActive(false);
        prototype = spectrel::game::TileTemplates::CreateShapePrototype(templates);
    }
    using BoardFixture::BuildGrid;
};

// Plays the part of the game screen: the intro applies the state and hands over to the strategy.
class FakeGameScreen : public vantor::menu::IGameScreen {
public:
    std::vector<vantor::menu::GameScreenOptions> played;
    std::function<void()> pendingNext; // the finish animation's continuation
    int restarts = 0;
    engine::Node* menuButton = engine::Node::Create("MenuButton");
    engine::Node* zoomButton = engine::Node::Create("ZoomButton");
    engine::Node* limitGroup = engine::Node::Create("LimitGroup");
    engine::Node* timeIcon = engine::Node::Create("TimeIcon");
    engine::Node* movesIcon = engine::Node::Create("MovesIcon");
    engine::Label* limitValue = engine::Node::Create("LimitValue")->AddComponent<engine::Label>();
    spectrel::game::BoardTransitioner* transitioner =
        engine::Node::Create("Transitioner")->AddComponent<spectrel::game::BoardTransitioner>();

    void StartPlay()
    {
        GameManager* manager = GameManager::Instance();
        manager->CurrentBoard->ApplyLevelState(manager->LevelState);
        manager->BoardInputManager->Enable();
        manager->GameHelper->ShowUI(true);
        manager->GameHelper->HandleStart();
    }
    void PlayLevel(vantor::menu::GameScreenOptions options) override
    {
        played.push_back(options);
        StartPlay();
    }
    void ShowLevelComplete(std::function<void()> nextAction) override { pendingNext = std::move(nextAction); }
    bool IsSettled() const override { return !pendingNext; } // a started finish holds the board
    void OnRestart() override
    {
        ++restarts;
        GameManager::Instance()->GameHelper->HandleRestart();
        StartPlay();
    }
    void FinishAnimation()
    {
        ASSERT_TRUE(pendingNext) << "no finish animation was started";
        auto next = std::move(pendingNext);
        pendingNext = nullptr;
        next();
    }
    spectrel::game::BoardTransitioner* BoardTransitioner() override { return transitioner; }
    engine::Node* MenuButton() override { return menuButton; }
    engine::Node* ZoomButton() override { return zoomButton; }
    engine::Node* LimitGroup() override { return limitGroup; }
    engine::Node* TimeIcon() override { return timeIcon; }
    engine::Node* MovesIcon() override { return movesIcon; }
    engine::Label* LimitValue() override { return limitValue; }
};

struct LevelSelectCall {
    vantor::data::Pack* pack;
    vantor::data::Level* level;
    bool scrollToNextIncomplete;
};

class FakeMenus : public vantor::menu::IMenuManager, public vantor::menu::IDailyPuzzleMenu {
public:
    FakeGameScreen* screen = nullptr;
    std::vector<LevelSelectCall> levelSelects;
    std::vector<vantor::data::LevelCompleteData> levelCompletes;
    std::vector<std::pair<vantor::session::DailyPuzzleType, vantor::data::Level*>> dailyCompletes;
    int dailyReturns = 0;

    vantor::menu::IGameScreen* GameScreen() override { return screen; }
    void ShowLevelSelect(vantor::data::Pack* pack, vantor::data::Level* level, bool scroll) override
    {
        levelSelects.push_back({pack, level, scroll});
    }
    void ShowLevelComplete(vantor::data::LevelCompleteData data) override { levelCompletes.push_back(data); }
    void DoShowDailyPuzzleComplete(vantor::session::DailyPuzzleType type, vantor::data::Level* level) override
    {
        dailyCompletes.push_back({type, level});
    }
    void ReturnAfterPuzzle() override { ++dailyReturns; }
};

class RecordingAnalytics : public spectrel::privacy::AnalyticsEventBase {
public:
    std::vector<std::string> events;
    void LevelStart(const std::string& id) override { events.push_back("start " + id); }
    void LevelComplete(const std::string& id) override { events.push_back("complete " + id); }
};

inline sessiontest::Pack MakePack(const std::string& id, std::vector<int> perfectScores, bool boss = false)
{
    sessiontest::Pack pack = sessiontest::MakePack(id, int(perfectScores.size()), boss);
    for (size_t i = 0; i < perfectScores.size(); ++i) pack.Levels[i].PerfectScore = perfectScores[i];
    return pack;
}

class GameFlowFixture : public sessiontest::SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        engine::RoutineScheduler::Reset();
        engine::TweenManager::KillAll();
        engine::Random::InitState(1234);
        boards.MakeTemplates();
        cache = engine::Node::Create("BoardCache")->AddComponent<spectrel::game::BoardCache>();
        auto* managerNode = engine::Node::Create("GameManager");
        manager = managerNode->AddComponent<GameManager>();
        manager->GameTimer = managerNode->AddComponent<spectrel::game::GameTimer>();
        manager->BoardInputManager = managerNode->AddComponent<spectrel::game::BoardInputManager>();
        // The real manager with short stand-in clips for every effect and track (5 s, so a test can
        // see what is sounding for a while after it started).
        auto* audio = engine::Node::Create("Audio")->AddComponent<spectrel::audio::AudioManager>();
        auto clip = [](const std::string& name) {
            return engine::AudioClip::FromSamples(name, std::vector<float>(8000 * 5, 0.1f), 1, 8000);
        };
        for (auto& sfx : audio->Sfx) sfx.AudioClip = clip(sfx.Id);
        for (const auto& name : audio->MusicNames) audio->Music.push_back(clip(name));
        auto* scoresNode = engine::Node::Create("Scores");
        scores = scoresNode->AddComponent<spectrel::scores::AverageScoresManager>();
        table = scoresNode->AddComponent<spectrel::scores::CachedAverageScoresService>();
        scores->AverageScoresServiceObject = scoresNode;
        data->AverageScoreSource = [this](const std::string& id) { return scores->GetAverageScoreForLevel(id); };
        screen = new FakeGameScreen();
        menus.screen = screen;
        spectrel::privacy::AnalyticsEventBase::SetInstance(&analytics);
        // The countdown writes into the limit display, as the game scene binds it.
        manager->GameTimer->Text = screen->limitValue;
        Frame(); // every component's first frame, as long before any level starts
    }
    void TearDown() override
    {
        spectrel::privacy::AnalyticsEventBase::SetInstance(nullptr);
        engine::TweenManager::KillAll();
        delete screen;
        SessionFixture::TearDown();
    }

    // Known averages by level id; the rest stay unknown.
    void SetAverages(const std::vector<std::pair<std::string, int>>& averages)
    {
        nlohmann::json entries = nlohmann::json::array();
        for (const auto& [id, score] : averages) entries.push_back({{"id", id}, {"score", score}});
        table->ScoresJSON = nlohmann::json{{"entries", entries}}.dump();
        scores->Init({});
    }

    // A row of `tiles` squares of one type under `levelId`; its perfect score is tiles - 1.
    Board* RegisterRow(const std::string& levelId, int tiles)
    {
        Board* board = boards.BuildGrid(tiles, 1);
        board->PerfectScore = tiles - 1;
        cache->Register(levelId, board);
        return board;
    }

    // One swap as the board input makes it: counted first, then animated.
    void Swap(BoardTile* a, BoardTile* b)
    {
        Board* board = manager->CurrentBoard;
        manager->SwapTiles(a, b);
        board->SwapTiles(a, b);
    }
    // The tile standing where `tile` belongs.
    BoardTile* OccupantOfHome(BoardTile* tile)
    {
        for (BoardTile* other : manager->CurrentBoard->BoardTilesByType().at(tile->TileType))
            if (other->CurrentPositionIndex == tile->SolvedPositionIndex) return other;
        return nullptr;
    }
    // A swap that brings one misplaced tile home.
    void SwapOneHome()
    {
        for (BoardTile* tile : manager->CurrentBoard->ActiveBoardTiles())
            if (!tile->IsSolved()) {
                Swap(tile, OccupantOfHome(tile));
                return;
            }
        FAIL() << "board already solved";
    }
    // Solves with the fewest swaps: one per tile that is not home, less one per cycle.
    int SolveFully()
    {
        int swaps = 0;
        while (!manager->LevelState.CheckComplete() && swaps < 1000) {
            SwapOneHome();
            ++swaps;
        }
        return swaps;
    }
    void RunFor(float seconds)
    {
        for (float t = 0; t < seconds; t += 0.25f) {
            engine::StepFrame(0.25f);
            engine::FinishFrame();
        }
    }

    GridBoards boards;
    spectrel::game::BoardCache* cache = nullptr;
    GameManager* manager = nullptr;
    spectrel::scores::AverageScoresManager* scores = nullptr;
    spectrel::scores::CachedAverageScoresService* table = nullptr;
    FakeGameScreen* screen = nullptr;
    FakeMenus menus;
    RecordingAnalytics analytics;
};

} // namespace flowtest

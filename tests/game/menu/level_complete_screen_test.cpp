#include "game/menu/level_complete/level_complete_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/data/level.h"
#include "game/data/pack.h"
#include "game/menu/level_complete/level_complete_moves_indicator.h"
#include "game/session/session_manager.h"
#include "lib/scores/average_scores_manager.h"
#include "lib/scores/backendless_average_scores_service.h"
#include "lib/ui/menu_canvas.h"
#include "lib/ui/pulse_button.h"
#include "lib/ui/style_manager.h"
#include "tests/lib/ui/menu_fixture.h"
#include "tests/support/engine_state.h"

namespace {

using vantor::menu::LevelCompleteOutcome;
using vantor::menu::LevelCompleteScreen;

class LevelCompleteScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Random::InitState(11);
        engine::Log::SetEchoToStderr(false);
        canvas = spectrel::ui::MenuCanvas::Build();
        screen = LevelCompleteScreen::Build(canvas.ScreensContainer);
        canvas.Activate();
        screen->Show();
        Frames(1);
        level.Id = "p1-0";
        level.PerfectScore = 5;
        level.Pack = &pack;
        pack.UseScores = true;
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            engine::StepFrame(1.0f / 60);
            engine::FinishFrame();
        }
    }
    static void RunFor(float seconds) { Frames(int(seconds * 60)); }
    vantor::data::LevelCompleteData Data(int moves, bool perfect, bool beatAverage, int xpWon = 0)
    {
        vantor::data::LevelCompleteData data;
        data.Level = &level;
        data.Moves = moves;
        data.AverageMoves = 9;
        data.DidGetPerfectMoves = perfect;
        data.DidBeatAverageMoves = beatAverage;
        data.PreviousXp = 4;
        data.CurrentXp = 4 + xpWon;
        data.XpWon = xpWon;
        return data;
    }
    // The screen as it describes itself to the script driver's dump.
    nlohmann::ordered_json Shown() const
    {
        nlohmann::ordered_json dump;
        screen->Describe(dump);
        return dump["levelComplete"];
    }

    spectrel::ui::MenuCanvas canvas;
    LevelCompleteScreen* screen = nullptr;
    vantor::data::Pack pack;
    vantor::data::Level level;
};

TEST_F(LevelCompleteScreenTest, TheOutcomeDecidesPanelCountColoursAndCompliment)
{
    struct Case {
        const char* what;
        bool useScores, hidesScores, perfect, beatAverage;
        LevelCompleteOutcome outcome;
        const char* complimentPrefix;
        const char* suffix; // empty: none
        const char *average, *perfectColour;
    };
    const char *Fg = "fg", *Muted = "muted";
    const Case cases[] = {
        {"perfect", true, false, true, true, LevelCompleteOutcome::Perfect, "compliment_great_",
         " compliment_perfect_suffix", Fg, Fg},
        {"beat the average", true, false, false, true, LevelCompleteOutcome::Average, "compliment_good_",
         " compliment_average_suffix", Fg, Muted},
        {"normal", true, false, false, false, LevelCompleteOutcome::Normal, "compliment_regular_", "", Muted, Muted},
        {"tutorial pack", false, false, true, true, LevelCompleteOutcome::TutorialOrScoresHidden,
         "compliment_regular_", "", Fg, Fg},
        {"scores hidden", true, true, true, true, LevelCompleteOutcome::TutorialOrScoresHidden,
         "compliment_regular_", "", Fg, Fg},
    };
    auto* sessions = engine::Node::Create("Session")->AddComponent<vantor::session::SessionManager>();
    sessions->PlayerSession = std::make_shared<vantor::session::VantorPlayerSession>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pack.UseScores = c.useScores;
        sessions->PlayerSession->ScoresHidden = c.hidesScores;
        screen->Init(Data(7, c.perfect, c.beatAverage));
        Frames(2);
        EXPECT_EQ(screen->Outcome(), c.outcome);
        const bool tutorial = c.outcome == LevelCompleteOutcome::TutorialOrScoresHidden;
        auto shown = Shown();
        EXPECT_EQ(shown["panel"], tutorial ? "tutorial" : "scores");
        // The player's own moves are always bright; the others only when achieved.
        const auto& counts = shown["counts"];
        EXPECT_EQ(counts["moves"]["colour"], Fg);
        EXPECT_EQ(counts["tutorial"]["colour"], Fg);
        EXPECT_EQ(counts["average"]["colour"], c.average);
        EXPECT_EQ(counts["perfect"]["colour"], c.perfectColour);
        EXPECT_EQ(counts["moves"]["shows"], "7");
        EXPECT_EQ(counts["perfect"]["shows"], "5");
        EXPECT_EQ(screen->ComplimentKey().rfind(c.complimentPrefix, 0), 0u) << screen->ComplimentKey();
        // Without a text set a key reads as itself; the compliment waits transparent for its fade.
        EXPECT_EQ(shown["complimentText"], screen->ComplimentKey() + c.suffix);
        EXPECT_FLOAT_EQ(shown["complimentAlpha"].get<float>(), 0);
        RunFor(7);
        shown = Shown();
        EXPECT_FLOAT_EQ(shown["complimentAlpha"].get<float>(), 1);
        EXPECT_TRUE(shown["nextPulsing"].get<bool>());
    }
}

TEST_F(LevelCompleteScreenTest, TheComplimentNumbersStayInTheirRanges)
{
    struct Case {
        bool perfect, beatAverage;
        const char* prefix;
        int count;
    };
    for (const Case c : {Case{true, true, "compliment_great_", 5}, Case{false, true, "compliment_good_", 14},
                         Case{false, false, "compliment_regular_", 9}}) {
        std::set<int> seen;
        // Enough draws to meet every number: with 14 equally likely ones, the chance of missing a
        // given one 200 times is below one in a million. No frames are needed in between, as the
        // key is chosen inside Init.
        for (int i = 0; i < 200; ++i) {
            screen->Init(Data(7, c.perfect, c.beatAverage));
            const std::string key = screen->ComplimentKey();
            ASSERT_EQ(key.rfind(c.prefix, 0), 0u);
            // Cuts off the prefix and reads the rest as a number, so "compliment_good_12" gives
            // 12.
            seen.insert(std::stoi(key.substr(std::string(c.prefix).size())));
        }
        // The size, the lowest and the highest together prove the range: 14 different whole
        // numbers from 1 to 14 leave no gap and nothing outside.
        EXPECT_EQ(int(seen.size()), c.count) << c.prefix;
        EXPECT_EQ(*seen.begin(), 1);
        EXPECT_EQ(*seen.rbegin(), c.count);
    }
}

TEST_F(LevelCompleteScreenTest, AFirstSolveCountsUpWithThePulseAndAReplayShowsNoHeart)
{
    screen->Init(Data(5, true, true, 1));
    EXPECT_TRUE(Shown()["xp"]["shown"].get<bool>());
    EXPECT_EQ(Shown()["xp"]["text"], "4");
    RunFor(1.0f);
    EXPECT_EQ(Shown()["xp"]["text"], "4") << "the old total shows until the top panel is in";
    RunFor(0.75f);
    EXPECT_EQ(Shown()["xp"]["text"], "5");
    EXPECT_TRUE(Shown()["heart"]["shown"].get<bool>());
    RunFor(1.5f);
    EXPECT_NEAR(Shown()["heart"]["scale"].get<float>(), 3, 0.01f);
    EXPECT_NEAR(Shown()["heart"]["alpha"].get<float>(), 0, 0.01f);

    screen->Init(Data(5, true, true, 0));
    EXPECT_FALSE(Shown()["xp"]["shown"].get<bool>());
    RunFor(3);
    EXPECT_FALSE(Shown()["heart"]["shown"].get<bool>());
}

TEST_F(LevelCompleteScreenTest, UnknownAverageShowsADashAndNextHandsTheDataOn)
{
    auto data = Data(6, false, false);
    data.AverageMoves = -1;
    screen->Init(data);
    EXPECT_EQ(Shown()["counts"]["average"]["shows"], "\u2013");

    std::vector<int> continued;
    screen->ClickNextAction = [&continued](const vantor::data::LevelCompleteData& d) { continued.push_back(d.Moves); };
    screen->OnClickPeek();
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(Shown()["contentAlpha"].get<float>(), 0);
    EXPECT_TRUE(Shown()["peeking"].get<bool>());
    screen->OnClickExitPeek();
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(Shown()["contentAlpha"].get<float>(), 1);
    screen->OnClickNext();
    EXPECT_EQ(continued, std::vector<int>{6});
}

TEST_F(LevelCompleteScreenTest, AnAverageThatArrivesLaterLeavesTheSolveFigure)
{
    engine::Node* scoresNode = engine::Node::Create("Scores");
    auto* scores = scoresNode->AddComponent<spectrel::scores::AverageScoresManager>();
    auto* online = scoresNode->AddComponent<spectrel::scores::BackendlessAverageScoresService>();
    scores->AverageScoresServiceObject = scoresNode;
    scores->Init({});
    auto data = Data(6, false, false);
    data.AverageMoves = -1;
    screen->Init(data);
    RunFor(3);
    EXPECT_EQ(Shown()["counts"]["average"]["shows"], "\u2013");

    // What this solve's submit answer does to the online cache: the screen keeps the figure the
    // outcome was judged by.
    online->averageLevelScores[level.Id] = {level.Id, 4, 8, {}};
    RunFor(1);
    EXPECT_EQ(Shown()["counts"]["average"]["shows"], "\u2013");
    EXPECT_EQ(screen->Data().AverageMoves, -1);
    EXPECT_EQ(screen->Outcome(), LevelCompleteOutcome::Normal);
}

// Taps go through the real event system on a headless phone screen.
class LevelCompleteTapTest : public spectrel::ui::testing::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        BuildMenu([this](engine::Node* container) { screen = LevelCompleteScreen::Build(container); });
        screen->Show();
        Frame();
        level.Id = "p1-0";
        level.PerfectScore = 5;
        level.Pack = &pack;
        pack.UseScores = true;
    }
    // A button's centre, found by the name scripts tap it by.
    engine::Vector2 CentreOf(const std::string& name) const
    {
        engine::Node* button = screen->node()->Find("ScreenCanvas/Buttons/" + name);
        engine::Rect r = button->GetComponent<engine::RectTransform>()->worldRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    nlohmann::ordered_json Shown() const
    {
        nlohmann::ordered_json dump;
        screen->Describe(dump);
        return dump["levelComplete"];
    }
    LevelCompleteScreen* screen = nullptr;
    vantor::data::Level level;
    vantor::data::Pack pack;
};

// Look stands faintly beside Next from the first frame, the pair centred, and neither moves when
// Look becomes usable; before then a tap on it does nothing.
TEST_F(LevelCompleteTapTest, TheLookButtonStandsBesideNextFromTheStartAndTakesNoTapBeforeItShows)
{
    vantor::data::LevelCompleteData data;
    data.Level = &level;
    data.Moves = 7;
    data.AverageMoves = 9;
    screen->Init(data);
    Frame();
    const engine::Vector2 look = CentreOf("PeekButton");
    const engine::Vector2 next = CentreOf("NextButton");
    const engine::Rect whole = screen->node()->GetComponent<engine::RectTransform>()->worldRect();
    EXPECT_GT(Shown()["lookAlpha"].get<float>(), 0.2f) << "Next showed alone";
    EXPECT_NEAR((look.x + next.x) / 2, whole.x + whole.width / 2, 1) << "the pair is off-centre";
    EXPECT_NEAR(look.y, next.y, 1);
    Tap(look);
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(Shown()["contentAlpha"].get<float>(), 1) << "a tap on the hidden button faded the screen out";
    EXPECT_FALSE(Shown()["peeking"].get<bool>());

    RunFor(8);
    ASSERT_FLOAT_EQ(Shown()["lookAlpha"].get<float>(), 1);
    EXPECT_EQ(CentreOf("PeekButton"), look);
    EXPECT_EQ(CentreOf("NextButton"), next);
    Tap(look);
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(Shown()["contentAlpha"].get<float>(), 0) << "once shown, the same tap peeks";
}

} // namespace

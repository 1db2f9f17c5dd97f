// The title animation and the cluster map, in parts small enough to check by number.
#include "game/menu/title/title_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/cluster.h"
#include "game/menu/map/cluster_graphic.h"
#include "game/menu/map/cluster_heart.h"
#include "game/menu/map/cluster_view.h"
#include "game/menu/map/cluster_view_input.h"
#include "game/menu/map/pack_icon.h"
#include "game/session/session_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/ui/menu_canvas.h"
#include "lib/ui/ui_factory.h"
#include "tests/support/engine_state.h"

namespace {

using vantor::menu::ClusterGraphic;
using vantor::menu::TitleAnimation;

TEST(TitleAnimationTest, MarkupLinesBecomeSecondsInLineOrderAndBadLinesAreSkipped)
{
    engine::Log::SetEchoToStderr(false);
    const auto times = TitleAnimation::ParseMarkup("Beat:01:02.5\nIntro:00:03.25\r\nshort:12\n\nBeat:xx:01\nEnd:00:01\n");
    ASSERT_EQ(times.size(), 3u);
    EXPECT_FLOAT_EQ(times[0], 62.5f);
    EXPECT_FLOAT_EQ(times[1], 3.25f);
    EXPECT_FLOAT_EQ(times[2], 1.0f); // not ascending: kept where it stood
    engine::Log::SetEchoToStderr(true);
}

// A delay is the diagonal's distance from the smallest one, as a share of the whole spread, times
// the duration. Here the spread runs from -2 to 2, so diagonal 0 gives 2/4 of 1.5 s, which is
// 0.75, and diagonal 1 gives 3/4, which is 1.125. Results keep the order of the input and are not
// sorted by delay.
TEST(TitleAnimationTest, TheWaveRunsFromTheSmallestToTheLargestDiagonalAndAFlatBoardLightsAtOnce)
{
    const auto delays = TitleAnimation::WaveDelays({-2, 0, 2, 1}, 1.5f);
    ASSERT_EQ(delays.size(), 4u);
    EXPECT_FLOAT_EQ(delays[0], 0);
    EXPECT_FLOAT_EQ(delays[1], 0.75f);
    EXPECT_FLOAT_EQ(delays[2], 1.5f);
    EXPECT_FLOAT_EQ(delays[3], 1.125f);
    for (float d : TitleAnimation::WaveDelays({3, 3, 3}, 1.5f)) EXPECT_EQ(d, 0) << "no spread: no division by zero";
}

// Runs the title animation against a real audio manager and observes it from outside: a fired
// trigger is recognised by the message it leaves in the captured log.
class TitleTriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first, since it would otherwise clear away the nodes made below.
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        // Messages captured by an earlier test would be counted by Triggers(), so the list starts
        // empty.
        engine::Log::ClearCaptured();
        audio = engine::Node::Create("Audio")->AddComponent<spectrel::audio::AudioManager>();
        engine::Node* title = engine::Node::Create("Title");
        animation = TitleAnimation::Attach(title, spectrel::ui::UiFactory::Rect(engine::Node::Create("BoardGuide")),
                                           spectrel::ui::UiFactory::Group(engine::Node::Create("PageContent")));
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetCapture(false);
        engine::Log::SetEchoToStderr(true);
    }
    // One frame is 10 ms of game time, so the loops of 100 frames below cover about one second of
    // music.
    static void Frame()
    {
        engine::StepFrame(1.0f / 100);
        engine::FinishFrame();
    }
    // Counts from SetUp onwards, not since the previous call, and matches the whole message, so
    // rewording that log line in the animation would bring the count to zero.
    int Triggers() const
    {
        int n = 0;
        for (const auto& line : engine::Log::Captured())
            if (line.message == "Title.TriggerNext") ++n;
        return n;
    }
    spectrel::audio::AudioManager* audio = nullptr;
    TitleAnimation* animation = nullptr;
};

// The music starts at 9.5 s and the trigger stands at 10 s. The expected moment is 9.7 s, an
// anticipation of 0.3 s, which is reached after about 20 of the 10 ms frames.
TEST_F(TitleTriggerTest, ATriggerFiresOnTheFirstFrameAfterItsTimeLessTheAnticipation)
{
    animation->Init();
    // Set after Init(), so that this list is the one in force when Play() starts.
    animation->AudioTriggerTimes = {10};
    audio->PlayMusic(3, 9.5f, 1, -1);
    animation->Play(true);
    float firedAt = -1;
    // The loop ends at the first frame that shows a trigger, or after about a second, when firedAt
    // is still -1 and the assertion below reports it.
    for (int i = 0; i < 100 && firedAt < 0; ++i) {
        Frame();
        if (Triggers() == 1) firedAt = audio->CurrentMusicTime();
    }
    ASSERT_GT(firedAt, 0) << "the trigger never fired";
    EXPECT_GT(firedAt, 9.7f);
    // The 0.02 s leaves room for two frames, because the time can only be read once a frame has
    // finished.
    EXPECT_LT(firedAt, 9.7f + 0.02f) << "fired late, at " << firedAt;
    // Another second takes the music past the 10 s mark itself, where a second firing would show
    // up.
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_EQ(Triggers(), 1) << "each trigger fires once a pass";
}

// At 100 s both times are long gone. Two seconds of frames must not fire them late, and a
// NextTrigger of -1 stands for nothing pending in this pass.
TEST_F(TitleTriggerTest, MusicAlreadyPastTheLastTriggerWaitsForTheLoop)
{
    animation->Init();
    animation->AudioTriggerTimes = {10, 20};
    audio->PlayMusic(3, 100, 1, -1);
    animation->Play(true);
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_EQ(Triggers(), 0);
    EXPECT_EQ(animation->NextTrigger, -1);
}

// Four icons stand 90 degrees apart on a ring of radius 100, with y pointing up. Clockwise from
// the top, icon 1 lands on the right at (100, 0); clockwise from the bottom, it lands on the left
// at (-100, 0).
TEST(ClusterGraphicTest, IconsGoClockwiseFromTheTopOfEvenClustersAndTheBottomOfOddOnes)
{
    struct Case {
        int index, count, cluster;
        float x, y;
    };
    const Case cases[] = {
        {0, 4, 2, 0, 100},   // even cluster: the first icon on top
        {1, 4, 2, 100, 0},   // then clockwise
        {0, 4, 1, 0, -100},  // odd cluster: the first icon at the bottom
        {1, 4, 1, -100, 0},
        {0, 1, 2, 0, 0},     // a single pack sits at the centre
    };
    for (const auto& c : cases) {
        const engine::Vector2 p = ClusterGraphic::RingPosition(c.index, c.count, c.cluster, 100);
        EXPECT_NEAR(p.x, c.x, 1e-3f) << c.index << " of " << c.count << " in cluster " << c.cluster;
        EXPECT_NEAR(p.y, c.y, 1e-3f) << c.index << " of " << c.count << " in cluster " << c.cluster;
    }
}

} // namespace

namespace {

TEST(ClusterViewInputTest, ReleasedBeyondItsLimitTheMapEasesBackWithoutOvershooting)
{
    engine::testing::ResetEngineState();
    engine::Node* view = engine::Node::Create("View");
    auto* rect = view->AddComponent<engine::RectTransform>();
    auto* input = vantor::menu::ClusterViewInputManager::Build(engine::Node::Create("Input"), rect,
                                                               view->AddComponent<engine::CanvasGroup>());
    // The view moves opposite to the position, so position -300 below puts the view's y at 300.
    // The later call with one argument relies on the limits given here.
    input->SetPosition(0, 0, 1000); // clusters from 0 up to 1000: the view's y runs from -1000 to 0

    // Released 300 beyond the bottom cluster: each frame closes part of the gap, never overshooting.
    input->SetPosition(-300);
    // Starts at the y of the release, so the first glide step is already checked against it.
    float previous = 300;
    for (int i = 0; i < 120; ++i) {
        input->Glide(1.0f / 60);
        const float y = input->ViewY();
        // The small allowance lets y stay where it is once it has settled, and absorbs float
        // rounding.
        EXPECT_LT(y, previous + 1e-4f);
        EXPECT_GE(y, 0 - 1e-4f);
        previous = y;
    }
    // After 120 steps of 1/60 s, two seconds in all, less than one unit of the 300 may remain.
    EXPECT_NEAR(input->ViewY(), 0, 1);
    engine::SceneManager::Reset();
}

} // namespace

namespace {

using vantor::menu::ClusterState;
using vantor::menu::PackIconState;

// One cluster made in code: a 12-level pack, a 4-level pack and a boss pack.
class ClusterMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        sessions = engine::Node::Create("Sessions")->AddComponent<vantor::session::SessionManager>();
        // A new player session holds no solved levels, so progress in these tests comes from their
        // own calls.
        sessions->PlayerSession = std::make_shared<vantor::session::VantorPlayerSession>();
        cluster.Id = "cx";
        cluster.Index = 2;
        for (auto [id, levels, boss] : {std::tuple{"pa", 12, false}, {"pb", 4, false}, {"pboss", 3, true}}) {
            vantor::data::Pack pack;
            pack.Id = id;
            pack.Name = id;
            pack.IsBoss = boss;
            for (int k = 0; k < levels; ++k) {
                vantor::data::Level level;
                level.Id = std::string(id) + "_" + std::to_string(k);
                pack.Levels.push_back(level);
            }
            cluster.Packs.push_back(pack);
        }
        // The back pointers need a second pass: push_back copies the pack and may move the earlier
        // ones, so addresses taken while the lists were growing would dangle. Packs and Levels
        // must not grow after this.
        for (auto& pack : cluster.Packs) {
            pack.Cluster = &cluster;
            for (auto& level : pack.Levels) level.Pack = &pack;
        }
        canvas = spectrel::ui::MenuCanvas::Build();
        view = vantor::menu::ClusterView::Build(canvas.ScreensContainer, {}, {});
        canvas.Activate();
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(true);
    }
    // Finds an icon by its pack's Id, or gives null if the graphic has none for it.
    vantor::menu::PackIcon* Icon(vantor::menu::ClusterGraphic* graphic, const std::string& id)
    {
        for (auto* icon : graphic->PackIcons())
            if (icon->Pack()->Id == id) return icon;
        return nullptr;
    }
    vantor::session::SessionManager* sessions = nullptr;
    // Its packs point back at this very object, so it has to stay in place for the whole test; a
    // copy would still point here.
    vantor::data::Cluster cluster;
    spectrel::ui::MenuCanvas canvas;
    vantor::menu::ClusterView* view = nullptr;
};

TEST_F(ClusterMapTest, PackIconsShowProgressAndABossWaitsForTheOtherPacks)
{
    for (int k = 0; k < 3; ++k) sessions->CompleteLevel(cluster.Packs[0].Levels[size_t(k)], 5);
    for (auto& level : cluster.Packs[1].Levels) sessions->CompleteLevel(level, 5);
    sessions->OpenPack(cluster.Packs[0]);
    sessions->OpenCluster(cluster);
    auto* graphic = view->ShowCluster(&cluster, vantor::menu::ClusterView::StateOf(cluster));
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->State(), ClusterState::Open);

    auto* partly = Icon(graphic, "pa");
    EXPECT_EQ(partly->State(), PackIconState::Open);
    // The cutoff is the share still unsolved, 1 - 3/12, so it falls as levels are completed.
    EXPECT_FLOAT_EQ(partly->ProgressCutoff(), 0.75f); // 3 of 12 solved
    EXPECT_TRUE(partly->RingShown());
    EXPECT_TRUE(partly->CanBeOpened());

    EXPECT_EQ(Icon(graphic, "pb")->State(), PackIconState::Complete);

    auto* boss = Icon(graphic, "pboss");
    // Pack pa still has nine unsolved levels, which is enough to hold the boss back although pb is
    // complete.
    EXPECT_EQ(boss->State(), PackIconState::ClusterPendingOpen);
    EXPECT_FALSE(boss->CanBeOpened());
    EXPECT_FALSE(boss->TakesTaps());
    EXPECT_EQ(graphic->BossPackIcons().size(), 1u);
    EXPECT_FALSE(graphic->LockedHitArea().activeSelf());

    // Every other pack done: the boss pack may be opened.
    for (size_t k = 3; k < 12; ++k) sessions->CompleteLevel(cluster.Packs[0].Levels[k], 5);
    // The state is worked out again from the session and the cluster shown anew, and the lookups
    // below use the graphic this call returns. The boss pack's own three levels are still
    // unsolved, so NormalComplete does not depend on them.
    graphic = view->ShowCluster(&cluster, vantor::menu::ClusterView::StateOf(cluster));
    EXPECT_EQ(graphic->State(), ClusterState::NormalComplete);
    EXPECT_TRUE(Icon(graphic, "pboss")->CanBeOpened());
}

TEST_F(ClusterMapTest, ALockedClusterTakesTapsOnItsAreaAndShowsWhatItNeeds)
{
    // Nothing has been solved or opened here, so the cluster stays locked, and the widget must
    // show this requirement as a bare number.
    cluster.XpRequired = 40;
    auto* graphic = view->ShowCluster(&cluster, vantor::menu::ClusterView::StateOf(cluster));
    EXPECT_EQ(graphic->State(), ClusterState::Locked);
    EXPECT_TRUE(graphic->LockedHitArea().activeSelf());
    EXPECT_EQ(graphic->LockedHitArea().name, "cx");
    ASSERT_TRUE(graphic->XpWidget().node()->activeSelf());
    EXPECT_EQ(graphic->XpWidget().Text(), "40");
    for (auto* icon : graphic->PackIcons()) {
        // The boss icon has the same waiting state in a locked cluster as in an open one; the
        // ordinary packs are the ones that turn Locked.
        EXPECT_EQ(icon->State(), icon->Pack()->IsBoss ? PackIconState::ClusterPendingOpen : PackIconState::Locked);
        EXPECT_FALSE(icon->TakesTaps()) << "a locked icon lets the tap through to its cluster";
    }
}

} // namespace

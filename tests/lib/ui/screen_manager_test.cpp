/*
 * Drives the menu's screen manager through whole frames: showing and hiding screens, covered
 * transitions, input blocking, the bootstrap load and the choice of music. Screens are added
 * before the canvas wakes, because the manager hides them and clears its cover at that point.
 * Transitions are timed in game time and probed with taps, whose click counters show whether a
 * touch got through. The music test changes what a screen declares and steps a frame for the
 * manager to act on it.
 */
#include "lib/ui/screen_manager.h"

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/ui/canvas_group.h"
#include "lib/audio/audio_manager.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"
#include "tests/lib/ui/menu_fixture.h"

using namespace spectrel::ui;
using engine::Node;

namespace {

// A menu scene started without the application around it.
class StandaloneScreenManager : public ScreenManager {
protected:
    // Answering false is what makes the manager load the bootstrap scene when it wakes.
    bool HasApplication() const override { return false; }
};

class ScreenManagerTest : public spectrel::ui::testing::MenuFixture {
protected:
    int titleClicks = 0, levelsClicks = 0;
    BaseScreen* title = nullptr;
    BaseScreen* levels = nullptr;
    BaseScreen* options = nullptr;

    // BuildMenu assigns `menu` before it runs this callback, so the manager can already be reached
    // here, and OptionsScreen is set before Activate wakes it.
    void BuildScreens()
    {
        BuildMenu([this](Node* container) {
            title = AddScreen(container, "Title", &titleClicks);
            levels = AddScreen(container, "Levels", &levelsClicks);
            options = UiFactory::Stretch("Options", container)->AddComponent<BaseScreen>();
            menu.ScreenManager->OptionsScreen = options;
        });
    }
};

TEST_F(ScreenManagerTest, OnCreationEveryScreenIsHiddenAndTheCoverIsClear)
{
    BuildScreens();
    ScreenManager* screens = ScreenManager::Instance();
    ASSERT_EQ(screens, menu.ScreenManager);
    EXPECT_EQ(screens->AllScreens.size(), 3u);
    for (BaseScreen* s : {title, levels, options}) EXPECT_FALSE(s->node()->activeSelf()) << s->node()->name;
    EXPECT_FALSE(menu.MenuHeader->node()->activeSelf());
    EXPECT_FLOAT_EQ(menu.MenuHeader->CanvasGroup->alpha, 0.0f);
    // The cover's node stays active all the time; only its alpha says whether it hides the screen.
    EXPECT_TRUE(screens->ScreenTransitioner->node()->activeSelf());
    EXPECT_FLOAT_EQ(screens->ScreenTransitioner->alpha, 0.0f);
    EXPECT_TRUE(menu.PopupManager->node()->activeSelf());
    EXPECT_FALSE(screens->IsInputBlocked());

    screens->ShowScreen(levels);
    EXPECT_TRUE(levels->node()->activeSelf());
    EXPECT_FALSE(title->node()->activeSelf());
    // Besides hiding the others, this call shows the screen it is made on: title was inactive
    // until now.
    title->HideOtherScreens();
    EXPECT_TRUE(title->node()->activeSelf());
    EXPECT_FALSE(levels->node()->activeSelf());
    Frame();
    Tap(Centre());
    EXPECT_EQ(titleClicks, 1) << "a clear cover lets touches through";

    screens->InputBlocker->SetActive(true);
    EXPECT_TRUE(screens->IsInputBlocked());
    Tap(Centre());
    EXPECT_EQ(titleClicks, 1) << "the shared blocker takes every touch";
    screens->InputBlocker->SetActive(false);
    Tap(Centre());
    EXPECT_EQ(titleClicks, 2);
}

TEST_F(ScreenManagerTest, TransitionChangesTheScreenOnlyWhileFullyCoveredAndBlocksInputThroughout)
{
    BuildScreens();
    ScreenManager* screens = ScreenManager::Instance();
    screens->ShowScreen(title);
    Frame();

    // -1 stands for "not reached yet"; the loop below uses it to stop at the end action and to
    // know which screen should be showing.
    float midAt = -1, endAt = -1, alphaAtMid = -1;
    bool blockedThroughout = true;
    const float start = engine::Time::time;
    screens->Transition(
        [&] {
            midAt = engine::Time::time - start;
            alphaAtMid = screens->ScreenTransitioner->alpha;
            screens->ShowScreen(levels);
        },
        [&] { endAt = engine::Time::time - start; });

    // Taps during the whole transition, on the screen shown before and after the change.
    for (int i = 0; i < 40 && endAt < 0; ++i) {
        // Each round takes the two frames of a Tap, so 40 rounds allow about 1.3 seconds before
        // the loop gives up.
        if (!screens->IsInputBlocked()) blockedThroughout = false;
        // The check holds only until the middle action has run, since that action itself swaps
        // title for levels.
        if (midAt < 0) {
            EXPECT_TRUE(title->node()->activeSelf());
        }
        Tap(Centre());
    }
    RunFor(1.2f);
    EXPECT_TRUE(blockedThroughout);
    EXPECT_EQ(titleClicks + levelsClicks, 0) << "no touch gets through the cover";
    // The actions run on frame boundaries, so the time may be off by a frame of about 0.0167
    // seconds; 0.02 allows just over one.
    EXPECT_NEAR(midAt, ScreenManager::screenTransitionTimeOut, 0.02f);
    // The alpha was read inside the middle action, so this proves the cover was already opaque at
    // the moment the screens changed.
    EXPECT_FLOAT_EQ(alphaAtMid, 1.0f);
    EXPECT_NEAR(endAt - midAt, ScreenManager::screenTransitionTimeIn, 0.02f);
    EXPECT_TRUE(levels->node()->activeSelf());
    EXPECT_FALSE(title->node()->activeSelf());
    EXPECT_FLOAT_EQ(screens->ScreenTransitioner->alpha, 0.0f);
    EXPECT_FALSE(screens->IsInputBlocked());
    Tap(Centre());
    EXPECT_EQ(levelsClicks, 1);
}

TEST_F(ScreenManagerTest, ATransitionAskedForDuringAnotherFollowsItAndEveryActionRunsOnce)
{
    BuildScreens();
    ScreenManager* screens = ScreenManager::Instance();
    std::string order;
    std::vector<float> coverAtMid;
    auto mid = [&](const char* name, BaseScreen* show) {
        // `name` and `show` are captured by value because the returned action runs long after
        // `mid` has returned; `order` and `coverAtMid` are locals of the test and outlive both
        // transitions.
        return [&order, &coverAtMid, screens, name, show] {
            order += std::string(name) + " ";
            coverAtMid.push_back(screens->ScreenTransitioner->alpha);
            screens->ShowScreen(show);
        };
    };
    screens->Transition(mid("mid1", title), [&] { order += "end1 "; });
    RunFor(0.1f);
    // Asked for 0.1 seconds into the first transition, this one must neither cut it short nor be
    // dropped.
    screens->Transition(mid("mid2", levels), [&] { order += "end2 "; });
    RunFor(1.2f);
    // About 1.3 seconds after the first began, its end action has run but the second has not yet
    // reached its middle.
    EXPECT_EQ(order, "mid1 end1 ");
    EXPECT_TRUE(screens->IsInputBlocked()) << "the second transition runs on";
    RunFor(1.2f);
    EXPECT_EQ(order, "mid1 end1 mid2 end2 ");
    EXPECT_EQ(coverAtMid, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_TRUE(levels->node()->activeSelf());
    EXPECT_FALSE(screens->IsInputBlocked());
}

TEST_F(ScreenManagerTest, WaitingForTheCoverFollowsItsTwoFades)
{
    BuildScreens();
    ScreenManager* screens = ScreenManager::Instance();
    engine::RoutineHandle out = screens->StartRoutine(screens->WaitForTransitionOut());
    // The checks bracket the fade: it is still running after 0.2 seconds and over after 0.35, with
    // the cover left opaque for the fade-in that follows.
    RunFor(0.2f);
    EXPECT_TRUE(out.IsRunning());
    RunFor(0.15f);
    EXPECT_FALSE(out.IsRunning());
    EXPECT_FLOAT_EQ(screens->ScreenTransitioner->alpha, 1.0f);
    engine::RoutineHandle in = screens->StartRoutine(screens->WaitForTransitionIn());
    // Uncovering takes longer than covering: it is still running after 0.7 seconds and done by
    // 0.85.
    RunFor(0.7f);
    EXPECT_TRUE(in.IsRunning());
    RunFor(0.15f);
    EXPECT_FALSE(in.IsRunning());
    EXPECT_FLOAT_EQ(screens->ScreenTransitioner->alpha, 0.0f);
}

TEST_F(ScreenManagerTest, TheMenuSceneStartedOnItsOwnLoadsTheBootstrapScene)
{
    bool bootstrapBuilt = false;
    // Index 0 is the scene the manager asks for; the flag shows that its builder really ran, not
    // just that a load was logged.
    engine::SceneManager::RegisterScene(0, "Bootstrap", [&] {
        bootstrapBuilt = true;
        Node::Create("Bootstrap");
    });
    // The factory puts the derived manager on the canvas in place of the usual one, so its
    // HasApplication is in force when Activate wakes it.
    menu = MenuCanvas::Build([](Node* owner) -> ScreenManager* { return owner->AddComponent<StandaloneScreenManager>(); });
    menu.Activate();
    // The message is already logged when Activate returns, while the new scene is looked for only
    // after a frame has been stepped.
    EXPECT_TRUE(engine::Log::CapturedContains("---Loading bootstrap---"));
    Frame();
    EXPECT_TRUE(bootstrapBuilt);
    EXPECT_EQ(engine::SceneManager::ActiveSceneBuildIndex(), 0);
}

TEST_F(ScreenManagerTest, LaunchShowsThePlayersExperienceFirst)
{
    BuildScreens();
    // The source has to be set before Launch, which copies its value into the label.
    menu.MenuHeader->XpSource = [] { return 42; };
    ScreenManager::Instance()->Launch();
    EXPECT_EQ(menu.MenuHeader->XpLabel->text, "42");
}

// A screen that says what it plays, as each of the game's menus does.
class DeclaringScreen : public BaseScreen {
public:
    // Tests change this while the screen is showing, and the new value takes effect with the next
    // frame.
    ScreenMusic music;
    ScreenMusic Music() const override { return music; }
};

std::shared_ptr<engine::AudioClip> Tone(const std::string& name)
{
    // 8000 samples a second for 30 seconds, in one channel: longer than the whole test plays, so a
    // clip that falls silent was stopped and did not simply run out.
    std::vector<float> samples(8000 * 30);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(0.1f * float(i));
    return engine::AudioClip::FromSamples(name, samples, 1, 8000);
}

TEST_F(ScreenManagerTest, TheMusicFollowsTheTopmostScreenThatSaysWhatItPlays)
{
    DeclaringScreen *list = nullptr, *map = nullptr;
    BaseScreen* overlay = nullptr;
    BuildMenu([&](Node* container) {
        list = UiFactory::Stretch("List", container)->AddComponent<DeclaringScreen>();
        map = UiFactory::Stretch("Map", container)->AddComponent<DeclaringScreen>();
        overlay = UiFactory::Stretch("Overlay", container)->AddComponent<BaseScreen>();
    });
    auto* audio = Node::Create("AudioManager")->AddComponent<spectrel::audio::AudioManager>();
    audio->Music = {Tone("T0"), Tone("T1")};
    ScreenManager* screens = ScreenManager::Instance();
    // Gives an empty string when the current source is silent or has no clip, so one comparison
    // covers both the track and whether it is heard.
    auto playing = [audio] {
        auto* source = audio->CurrentMusicAudioSource();
        return source->isPlaying() && audio->CurrentMusicClip() ? audio->CurrentMusicClip()->name : std::string();
    };
    auto fadingOut = [audio] { return audio->IsFadingOut(audio->CurrentMusicChannel()); };
    list->music = ScreenMusic::Track(1);
    map->music = ScreenMusic::Last();
    screens->ShowScreen(list);
    Frame();
    EXPECT_EQ(playing(), "T1");

    // A screen over it that keeps what plays (options, a popup's screen) changes nothing.
    overlay->node()->SetActive(true);
    // The overlay is a plain BaseScreen that declares no music of its own, so the list beneath it
    // still decides, even after a full second.
    RunFor(1);
    EXPECT_EQ(playing(), "T1");
    EXPECT_FALSE(fadingOut());
    overlay->node()->SetActive(false);

    // The map hushes for its animations and, ready again, brings the same track back.
    screens->ShowScreen(map);
    map->music = ScreenMusic::Hush();
    Frame();
    EXPECT_TRUE(fadingOut());
    // Two seconds do not finish the default hush, so T1 is still sounding and can be brought back
    // without a restart.
    RunFor(2);
    map->music = ScreenMusic::Last();
    Frame();
    EXPECT_EQ(playing(), "T1");
    EXPECT_FALSE(fadingOut()) << "the fade-out turns round";

    // A hush that ran to its end, then the list shown again: its track starts afresh.
    map->music = ScreenMusic::Hush(1);
    // This hush is given one second, so after two the fade is over and nothing plays.
    RunFor(2);
    EXPECT_EQ(playing(), "");
    screens->ShowScreen(list);
    Frame();
    EXPECT_EQ(playing(), "T1");
    // No screen is shown or hidden here: a new declaration on the screen already on top is enough
    // to change the track.
    list->music = ScreenMusic::Track(0);
    Frame();
    EXPECT_EQ(playing(), "T0");
    // The first part of the answer is the screen whose declaration won, here the list, not the map
    // shown before it.
    EXPECT_EQ(screens->WantedMusic().first, list);
}

} // namespace

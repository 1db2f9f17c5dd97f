// A blocker held by tokens comes off on every way a routine can end, and a screen shown again
// starts unblocked.
#include "lib/ui/input_block.h"

#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "lib/ui/base_screen.h"
#include "tests/support/engine_state.h"

namespace {

using spectrel::ui::InputBlock;

class Holder : public engine::Component {
public:
    InputBlock* block = nullptr;
    bool stopEarly = false;
    // Holds the blocker for `seconds`, or returns early half-way when asked.
    engine::Routine HoldFor(float seconds)
    {
        InputBlock::Token hold = block->Hold();
        co_await engine::Wait::Seconds(seconds / 2);
        if (stopEarly) co_return;
        co_await engine::Wait::Seconds(seconds / 2);
    }
};

class InputBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        screenNode = engine::Node::Create("Screen");
        screen = screenNode->AddComponent<spectrel::ui::BaseScreen>();
        blocker = engine::Node::Create("Blocker", screenNode);
        blocker->SetActive(false);
        block = InputBlock::On(blocker);
        holder = engine::Node::Create("Holder")->AddComponent<Holder>();
        holder->block = block;
    }
    void TearDown() override { engine::testing::ResetEngineState(); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            engine::StepFrame(0.1f);
            engine::FinishFrame();
        }
    }

    engine::Node* screenNode = nullptr;
    spectrel::ui::BaseScreen* screen = nullptr;
    engine::Node* blocker = nullptr;
    InputBlock* block = nullptr;
    Holder* holder = nullptr;
};

TEST_F(InputBlockTest, TheBlockerIsOnWhileAnyTokenLives)
{
    InputBlock::Token first = block->Hold();
    EXPECT_TRUE(blocker->activeSelf());
    {
        InputBlock::Token second = block->Hold();
        InputBlock::Token moved = std::move(second);
        EXPECT_FALSE(second.Holds());
    }
    EXPECT_TRUE(blocker->activeSelf()) << "one token still holds";
    first.Release();
    first.Release(); // a second release gives nothing back twice
    EXPECT_FALSE(blocker->activeSelf());
    EXPECT_FALSE(block->IsHeld());
}

TEST_F(InputBlockTest, ARoutineReleasesItWhenItEndsReturnsEarlyOrIsStopped)
{
    holder->StartRoutine(holder->HoldFor(1));
    Frames(2);
    EXPECT_TRUE(blocker->activeSelf());
    Frames(12);
    EXPECT_FALSE(blocker->activeSelf()) << "normal end";

    holder->stopEarly = true;
    holder->StartRoutine(holder->HoldFor(1));
    Frames(2);
    EXPECT_TRUE(blocker->activeSelf());
    Frames(6);
    EXPECT_FALSE(blocker->activeSelf()) << "early return";

    holder->stopEarly = false;
    holder->StartRoutine(holder->HoldFor(10));
    Frames(2);
    holder->node()->SetActive(false); // its screen hidden: the routine stops
    Frames(1);
    EXPECT_FALSE(blocker->activeSelf()) << "stopped";
}

TEST_F(InputBlockTest, AScreenShownAgainStartsUnblockedAndOldTokensGiveNothingBack)
{
    InputBlock::Token leaked = block->Hold();
    screen->Hide();
    screen->Show();
    EXPECT_FALSE(blocker->activeSelf());
    InputBlock::Token fresh = block->Hold();
    leaked.Release();
    EXPECT_TRUE(blocker->activeSelf()) << "a token from before the reset must not undo a new hold";
    // Shown while already showing, the holds stay.
    screen->Show();
    EXPECT_TRUE(blocker->activeSelf());
}

TEST_F(InputBlockTest, ATokenOutlivingItsBlockerLetsGoWithoutTouchingIt)
{
    InputBlock::Token hold = block->Hold();
    engine::Node::DestroyImmediate(screenNode);
    hold.Release(); // the blocker is gone: nothing to switch off (the sanitizer build checks the access)
    EXPECT_FALSE(hold.Holds());
}

} // namespace

/*
 * Checks how background jobs and their answers are ordered and which thread runs them. Post takes
 * two functions: with the writer enabled, the work runs on a worker thread and the answer waits
 * until the frame thread collects it, here through Flush. Disabled, both run inside Post, after
 * anything queued earlier.
 */
#include "engine/core/background_writer.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/engine_state.h"

namespace engine::files {
namespace {

class BackgroundWriterTest : public ::testing::Test {
protected:
    void SetUp() override { engine::testing::ResetEngineState(); }
    // Switched off first, so that no worker stays enabled while the engine state is reset or in
    // the next test.
    void TearDown() override
    {
        BackgroundWriter::SetEnabled(false);
        engine::testing::ResetEngineState();
    }
};

TEST_F(BackgroundWriterTest, JobsRunInOrderOffTheFrameAndAnswerOnIt)
{
    BackgroundWriter::SetEnabled(true);
    ASSERT_TRUE(BackgroundWriter::OnFrameThread());
    const std::thread::id frame = std::this_thread::get_id();
    std::vector<int> worked;            // written by the worker only
    std::vector<int> answered;          // by the frame only
    std::vector<std::thread::id> where; // the worker's thread, job by job
    for (int i = 0; i < 50; ++i)
        BackgroundWriter::Post(
            [&worked, &where, i] {
                worked.push_back(i);
                where.push_back(std::this_thread::get_id());
            },
            [&answered, &frame, i] {
                // Runs on the frame thread, so it may touch frame data without a lock.
                EXPECT_EQ(std::this_thread::get_id(), frame);
                answered.push_back(i);
            });
    // A job counts as pending until its answer has run, so the total is 50 however far the worker
    // has got.
    EXPECT_EQ(BackgroundWriter::Pending(), 50);
    EXPECT_TRUE(answered.empty()) << "answers wait for the frame";
    // The vectors have no lock; the worker's results are read only after this, when nothing is
    // pending.
    BackgroundWriter::Flush();
    EXPECT_EQ(BackgroundWriter::Pending(), 0);
    ASSERT_EQ(worked.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(worked[size_t(i)], i);
        EXPECT_EQ(answered[size_t(i)], i);
        EXPECT_NE(where[size_t(i)], frame);
    }
}

TEST_F(BackgroundWriterTest, OffAJobAndItsAnswerRunAtOnceAfterAnyStillOnTheirWay)
{
    std::vector<std::string> steps;
    BackgroundWriter::SetEnabled(true);
    BackgroundWriter::Post([&steps] { steps.push_back("queued work"); }, [&steps] { steps.push_back("queued answer"); });
    BackgroundWriter::SetEnabled(false);
    // No thread counts as the frame thread while the writer is off, not even the one that enabled
    // it.
    EXPECT_FALSE(BackgroundWriter::OnFrameThread());
    BackgroundWriter::Post([&steps] { steps.push_back("work"); }, [&steps] { steps.push_back("answer"); });
    EXPECT_EQ(steps, (std::vector<std::string>{"queued work", "queued answer", "work", "answer"}));
    EXPECT_EQ(BackgroundWriter::Pending(), 0);
}

} // namespace
} // namespace engine::files

/*
 * Drives SessionManager through whole play sessions against save files on disk. InitSession loads
 * or creates the player's record, calls on the manager change it and ask for a save, and Frame
 * performs the pending save to progress.bin; board states go to states.bin at once instead.
 * Calling InitSession again within a test stands for the next start of the game, so what it finds
 * is what was really written. The tests share the small catalogue made in SetUp, and their level
 * ids and XP figures depend on it.
 */
#include "game/session/session_manager.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "lib/save/save_codec.h"
#include "tests/game/session/session_fixture.h"

using namespace sessiontest;
using vantor::session::SessionSnapshot;
using vantor::session::VantorPlayerSession;

namespace {

// Adds a fixed catalogue to the shared session fixture. A level id is its pack's id and an index,
// so pack p0 with two levels holds p0-0 and p0-1.
class SessionManagerTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // The number after each cluster id is the XP it needs: c0 and c1 are free, c2 and c3 need
        // 3, and c4 needs 50, out of reach in these tests. c2 has no packs, to exercise the empty
        // case, and p0boss is marked as a boss pack.
        SetCatalogue({MakeCluster(0, "c0", 0, {MakePack("p0", 2), MakePack("p0boss", 1, true)}),
                      MakeCluster(1, "c1", 0, {MakePack("p1", 1)}), MakeCluster(2, "c2", 3, {}),
                      MakeCluster(3, "c3", 3, {MakePack("p3", 1)}), MakeCluster(4, "c4", 50, {MakePack("p4", 1)})});
    }
};

TEST_F(SessionManagerTest, NewPlayerSeesOnlyFreeClustersAndNothingOpened)
{
    InitSession();
    std::vector<std::string> ids;
    for (auto* c : sessions->GetAvailableClusters()) {
        ids.push_back(c->Id);
        EXPECT_FALSE(sessions->IsClusterOpened(*c));
    }
    // The order matters too: available clusters come back in catalogue order.
    EXPECT_EQ(ids, (std::vector<std::string>{"c0", "c1"}));
    // With neither a save file nor a snapshot in the settings, loading falls through both sources
    // and ends with an empty record, leaving one message for each step.
    EXPECT_TRUE(CountLog("Session Manager, HandleSaveFileLoaded: No SaveFile. Loading a default one") == 1);
    EXPECT_TRUE(engine::Log::CapturedContains("No SessionSnapshot assigned"));
}

TEST_F(SessionManagerTest, CompleteLevelKeepsTheLowestScoreAndPaysOnce)
{
    InitSession();
    const Level& level = LevelById("p0-0");
    // The first solve in 12 moves pays 1 XP and stores 12. A worse 15 changes nothing, and a
    // better 9 lowers the stored score but pays no more, so replaying a level cannot earn XP.
    struct Step {
        int moves, xpWon, stored;
    } steps[] = {{12, 1, 12}, {15, 0, 12}, {9, 0, 9}};
    for (const auto& s : steps) {
        EXPECT_EQ(sessions->CompleteLevel(level, s.moves), s.xpWon);
        EXPECT_EQ(sessions->GetLevelScore("p0-0"), s.stored);
        EXPECT_TRUE(sessions->IsMajorSavePending());
    }
    EXPECT_EQ(sessions->PlayerSession->Xp, 1);
    EXPECT_EQ(sessions->GetPlayedLevelCount(), 1);
    EXPECT_TRUE(sessions->IsLevelComplete("p0-0"));
    EXPECT_FALSE(sessions->IsLevelComplete("P0-0")); // ids compare exactly
    // An id without a score answers 0 rather than failing, so IsLevelComplete is the call that
    // asks whether a level was solved.
    EXPECT_EQ(sessions->GetLevelScore("unknown"), 0);
}

TEST_F(SessionManagerTest, SavesCoalesceToOnePerFrameAndMajorIsNeverDowngraded)
{
    InitSession();
    // Each list holds the save requests made within one frame, true meaning major. A later minor
    // request must not weaken an earlier major one, so {true, false} still ends in a major save.
    struct Case {
        std::vector<bool> requests;
        int writes;
        bool major;
    } cases[] = {{{true, false}, 1, true}, {{false, true, false}, 1, true}, {{false}, 1, false}, {{}, 0, false}};
    for (const auto& c : cases) {
        // Removing the folder and the captured log makes the checks below speak for this case
        // alone, not for a write left by the one before.
        std::filesystem::remove_all(SaveDir());
        engine::Log::ClearCaptured();
        for (bool major : c.requests) sessions->Save(major);
        Frame();
        EXPECT_EQ(SaveFileExists("progress.bin"), c.writes == 1);
        EXPECT_EQ(CountLog("Major save"), c.major ? 1 : 0);
        EXPECT_FALSE(sessions->IsSavePending());
        Frame(); // nothing asked: nothing written
        EXPECT_EQ(CountLog("Major save"), c.major ? 1 : 0);
    }
}

TEST_F(SessionManagerTest, SavedSessionLoadsBackWithPlayTimeAdded)
{
    using spectrel::utils::DateTime;
    using spectrel::utils::TimeSpan;
    // The clock is fixed so that play time can be compared exactly; it moves only where the test
    // advances it.
    spectrel::utils::TestClock::Set(*DateTime::FromParts(2026, 5, 1, 10, 0, 0, 0, spectrel::utils::DateTimeKind::Utc));
    InitSession();
    sessions->CompleteLevel(LevelById("p1-0"), 4);
    sessions->OpenCluster(*ClusterById("c1"));
    spectrel::utils::TestClock::Advance(TimeSpan::FromSeconds(90));
    // This frame carries out the save asked for by the level and the cluster, and adds the first
    // 90 seconds. The save after the next 30 must add only those 30, giving 120 in total rather
    // than 90 + 120.
    Frame();
    spectrel::utils::TestClock::Advance(TimeSpan::FromSeconds(30));
    sessions->Save(false);
    Frame();

    InitSession();
    EXPECT_EQ(CountLog("Session Manager, HandleSaveFileLoaded: Has SaveFile"), 1);
    EXPECT_TRUE(engine::Log::CapturedContains("Loaded SaveFile JSON:\n{\n"));
    const auto& s = *sessions->PlayerSession;
    EXPECT_EQ(s.Xp, 1);
    EXPECT_EQ(s.OpenedClusters, std::vector<std::string>{"c1"});
    EXPECT_EQ(s.TotalPlayTime.Ticks, 120 * TimeSpan::TicksPerSecond);
    // The start time is set anew on loading, not restored from the file; only the total play time
    // carries over.
    EXPECT_EQ(s.SessionStartTime, DateTime::Now());

    // A negative XP count in the file is damage: it counts as 0, logged.
    sessions->PlayerSession->Xp = -5;
    sessions->Save(true);
    Frame();
    InitSession();
    EXPECT_EQ(sessions->PlayerSession->Xp, 0);
    EXPECT_TRUE(engine::Log::CapturedContains("holds -5 XP; counting 0"));

    // A clock set back takes no play time away.
    spectrel::utils::TestClock::Advance(TimeSpan::FromSeconds(-3600));
    sessions->Save(false);
    Frame();
    EXPECT_EQ(sessions->PlayerSession->TotalPlayTime.Ticks, 120 * TimeSpan::TicksPerSecond);
}

TEST_F(SessionManagerTest, ASolveStillOnlyInTheLevelStatesIsRecordedAtTheNextStart)
{
    // The game ended after the last move's state was written and before the progress was.
    InitSession();
    spectrel::session::LevelState solved, inProgress, fresh;
    // The tile order 0, 1, 2 has each tile in its own place, which counts as solved; 1, 0, 2 below
    // has two tiles swapped. Order alone is not enough, since a solve is also recorded only when
    // moves were made.
    solved.TileStates["sq"] = {0, 1, 2};
    solved.Moves = 6;
    inProgress.TileStates["sq"] = {1, 0, 2};
    inProgress.Moves = 2;
    fresh.TileStates["sq"] = {0, 1, 2}; // a board that starts solved (debug setting) has made no move
    // SaveLevelState writes at once, so these states reach the disk although this test never runs
    // a frame.
    sessions->SaveLevelState("p1-0", solved);
    sessions->SaveLevelState("p0-1", inProgress);
    sessions->SaveLevelState("p0-0", fresh);
    // Solved states no player could have made: a level of a cluster still locked, and a level the
    // campaign does not have.
    sessions->SaveLevelState("p4-0", solved);
    sessions->SaveLevelState("p9-9", solved);

    // The second start goes through the saved states. Only p1-0 is solved, has moves and belongs
    // to an open cluster, so it alone pays XP and gets a score; its state is then removed, while
    // the unfinished and the untouched boards stay.
    InitSession();
    EXPECT_EQ(sessions->PlayerSession->Xp, 1);
    EXPECT_EQ(sessions->GetLevelScore("p1-0"), 6);
    EXPECT_EQ(sessions->GetLevelState("p1-0"), nullptr);
    EXPECT_NE(sessions->GetLevelState("p0-1"), nullptr);
    EXPECT_NE(sessions->GetLevelState("p0-0"), nullptr);
    EXPECT_FALSE(sessions->IsLevelComplete("p0-0"));
    EXPECT_TRUE(engine::Log::CapturedContains("p1-0 was solved in 6 moves before the game ended; recording the solve"));
    for (const char* impossible : {"p4-0", "p9-9"}) EXPECT_FALSE(sessions->IsLevelComplete(impossible)) << impossible;
    EXPECT_EQ(sessions->GetLevelState("p4-0"), nullptr) << "dropped";
    EXPECT_NE(sessions->GetLevelState("p9-9"), nullptr) << "kept for a content update that brings the level back";
    EXPECT_TRUE(engine::Log::CapturedContains("the saved state of p4-0 is for a level in a cluster the player cannot open; it is dropped"));

    // Written at once: a third start finds it recorded, and records nothing twice.
    InitSession();
    // No frame ran between the two starts, so the score and the XP must have been written during
    // loading itself.
    EXPECT_EQ(sessions->PlayerSession->Xp, 1);
    EXPECT_EQ(sessions->GetPlayedLevelCount(), 1);
}

TEST_F(SessionManagerTest, RandomGeneratorIsSeededFromTheUtcClock)
{
    spectrel::utils::TestClock::Set(*spectrel::utils::DateTime::FromParts(2026, 5, 1, 7, 11, 13, 0, spectrel::utils::DateTimeKind::Utc));
    InitSession();
    // This has to be the first draw after loading, as any earlier one would move the sequence on.
    // At 07:11:13 the seed is 7 + 13 * 11 = 150, and seeding with it again must repeat the same
    // number.
    const int drawn = engine::Random::Range(0, 1'000'000);
    engine::Random::InitState(7 + 13 * 11);
    EXPECT_EQ(drawn, engine::Random::Range(0, 1'000'000));
}

TEST_F(SessionManagerTest, ResetClearsProgressButKeepsPreferencesAndBoards)
{
    InitSession();
    // The reference is still used after the reset, so ResetPlayerSession has to change the record
    // in place rather than put a new one in its place.
    auto& s = *sessions->PlayerSession;
    sessions->CompleteLevel(LevelById("p0-0"), 3);
    sessions->OpenCluster(*ClusterById("c0"));
    sessions->OpenPack(ClusterById("c0")->Packs[0]);
    sessions->SetLastVisitedLevelPerPack("p0", "p0-1");
    s.CurrentLevelInProgress = "p0-1";
    s.LastVisitedCluster = "c0";
    s.DailyPuzzleState.PreviousDailyLevels = {"p0-0"};
    s.MusicMuted = s.ScoresHidden = s.HasSeenSecretLevelPopup = true;
    spectrel::session::LevelState board;
    board.Moves = 4;
    sessions->SaveLevelState("p0-1", board);
    // Carries out the saves requested so far. Without it, the pending major save checked at the
    // end could come from CompleteLevel instead of the reset.
    Frame();

    sessions->ResetPlayerSession();
    EXPECT_EQ(s.Xp, 0);
    EXPECT_EQ(s.NumResets, 1);
    EXPECT_TRUE(s.OpenedClusters.empty() && s.OpenedPacks.empty() && s.PlayerLevelScores.empty() && s.LastVisitedLevelPerPack.empty());
    EXPECT_EQ(s.DailyPuzzleState, vantor::session::DailyPuzzleState());
    EXPECT_FALSE(s.CurrentLevelInProgress || s.LastVisitedCluster);
    EXPECT_TRUE(s.MusicMuted && s.ScoresHidden && s.HasSeenSecretLevelPopup);
    // Boards live apart from the session record, so a reset leaves them, with their move counts,
    // as they were.
    ASSERT_NE(sessions->GetLevelState("p0-1"), nullptr);
    EXPECT_EQ(sessions->GetLevelState("p0-1")->Moves, 4);
    EXPECT_TRUE(sessions->IsMajorSavePending());
}

TEST_F(SessionManagerTest, CompletenessOfPacksAndClusters)
{
    InitSession();
    Cluster& c0 = *ClusterById("c0");
    // Completeness means that no level is left to solve, so a cluster without packs and a pack
    // without levels both count as complete.
    EXPECT_TRUE(sessions->IsClusterComplete(*ClusterById("c2")));       // no packs
    EXPECT_TRUE(sessions->IsClusterNormalComplete(*ClusterById("c2")));
    EXPECT_TRUE(sessions->IsPackComplete(MakePack("empty", 0)));
    sessions->CompleteLevel(LevelById("p0-0"), 3);
    EXPECT_FALSE(sessions->IsPackComplete(c0.Packs[0]));
    sessions->CompleteLevel(LevelById("p0-1"), 3);
    EXPECT_TRUE(sessions->IsPackComplete(c0.Packs[0]));
    // The normal check leaves boss packs out: with p0 done it already passes, while the full check
    // waits for p0boss-0.
    EXPECT_TRUE(sessions->IsClusterNormalComplete(c0)); // only the boss pack is left
    EXPECT_FALSE(sessions->IsClusterComplete(c0));
    sessions->CompleteLevel(LevelById("p0boss-0"), 3);
    EXPECT_TRUE(sessions->IsClusterComplete(c0));
}

TEST_F(SessionManagerTest, NextIncompleteAndUnlockedClusterWalksTheAvailableOnes)
{
    InitSession();
    // Set directly instead of earned. The solve on the next line adds 1, and 4 XP still opens c2
    // and c3 but not c4.
    sessions->PlayerSession->Xp = 3; // c0..c3 available, c4 not
    sessions->CompleteLevel(LevelById("p1-0"), 2); // c1 complete; Xp now 4
    // The walk starts behind the given cluster and does not wrap round to the beginning.
    struct Case {
        const char* after;
        const char* expected;
    } cases[] = {{"c0", "c3"}, // c1 is complete, c2 has no packs (complete)
                 {"c1", "c3"},
                 {"c3", nullptr},  // the last available cluster
                 {"c4", nullptr}}; // not available: never met in the walk
    for (const auto& c : cases) {
        auto* next = sessions->GetNextIncompleteAndUnlockedCluster(ClusterById(c.after));
        // Null is turned into the word none on both sides, so a missing cluster compares as text
        // and shows clearly in a failure message.
        EXPECT_EQ(next != nullptr ? next->Id : "none", c.expected != nullptr ? c.expected : "none") << c.after;
    }
    EXPECT_EQ(sessions->GetNextIncompleteAndUnlockedCluster(nullptr), nullptr);
}

TEST_F(SessionManagerTest, OpeningTwiceKeepsOneEntryButStillSaves)
{
    InitSession();
    for (int i = 0; i < 2; ++i) {
        sessions->OpenCluster(*ClusterById("c0"));
        sessions->OpenPack(ClusterById("c0")->Packs[0]);
        // The second pass finds both ids already recorded, yet a major save is requested again.
        EXPECT_TRUE(sessions->IsMajorSavePending());
        Frame();
    }
    EXPECT_EQ(sessions->PlayerSession->OpenedClusters, std::vector<std::string>{"c0"});
    EXPECT_EQ(sessions->PlayerSession->OpenedPacks, std::vector<std::string>{"p0"});
    // The cluster and the pack each ask for a save, but share one write per frame: two passes give
    // two saves, not four.
    EXPECT_EQ(CountLog("Major save"), 2);

    sessions->SetLastVisitedLevelPerPack("p0", "p0-0");
    // Replaces the entry for p0 instead of adding another, and asks only for a minor save.
    sessions->SetLastVisitedLevelPerPack("p0", "p0-1");
    EXPECT_TRUE(sessions->IsSavePending());
    EXPECT_FALSE(sessions->IsMajorSavePending());
    ASSERT_EQ(sessions->PlayerSession->LastVisitedLevelPerPack.size(), 1u);
    EXPECT_EQ(sessions->GetLastVistedLevelPerPack("p0"), "p0-1");
    EXPECT_EQ(sessions->GetLastVistedLevelPerPack("p1"), std::nullopt);
}

TEST_F(SessionManagerTest, LevelStatesAreWrittenAtOnceAndLoadedWithTheSession)
{
    InitSession();
    spectrel::session::LevelState board;
    board.TileStates["A"] = {1, 0};
    board.Moves = 1;
    sessions->SaveLevelState("p0-0", board);
    EXPECT_TRUE(SaveFileExists("states.bin")); // no frame needed
    EXPECT_FALSE(SaveFileExists("progress.bin"));
    InitSession();
    ASSERT_NE(sessions->GetLevelState("p0-0"), nullptr);
    EXPECT_EQ(*sessions->GetLevelState("p0-0"), board);
    sessions->RemoveLevelState("p0-0");
    // There is again no frame after the removal, so it too must have been written straight away.
    InitSession();
    EXPECT_EQ(sessions->GetLevelState("p0-0"), nullptr);
    EXPECT_TRUE(sessions->SaveLevelStates());
}

TEST_F(SessionManagerTest, SnapshotIsCopiedAndUsedWhenSavesAreNotLoaded)
{
    auto snapshot = std::make_shared<SessionSnapshot>();
    snapshot->PlayerSession = std::make_shared<VantorPlayerSession>();
    snapshot->PlayerSession->Xp = 40;
    gameSettings->SessionSnapshot = snapshot;
    // Asked for before a session exists, this request stays pending through InitSession, and the
    // later Frame writes the record with 41 XP.
    sessions->Save(true);
    InitSession(); // no save file yet: the snapshot's record
    EXPECT_EQ(sessions->PlayerSession->Xp, 40);
    sessions->PlayerSession->Xp = 41;
    EXPECT_EQ(snapshot->PlayerSession->Xp, 40); // the asset is never changed

    Frame(); // saves Xp 41
    gameSettings->LoadPlayerSave = false;
    // The file now holds 41 XP and the snapshot 40. Reading 40 shows that the file was ignored and
    // that the earlier change never reached the snapshot.
    InitSession();
    EXPECT_EQ(sessions->PlayerSession->Xp, 40);

    snapshot->PlayerSession.reset();
    // Takes a new record from the snapshot; when that has none, an empty record with 0 XP is used
    // and the gap is logged.
    sessions->ClearPlayerSession();
    EXPECT_EQ(sessions->PlayerSession->Xp, 0);
    EXPECT_TRUE(engine::Log::CapturedContains("SessionSnapshot.PlayerSession is null"));
}

TEST_F(SessionManagerTest, SaveFileWithoutSessionDataCountsAsNone)
{
    // The file is well-formed BSON, so decoding succeeds and it is the null record that must send
    // loading down the no-save path.
    WriteSaveFile("progress.bin", spectrel::save::EncodeBson(spectrel::save::Json{{"SessionData", nullptr}, {"GameVersion", "1"}}));
    InitSession();
    EXPECT_EQ(CountLog("Session Manager, HandleSaveFileLoaded: No SaveFile. Loading a default one"), 1);
    EXPECT_EQ(sessions->PlayerSession->Xp, 0);
}

TEST_F(SessionManagerTest, QuestionsBeforeLoadingAnswerNoInsteadOfCrashing)
{
    // InitSession is deliberately not called. c0 needs 0 XP, so a no here can come only from the
    // missing session, not from a lack of XP.
    const Cluster& c0 = *ClusterById("c0");
    EXPECT_FALSE(sessions->IsClusterRequirementMet(c0));
    EXPECT_FALSE(sessions->IsLevelComplete("p0-0"));
    EXPECT_EQ(sessions->CompleteLevel(LevelById("p0-0"), 3), 0);
    sessions->OpenCluster(c0);
    sessions->ResetPlayerSession();
    EXPECT_TRUE(sessions->GetAvailableClusters().empty());
    EXPECT_EQ(sessions->GetPlayedLevelCount(), 0);
    Frame(); // a pending save without a session writes nothing
    EXPECT_FALSE(SaveFileExists("progress.bin"));
}

TEST_F(SessionManagerTest, WaitUntilReadyEndsOnceLoaded)
{
    // Its flag is set only after WaitUntilReady returns, which makes the moment of resuming
    // visible to the test.
    struct Waiter : engine::Component {
        bool done = false;
        engine::Routine Wait(vantor::session::SessionManager* s)
        {
            co_await s->WaitUntilReady();
            done = true;
        }
    };
    auto* waiter = engine::Node::Create("Waiter")->AddComponent<Waiter>();
    waiter->StartRoutine(waiter->Wait(sessions));
    Frame();
    Frame();
    // Two frames without a session show that the routine is really waiting; once loading is done,
    // a single further frame is enough to resume it.
    EXPECT_FALSE(waiter->done);
    InitSession();
    Frame();
    EXPECT_TRUE(waiter->done);
}

} // namespace

/*
 * Saves sessions, level states and average scores through SaveSystem, then checks what comes back,
 * the bytes on disk, the log and the notices meant for the player. Trouble is brought about on
 * purpose: damaged or oversized files, a file layer told to fail, symbolic links in the save
 * folder and names the encoding can't hold. Tests that name .bin files without setting UseBson
 * rely on the default settings choosing BSON. The conflict resolver and the cloud blob encoding
 * are checked on their own, without save files on disk.
 */
#include "lib/save/save_system.h"

#include <gtest/gtest.h>

#include "lib/save/save_codec.h"
#include "lib/save/save_notices.h"

#include <cerrno>
#include <fstream>
#include "tests/lib/save/save_fixture.h"

using namespace spectrel::save;
namespace fs = std::filesystem;
using spectrel::session::PlayerSession;

namespace {

class SaveSystemTest : public savetest::SaveFixture {
protected:
    // Resets and XP are the two values the conflict resolver compares, and XP doubles as the mark
    // that tells one save from another.
    std::shared_ptr<PlayerSession> Session(int xp, int resets = 0)
    {
        auto s = std::make_shared<PlayerSession>();
        s->Xp = xp;
        s->NumResets = resets;
        return s;
    }
    // Loads through the save system; the device-only backend answers at once.
    SaveFilePtr<PlayerSession> LoadNow()
    {
        SaveFilePtr<PlayerSession> loaded;
        int calls = 0;
        // The callback writes to locals of this function, so it has to run before LoadSession
        // returns. The count catches a callback that didn't come as well as one that came twice.
        system.LoadSession([&](SaveFilePtr<PlayerSession> f) {
            loaded = std::move(f);
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        return loaded;
    }
    SaveSystem<PlayerSession> system;
};

TEST_F(SaveSystemTest, UseBsonChoosesTheExtensionAndTheOtherFileIsIgnored)
{
    for (bool useBson : {true, false}) {
        settings->UseBson = useBson;
        const std::string mine = useBson ? "progress.bin" : "progress.dat";
        const std::string other = useBson ? "progress.dat" : "progress.bin";
        // Each pass starts without the file the other encoding left behind.
        std::filesystem::remove_all(SaveDir());
        ASSERT_TRUE(system.SaveSession(Session(7), false));
        EXPECT_TRUE(SaveFileExists(mine));
        EXPECT_FALSE(SaveFileExists(other));
        const std::string bytes = ReadSaveFile(mine);
        EXPECT_EQ(bytes.front() == '{', !useBson) << mine; // JSON text starts with a brace, BSON with its length
        auto loaded = LoadNow();
        ASSERT_TRUE(loaded && loaded->SessionData);
        EXPECT_EQ(loaded->SessionData->Xp, 7);
        EXPECT_EQ(loaded->GameVersion, "1.2.3");

        // Only the other encoding's file exists: it is not read.
        std::filesystem::remove(SaveDir() / mine);
        // In the first pass the planted progress.dat is readable JSON with XP 99, so a load that
        // fell back to it would return a session. In the second pass progress.bin receives the
        // JSON bytes just saved.
        WriteSaveFile(other, useBson ? R"({"SessionData":{"Xp":99}})" : bytes);
        EXPECT_EQ(LoadNow(), nullptr) << mine;
    }
}

TEST_F(SaveSystemTest, ScoresCacheIsAlwaysJson)
{
    for (bool useBson : {true, false}) {
        settings->UseBson = useBson;
        AverageScoreTable scores;
        scores["lvl"].LevelId = "lvl";
        scores["lvl"].AverageScore = 14;
        scores["lvl"].ScoreCount = 3;
        ASSERT_TRUE(system.SaveAverageLevelScores(scores));
        EXPECT_TRUE(SaveFileExists("scores.dat"));
        EXPECT_FALSE(SaveFileExists("scores.bin"));
        // These 26 characters end with the first letter of the second field, so they pin down that
        // the text is compact and that LevelId comes first.
        EXPECT_EQ(ReadSaveFile("scores.dat").substr(0, 26), R"({"lvl":{"LevelId":"lvl","S)");
        const auto read = system.LoadAverageLevelScores();
        ASSERT_EQ(read.count("lvl"), 1u);
        EXPECT_EQ(read.at("lvl").AverageScore, 14);
    }
}

TEST_F(SaveSystemTest, SavePlayerSaveOffWritesNothingButReportsSuccess)
{
    settings->SavePlayerSave = false;
    LevelStateTable states;
    states["a"].Moves = 2;
    // A switched-off save counts as success, so callers don't treat it as a failure. Not even the
    // folder is created.
    EXPECT_TRUE(system.SaveLevelStates(states));
    EXPECT_TRUE(system.SaveSession(Session(1), true));
    EXPECT_FALSE(std::filesystem::exists(SaveDir()));
}

TEST_F(SaveSystemTest, LoadPlayerSaveOffIgnoresExistingLevelStates)
{
    LevelStateTable states;
    states["a"].Moves = 2;
    ASSERT_TRUE(system.SaveLevelStates(states));
    // Shows that the file is readable, so the empty table below can only come from the setting.
    EXPECT_EQ(system.LoadLevelStates().size(), 1u);
    settings->LoadPlayerSave = false;
    EXPECT_TRUE(system.LoadLevelStates().empty());
    // The setting stops the reading and leaves the file where it is.
    EXPECT_TRUE(SaveFileExists("states.bin"));
}

TEST_F(SaveSystemTest, MissingFilesReadAsNoneAndEmptyTables)
{
    EXPECT_EQ(LoadNow(), nullptr);
    EXPECT_TRUE(system.LoadLevelStates().empty());
    EXPECT_TRUE(system.LoadAverageLevelScores().empty());
    // A missing file is the normal state before the first save, so it must not be logged as a read
    // error.
    EXPECT_FALSE(engine::Log::CapturedContains("could not read"));
}

TEST_F(SaveSystemTest, DamagedFilesAreMovedAsideNotOverwritten)
{
    // The fixed clock makes the suffix of the set-aside name predictable: 04:05:06 on 23 December
    // 2026 gives 20261223T040506Z.
    spectrel::utils::TestClock::Set(*spectrel::utils::DateTime::FromParts(2026, 12, 23, 4, 5, 6, 0, spectrel::utils::DateTimeKind::Utc));
    // Damage takes different forms here. The states file announces a length of 5 but holds 4
    // bytes, while the scores file is well-formed JSON with text where a number belongs, so a
    // wrong type counts as damage too.
    struct Case {
        const char* file;
        std::string bytes;
    } cases[] = {{"progress.bin", "\x20\x00\x00\x00garbage"}, {"states.bin", std::string("\x05\x00\x00\x00", 4)},
                 {"scores.dat", "{\"lvl\":{\"AverageScore\":\"many\"}}"}};
    for (const auto& c : cases) {
        WriteSaveFile(c.file, c.bytes);
        engine::Log::ClearCaptured();
        if (std::string(c.file).rfind("progress", 0) == 0) EXPECT_EQ(LoadNow(), nullptr);
        else if (std::string(c.file).rfind("states", 0) == 0) EXPECT_TRUE(system.LoadLevelStates().empty());
        else EXPECT_TRUE(system.LoadAverageLevelScores().empty());
        const std::string aside = std::string(c.file) + ".damaged-20261223T040506Z";
        EXPECT_FALSE(SaveFileExists(c.file)) << c.file;
        // The copy must hold the same bytes as the damaged file, so nothing that might still be
        // recovered is lost.
        EXPECT_EQ(ReadSaveFile(aside), c.bytes) << c.file;
        EXPECT_TRUE(engine::Log::CapturedContains("moved it to")) << c.file;
    }
    // The next save writes a fresh file beside the kept copy.
    ASSERT_TRUE(system.SaveSession(Session(3), false));
    EXPECT_EQ(FilesStartingWith("progress.bin"), (std::vector<std::string>{"progress.bin", "progress.bin.damaged-20261223T040506Z"}));
}

TEST_F(SaveSystemTest, FailedWriteIsReportedToThePlayerOnceAndKeepsThePreviousFile)
{
    ASSERT_TRUE(system.SaveSession(Session(5), false));
    const std::string before = ReadSaveFile("progress.bin");
    // The lowest file layer fails every write as a full disk would (chmod would not stop root).
    engine::files::SetWriteFailure(ENOSPC);
    engine::Log::ClearCaptured();
    // Both saves fail before any notice is taken, so the queue has the chance to hold two; the
    // checks below expect one.
    EXPECT_FALSE(system.SaveSession(Session(6), true));
    EXPECT_FALSE(system.SaveSession(Session(7), true));
    EXPECT_TRUE(engine::Log::CapturedContains("save failed"));
    EXPECT_TRUE(engine::Log::CapturedContains("No space left on device"));
    // A failed save leaves the earlier file byte for byte as it was.
    EXPECT_EQ(ReadSaveFile("progress.bin"), before);
    // Next takes the notice out of the queue, which is why Pending can be false right after it.
    auto notice = SaveNotices::Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Kind, SaveNoticeKind::SaveFailed);
    EXPECT_FALSE(SaveNotices::Pending()) << "two failures in a row are one notice";

    // Zero switches the simulated failure off again.
    engine::files::SetWriteFailure(0);
    EXPECT_TRUE(system.SaveSession(Session(6), true));
    EXPECT_EQ(LoadNow()->SessionData->Xp, 6);
    // After a save went through, the next failure is news again.
    engine::files::SetWriteFailure(EROFS);
    EXPECT_FALSE(system.SaveSession(Session(8), false));
    // The successful save in between ended the run of failures, so this one gets its own notice.
    // It also shows that a save that isn't major reports failure as well.
    ASSERT_TRUE(SaveNotices::Next());
}

TEST_F(SaveSystemTest, CloudBlobEncodingFollowsTheBuildAndRejectsJunk)
{
    auto file = SaveFileFactory::CreateSaveFile(Session(4, 1));
    // A development build writes the blob as JSON text and other builds don't. The round trip runs
    // under both settings because each must read back what it wrote.
    for (bool development : {true, false}) {
        SaveFileFactory::DevelopmentBuild = development;
        const std::string blob = SaveFileFactory::SerializeSaveFileAndConvertToBytes(*file);
        EXPECT_EQ(blob.front() == '{', development);
        auto read = SaveFileFactory::ConvertFromBytesAndDeserializeSaveFile<PlayerSession>(blob);
        ASSERT_TRUE(read && read->SessionData);
        EXPECT_EQ(read->SessionData->NumResets, 1);
        engine::Log::ClearCaptured();
        // Empty and undecodable blobs both give null instead of an exception, whichever build flag
        // is set.
        EXPECT_EQ(SaveFileFactory::ConvertFromBytesAndDeserializeSaveFile<PlayerSession>(""), nullptr);
        EXPECT_EQ(SaveFileFactory::ConvertFromBytesAndDeserializeSaveFile<PlayerSession>("\x01\x02junk"), nullptr);
        EXPECT_TRUE(engine::Log::CapturedContains("Could not decode JSON: "));
    }
}

TEST(ConflictResolverTest, MoreResetsThenMoreXpWinsAndTiesKeepTheOld)
{
    // Without a value the result is a file that exists but has no SessionData, a different case
    // from the null file pointers tested at the end.
    auto make = [](std::optional<std::pair<int, int>> resetsAndXp) {
        auto file = std::make_shared<SaveFile<PlayerSession>>();
        if (resetsAndXp) {
            file->SessionData = std::make_shared<PlayerSession>();
            file->SessionData->NumResets = resetsAndXp->first;
            file->SessionData->Xp = resetsAndXp->second;
        }
        return file;
    };
    using RX = std::optional<std::pair<int, int>>;
    enum Winner { Old, New, None };
    struct Case {
        // The pairs hold resets first, then XP: {1, 10} beats {0, 500} because 1 reset outranks 0
        // before XP is looked at.
        RX oldFile, newFile;
        Winner winner;
    } cases[] = {
        {RX{{0, 500}}, RX{{1, 10}}, New}, {RX{{1, 10}}, RX{{0, 500}}, Old}, // resets beat XP in either position
        {RX{{0, 11}}, RX{{0, 12}}, New},  {RX{{0, 12}}, RX{{0, 11}}, Old},
        {RX{{0, 11}}, RX{{0, 11}}, Old},  // full tie: the old copy
        {RX{{0, 11}}, std::nullopt, Old}, {std::nullopt, RX{{0, 11}}, New}, {std::nullopt, std::nullopt, None},
    };
    for (const auto& c : cases) {
        auto oldFile = make(c.oldFile);
        auto newFile = make(c.newFile);
        auto winner = GenericSaveFileConflictResolver::ResolveConflicts<PlayerSession>(oldFile, newFile);
        // Compares pointers: the resolver hands back one of the two files themselves, not a merged
        // copy. Two files without session data give null.
        EXPECT_EQ(winner, c.winner == Old ? oldFile : c.winner == New ? newFile : nullptr);
    }
    auto present = make(RX{{0, 1}});
    // A missing file loses to one that is present in either position.
    EXPECT_EQ(GenericSaveFileConflictResolver::ResolveConflicts<PlayerSession>(nullptr, present), present);
    EXPECT_EQ(GenericSaveFileConflictResolver::ResolveConflicts<PlayerSession>(present, nullptr), present);
    EXPECT_EQ(GenericSaveFileConflictResolver::ResolveConflicts<PlayerSession>(nullptr, nullptr), nullptr);
}

} // namespace

namespace {

TEST_F(SaveSystemTest, NamesBsonCannotHoldFailTheWriteNotTheGame)
{
    // Puts a states.bin in place first, so the failed save below has an earlier file to leave
    // standing.
    ASSERT_TRUE(system.SaveLevelStates(LevelStateTable{}));
    LevelStateTable states;
    // The explicit length of 6 keeps the zero byte and the "id" after it. BSON ends its names with
    // a zero byte, so such a name can't be stored.
    states[std::string("bad\0id", 6)].Moves = 1;
    EXPECT_FALSE(system.SaveLevelStates(states));
    EXPECT_TRUE(engine::Log::CapturedContains("cannot encode"));
    EXPECT_TRUE(SaveFileExists("states.bin"));
    settings->UseBson = false; // JSON text escapes the character
    EXPECT_TRUE(system.SaveLevelStates(states));
    // Finding one entry shows that the load follows the setting to the JSON file; the BSON file
    // still holds the empty table.
    EXPECT_EQ(system.LoadLevelStates().size(), 1u);
}

} // namespace

namespace {

// Adds nothing to the fixture; it gives the link tests a suite name of their own.
class SaveLinkTest : public SaveSystemTest {};

TEST_F(SaveLinkTest, PlantedLinksNeverLeadAWriteOutsideTheFolder)
{
    // The first save creates the folder in which the links are planted.
    ASSERT_TRUE(system.SaveSession(Session(1), true));
    const fs::path outside = root / "outside.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the links are used.
    std::ofstream(outside) << "someone else's file";
    // The old fixed temporary names, the backup's temporary and the backup itself, all pointing outside.
    for (const char* name : {"progress.bin.tmp", "states.bin.tmp", "progress.bin.bak.new", "progress.bin.bak"})
        fs::create_symlink(outside, SaveDir() / name);
    LevelStateTable states;
    states["a"].Moves = 3;
    EXPECT_TRUE(system.SaveLevelStates(states));
    // A major save with a progress file already present rotates the backup, so it has to deal with
    // the links planted at the backup names. The next one rotates it once more.
    EXPECT_TRUE(system.SaveSession(Session(2), true));
    EXPECT_TRUE(system.SaveSession(Session(3), true));
    EXPECT_EQ(ReadSaveFile("../../outside.txt"), "someone else's file");
    EXPECT_EQ(LoadNow()->SessionData->Xp, 3);
    // Only the owner may read and write the finished file.
    EXPECT_EQ(fs::status(SaveDir() / "progress.bin").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A save file that is itself a link is neither read, nor moved, nor written through.
    fs::remove(SaveDir() / "states.bin");
    fs::create_symlink(outside, SaveDir() / "states.bin");
    engine::Log::ClearCaptured();
    EXPECT_TRUE(system.LoadLevelStates().empty());
    EXPECT_TRUE(engine::Log::CapturedContains("is a symbolic link"));
    // Saving must fail here instead of replacing the link or writing to its target, and the player
    // is told through the same notice as for other failed saves.
    EXPECT_FALSE(system.SaveLevelStates(states));
    EXPECT_TRUE(fs::is_symlink(SaveDir() / "states.bin"));
    EXPECT_EQ(ReadSaveFile("../../outside.txt"), "someone else's file");
    auto notice = SaveNotices::Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Kind, SaveNoticeKind::SaveFailed);
}

TEST_F(SaveSystemTest, MajorSavesKeepTheLastGoodProgressAsABackupThatADamagedFileFallsBackTo)
{
    spectrel::utils::TestClock::Set(*spectrel::utils::DateTime::FromParts(2026, 12, 24, 1, 2, 3, 0, spectrel::utils::DateTimeKind::Utc));
    // The sequence is 4 major, 5 minor, 6 major, 7 major. A major save first keeps the current
    // file as backup, so the backup holds XP 5 after the third save and XP 6 after the fourth,
    // when the main file holds 7.
    ASSERT_TRUE(system.SaveSession(Session(4), true));
    EXPECT_FALSE(SaveFileExists("progress.bin.bak")) << "nothing before the first save to keep";
    ASSERT_TRUE(system.SaveSession(Session(5), false));
    EXPECT_FALSE(SaveFileExists("progress.bin.bak")) << "only major saves rotate the backup";
    ASSERT_TRUE(system.SaveSession(Session(6), true));
    const std::string kept = ReadSaveFile("progress.bin.bak");
    ASSERT_TRUE(system.SaveSession(Session(7), true));
    EXPECT_NE(ReadSaveFile("progress.bin.bak"), kept) << "each major save rotates it";

    // One flipped bit in the main file: the backup (XP 6) comes back, the damaged file is kept.
    std::string bytes = ReadSaveFile("progress.bin");
    // BSON starts with the document's length, low byte first, so flipping 0x40 shifts the stated
    // length by 64 and it no longer fits the file.
    bytes[0] = char(bytes[0] ^ 0x40);
    WriteSaveFile("progress.bin", bytes);
    engine::Log::ClearCaptured();
    auto loaded = LoadNow();
    ASSERT_TRUE(loaded && loaded->SessionData);
    EXPECT_EQ(loaded->SessionData->Xp, 6);
    EXPECT_TRUE(engine::Log::CapturedContains("loaded the backup"));
    EXPECT_EQ(ReadSaveFile("progress.bin.damaged-20261224T010203Z"), bytes);
    auto notice = SaveNotices::Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Kind, SaveNoticeKind::BackupLoaded);
    // The notice names the copy that was set aside, not progress.bin, so the player can be pointed
    // to the kept file.
    EXPECT_EQ(notice->File, "progress.bin.damaged-20261224T010203Z");

    // With no readable backup either, the player is told the damaged file was kept.
    WriteSaveFile("progress.bin", bytes);
    // Now both files are unreadable, so the load gives null and the notice is of another kind than
    // when a backup stepped in.
    WriteSaveFile("progress.bin.bak", "junk");
    EXPECT_EQ(LoadNow(), nullptr);
    notice = SaveNotices::Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Kind, SaveNoticeKind::DamagedFileKept);
}

TEST_F(SaveSystemTest, ADamagedScoresCacheIsSetAsideWithoutTellingThePlayerTheirProgressIsGone)
{
    spectrel::utils::TestClock::Set(*spectrel::utils::DateTime::FromParts(2026, 12, 24, 1, 2, 3, 0, spectrel::utils::DateTimeKind::Utc));
    ASSERT_TRUE(system.SaveSession(Session(4), true));
    // The text breaks off before its closing braces, so it can't be parsed.
    WriteSaveFile("scores.dat", "{\"p001_1\": {\"LevelId\": 7");
    // Empties queue and log after the setup, so the checks below see what the scores load itself
    // produced.
    SaveNotices::Clear();
    engine::Log::ClearCaptured();
    EXPECT_TRUE(system.LoadAverageLevelScores().empty());
    EXPECT_EQ(ReadSaveFile("scores.dat.damaged-20261224T010203Z"), "{\"p001_1\": {\"LevelId\": 7");
    EXPECT_TRUE(engine::Log::CapturedContains("only averages are lost"));
    EXPECT_FALSE(SaveNotices::Pending()) << "nothing of the player's was lost";
    // The damaged cache must not affect the player's progress, which still loads with XP 4.
    auto loaded = LoadNow();
    ASSERT_TRUE(loaded && loaded->SessionData);
    EXPECT_EQ(loaded->SessionData->Xp, 4);
}

TEST_F(SaveSystemTest, OversizedFilesAreRefusedUnreadAndKept)
{
    // One byte over the limit is the smallest size that must be refused.
    WriteSaveFile("states.bin", std::string(engine::files::DefaultReadLimit + 1, '\0'));
    engine::Log::ClearCaptured();
    EXPECT_TRUE(system.LoadLevelStates().empty());
    EXPECT_TRUE(engine::Log::CapturedContains("larger than"));
    // The clock isn't fixed in this test, so the time in the name is unknown and the prefix alone
    // is matched.
    EXPECT_EQ(FilesStartingWith("states.bin.damaged-").size(), 1u);
}

} // namespace

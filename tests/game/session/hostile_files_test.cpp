// The real game on a machine that plants things where its files go: FIFOs, hard links, linked
// folders, deep nesting, a missing home, damaged backups and saved states no player could make.
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/file_io.h"
#include "lib/save/level_state_table.h"
#include "tests/game/menu/level_play_fixture.h"

namespace {

using levelplay::Json;
namespace fs = std::filesystem;

class HostileFilesTest : public levelplay::LevelPlayFixture {
protected:
    // Plays the level on the test's data folder under `timeout`, so a hang fails instead of
    // stalling the suite (exit code 124, or 137 when the game ignores the first signal). What the
    // run printed is kept in `output`.
    int Run(const std::vector<std::string>& script, const std::string& extra = "")
    {
        environment = "timeout -k 5 60 ";
        ExtraArgs = extra;
        const int code = Play(script, "216x384");
        output = Read(PathFor("run" + std::to_string(runs - 1) + ".log"));
        return code;
    }
    // A run with none of the level's options: `args` say everything, `prefix` goes before it.
    int RunBare(const std::string& args, const std::vector<std::string>& script, const std::string& prefix = "")
    {
        const std::string scriptPath = PathFor("bare" + std::to_string(runs) + ".txt");
        const std::string outPath = PathFor("bare" + std::to_string(runs++) + ".log");
        std::ofstream lines(scriptPath);
        for (const auto& line : script) lines << line << "\n";
        lines.close();
        const int status = std::system((prefix + " timeout -k 5 60 '" + Executable() + "' --headless --size 216x384 " + args +
                                        " --script '" + scriptPath + "' >'" + outPath + "' 2>&1")
                                           .c_str());
        output = Read(outPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::string Log() const { return Read(fs::path(DataDir()) / "vantor.log"); }
    static std::string Notices(const Json& dump)
    {
        std::string all;
        for (const auto& text : dump["notices"]) all += text.get<std::string>() + "\n";
        return all;
    }
    static std::vector<fs::path> Aside(const fs::path& file)
    {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            if (e.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) == 0) found.push_back(e.path());
        return found;
    }
    fs::path Saves() const { return fs::path(DataDir()) / "SaveFiles"; }

    std::string output; // stdout and stderr of the last run
};

TEST_F(HostileFilesTest, PlantedFilesAreNeitherWaitedOnNorWrittenThrough)
{
    fs::create_directories(DataDir());
    std::ofstream(fs::path(DataDir()) / "prefs.json") << R"({"ConsentRegion": "not-required"})";
    ASSERT_EQ(Run({"wait-ready 60", "swap-home 0.2", "quit"}), 0) << output;
    ASSERT_TRUE(fs::exists(Saves() / "progress.bin.bak"));

    const fs::path outside = folder / "outside.txt";
    std::ofstream(outside) << "not the game's";
    const fs::path analytics = fs::path(DataDir()) / "analytics.jsonl";
    const fs::path backup = Saves() / "progress.bin.bak";
    const fs::path cloud = folder / "cloud";
    fs::create_directories(cloud);
    fs::remove(analytics);
    ASSERT_EQ(::mkfifo(analytics.c_str(), 0600), 0);
    fs::remove(backup);
    ASSERT_EQ(::mkfifo(backup.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((cloud / "progress.savedgame").c_str(), 0600), 0);
    // A FIFO nobody writes would block a plain open for ever.
    EXPECT_EQ(Run({"wait-ready 60", "swap-home 0.2", "wait 1", "quit"}, "--cloud-dir '" + cloud.string() + "'"), 0) << output;
    for (const fs::path& planted : {backup, cloud / "progress.savedgame"}) {
        const auto aside = Aside(planted);
        ASSERT_EQ(aside.size(), 1u) << planted << " is moved aside";
        EXPECT_TRUE(fs::is_fifo(aside[0]));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(planted))) << planted << " is written anew";
    }
    EXPECT_TRUE(fs::is_fifo(analytics)) << "the usage log is skipped, not replaced";

    // A hard link in place of the usage log: appending would write into the other file.
    fs::remove(analytics);
    fs::create_hard_link(outside, analytics);
    EXPECT_EQ(Run({"wait-ready 60", "swap-home 0.2", "wait 1", "quit"}), 0) << output;
    EXPECT_EQ(Read(outside), "not the game's");

    // The save folder itself a link to someone else's folder: nothing read from it or written in it.
    const fs::path theirs = folder / "theirs";
    fs::rename(Saves(), theirs);
    fs::create_directory_symlink(theirs, Saves());
    const auto before = fs::last_write_time(theirs / "states.bin");
    const std::string theirStates = Read(theirs / "states.bin");
    EXPECT_EQ(Run({"wait-ready 60", "swap-home 0.2", "wait 1", "dump " + PathFor("linked.json"), "quit"}), 0) << output;
    const Json linked = ReadDump("linked.json");
    EXPECT_EQ(linked["moves"], 1) << "their saved moves were not read";
    EXPECT_NE(Notices(linked).find("could not be saved"), std::string::npos) << linked["notices"];
    EXPECT_EQ(Read(theirs / "states.bin"), theirStates);
    EXPECT_EQ(fs::last_write_time(theirs / "states.bin"), before);
    EXPECT_FALSE(fs::exists(theirs / "progress.bin.bak.damaged-")) << "nothing new in their folder";
    EXPECT_NE(output.find("\nunsaved " + levelId + " 1 0"), std::string::npos) << "the driver says the move was not saved: " << output;
    EXPECT_EQ(output.find("\nmoved " + levelId), std::string::npos) << output;
}

TEST_F(HostileFilesTest, DeeplyNestedSettingsAreKeptAsideAndNeverWrittenBackLarger)
{
    fs::create_directories(DataDir());
    const fs::path prefs = fs::path(DataDir()) / "prefs.json";
    const std::string nested = R"({"IsFullScreen": 0, "Deep": )" + std::string(5000, '[') + std::string(5000, ']') + "}";
    std::ofstream(prefs) << nested;
    ASSERT_EQ(Run({"wait-ready 60", "quit"}), 0) << output;
    EXPECT_NE(Log().find("nested deeper than 64 levels"), std::string::npos);
    const auto aside = Aside(prefs);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Read(aside[0]), nested) << "the old file is kept as it was";
    EXPECT_TRUE(!fs::exists(prefs) || fs::file_size(prefs) < 4096u) << "nothing of it is written back";
}

TEST_F(HostileFilesTest, WithoutAHomeTheGamePlaysOnSavingNothingAndSaysSo)
{
    const fs::path cwd = folder / "cwd";
    fs::create_directories(cwd);
    const std::string prefix = "cd '" + cwd.string() + "' && env -u HOME -u XDG_DATA_HOME";
    // The old shared fallback: untouched by this run (another user could have made it).
    const fs::path shared = "/tmp/.local/share/Kesto/Vantor";
    std::error_code ec;
    const bool sharedBefore = fs::exists(shared, ec);
    ASSERT_EQ(RunBare("--level '" + levelId + "'", {"wait-ready 60", "swap-home 0.2", "wait 1", "dump " + PathFor("nohome.json"), "quit"}, prefix),
              0)
        << output;
    const Json played = ReadDump("nohome.json");
    EXPECT_EQ(played["moves"], 1) << "the game plays on";
    EXPECT_NE(Notices(played).find("no data folder"), std::string::npos) << played["notices"];
    EXPECT_NE(output.find("nothing will be saved"), std::string::npos) << output;
    EXPECT_TRUE(fs::is_empty(cwd)) << "nothing is saved where the game was started";
    if (!sharedBefore) {
        EXPECT_FALSE(fs::exists(shared, ec));
    }
}

TEST_F(HostileFilesTest, ADamagedBackupIsKeptAsideAndTheNextSaveMakesANewOne)
{
    ASSERT_EQ(Run({"wait-ready 60", "swap-home 0.2", "quit"}), 0) << output;
    std::ofstream(Saves() / "progress.bin", std::ios::trunc) << "junk one";
    std::ofstream(Saves() / "progress.bin.bak", std::ios::trunc) << "junk two";
    // A level start is a major save: it keeps a backup.
    ASSERT_EQ(Run({"wait-ready 60", "quit"}), 0) << output;
    EXPECT_NE(Log().find("could not read the backup"), std::string::npos) << Log();
    const auto main = Aside(Saves() / "progress.bin"), backup = Aside(Saves() / "progress.bin.bak");
    ASSERT_EQ(main.size(), 1u);
    ASSERT_EQ(backup.size(), 1u);
    EXPECT_EQ(Read(main[0]), "junk one");
    EXPECT_EQ(Read(backup[0]), "junk two") << "the evidence survives the next major save";
    EXPECT_TRUE(fs::exists(Saves() / "progress.bin"));
}

TEST_F(HostileFilesTest, AnOlderSaveWhoseBackupIsASecondNameOfItStillLoads)
{
    // Older games kept the backup as a hard link to the progress file.
    ASSERT_EQ(Run({"wait-ready 60", "solve-levels 2", "wait 0.5", "quit"}), 0) << output;
    fs::remove(Saves() / "progress.bin.bak");
    fs::create_hard_link(Saves() / "progress.bin", Saves() / "progress.bin.bak");
    ASSERT_EQ(Run({"wait-ready 60", "dump " + PathFor("older.json"), "quit"}), 0) << output;
    EXPECT_EQ(ReadDump("older.json")["xp"], 2);
    EXPECT_TRUE(Aside(Saves() / "progress.bin").empty());
    EXPECT_EQ(fs::hard_link_count(Saves() / "progress.bin"), 1u) << "the next major save made the backup a file of its own";
    EXPECT_EQ(fs::hard_link_count(Saves() / "progress.bin.bak"), 1u);
}

TEST_F(HostileFilesTest, SavedStatesNoPlayerCouldMakeAreDroppedNotCountedAsSolves)
{
    ASSERT_FALSE(lockedLevelId.empty()) << "the content has a locked cluster";
    ASSERT_EQ(Run({"wait-ready 60", "quit"}), 0) << output;
    spectrel::save::LevelStateTable table;
    spectrel::session::LevelState impossible;
    impossible.TileStates["sq0"] = {0};
    impossible.Moves = 3;
    table[lockedLevelId] = impossible; // a level the player cannot open
    table[levelId] = impossible;       // an open level, but not its board
    std::string error;
    ASSERT_TRUE(engine::files::WriteFileAtomically((Saves() / "states.bin").string(),
                                                   spectrel::save::LevelStateTableToBytes(table, spectrel::save::Encoding::Bson), error))
        << error;
    ASSERT_EQ(Run({"wait-ready 60", "dump " + PathFor("judged.json"), "quit"}), 0) << output;
    const Json judged = ReadDump("judged.json");
    EXPECT_EQ(judged["xp"], 0) << "no solve was recorded";
    EXPECT_EQ(judged["moves"], 0) << "the level starts afresh";
    const std::string log = Log();
    EXPECT_EQ(log.find("recording the solve"), std::string::npos) << log;
    EXPECT_NE(log.find("the saved state of " + lockedLevelId + " is for a level in a cluster the player cannot open"), std::string::npos);
    EXPECT_NE(log.find("the saved state of " + levelId + " does not fit its board"), std::string::npos);
}

TEST_F(HostileFilesTest, TheDriverRefusesEndlessLinesAndBoardsThatAreNoFiles)
{
    // One line far past the limit: refused by its number, never echoed.
    const std::string longLine = "tap " + std::string(100000, '1') + " 1";
    EXPECT_EQ(Run({"wait-ready 60", longLine}), 2);
    EXPECT_NE(output.find(":2: the line is longer than 65536 bytes"), std::string::npos) << output.substr(0, 300);
    EXPECT_EQ(output.find(std::string(1000, '1')), std::string::npos) << "the line is not echoed";

    // --board on a device or a FIFO: refused at once by what it is, not read.
    const fs::path fifo = folder / "board.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& board : {std::string("/dev/zero"), fifo.string()}) {
        EXPECT_EQ(RunBare("--data-dir '" + DataDir() + "' --board '" + board + "'", {"frames 2", "quit"}), 1) << board << output;
        EXPECT_NE(output.find("not a regular file"), std::string::npos) << board << output;
    }
}

TEST_F(HostileFilesTest, CloudTemporariesLeftByAKillAreRemovedAtStart)
{
    const fs::path cloud = folder / "cloud";
    fs::create_directories(cloud);
    for (const char* left : {"progress.savedgame.tmp-a1B2c3", "progress.savedgame.meta.tmp-Zz9y8X"})
        std::ofstream(cloud / left) << "half a write";
    ASSERT_EQ(Run({"wait-ready 60", "quit"}, "--cloud-dir '" + cloud.string() + "'"), 0) << output;
    for (const auto& e : fs::directory_iterator(cloud))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

} // namespace

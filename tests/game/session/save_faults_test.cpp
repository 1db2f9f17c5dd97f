// The real game on a data folder that fights back: planted links, damaged and read-only saves, a
// second instance. What the player sees is read from the game's own dump.
#include <fcntl.h>
#include <sys/file.h>

#include "engine/core/file_io.h"
#include "tests/game/menu/level_play_fixture.h"

namespace {

using levelplay::Json;
namespace fs = std::filesystem;

class SaveFaultsTest : public levelplay::LevelPlayFixture {
protected:
    // Runs the game on `dataDir` with the script lines; `prefix` goes before the command (an
    // environment or a wrapper). Returns the exit code; stderr is kept in `errors`.
    int Run(const std::vector<std::string>& script, const std::string& prefix = "", std::string dataDir = "")
    {
        if (dataDir.empty()) dataDir = DataDir();
        const std::string scriptPath = PathFor("faults" + std::to_string(runs) + ".txt");
        const std::string errPath = PathFor("faults" + std::to_string(runs) + ".err");
        ++runs;
        std::string text;
        for (const auto& line : script) text += line + "\n";
        std::ofstream(scriptPath) << text;
        const std::string command = prefix + " '" + Executable() + "' --headless --size 216x384 --level '" + levelId +
                                    "' --data-dir '" + dataDir + "' --script '" + scriptPath + "' >/dev/null 2>'" + errPath + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(errPath);
        std::stringstream all;
        all << in.rdbuf();
        errors = all.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Read(const fs::path& path) const
    {
        std::string bytes, error;
        engine::files::ReadWholeFile(path.string(), bytes, error);
        return bytes;
    }
    // Every notice the run showed, one a line.
    static std::string Notices(const Json& dump)
    {
        std::string all;
        for (const auto& text : dump["notices"]) all += text.get<std::string>() + "\n";
        return all;
    }
    fs::path Saves() const { return fs::path(DataDir()) / "SaveFiles"; }
    // Entries under /tmp that an old fallback would have made.
    static std::set<std::string> SharedFallbacks()
    {
        std::set<std::string> found;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec))
            if (e.path().filename().string().rfind("vantor-data-", 0) == 0) found.insert(e.path().string());
        return found;
    }

    std::string errors;
};

TEST_F(SaveFaultsTest, PlantedLinksInTheDataFolderAreNeverWrittenThrough)
{
    ASSERT_EQ(Run({"wait-ready 60", "swap-home 0.2", "wait-ready 10", "quit"}), 0) << errors;
    const fs::path outside = folder / "outside.txt";
    std::ofstream(outside) << "not the game's";
    const fs::path data = DataDir();
    for (const fs::path& link : {data / "vantor.log", data / "prefs.json", data / ".vantor-write-test",
                                 Saves() / "states.bin.tmp", Saves() / "progress.bin.tmp", Saves() / "progress.bin.bak.new"}) {
        fs::remove(link);
        fs::create_symlink(outside, link);
    }
    EXPECT_EQ(Run({"wait-ready 60", "swap-home 0.2", "wait-ready 10", "dump " + PathFor("after.json"), "quit"}), 0) << errors;
    EXPECT_EQ(Read(outside), "not the game's");
    EXPECT_EQ(ReadDump("after.json")["moves"], 2) << "the second run resumed and saved its move";
    // The link in place of the log was moved away with the previous log; this run's log is a file of its own.
    EXPECT_TRUE(fs::is_symlink(data / "vantor.log.previous"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "vantor.log")));

    // A save file that is itself a link: not read, not written through, and the player is told.
    fs::remove(Saves() / "states.bin");
    fs::create_symlink(outside, Saves() / "states.bin");
    EXPECT_EQ(Run({"wait-ready 60", "swap-home 0.2", "wait-ready 10", "dump " + PathFor("linked.json"), "quit"}), 0) << errors;
    EXPECT_EQ(Read(outside), "not the game's");
    EXPECT_TRUE(fs::is_symlink(Saves() / "states.bin"));
    const Json linked = ReadDump("linked.json");
    EXPECT_EQ(linked["notices"].size(), 1u) << "said once, though every move fails to save";
    EXPECT_NE(Notices(linked).find("could not be saved"), std::string::npos) << linked["notices"];
}

TEST_F(SaveFaultsTest, AChangeAskedForInTheLastFrameIsWrittenAtQuit)
{
    // The save is due at the end of the frame; quit comes first.
    ASSERT_EQ(Run({"wait-ready 60", "solve-levels 2", "quit"}), 0) << errors;
    ASSERT_EQ(Run({"wait-ready 60", "dump " + PathFor("quit.json"), "quit"}), 0) << errors;
    EXPECT_EQ(ReadDump("quit.json")["xp"], 2);
}

TEST_F(SaveFaultsTest, ADamagedProgressFileIsKeptTheBackupLoadedAndThePlayerToldInTheirLanguage)
{
    // A solve, then the next level's start: its major save keeps the solved progress as the backup.
    ASSERT_EQ(Run({"wait-ready 60", "solve 0.15", "wait-screen LevelCompleteScreen 30", "wait 3", "tap-button NextButton",
                   "wait-screen LevelSelectScreen 30", "wait 2", "tap-button PlayButton", "wait-ready 60", "quit"}),
              0)
        << errors;
    ASSERT_TRUE(fs::exists(Saves() / "progress.bin.bak"));
    std::string bytes = Read(Saves() / "progress.bin");
    bytes[bytes.size() / 2] = '\x7f';
    bytes.resize(bytes.size() - 3);
    std::ofstream(Saves() / "progress.bin", std::ios::binary | std::ios::trunc) << bytes;

    const std::string german = "LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LANGUAGE=de";
    ASSERT_EQ(Run({"wait-ready 60", "dump " + PathFor("backup.json"), "quit"}, german), 0) << errors;
    const Json backup = ReadDump("backup.json");
    EXPECT_EQ(backup["xp"], 1) << "the backup holds the solve";
    const std::string notice = Notices(backup);
    EXPECT_NE(notice.find("die Sicherung geladen"), std::string::npos) << notice;
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(Saves()))
        if (e.path().filename().string().rfind("progress.bin.damaged-", 0) == 0) kept.push_back(e.path().filename().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(notice.find(kept[0]), std::string::npos) << "the notice names the kept file";
    EXPECT_EQ(Read(Saves() / kept[0]), bytes);

    // Nothing readable at all: a fresh start, and the notice says where the damaged file went.
    fs::remove(Saves() / kept[0]);
    std::ofstream(Saves() / "progress.bin", std::ios::binary | std::ios::trunc) << "junk";
    std::ofstream(Saves() / "progress.bin.bak", std::ios::binary | std::ios::trunc) << "junk";
    ASSERT_EQ(Run({"wait-ready 60", "dump " + PathFor("fresh.json"), "quit"}, german), 0) << errors;
    const Json fresh = ReadDump("fresh.json");
    EXPECT_EQ(fresh["xp"], 0);
    EXPECT_NE(Notices(fresh).find("aufbewahrt"), std::string::npos) << fresh["notices"];
    EXPECT_NE(Notices(fresh).find("progress.bin.damaged-"), std::string::npos) << fresh["notices"];
}

TEST_F(SaveFaultsTest, AnUnwritableDataFolderIsReadSaidOnceAndNeverSwappedForAShared)
{
    const auto sharedBefore = SharedFallbacks();
    // A folder under a plain file cannot be made, not even by root.
    std::ofstream(folder / "plain") << "x";
    const std::string impossible = (folder / "plain" / "data").string();
    ASSERT_EQ(Run({"wait-ready 60", "swap-home 0.2", "wait-ready 10", "dump " + PathFor("nofolder.json"), "quit"}, "", impossible), 0)
        << errors;
    const Json played = ReadDump("nofolder.json");
    EXPECT_EQ(played["moves"], 1) << "the game plays on";
    EXPECT_NE(Notices(played).find("cannot be written"), std::string::npos) << played["notices"];
    EXPECT_EQ(played["notices"].size(), 1u) << played["notices"];
    EXPECT_EQ(SharedFallbacks(), sharedBefore);

    // A real read-only folder holding progress, where this machine lets the test mount one (chmod
    // does not stop root): the progress is read and the player told.
    ASSERT_EQ(Run({"wait-ready 60", "solve 0.15", "wait-screen LevelCompleteScreen 30", "quit"}), 0) << errors;
    const std::string before = Read(Saves() / "progress.bin");
    const std::string data = DataDir();
    const std::string readOnly = "unshare -m sh -c 'mount --bind \"" + data + "\" \"" + data + "\" && mount -o remount,bind,ro \"" +
                                 data + "\" \"" + data + "\" && exec \"$0\" \"$@\"' ";
    if (std::system(("unshare -m sh -c 'mount --bind \"" + data + "\" \"" + data + "\"' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no mount namespace here; the unwritable folder above still ran";
    ASSERT_EQ(Run({"wait-ready 60", "swap-home 0.2", "wait-ready 10", "dump " + PathFor("readonly.json"), "quit"}, readOnly), 0)
        << errors;
    const Json readOnlyDump = ReadDump("readonly.json");
    EXPECT_EQ(readOnlyDump["xp"], 1);
    EXPECT_NE(Notices(readOnlyDump).find("cannot be written"), std::string::npos) << readOnlyDump["notices"];
    EXPECT_EQ(Read(Saves() / "progress.bin"), before);
    EXPECT_EQ(SharedFallbacks(), sharedBefore);
}

TEST_F(SaveFaultsTest, ASecondInstanceOnTheSameFolderSaysTheGameIsRunning)
{
    ASSERT_EQ(Run({"quit"}), 0) << errors;
    const std::string lock = (fs::path(DataDir()) / "vantor.lock").string();
    const int held = ::open(lock.c_str(), O_RDWR);
    ASSERT_GE(held, 0) << "the lock is a file of the data folder";
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    fs::remove(fs::path(DataDir()) / "vantor.log");
    EXPECT_EQ(Run({"quit"}), 1);
    EXPECT_NE(errors.find("already running"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(fs::path(DataDir()) / "vantor.log")) << "the running game's log is not touched";
    ::close(held);
    EXPECT_EQ(Run({"quit"}), 0) << errors;
}

TEST_F(SaveFaultsTest, TheLockIsThePlayersOwnOrTheGameDoesNotStart)
{
    // An older game left the folder open to everyone: it is made private, and so is the lock.
    fs::create_directories(DataDir());
    fs::permissions(DataDir(), fs::perms::all);
    ASSERT_EQ(Run({"quit"}), 0) << errors;
    EXPECT_EQ(fs::status(DataDir()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(fs::path(DataDir()) / "vantor.lock").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // A lock that cannot be taken, though the folder can be written (a link planted in its place):
    // a clear message and no game, never a run without the lock.
    const fs::path lock = fs::path(DataDir()) / "vantor.lock";
    fs::remove(lock);
    std::ofstream(folder / "elsewhere") << "";
    fs::create_symlink(folder / "elsewhere", lock);
    EXPECT_EQ(Run({"quit"}), 1);
    EXPECT_NE(errors.find("cannot open the lock"), std::string::npos) << errors;
    EXPECT_NE(errors.find("not starting"), std::string::npos) << errors;

    // A folder the player can write but not read (0300): the lock is still taken, so a second game
    // on it stops.
    fs::remove(lock);
    fs::permissions(DataDir(), fs::perms::owner_write | fs::perms::owner_exec);
    const int held = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const int second = Run({"quit"});
    ::close(held);
    fs::permissions(DataDir(), fs::perms::owner_all);
    EXPECT_EQ(second, 1) << errors;
    EXPECT_NE(errors.find("already running"), std::string::npos) << errors;
}

} // namespace

namespace {

TEST_F(SaveFaultsTest, AMissingContentFolderFallsBackOrEndsWithAReason)
{
    // A content folder setting left by a moved install: the default folder is used, and said.
    fs::create_directories(DataDir());
    std::ofstream(fs::path(DataDir()) / "prefs.json") << R"({"StreamingAssetsPath": "/nonexistent/vantor-assets"})";
    EXPECT_EQ(Run({"wait-ready 60", "swap-home 0.2", "quit"}), 0) << errors;
    EXPECT_NE(errors.find("names \"/nonexistent/vantor-assets\", which is not a folder"), std::string::npos) << errors;

    // No content at all: nothing can be played, the log says what is missing, the exit code says it failed.
    fs::create_directories(folder / "empty");
    std::ofstream(folder / "q.txt") << "wait 3\n";
    const std::string command = "'" + Executable() + "' --headless --data-dir '" + DataDir() + "' --assets '" +
                                (folder / "empty").string() + "' --script '" + (folder / "q.txt").string() + "' 2>'" +
                                (folder / "empty.err").string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(Read(folder / "empty.err").find("nothing can be played"), std::string::npos);
    EXPECT_NE(Read(folder / "empty.err").find("gamecontent.zip"), std::string::npos);
}

} // namespace

// The real game, killed with SIGKILL again and again while a script solves level after level: at
// random moments from outside, and from inside at each stage of the finish animation. After every
// kill the files on the disk must hold every acknowledged move and every solve, one XP per solve,
// and nothing damaged.
//
// VANTOR_CRASH_KILLS sets the number of kills (by default 15 for each session run side by side, 90 on
// 12 cores or more, to keep the test short; 300 for the full run).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/frame.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/node.h"
#include "game/data/data_manager.h"
#include "game/session/vantor_player_session.h"
#include "lib/application/content_manager.h"
#include "lib/save/level_state_table.h"
#include "lib/save/save_codec.h"
#include "lib/save/save_file.h"
#include "tests/support/engine_state.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using spectrel::save::Encoding;

// Seconds after the last move at which a run kills itself: the board's return to its place, the
// pins fading, the heart, the pause before the tiles leave, the tiles flying out, the fade to the
// level-complete screen, its counting, and the screen at rest.
constexpr float FinishStages[] = {0.0f, 0.02f, 0.3f, 0.7f, 1.05f, 1.4f, 1.8f, 2.2f, 2.6f, 3.0f, 3.4f, 3.9f, 4.5f, 5.5f, 7.0f};

struct Disk {
    bool hasProgress = false;
    int xp = 0;
    std::set<std::string> solved; // PlayerLevelScores
    spectrel::save::LevelStateTable states;
    std::vector<std::string> damaged;
    std::string error;
};

Disk ReadDisk(const fs::path& data)
{
    Disk disk;
    std::error_code ec;
    for (const fs::path& dir : {data, data / "SaveFiles"})
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                disk.damaged.push_back(entry.path().filename().string());
    std::string bytes, error;
    try {
        if (engine::files::ReadWholeFile((data / "SaveFiles" / "progress.bin").string(), bytes, error) ==
            engine::files::ReadStatus::Ok) {
            auto file = spectrel::save::SaveFile<vantor::session::VantorPlayerSession>::FromTree(
                spectrel::save::Decode(bytes, Encoding::Bson));
            if (!file || !file->SessionData) throw std::runtime_error("no session in progress.bin");
            disk.hasProgress = true;
            disk.xp = file->SessionData->Xp;
            for (const auto& score : file->SessionData->PlayerLevelScores) disk.solved.insert(score.LevelId);
        }
        if (engine::files::ReadWholeFile((data / "SaveFiles" / "states.bin").string(), bytes, error) ==
            engine::files::ReadStatus::Ok)
            disk.states = spectrel::save::LevelStateTableFromTree(spectrel::save::Decode(bytes, Encoding::Bson));
    } catch (const std::exception& e) {
        disk.error = e.what();
    }
    return disk;
}

class GameCrashTest : public ::testing::Test {
public:
    static inline std::vector<std::string> levels; // the campaign's levels after the tutorials, in order
    static inline std::set<std::string> secret;    // those that open with a one-time notice popup
    static inline std::set<int> unlockXps;         // XP at which a cluster or the dailies open (Next shows an unlock screen)

protected:
    static void SetUpTestSuite()
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Platform::SetStreamingAssetsPath(std::string(VANTOR_BIN_DIR) + "/StreamingAssets");
        engine::Node* root = engine::Node::Create("Managers");
        root->AddComponent<spectrel::application::ContentManager>();
        auto* data = root->AddComponent<vantor::data::DataManager>();
        for (int i = 0; i < 240 && !data->IsReady; ++i) {
            engine::StepFrame(1.0f / 60);
            engine::FinishFrame();
        }
        if (data->IsReady) {
            for (const auto& cluster : data->GetClusters())
                if (cluster->XpRequired > 0) unlockXps.insert(cluster->XpRequired);
            unlockXps.insert(vantor::data::DataManager::GetXpRequiredForDailyPuzzle());
        }
        if (data->IsReady)
            for (auto* pack : data->GetNonTutorialPacks())
                for (const auto& level : pack->Levels) {
                    levels.push_back(level.Id);
                    if (level.IsSecret) secret.insert(level.Id);
                }
        engine::testing::ResetEngineState();
        engine::Platform::Reset();
    }
};

// "p003" of "p003_2".
std::string PackOf(const std::string& levelId) { return levelId.substr(0, levelId.rfind('_')); }

// One player's data folder, played and killed over and over.
struct Session {
    fs::path folder;
    std::mt19937 random;
    std::set<std::string> solvedSeen;     // solves the game acknowledged (their last move was reported)
    std::map<std::string, int> movesSeen; // the last reported move count per level
    std::set<std::string> played; // levels the latest run may have played
    std::string lastMoved;        // the level of the latest reported move
    int runs = 0;
    int kills = 0;
    int finishKills = 0;
    std::vector<std::string> failures;

    fs::path Data() const { return folder / "data"; }

    std::string NextLevel(const Disk& disk) const
    {
        for (const auto& id : GameCrashTest::levels)
            if (!disk.solved.count(id) && !solvedSeen.count(id) && !GameCrashTest::secret.count(id)) return id;
        return GameCrashTest::levels.back();
    }

    void Fail(const std::string& what) { failures.push_back("run " + std::to_string(runs) + ": " + what); }

    enum class Mode { KillFromOutside, KillInFinish, Clean };

    // Plays one run; true when it ended by a kill.
    bool Run(const std::string& level, Mode mode, float stage, double killAfterSeconds)
    {
        const bool finishStage = mode == Mode::KillInFinish;
        played = {level};
        std::string script = "wait-ready 60\n";
        if (finishStage) {
            script += "solve 0.15\nwait " + std::to_string(stage) + "\ncrash\n";
        } else if (mode == Mode::Clean) {
            script += "quit\n";
        } else {
            // Up to three levels, going on with Next as a player does while no popup would stop the script.
            auto at = std::find(GameCrashTest::levels.begin(), GameCrashTest::levels.end(), level);
            const int xpBefore = int(ReadDisk(Data()).solved.size());
            for (int i = 0; i < 3 && at != GameCrashTest::levels.end(); ++i, ++at) {
                script += "solve 0.15\nwait-screen LevelCompleteScreen 30\nwait 3\n";
                if (GameCrashTest::unlockXps.count(xpBefore + i + 1)) break; // Next would show an unlock screen
                // Next goes to the pack's level list, scrolled to the next level; a finished pack goes
                // to the map instead, where this run ends.
                if (at + 1 == GameCrashTest::levels.end() || GameCrashTest::secret.count(*(at + 1)) ||
                    PackOf(*(at + 1)) != PackOf(*at))
                    break;
                played.insert(*(at + 1));
                script += "tap-button NextButton\nwait-screen LevelSelectScreen 30\nwait 2\ntap-button PlayButton\nwait-ready 60\n";
            }
            script += "quit\n";
        }
        const std::string scriptPath = (folder / "script.txt").string();
        std::ofstream(scriptPath) << script;

        int out[2];
        if (::pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const std::string errPath = (folder / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {std::string(VANTOR_BIN_DIR) + "/vantor", "--headless", "--size", "108x192",
                                         "--level", level, "--data-dir", Data().string(), "--script", scriptPath};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            Fail("cannot start vantor");
            return false;
        }
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(killAfterSeconds);
        bool killedFromOutside = false;
        char buffer[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (mode == Mode::KillFromOutside && left.count() <= 0) {
                ::kill(pid, SIGKILL);
                killedFromOutside = true;
                break;
            }
            pollfd p{out[0], POLLIN, 0};
            const int timeout = mode == Mode::KillFromOutside ? int(std::max<long>(1, long(left.count()))) : 60000;
            if (::poll(&p, 1, timeout) <= 0) continue;
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, size_t(n));
        }
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Only whole lines were acknowledged.
        std::istringstream lines(text.substr(0, text.rfind('\n') + 1));
        for (std::string word, id; lines >> word;) {
            int moves = 0, solved = 0;
            if (word != "moved" || !(lines >> id >> moves >> solved)) continue;
            movesSeen[id] = moves;
            lastMoved = id;
            if (solved) solvedSeen.insert(id);
        }
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        {
            std::ifstream err(errPath);
            std::string line, last;
            while (std::getline(err, line))
                if (line.rfind("[info]", 0) != 0) last = line;
            Fail("vantor on " + level + " ended with status " + std::to_string(status) + ": " + last);
            fs::copy_file(errPath, folder / ("stderr-run" + std::to_string(runs) + ".txt"), fs::copy_options::overwrite_existing);
        }
        if (killed && !killedFromOutside && !finishStage) Fail("vantor was killed by no one");
        return killed;
    }

    // What every restart must find on the disk.
    // `played`: the levels the latest run may have played, `lastMoved` the one its last reported move was in.
    void Check()
    {
        const std::string& playedLevel = lastMoved;
        const Disk disk = ReadDisk(Data());
        if (!disk.error.empty()) return Fail("a save cannot be read: " + disk.error);
        if (!disk.damaged.empty()) return Fail("a file was moved aside: " + disk.damaged.front());
        if (disk.xp != int(disk.solved.size()))
            Fail("XP " + std::to_string(disk.xp) + " for " + std::to_string(disk.solved.size()) + " solved levels");
        for (const auto& id : solvedSeen) {
            // A solve still only in the level's saved state is recorded by the next start.
            auto state = disk.states.find(id);
            const bool pendingInState = state != disk.states.end() && state->second.CheckComplete() && state->second.Moves > 0;
            if (!disk.solved.count(id) && !pendingInState) Fail("the solve of " + id + " was lost");
        }
        for (const auto& id : disk.solved)
            if (!solvedSeen.count(id)) {
                if (!played.count(id)) Fail(id + " is recorded as solved but was never solved");
                else solvedSeen.insert(id); // its last move landed just before the kill
            }
        auto moves = movesSeen.find(playedLevel);
        auto state = disk.states.find(playedLevel);
        if (moves != movesSeen.end() && !solvedSeen.count(playedLevel)) {
            if (state == disk.states.end()) Fail(playedLevel + " lost its saved state");
            else if (state->second.Moves < moves->second || state->second.Moves > moves->second + 1)
                Fail(playedLevel + " has " + std::to_string(state->second.Moves) + " moves on the disk after " +
                     std::to_string(moves->second) + " were made");
        }
    }
};

TEST_F(GameCrashTest, KillsDuringPlayAndTheFinishLoseNoMoveAndNoSolve)
{
    ASSERT_GE(levels.size(), 10u) << "no campaign in the generated content";
    // Sessions run side by side, one per two cores; 15 kills each keep the test near 20 s anywhere.
    const int sessionCount = int(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 6u));
    int totalKills = 15 * sessionCount;
    if (const char* wanted = std::getenv("VANTOR_CRASH_KILLS")) totalKills = std::max(1, std::atoi(wanted));
    const fs::path root = fs::temp_directory_path() / ("vantor-game-crash-" + std::to_string(::getpid()));
    fs::remove_all(root);

    std::vector<Session> sessions{size_t(sessionCount)};
    std::atomic<int> killsLeft{totalKills};
    std::vector<std::thread> threads;
    for (int s = 0; s < sessionCount; ++s) {
        Session& session = sessions[size_t(s)];
        session.folder = root / ("session" + std::to_string(s));
        session.random.seed(20261225u + unsigned(s));
        fs::create_directories(session.folder);
        threads.emplace_back([&session, &killsLeft] {
            std::uniform_real_distribution<double> delay(0.05, 2.5);
            while (killsLeft.load() > 0 && session.failures.size() < 5) {
                const std::string level = session.NextLevel(ReadDisk(session.Data()));
                // Every third run kills itself at the next stage of the finish animation.
                const bool finishStage = session.runs % 3 == 2;
                const float stage = FinishStages[size_t(session.finishKills) % std::size(FinishStages)];
                const bool killed = session.Run(level, finishStage ? Session::Mode::KillInFinish : Session::Mode::KillFromOutside,
                                                stage, delay(session.random));
                ++session.runs;
                if (killed) {
                    ++session.kills;
                    if (finishStage) ++session.finishKills;
                    --killsLeft;
                }
                session.Check();
            }
        });
    }
    for (auto& t : threads) t.join();

    int kills = 0, finishKills = 0, solves = 0;
    for (auto& session : sessions) {
        // A last, clean start records anything still pending and must find it all.
        session.Run(session.NextLevel(ReadDisk(session.Data())), Session::Mode::Clean, 0, 0.0);
        session.Check();
        const Disk disk = ReadDisk(session.Data());
        EXPECT_EQ(disk.solved, session.solvedSeen) << session.folder;
        EXPECT_EQ(disk.xp, int(session.solvedSeen.size())) << session.folder;
        // Temporary files of killed writes are cleared when their file is next read.
        for (const fs::path& dir : {session.Data(), session.Data() / "SaveFiles"})
            for (const auto& entry : fs::directory_iterator(dir))
                EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        for (const auto& failure : session.failures) ADD_FAILURE() << session.folder.filename() << " " << failure;
        kills += session.kills;
        finishKills += session.finishKills;
        solves += int(session.solvedSeen.size());
    }
    EXPECT_GE(kills, totalKills);
    EXPECT_GE(finishKills, int(std::size(FinishStages)));
    EXPECT_GE(solves, sessionCount * 2) << "the sessions barely played";
    std::printf("[ crash ] %d kills (%d in the finish animation), %d solves over %d sessions\n", kills, finishKills, solves,
                sessionCount);
    if (!HasFailure()) fs::remove_all(root);
}

} // namespace

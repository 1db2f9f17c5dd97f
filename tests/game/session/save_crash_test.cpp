// A child process saves in a tight loop and is killed with SIGKILL at random moments; every load
// afterwards must find a complete session, never a default one, never a damaged file.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/app/frame.h"
#include "game/data/level.h"
#include "game/session/session_manager.h"
#include "game/settings/vantor_game_settings.h"
#include "tests/lib/save/save_fixture.h"

namespace {

void InstallSettings(bool useBson)
{
    auto settings = std::make_shared<vantor::settings::VantorGameSettings>();
    settings->UseBson = useBson;
    auto* config = engine::Node::Create("GameConfig")->AddComponent<spectrel::settings::GameConfigManager>();
    config->GameSettingsProviderAsset = std::make_shared<savetest::FixedProvider>(settings);
}

// The child, forked from the test: from a clean engine, load, then forever solve a level, save the
// board and the session, and report the XP that is now on the disk.
[[noreturn]] void RunChild(const std::string& dir, int reportFd, bool useBson)
{
    engine::testing::ResetEngineState();
    engine::Log::SetCapture(false);
    engine::Log::SetEchoToStderr(false);
    engine::Log::SetEnabled(false);
    engine::Platform::SetPersistentDataPath(dir);
    InstallSettings(useBson);
    auto* sessions = engine::Node::Create("Session")->AddComponent<vantor::session::SessionManager>();
    sessions->Init();
    if (!sessions->IsReady()) std::_Exit(3);
    for (int n = 0;; ++n) {
        vantor::data::Level level;
        level.Id = "level-" + std::to_string(sessions->PlayerSession->Xp);
        sessions->CompleteLevel(level, 10 + n % 7);
        spectrel::session::LevelState board;
        board.TileStates["A"] = {n % 3, 1, 2};
        board.Moves = n;
        sessions->SaveLevelState(level.Id, board);
        engine::StepFrame(1.0f / 60);
        engine::FinishFrame();
        const int32_t xp = sessions->PlayerSession->Xp;
        if (::write(reportFd, &xp, sizeof xp) != sizeof xp) std::_Exit(4);
    }
}

class SaveCrashTest : public savetest::SaveFixture {};

TEST_F(SaveCrashTest, KilledWritersNeverLeaveADamagedOrMissingSession)
{
    const std::string dir = (root / "data").string();
    std::mt19937 random(20261223);
    int lastXp = 0;
    int kills = 0;
    for (int run = 0; run < 200; ++run) {
        const bool json = run % 2 == 1; // both encodings; each keeps its own files
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // A fork, not a new process: the child starts in microseconds, so the 200 kills cost the saves alone.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            RunChild(dir, fds[1], !json);
        }
        ::close(fds[1]);

        // Let it finish a few saves, then kill it at a random point of the next one.
        const int reports = 1 + int(random() % 3);
        int32_t reported = -1;
        for (int i = 0; i < reports; ++i)
            if (::read(fds[0], &reported, sizeof reported) != sizeof reported) break;
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 4000);
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        int32_t late = 0;
        while (::read(fds[0], &late, sizeof late) == sizeof late) reported = late; // reports still in the pipe
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
        ++kills;

        settings->UseBson = !json;
        spectrel::save::SaveSystem<vantor::session::VantorPlayerSession> system;
        spectrel::save::SaveFilePtr<vantor::session::VantorPlayerSession> loaded;
        system.LoadSession([&](auto file) { loaded = file; });
        ASSERT_TRUE(loaded && loaded->SessionData) << "run " << run;
        const int xp = loaded->SessionData->Xp;
        // The last reported save or the one after it, never anything older.
        ASSERT_GE(reported, 1) << "run " << run << ": the child reported no save";
        EXPECT_TRUE(xp == reported || xp == reported + 1) << "run " << run << ": " << xp << " after " << reported;
        EXPECT_GE(xp, json ? 0 : lastXp);
        if (!json) lastXp = xp;
        EXPECT_FALSE(system.LoadLevelStates().empty()) << "run " << run;
        for (const auto& name : FilesStartingWith("")) ASSERT_EQ(name.find(".damaged-"), std::string::npos) << name;
    }
    EXPECT_EQ(kills, 200);
    EXPECT_FALSE(engine::Log::CapturedContains("could not read"));
}

} // namespace

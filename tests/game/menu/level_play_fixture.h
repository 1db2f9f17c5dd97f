#pragma once
// Plays a real campaign level through the `vantor` executable, headless, with a script, and reads
// what its `dump` command wrote. Each test gets its own data folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "game/data/data_manager.h"
#include "lib/application/content_manager.h"
#include "tests/support/engine_state.h"

namespace levelplay {

using Json = nlohmann::json;
namespace fs = std::filesystem;

struct Swap {
    std::string from, to; // tile names: `from` goes home, `to` takes its old place
};

inline int HomeCount(const Json& dump)
{
    int home = 0;
    for (const auto& tile : dump["tiles"])
        if (tile["currentIndex"] == tile["solvedIndex"]) ++home;
    return home;
}

inline const Json* TileNamed(const Json& dump, const std::string& name)
{
    for (const auto& tile : dump["tiles"])
        if (tile["name"] == name) return &tile;
    return nullptr;
}

// Swaps that solve the board from this arrangement: each one sends a misplaced tile home by
// exchanging it with the tile sitting in its place.
inline std::vector<Swap> SolvingSwaps(const Json& dump)
{
    struct T {
        std::string name, type;
        int solved, current;
    };
    std::vector<T> tiles;
    for (const auto& tile : dump["tiles"])
        if (!tile["locked"].get<bool>())
            tiles.push_back({tile["name"], tile["type"], tile["solvedIndex"], tile["currentIndex"]});
    std::vector<Swap> swaps;
    for (;;) {
        T* misplaced = nullptr;
        for (auto& t : tiles)
            if (t.current != t.solved) {
                misplaced = &t;
                break;
            }
        if (!misplaced) return swaps;
        T* occupant = nullptr;
        for (auto& t : tiles)
            if (t.type == misplaced->type && t.current == misplaced->solved) occupant = &t;
        if (!occupant) return swaps; // not a permutation: the caller's checks fail
        swaps.push_back({misplaced->name, occupant->name});
        std::swap(misplaced->current, occupant->current);
    }
}

class LevelPlayFixture : public ::testing::Test {
protected:
    static inline std::string levelId;
    static inline std::string lockedLevelId; // the last level of a cluster a new player cannot open

    // The first level of the first pack that is not a tutorial, read from the generated catalogue.
    static void SetUpTestSuite()
    {
        const std::string folder = std::string(VANTOR_BIN_DIR) + "/StreamingAssets";
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Platform::SetStreamingAssetsPath(folder);
        engine::Node* root = engine::Node::Create("Managers");
        root->AddComponent<spectrel::application::ContentManager>();
        auto* data = root->AddComponent<vantor::data::DataManager>();
        for (int i = 0; i < 240 && !data->IsReady; ++i) {
            engine::StepFrame(1.0f / 60);
            engine::FinishFrame();
        }
        if (data->IsReady) {
            auto packs = data->GetNonTutorialPacks();
            if (!packs.empty() && !packs[0]->Levels.empty()) levelId = packs[0]->Levels[0].Id;
            for (auto* pack : packs)
                if (pack->Cluster && pack->Cluster->XpRequired > 0 && !pack->Levels.empty()) lockedLevelId = pack->Levels.back().Id;
        }
        engine::testing::ResetEngineState();
        engine::Platform::Reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(Executable())) << Executable() << " is not built";
        ASSERT_FALSE(levelId.empty()) << "no campaign level found in the generated content";
        static std::atomic<int> counter{0};
        folder = fs::temp_directory_path() /
                 ("vantor_levelplay_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(folder, ignored);
    }

    static std::string Executable() { return std::string(VANTOR_BIN_DIR) + "/vantor"; }

public:
    // Under the sanitizers a window run is checked for memory errors but not leaks: SDL unloads the
    // display's GL driver, whose leftovers have no names left to tell them from ours.
    static std::string WindowRunEnvironment()
    {
        const char* asan = std::getenv("ASAN_OPTIONS");
        return "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
    }

protected:
    std::string DataDir() const { return (folder / "data").string(); }
    std::string PathFor(const std::string& name) const { return (folder / name).string(); }

    // Runs one process on the test's data folder; returns its exit code (137 for `crash`). With a
    // launcher (such as xvfb-run) the game runs in a window through it instead of headless.
    int Play(const std::vector<std::string>& script, const std::string& size = "540x960",
             const std::string& windowLauncher = "")
    {
        const std::string scriptPath = PathFor("script" + std::to_string(runs) + ".txt");
        const std::string logPath = PathFor("run" + std::to_string(runs) + ".log");
        ++runs;
        std::ofstream(scriptPath) << [&] {
            std::string text;
            for (const auto& line : script) text += line + "\n";
            return text;
        }();
        const std::string how = windowLauncher.empty() ? "' --headless" : "'";
        const std::string windowEnv = windowLauncher.empty() ? "" : WindowRunEnvironment();
        const std::string command = environment + windowEnv + windowLauncher + " '" + Executable() + how + " --size " + size +
                                    " --seed 7 --level '" + levelId + "' --data-dir '" + DataDir() + "' --script '" +
                                    scriptPath + "' " + ExtraArgs + " > '" +
                                    logPath + "' 2>&1";
        const int status = std::system(command.c_str());
        // A run killed by a signal counts as the shell reports it: 128 + the signal number.
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Json ReadDump(const std::string& name) const
    {
        std::ifstream in(PathFor(name));
        if (!in) {
            ADD_FAILURE() << "no dump " << name;
            return Json::object();
        }
        return Json::parse(in);
    }

    // Opens the level, waits until it is playable and dumps it.
    Json FreshDump(const std::string& name)
    {
        EXPECT_EQ(Play({"wait-ready 60", "dump " + PathFor(name)}), 0);
        return ReadDump(name);
    }

    static std::vector<std::string> DragLines(const std::vector<Swap>& swaps)
    {
        std::vector<std::string> lines;
        // Each swap waits for the previous one to land; the caller waits after the last.
        for (const auto& swap : swaps) {
            lines.push_back("wait-ready 10");
            lines.push_back("drag-tile " + swap.from + " " + swap.to + " 0.3");
        }
        return lines;
    }

    fs::path folder;
    int runs = 0;
    std::string ExtraArgs; // more options for every run, already quoted
    std::string environment; // put before the command: "LANG=zh_TW.UTF-8 "
};

} // namespace levelplay

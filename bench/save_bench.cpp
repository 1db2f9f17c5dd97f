// One save of a well-played session (1,000 level scores) and a 300-tile board in progress,
// through the real save system: encode, write a temporary file, flush, rename.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "game/session/vantor_player_session.h"
#include "game/settings/vantor_game_settings.h"
#include "lib/save/save_codec.h"
#include "lib/save/save_system.h"
#include "lib/settings/game_config.h"

namespace {

// Shares one settings object with whoever built it, so a change made through the caller's pointer
// later on is seen here too.
class BenchProvider : public spectrel::settings::IGameSettingsProvider {
public:
    explicit BenchProvider(std::shared_ptr<spectrel::settings::GameSettings> s) : settings(std::move(s)) {}
    std::string Version() const override { return "bench"; }
    std::shared_ptr<spectrel::settings::GameSettings> GameSettings() const override { return settings; }
    std::shared_ptr<spectrel::settings::GameSettings> settings;
};

// Scene, settings and data that the save system needs, pointed at a scratch directory that the
// destructor deletes. Keep only one alive at a time: the directory is named after the process, so
// a second would share it and lose its files when the first is destroyed.
struct SaveSetup {
    std::filesystem::path dir;
    std::shared_ptr<vantor::settings::VantorGameSettings> settings = std::make_shared<vantor::settings::VantorGameSettings>();
    std::shared_ptr<vantor::session::VantorPlayerSession> session = std::make_shared<vantor::session::VantorPlayerSession>();
    spectrel::save::LevelStateTable states;

    SaveSetup()
    {
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetEnabled(false);
        // The process id keeps benchmark runs going on at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("vantor-save-bench-" + std::to_string(::getpid()));
        engine::Platform::SetPersistentDataPath(dir.string());
        auto* config = engine::Node::Create("GameConfig")->AddComponent<spectrel::settings::GameConfigManager>();
        config->GameSettingsProviderAsset = std::make_shared<BenchProvider>(settings);
        // Sixty levels to a cluster, scores from 10 to 49: i = 540 gives "cluster-9-level-540"
        // with 10 + 540 % 40 = 30.
        for (int i = 0; i < 1000; ++i) session->PlayerLevelScores.push_back({"cluster-" + std::to_string(i / 60) + "-level-" + std::to_string(i), 10 + i % 40});
        for (int i = 0; i < 20; ++i) session->OpenedPacks.push_back("pack-" + std::to_string(i));
        session->Xp = 1000;
        spectrel::session::LevelState board;
        for (int type = 0; type < 3; ++type) {
            auto& places = board.TileStates["shape-" + std::to_string(type)];
            // 37 and 100 share no factor, so each type visits every place from 0 to 99 exactly
            // once, in scattered order: type 0 starts 0, 37, 74, 11. Three types of 100 places
            // make the 300 tiles.
            for (int k = 0; k < 100; ++k) places.push_back((k * 37 + type) % 100);
        }
        board.Moves = 123;
        board.TimeRemaining = 42.5f;
        // The key is one of the level names generated above, so the board belongs to a level that
        // the session also has a score for.
        states["cluster-9-level-540"] = board;
    }
    ~SaveSetup()
    {
        engine::SceneManager::Reset();
        // The error_code overload reports a failed removal instead of throwing, and an exception
        // leaving a destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_SaveSessionAndBoard(benchmark::State& state)
{
    SaveSetup setup;
    // Takes effect although the provider was handed over in the constructor, because both hold the
    // same settings object.
    setup.settings->UseBson = state.range(0) != 0;
    spectrel::save::SaveSystem<vantor::session::VantorPlayerSession> system;
    for (auto _ : state) {
        // The second save runs only if the first succeeded. The false asks for an ordinary save;
        // BM_MajorSaveSession passes true.
        const bool ok = system.SaveSession(setup.session, false) && system.SaveLevelStates(setup.states);
        if (!ok) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveSessionAndBoard)->Arg(1)->ArgName("bson")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSessionAndBoard)->Arg(0)->ArgName("bson")->Unit(benchmark::kMillisecond);

// A major save waits for the disk as well (the flush is the disk's time, not ours).
void BM_MajorSaveSession(benchmark::State& state)
{
    SaveSetup setup;
    spectrel::save::SaveSystem<vantor::session::VantorPlayerSession> system;
    for (auto _ : state)
        if (!system.SaveSession(setup.session, true)) state.SkipWithError("save failed");
}
BENCHMARK(BM_MajorSaveSession)->Unit(benchmark::kMillisecond);

// The same work without touching the disk: what the encoding costs.
void BM_EncodeSessionAndBoard(benchmark::State& state)
{
    SaveSetup setup;
    const auto encoding = state.range(0) != 0 ? spectrel::save::Encoding::Bson : spectrel::save::Encoding::Json;
    // The save file object is made once, so the loop times turning it into bytes and not its
    // creation.
    auto file = spectrel::save::SaveFileFactory::CreateSaveFile(setup.session);
    for (auto _ : state) {
        auto bytes = file->ToBytes(encoding);
        auto board = spectrel::save::LevelStateTableToBytes(setup.states, encoding);
        // Nothing reads the bytes, so without these calls the optimiser could drop work whose
        // result is unused.
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_EncodeSessionAndBoard)->Arg(1)->ArgName("bson")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeSessionAndBoard)->Arg(0)->ArgName("bson")->Unit(benchmark::kMicrosecond);

} // namespace

// Reading a level-state table of N entries (a damaged or hostile file can hold far more than the
// campaign's few hundred): the time per entry must stay flat as N grows.
void BM_DecodeLevelStates(benchmark::State& state)
{
    spectrel::save::LevelStateTable table;
    for (int i = 0; i < state.range(0); ++i) {
        spectrel::session::LevelState s;
        s.TileStates["sq"] = {1, 0, 2};
        s.Moves = i;
        table["level-" + std::to_string(i)] = s;
    }
    const auto encoding = state.range(1) != 0 ? spectrel::save::Encoding::Bson : spectrel::save::Encoding::Json;
    // Building and encoding the table happen once, before timing; the loop measures only decoding
    // the bytes and rebuilding the table from the tree.
    const std::string bytes = spectrel::save::LevelStateTableToBytes(table, encoding);
    for (auto _ : state) benchmark::DoNotOptimize(spectrel::save::LevelStateTableFromTree(spectrel::save::Decode(bytes, encoding)));
    // Counts entries rather than iterations, so the reported items per second can be compared
    // across table sizes: a steady rate means a flat time per entry.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Every size is paired with both encodings, six runs in all; bson 0 is JSON.
BENCHMARK(BM_DecodeLevelStates)->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->ArgNames({"entries", "bson"})->Unit(benchmark::kMillisecond);

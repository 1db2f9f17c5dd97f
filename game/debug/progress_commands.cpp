#include "game/debug/progress_commands.h"

#include "engine/driver/driver.h"
#include "engine/ui/label.h"
#include "game/application/application_manager.h"
#include "game/data/cluster.h"
#include "game/data/data_manager.h"
#include "game/session/session_manager.h"
#include "lib/game/game_manager.h"
#include "lib/game/game_timer.h"

namespace vantor::debug {

using engine::Driver;
using session::SessionManager;

void RegisterProgressCommands(Driver& driver)
{
    driver.RegisterCommand("solve-levels", {Driver::Arg::Count}, [](Driver&, const Driver::Args& a) {
        auto* sessions = SessionManager::Instance();
        auto* catalogue = data::DataManager::Instance();
        if (!sessions || !sessions->PlayerSession || !catalogue)
            return Driver::Outcome::Exit(1, "solve-levels: the session and the campaign are not loaded yet");
        int left = a.Count(0);
        for (const auto& cluster : catalogue->GetClusters())
            for (const auto& pack : cluster->Packs)
                for (const auto& level : pack.Levels) {
                    if (left <= 0) break;
                    if (!sessions->IsClusterOpened(*cluster)) sessions->OpenCluster(*cluster);
                    if (!sessions->IsPackOpened(pack)) sessions->OpenPack(pack);
                    sessions->CompleteLevel(level, level.PerfectScore);
                    --left;
                }
        if (left > 0) return Driver::Outcome::Exit(1, "solve-levels: the campaign has fewer levels");
        sessions->Save(true);
        return Driver::Outcome::Continue();
    });
}

nlohmann::ordered_json ProgressDump()
{
    nlohmann::ordered_json out = {{"nextLevel", nullptr}, {"solved", 0}, {"levels", 0}};
    auto* sessions = SessionManager::Instance();
    auto* catalogue = data::DataManager::Instance();
    if (!sessions || !catalogue) return out;
    int solved = 0, levels = 0;
    for (const auto& cluster : catalogue->GetClusters())
        for (const auto& pack : cluster->Packs)
            for (const auto& level : pack.Levels) {
                ++levels;
                if (sessions->IsLevelComplete(level.Id)) ++solved;
                else if (out["nextLevel"].is_null()) out["nextLevel"] = level.Id;
            }
    out["solved"] = solved;
    out["levels"] = levels;
    return out;
}

nlohmann::ordered_json OptionsDump()
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["fullScreen"] = application::ApplicationManager::IsFullScreen();
    if (auto* sessions = SessionManager::Instance(); sessions && sessions->PlayerSession)
        out["session"] = {{"musicMuted", sessions->PlayerSession->MusicMuted},
                          {"soundMuted", sessions->PlayerSession->SoundMuted},
                          {"scoresHidden", sessions->PlayerSession->ScoresHidden}};
    return out;
}

nlohmann::ordered_json DailyDump()
{
    nlohmann::ordered_json out;
    auto* sessions = SessionManager::Instance();
    if (!sessions || !sessions->PlayerSession) return out;
    const session::DailyPuzzleState& state = sessions->PlayerSession->DailyPuzzleState;
    out["active"] = state.SessionIsActive;
    out["day"] = state.SessionStartDate.ToString().substr(0, 10);
    out["revealed"] = state.HasRevealedDivination;
    out["seen"] = state.HasSeenADivination;
    out["page"] = state.CurrentPage;
    out["allComplete"] = state.AllAvailablePuzzlesComplete();
    nlohmann::ordered_json puzzles = nlohmann::ordered_json::object();
    for (auto type : session::AllDailyPuzzleTypes) {
        auto level = state.GetLevelId(type);
        auto pack = state.GetPackId(type);
        puzzles[session::ToString(type)] = {{"level", level ? nlohmann::ordered_json(*level) : nlohmann::ordered_json()},
                                            {"pack", pack ? nlohmann::ordered_json(*pack) : nlohmann::ordered_json()},
                                            {"available", state.IsAvailable(type)},
                                            {"complete", state.IsComplete(type)}};
    }
    out["puzzles"] = std::move(puzzles);
    out["previous"] = state.PreviousDailyLevels;
    if (auto* manager = spectrel::game::GameManager::Instance(); manager && manager->GameTimer)
        out["timer"] = {{"running", manager->GameTimer->isRunning},
                        {"paused", manager->GameTimer->isPaused},
                        {"remaining", manager->GameTimer->TimeRemaining},
                        {"label", manager->GameTimer->Text ? manager->GameTimer->Text->text : ""}};
    return out;
}

} // namespace vantor::debug

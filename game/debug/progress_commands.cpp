/*
 * The script command here changes progress through the session manager, while the three dumps read
 * the game's managers and screens and turn what they find into JSON. Managers are looked up on
 * each call, because a script can run before the session, the campaign or the menus exist. An
 * absent source shortens or empties a dump instead of failing it. A key that is left out therefore
 * means its source was missing or not showing, which differs from a key holding false.
 */
#include "game/debug/progress_commands.h"

#include "engine/driver/driver.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/label.h"
#include "game/application/application_manager.h"
#include "game/data/cluster.h"
#include "game/data/data_manager.h"
#include "game/menu/daily_puzzle/daily_puzzle_level_complete_screen.h"
#include "game/menu/daily_puzzle/daily_puzzle_menu_manager.h"
#include "game/menu/daily_puzzle/daily_puzzle_select.h"
#include "game/menu/menu_manager.h"
#include "game/menu/options/options_screen.h"
#include "game/menu/options/options_switches.h"
#include "game/menu/title/title_screen.h"
#include "game/menu/options/reading_page.h"
#include "game/application/application_manager.h"
#include "game/session/session_manager.h"
#include "lib/game/game_manager.h"
#include "lib/game/game_timer.h"

namespace vantor::debug {

using engine::Driver;
using session::SessionManager;

void RegisterProgressCommands(Driver& driver)
{
    // The handler walks the catalogue in its own order and counts down from N over the levels it
    // records. Levels that were already solved count too, so N is a position in the campaign and
    // not a number of new solves. With N = 3 and packs of two levels, it records both levels of
    // the first pack and one of the second. N = 0 records nothing but still saves.
    driver.RegisterCommand("solve-levels", {Driver::Arg::Count}, [](Driver&, const Driver::Args& a) {
        auto* sessions = SessionManager::Instance();
        auto* catalogue = data::DataManager::Instance();
        if (!sessions || !sessions->PlayerSession || !catalogue)
            return Driver::Outcome::Exit(1, "solve-levels: the session and the campaign are not loaded yet");
        int left = a.Count(0);
        for (const auto& cluster : catalogue->GetClusters())
            for (const auto& pack : cluster->Packs)
                for (const auto& level : pack.Levels) {
                    // This break leaves just the innermost loop. The outer loops run on, but each
                    // later pack stops here at its first level, before anything in it is opened.
                    if (left <= 0) break;
                    // Cluster and pack are opened before the level is completed, and not until a
                    // level in them is reached, so those past the Nth level are left as they were.
                    if (!sessions->IsClusterOpened(*cluster)) sessions->OpenCluster(*cluster);
                    if (!sessions->IsPackOpened(pack)) sessions->OpenPack(pack);
                    sessions->CompleteLevel(level, level.PerfectScore);
                    --left;
                }
        // A campaign that is too short ends the command with an error before the Save below is
        // reached.
        if (left > 0) return Driver::Outcome::Exit(1, "solve-levels: the campaign has fewer levels");
        sessions->Save(true);
        return Driver::Outcome::Continue();
    });
}

nlohmann::ordered_json ProgressDump()
{
    // The keys are set first so that they are present, in this order, even when a manager is
    // missing. A null nextLevel is told apart by levels: at 0 nothing was counted, above 0 the
    // whole campaign is solved.
    nlohmann::ordered_json out = {{"nextLevel", nullptr}, {"solved", 0}, {"levels", 0}};
    auto* sessions = SessionManager::Instance();
    auto* catalogue = data::DataManager::Instance();
    if (!sessions || !catalogue) return out;
    int solved = 0, levels = 0;
    for (const auto& cluster : catalogue->GetClusters())
        for (const auto& pack : cluster->Packs)
            for (const auto& level : pack.Levels) {
                ++levels;
                // The null test keeps the first unsolved level, since later ones find the key
                // filled. For levels A solved, B unsolved, C solved and D unsolved, the result is
                // nextLevel B, solved 2 and levels 4.
                if (sessions->IsLevelComplete(level.Id)) ++solved;
                else if (out["nextLevel"].is_null()) out["nextLevel"] = level.Id;
            }
    out["solved"] = solved;
    out["levels"] = levels;
    return out;
}

namespace {
// Null counts as not showing, so optional screen pointers can be passed in unchecked.
bool Showing(const engine::Component* c) { return c && c->node()->activeInHierarchy(); }
} // namespace

nlohmann::ordered_json OptionsDump()
{
    nlohmann::ordered_json out;
    auto* menus = menu::MenuManager::Instance();
    auto* screen = menus ? menus->OptionsScreen : nullptr;
    // Without an options screen the result is JSON null, not an empty object, and the full-screen
    // and session entries are left out as well.
    if (!screen) return out;
    out["open"] = screen->IsOpen();
    out["credits"] = screen->CreditsContent && screen->CreditsContent->activeInHierarchy();
    out["help"] = screen->HelpShown();
    // The lines of the page showing (credits or help), as the player reads them.
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    // The array exists before this loop, so pageLines is an empty list, not null, when neither
    // page is showing.
    for (const auto* page : {screen->CreditsPage, screen->HelpPage})
        if (page && page->node()->activeInHierarchy() && page->Content)
            for (const auto* label : page->Content->GetComponentsInChildren<engine::Label>(false)) lines.push_back(label->text);
    out["pageLines"] = lines;
    // A missing label gives an empty text and keeps its key, while the toggles below drop their
    // key when they are missing, so that absent is not mistaken for off.
    out["version"] = screen->VersionInfo ? screen->VersionInfo->text : "";
    out["cloud"] = screen->CloudInfo ? screen->CloudInfo->text : "";
    if (screen->Audio && screen->Audio->MusicToggle) out["music"] = screen->Audio->MusicToggle->IsOn();
    if (screen->Audio && screen->Audio->SoundToggle) out["sound"] = screen->Audio->SoundToggle->IsOn();
    if (screen->ShowScoresToggle) out["showScores"] = screen->ShowScoresToggle->IsOn();
    out["fullScreen"] = application::ApplicationManager::IsFullScreen();
    // These values come from the session and the toggles above from the screen, so the dump can
    // show the two disagreeing.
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
    // Starting at 0 is valid for a string of any length, so a text shorter than ten characters is
    // kept whole.
    out["day"] = state.SessionStartDate.ToString().substr(0, 10);
    out["revealed"] = state.HasRevealedDivination;
    out["seen"] = state.HasSeenADivination;
    out["page"] = state.CurrentPage;
    out["allComplete"] = state.AllAvailablePuzzlesComplete();
    nlohmann::ordered_json puzzles = nlohmann::ordered_json::object();
    for (auto type : session::AllDailyPuzzleTypes) {
        auto level = state.GetLevelId(type);
        auto pack = state.GetPackId(type);
        // A type without a picked level or pack is written as null. Both branches of each
        // conditional must have the same type, hence the explicit JSON values.
        puzzles[session::ToString(type)] = {{"level", level ? nlohmann::ordered_json(*level) : nlohmann::ordered_json()},
                                            {"pack", pack ? nlohmann::ordered_json(*pack) : nlohmann::ordered_json()},
                                            {"available", state.IsAvailable(type)},
                                            {"complete", state.IsComplete(type)}};
    }
    out["puzzles"] = std::move(puzzles);
    out["previous"] = state.PreviousDailyLevels;
    // The button is described just while the title screen is showing. Its own shown flag can still
    // be false then, and without a fader its alpha is given as 1.
    if (auto* menus = menu::MenuManager::Instance(); menus && Showing(menus->TitleScreen) && menus->TitleScreen->DailyButton) {
        const menu::TitleScreen* title = menus->TitleScreen;
        out["titleButton"] = {{"shown", title->DailyButton->node()->activeInHierarchy()},
                              {"alpha", title->DailyPuzzleButtonFader ? title->DailyPuzzleButtonFader->alpha : 1.0f},
                              {"accent", title->DailyButtonColor == spectrel::ui::ManagedColorKey::Hilite}};
    }
    auto* menu = menu::daily::DailyPuzzleMenuMananger::Instance();
    // Without the daily menu the dump ends here, so the timer is left out along with the cards and
    // the completion screen.
    if (!menu) return out;
    if (auto* select = menu->DailySelectScreen; Showing(select)) {
        nlohmann::ordered_json cards = nlohmann::ordered_json::array();
        // Fades are reduced to yes or no at half strength: a cover at alpha 0.6 is reported as
        // covered, one at exactly 0.5 is not. A script that needs a settled answer can look at the
        // turning flag written after the cards.
        for (auto* item : {select->PastItem, select->PresentItem, select->FutureItem})
            cards.push_back({{"type", session::ToString(item->PuzzleType)},
                             {"shows", item->ShownState()},
                             {"covered", item->Cover && item->Cover->alpha > 0.5f},
                             {"waiting", item == select->currentItem},
                             {"packShown", item->PackIconCanvasGroup && item->PackIconCanvasGroup->alpha > 0.5f}});
        out["cards"] = std::move(cards);
        out["turning"] = select->IsTurning();
    }
    if (auto* complete = menu->LevelCompleteScreen; Showing(complete))
        out["completeScreen"] = {{"type", session::ToString(complete->Type)},
                                 {"oldXp", complete->oldXp},
                                 {"newXp", complete->newXp},
                                 {"xpText", complete->XpText ? complete->XpText->text : ""},
                                 {"compliment", complete->Compliment ? complete->Compliment->text : ""}};
    if (auto* manager = spectrel::game::GameManager::Instance(); manager && manager->GameTimer)
        out["timer"] = {{"running", manager->GameTimer->isRunning},
                        {"paused", manager->GameTimer->isPaused},
                        {"remaining", manager->GameTimer->TimeRemaining},
                        {"label", manager->GameTimer->Text ? manager->GameTimer->Text->text : ""}};
    return out;
}

} // namespace vantor::debug

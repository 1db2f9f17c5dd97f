#include "game/debug/level_runner.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/app/game_loop.h"
#include "engine/core/log.h"
#include "engine/driver/command_line.h"
#include "engine/driver/driver.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_manager.h"
#include "game/game/main_game_helper.h"
#include "game/menu/game_menu_popup.h"
#include "game/menu/game_screen.h"
#include "game/menu/i_menu_manager.h"
#include "game/menu/level_complete_screen.h"
#include "game/session/session_manager.h"
#include "game/ui/vantor_screen_manager.h"
#include "lib/game/board.h"
#include "lib/game/board_cache.h"
#include "lib/game/board_input_manager.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/game_manager.h"
#include "lib/save/level_state_table.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/screen_manager.h"

namespace vantor::debug {

using engine::Driver;
using engine::Log;
using engine::Node;
using spectrel::game::Board;
using spectrel::game::BoardTile;
using spectrel::game::GameManager;

namespace {

// The few menus this mode needs: the game screen, the level-complete screen after a solve, and
// the next level of the campaign from there.
class LevelMenus : public menu::IMenuManager {
public:
    menu::GameScreen* Game = nullptr;
    menu::LevelCompleteScreen* Complete = nullptr;
    game::MainGameHelper* Helper = nullptr;
    spectrel::ui::ScreenManager* Screens = nullptr;
    std::function<void(data::Level*)> Play; // loads a level's board, then plays it

    menu::IGameScreen* GameScreen() override { return Game; }

    void ShowLevelSelect(data::Pack*, data::Level* level, bool) override
    {
        // No level lists in this mode: leaving the level ends the run.
        Log::Info("LevelRunner: left " + (level ? level->Id : std::string("the level")));
        Screens->Transition([this] { Screens->HideScreens(); }, [] {
            if (auto* loop = engine::GameLoop::Current()) loop->RequestQuit();
        });
    }

    void ShowLevelComplete(data::LevelCompleteData levelCompleteData) override
    {
        Screens->Transition([this, levelCompleteData] {
            Complete->HideOtherScreens();
            Complete->Init(levelCompleteData);
        });
    }

    bool Continue = false; // the game's own start: play on through the campaign

    void Next(const data::LevelCompleteData& completed)
    {
        data::Level* next = Continue ? ContinueLevel() : NextLevel(completed.Level);
        if (!next) {
            Log::Info("LevelRunner: the campaign has no level after " + completed.Level->Id);
            ShowLevelSelect(nullptr, completed.Level, false);
            return;
        }
        Screens->Transition([this, next] {
            if (auto* cache = spectrel::game::BoardCache::Instance()) cache->UnregisterAll();
            Game->HideOtherScreens();
            Play(next);
        });
    }

    // The first level not yet solved in an opened cluster, tutorials first; the first level when all are.
    static data::Level* ContinueLevel()
    {
        auto* catalogue = data::DataManager::Instance();
        auto* sessions = session::SessionManager::Instance();
        if (!catalogue || !sessions) return nullptr;
        data::Level* first = nullptr;
        for (const auto& cluster : catalogue->GetClusters()) {
            if (!sessions->IsClusterRequirementMet(*cluster)) continue;
            for (auto& pack : cluster->Packs)
                for (auto& level : pack.Levels) {
                    if (!first) first = &level;
                    if (!sessions->IsLevelComplete(level.Id)) return &level;
                }
        }
        return first;
    }

    static data::Level* NextLevel(const data::Level* level)
    {
        auto* catalogue = data::DataManager::Instance();
        if (!catalogue || !level) return nullptr;
        bool found = false;
        for (data::Pack* pack : catalogue->GetNonTutorialPacks())
            for (auto& candidate : pack->Levels) {
                if (found) return &candidate;
                if (candidate.Id == level->Id) found = true;
            }
        return nullptr;
    }
};

LevelMenus& Menus()
{
    static LevelMenus menus;
    return menus;
}

// Opens the level once the start-up has everything ready.
class LevelRunnerComponent : public engine::Component {
public:
    std::string LevelId;

protected:
    void Start() override { StartRoutine(Open()); }

private:
    engine::Routine Open()
    {
        auto* catalogue = data::DataManager::Instance();
        data::Level* level = nullptr;
        if (catalogue) level = LevelId.empty() ? LevelMenus::ContinueLevel() : catalogue->GetLevel(LevelId);
        if (!level || !Menus().Game || !Menus().Helper) {
            Log::Error("LevelRunner: no level \"" + LevelId + "\" in the campaign, or no game screen");
            if (auto* loop = engine::GameLoop::Current()) loop->RequestQuit();
            co_return;
        }
        Menus().Game->HideOtherScreens();
        co_await LoadAndPlay(level);
    }

public:
    static engine::Routine LoadAndPlay(data::Level* level)
    {
        auto* cache = spectrel::game::BoardCache::Instance();
        auto* sessions = session::SessionManager::Instance();
        auto* catalogue = data::DataManager::Instance();
        if (!cache->HasKey(level->Id)) {
            std::shared_ptr<spectrel::session::LevelState> saved;
            if (const auto* state = sessions->GetLevelState(level->Id))
                saved = std::make_shared<spectrel::session::LevelState>(*state);
            std::shared_ptr<spectrel::data::Palette> palette;
            if (level->PaletteIndex >= 0)
                if (const auto* forced = catalogue->GetPaletteForLevel(level->BoardPaletteName))
                    palette = std::make_shared<spectrel::data::Palette>(*forced);
            co_await cache->LoadAndRegister(level->Id, level->BoardAssetName, saved, level->IsSecret, palette);
        }
        if (!cache->HasKey(level->Id)) {
            Log::Error("LevelRunner: the board of " + level->Id + " could not be built");
            co_return;
        }
        menu::GameScreenOptions options;
        options.TransitionIn = true;
        options.WaitBeforeShuffling = 0.5f;
        Menus().Helper->PlayLevel(level, options);
    }
};

Node* FindActiveNamed(Node* root, const std::string& name)
{
    if (!root || !root->activeInHierarchy()) return nullptr;
    if (root->name == name && root->GetComponent<engine::Button>()) return root;
    for (const auto& child : root->children())
        if (Node* found = FindActiveNamed(child.get(), name)) return found;
    return nullptr;
}

// A tile's centre in window pixels, origin at the top-left as the driver takes them.
engine::Vector2 TileWindowPoint(const BoardTile* tile)
{
    engine::Camera* camera = engine::Camera::main();
    if (auto* manager = GameManager::Instance())
        if (manager->BoardInputManager && manager->BoardInputManager->Camera) camera = manager->BoardInputManager->Camera;
    if (!camera) return {};
    const engine::Vector3 screen = camera->WorldToScreenPoint(tile->GetCurrentCenter());
    return {screen.x, float(engine::Screen::height()) - screen.y};
}

BoardTile* TileNamed(const std::string& name)
{
    auto* manager = GameManager::Instance();
    if (!manager || !manager->CurrentBoard) return nullptr;
    for (BoardTile* tile : manager->CurrentBoard->BoardTiles())
        if (tile->node()->name == name) return tile;
    return nullptr;
}

Driver::Outcome Ran(bool ok)
{
    return ok ? Driver::Outcome::Continue() : Driver::Outcome::Exit(0, "the game quit");
}

// Plays the shots a player would see: the game screen, its menu, a popup and the level-complete screen.
Driver::Outcome ScreenshotTour(Driver& d, const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    auto shot = [&d, &folder](const std::string& name) {
        return d.Screenshot((std::filesystem::path(folder) / (name + ".png")).string());
    };
    auto tapButton = [&d](const std::string& name) {
        for (const auto& root : engine::SceneManager::Roots())
            if (Node* node = FindActiveNamed(root.get(), name)) {
                engine::Rect r = node->GetComponent<engine::RectTransform>()->worldRect();
                return d.Tap(r.x + r.width / 2, float(engine::Screen::height()) - (r.y + r.height / 2));
            }
        return false;
    };
    if (!d.RunUntil(LevelRunner::IsReady, 120)) return Driver::Outcome::Exit(1, "screenshot-tour: the level never became playable");
    d.Wait(0.5f);
    if (!shot("game_screen")) return Driver::Outcome::Exit(1, "screenshot-tour: cannot write into " + folder);
    if (!tapButton("MenuButton")) return Driver::Outcome::Exit(1, "screenshot-tour: no menu button");
    d.Wait(0.6f);
    shot("game_menu");
    tapButton("RestartButton");
    d.Wait(0.6f);
    shot("popup");
    tapButton("CancelButton");
    d.Wait(0.6f);
    if (auto* manager = GameManager::Instance()) manager->CompletePerfect();
    d.RunUntil([] { return LevelRunner::CurrentScreenName() == "LevelCompleteScreen"; }, 60);
    auto* complete = LevelRunner::LevelCompleteScreen();
    d.RunUntil([complete] { return complete && !complete->IsSequenceRunning(); }, 30);
    d.Wait(0.6f);
    shot("level_complete");
    return Driver::Outcome::Continue();
}

} // namespace

void AddLevelRunnerOptions(engine::CommandLine& commandLine, LevelRunnerOptions& options)
{
    commandLine.AddString("--level", "LEVEL_ID",
                          "open this campaign level straight on the game screen (script commands: tap-tile, "
                          "drag-tile, dump, expect-screen, tap-button, wait-ready, crash, screenshot-tour DIR)",
                          &options.LevelId);
}

menu::GameScreen* LevelRunner::GameScreen() { return Menus().Game; }
menu::LevelCompleteScreen* LevelRunner::LevelCompleteScreen() { return Menus().Complete; }

namespace {

template <typename T>
T* FindInScene()
{
    for (const auto& root : engine::SceneManager::Roots())
        if (T* found = root->GetComponentInChildren<T>(true)) return found;
    return nullptr;
}

// What the start-up asks of the menus: here, find the game's screens and open the one level.
class LevelLauncher : public ui::ILaunchMenus {
public:
    std::string LevelId;

    void Init() override
    {
        LevelMenus& menus = Menus();
        menus.Game = FindInScene<menu::GameScreen>();
        menus.Complete = FindInScene<menu::LevelCompleteScreen>();
        menus.Helper = FindInScene<game::MainGameHelper>();
        menus.Screens = spectrel::ui::ScreenManager::Instance();
        menus.Play = [](data::Level* level) {
            if (Node* runner = FindRunner())
                if (auto* component = runner->GetComponent<LevelRunnerComponent>())
                    component->StartRoutine(LevelRunnerComponent::LoadAndPlay(level));
        };
        if (menus.Complete)
            menus.Complete->ClickNextAction = [](const data::LevelCompleteData& data) { Menus().Next(data); };
        menu::IMenuManager::SetInstance(&menus);
    }
    void Launch() override
    {
        Node* runner = Node::Create("LevelRunner");
        runner->AddComponent<LevelRunnerComponent>()->LevelId = LevelId;
    }
    // Whatever first screen the settings ask for, this mode opens its level.
    void ShowPackSelect() override { Launch(); }
    void ShowLevelSelect(data::Pack*, data::Level*, bool) override { Launch(); }
    void LaunchDailyPuzzle() override { Launch(); }
    void ShowEndSequence() override { Launch(); }

    static Node* FindRunner()
    {
        for (const auto& root : engine::SceneManager::Roots())
            if (root->name == "LevelRunner") return root.get();
        return nullptr;
    }
};

LevelLauncher& Launcher()
{
    static LevelLauncher launcher;
    return launcher;
}

} // namespace

void LevelRunner::Install(const LevelRunnerOptions& options)
{
    Launcher().LevelId = options.LevelId;
    Menus().Continue = options.LevelId.empty();
    ui::ILaunchMenus::SetInstance(&Launcher());
    Log::Info("LevelRunner: opening " + (options.LevelId.empty() ? std::string("the next level to play") : options.LevelId));
}

std::string LevelRunner::CurrentScreenName()
{
    LevelMenus& menus = Menus();
    if (auto* popups = spectrel::ui::PopupManager::Instance())
        if (popups->IsPopupActive() && popups->CurrentPopup()) {
            if (dynamic_cast<menu::GameMenuPopup*>(popups->CurrentPopup())) return "GameMenuPopup";
            return "GenericPopup";
        }
    if (menus.Complete && menus.Complete->node()->activeInHierarchy()) return "LevelCompleteScreen";
    if (menus.Game && menus.Game->node()->activeInHierarchy()) return "GameScreen";
    return "";
}

bool LevelRunner::IsReady()
{
    auto* manager = GameManager::Instance();
    auto* screen = Menus().Game;
    if (!manager || !screen || !manager->BoardInputManager || !manager->CurrentBoard) return false;
    auto* popups = spectrel::ui::PopupManager::Instance();
    auto* screens = spectrel::ui::ScreenManager::Instance();
    if (popups && popups->IsPopupActive()) return false;
    if (screens && screens->IsTransitioning()) return false;
    if (!screen->node()->activeInHierarchy() || screen->IsIntroRunning() || screen->IsFinishing()) return false;
    if (!manager->BoardInputManager->InputEnabled) return false;
    // Every tile resting in its place: no swap is still moving.
    for (BoardTile* tile : manager->CurrentBoard->BoardTiles()) {
        if (tile->IsLocked || tile->IsHidden()) continue;
        const engine::Vector3 at = tile->node()->localPosition();
        const engine::Vector3 place = tile->CurrentPositionOnBoard;
        if (std::abs(at.x - place.x) > 1e-3f || std::abs(at.y - place.y) > 1e-3f) return false;
        if (tile->TileCollider && tile->TileCollider->Collider && !tile->TileCollider->Collider->IsEnabled())
            return false;
    }
    if (manager->BoardInputManager->CurrentTouchState() != spectrel::game::TouchState::Waiting) return false;
    return true;
}

nlohmann::ordered_json LevelRunner::Dump()
{
    nlohmann::ordered_json out;
    out["screen"] = CurrentScreenName();
    auto* manager = GameManager::Instance();
    auto* catalogue = data::DataManager::Instance();
    const std::string id = manager ? manager->CurrentBoardKey : std::string();
    out["level"] = id;
    out["moves"] = manager ? manager->LevelState.Moves : 0;
    const data::Level* level = catalogue ? catalogue->GetLevel(id) : nullptr;
    out["perfect"] = level ? level->PerfectScore : (manager && manager->CurrentBoard ? manager->CurrentBoard->PerfectScore : -1);
    out["ready"] = IsReady();
    if (manager) {
        spectrel::save::LevelStateTable table;
        table[id] = manager->LevelState;
        auto tree = nlohmann::ordered_json::parse(
            spectrel::save::LevelStateTableToBytes(table, spectrel::save::Encoding::Json));
        out["levelState"] = tree.contains(id) ? tree[id] : tree;
    }
    if (auto* sessions = session::SessionManager::Instance(); sessions && sessions->PlayerSession)
        out["xp"] = sessions->PlayerSession->Xp;
    if (auto* complete = Menus().Complete; complete && complete->node()->activeInHierarchy()) {
        const auto& data = complete->Data();
        out["levelComplete"] = {{"outcome", int(complete->Outcome())},
                                {"moves", data.Moves},
                                {"xpWon", data.XpWon},
                                {"previousXp", data.PreviousXp},
                                {"currentXp", data.CurrentXp},
                                {"perfect", data.DidGetPerfectMoves},
                                {"compliment", complete->ComplimentKey()}};
    }
    nlohmann::ordered_json tiles = nlohmann::ordered_json::array();
    if (manager && manager->CurrentBoard)
        for (BoardTile* tile : manager->CurrentBoard->BoardTiles()) {
            const engine::Vector2 p = TileWindowPoint(tile);
            tiles.push_back({{"name", tile->node()->name},
                             {"type", tile->TileType},
                             {"solvedIndex", tile->SolvedPositionIndex},
                             {"currentIndex", tile->CurrentPositionIndex},
                             {"locked", tile->IsLocked},
                             {"x", p.x},
                             {"y", p.y}});
        }
    out["tiles"] = std::move(tiles);
    out["framesDrawn"] = engine::Renderer::FramesDrawn();
    out["framesUnchanged"] = engine::Renderer::FramesUnchanged();
    return out;
}

void LevelRunner::RegisterCommands(Driver& driver)
{
    using A = Driver::Arg;
    driver.RegisterCommand("tap-tile", {A::Word}, [](Driver& d, const Driver::Args& a) {
        BoardTile* tile = TileNamed(a.Word(0));
        if (!tile) return Driver::Outcome::Exit(1, "tap-tile: no tile named " + a.Word(0));
        const engine::Vector2 p = TileWindowPoint(tile);
        return Ran(d.Tap(p.x, p.y));
    });
    driver.RegisterCommand("drag-tile", {A::Word, A::Word, A::Number}, [](Driver& d, const Driver::Args& a) {
        BoardTile* from = TileNamed(a.Word(0));
        BoardTile* to = TileNamed(a.Word(1));
        if (!from || !to) return Driver::Outcome::Exit(1, "drag-tile: no tile named " + (from ? a.Word(1) : a.Word(0)));
        const engine::Vector2 p = TileWindowPoint(from), q = TileWindowPoint(to);
        return Ran(d.Drag(p.x, p.y, q.x, q.y, a.Number(2)));
    });
    driver.RegisterCommand("tap-button", {A::Word}, [](Driver& d, const Driver::Args& a) {
        for (const auto& root : engine::SceneManager::Roots())
            if (Node* node = FindActiveNamed(root.get(), a.Word(0))) {
                engine::Rect r = node->GetComponent<engine::RectTransform>()->worldRect();
                return Ran(d.Tap(r.x + r.width / 2, float(engine::Screen::height()) - (r.y + r.height / 2)));
            }
        return Driver::Outcome::Exit(1, "tap-button: no button named " + a.Word(0) + " is showing");
    });
    driver.RegisterCommand("wait-ready", {A::Number}, [](Driver& d, const Driver::Args& a) {
        if (d.RunUntil(LevelRunner::IsReady, a.Number(0))) return Driver::Outcome::Continue();
        return Driver::Outcome::Exit(1, "wait-ready: the level was not playable within the time");
    });
    driver.RegisterCommand("wait-screen", {A::Word, A::Number}, [](Driver& d, const Driver::Args& a) {
        const std::string name = a.Word(0);
        if (d.RunUntil([name] { return LevelRunner::CurrentScreenName() == name; }, a.Number(1)))
            return Driver::Outcome::Continue();
        return Driver::Outcome::Exit(3, "wait-screen: " + name + " did not show; showing: " + CurrentScreenName());
    });
    driver.RegisterCommand("dump", {A::Word}, [](Driver&, const Driver::Args& a) {
        std::ofstream out(a.Word(0), std::ios::binary | std::ios::trunc);
        if (!out) return Driver::Outcome::Exit(1, "dump: cannot write " + a.Word(0));
        out << Dump().dump(1) << "\n";
        return out ? Driver::Outcome::Continue() : Driver::Outcome::Exit(1, "dump: cannot write " + a.Word(0));
    });
    driver.RegisterCommand("expect-screen", {A::Word}, [](Driver&, const Driver::Args& a) {
        const std::string showing = CurrentScreenName();
        if (showing == a.Word(0)) return Driver::Outcome::Continue();
        return Driver::Outcome::Exit(3, "expect-screen: expected " + a.Word(0) + ", showing \"" + showing + "\"");
    });
    // Ends the process on the spot, as a killed one would: no quit handlers, no last save.
    // A real kill: no clean-up, no pending save flushed, exactly what a player's crash or a task killer does.
    driver.RegisterCommand("crash", {}, [](Driver&, const Driver::Args&) -> Driver::Outcome {
        std::raise(SIGKILL);
        std::_Exit(137);
    });
    driver.RegisterCommand("screenshot-tour", {A::Word},
                           [](Driver& d, const Driver::Args& a) { return ScreenshotTour(d, a.Word(0)); });
}

} // namespace vantor::debug

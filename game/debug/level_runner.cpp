/*
 * Gives the driver script commands that play a level and report the state of the game. Commands
 * that play look up their target by name or by board position, turn its centre into window pixels
 * and send a tap or drag through the driver, so the game gets input at a point as it would from a
 * player. IsReady tells when a level can take that input; solve and the screenshot tour wait for
 * it themselves, while scripts use wait-ready before single moves. Dump gathers the state of the
 * managers, screens, boards and sound into one JSON object. A command ends in Continue, or in Exit
 * with 0 when the game quit, 1 when the command failed and 3 when the wrong screen is showing.
 */
#include "game/debug/level_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/app/game_loop.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/background_writer.h"
#include "engine/content/archive.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/driver/command_line.h"
#include "engine/driver/driver.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/platform/platform.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/keyboard_focus.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "game/application/application_manager.h"
#include "game/data/data_manager.h"
#include "game/debug/audio_commands.h"
#include "game/debug/layout_dump.h"
#include "game/debug/progress_commands.h"
#include "game/game/main_game_helper.h"
#include "game/menu/game_screen/i_game_screen.h"
#include "game/session/session_manager.h"
#include "game/ui/save_notice_banner.h"
#include "game/ui/vantor_screen_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/game/board.h"
#include "lib/game/board_cache.h"
#include "lib/game/board_input_manager.h"
#include "lib/game/board_keyboard_play.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/game_manager.h"
#include "lib/save/level_state_table.h"
#include "lib/ui/base_screen.h"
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

// The screen levels are played on, among the menus' screens.
const menu::IGameScreen* PlayingScreen()
{
    auto* screens = spectrel::ui::ScreenManager::Instance();
    if (!screens) return nullptr;
    // The cast picks the first screen that implements the game screen interface, whatever its
    // name.
    for (const spectrel::ui::BaseScreen* screen : screens->AllScreens)
        if (const auto* game = dynamic_cast<const menu::IGameScreen*>(screen)) return game;
    return nullptr;
}

// What every built screen says of itself, added to dump.
void DescribeScreens(nlohmann::ordered_json& dump)
{
    if (auto* screens = spectrel::ui::ScreenManager::Instance())
        for (const spectrel::ui::BaseScreen* screen : screens->AllScreens) screen->Describe(dump);
}

// Whether something drawn later that takes touches (an opaque screen, a popup's dimming) lies over the
// text's centre: the text is drawn but a player does not see it as it is.
bool IsCovered(const Node* textNode, const engine::Rect& window)
{
    const engine::Vector2 centre{window.x + window.width / 2, float(engine::Screen::height()) - (window.y + window.height / 2)};
    // The raycast takes y up, which is why the centre was flipped from window pixels above.
    const engine::Graphic* hit = engine::EventSystem::RaycastTopmost(centre);
    if (!hit) return false;
    for (const Node* n = textNode; n; n = n->parent())
        if (n == hit->node()) return false; // the text's own button or panel
    // The topmost element that takes touches may still lie behind the text, such as a panel beside
    // it in the tree, so only one with a later drawing key counts as a cover.
    return DrawOrderKey(hit->node()) > DrawOrderKey(textNode);
}

// A label keeps the record of the last pass that showed it. Comparing that with the latest pass
// drops labels that are active but were not shown this time.
void CollectTexts(const Node* root, uint64_t pass, nlohmann::ordered_json& out)
{
    if (!root || !root->activeInHierarchy()) return;
    if (const auto* label = root->GetComponent<engine::Label>()) {
        const engine::Label::Shown& shown = label->LastShown();
        if (shown.pass == pass && label->IsEnabled()) {
            // Room for "#", eight hex digits and the closing null. The clamp keeps each channel to
            // two digits: 0.5 becomes 128, written 80, and 1.7 becomes ff.
            char colour[10];
            auto byte = [](float v) { return unsigned(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            std::snprintf(colour, sizeof colour, "#%02x%02x%02x%02x", byte(shown.color.r), byte(shown.color.g),
                          byte(shown.color.b), byte(shown.color.a));
            out.push_back({{"text", label->DisplayText()},
                           {"name", root->name},
                           {"x", shown.window.x},
                           {"y", shown.window.y},
                           {"w", shown.window.width},
                           {"h", shown.window.height},
                           {"size", shown.pixelSize},
                           {"color", colour},
                           {"clipped", shown.clipped},
                           {"covered", IsCovered(root, shown.window)},
                           {"backed", IsBacked(root, shown.window)}});
        }
    }
    for (const auto& child : root->children()) CollectTexts(child.get(), pass, out);
}

// Every text the latest frame showed, in drawing order.
nlohmann::ordered_json ShowingTexts()
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& root : engine::SceneManager::Roots()) CollectTexts(root.get(), engine::Renderer::ScenePass(), out);
    return out;
}

// The keyboard's list of reachable elements serves both the taps by name and the buttons in the
// dump, so a name read from a dump can be tapped while that element stays reachable.
std::vector<Node*> ShowingTappable() { return engine::KeyboardFocus::Reachable(); }

// With duplicate names the first in the reachable list wins; null when none is showing.
Node* FindActiveNamed(const std::string& name)
{
    for (Node* node : ShowingTappable())
        if (node->name == name) return node;
    return nullptr;
}

// An element's centre in window pixels, origin at the top-left.
engine::Vector2 ElementWindowPoint(Node* node)
{
    // The node must have a RectTransform, as this is not checked here.
    const engine::Rect r = node->GetComponent<engine::RectTransform>()->worldRect();
    return {r.x + r.width / 2, float(engine::Screen::height()) - (r.y + r.height / 2)};
}

// A tile's centre in window pixels, origin at the top-left as the driver takes them.
engine::Vector2 TileWindowPoint(const BoardTile* tile)
{
    engine::Camera* camera = engine::Camera::main();
    // The board input manager's own camera is preferred to the main one when it is set.
    if (auto* manager = GameManager::Instance())
        if (manager->BoardInputManager && manager->BoardInputManager->Camera) camera = manager->BoardInputManager->Camera;
    if (!camera) return {};
    const engine::Vector3 screen = camera->WorldToScreenPoint(tile->GetCurrentCenter());
    return {screen.x, float(engine::Screen::height()) - screen.y};
}

// Looks only at the current board, so the result is null between levels as well as for an unknown
// name. The pointer belongs to the board.
BoardTile* TileNamed(const std::string& name)
{
    auto* manager = GameManager::Instance();
    if (!manager || !manager->CurrentBoard) return nullptr;
    for (BoardTile* tile : manager->CurrentBoard->BoardTiles())
        if (tile->node()->name == name) return tile;
    return nullptr;
}

// The driver's taps and drags return false when the game has quit. That ends the script with code
// 0, so a quit does not count as a failure.
Driver::Outcome Ran(bool ok)
{
    return ok ? Driver::Outcome::Continue() : Driver::Outcome::Exit(0, "the game quit");
}

// The first misplaced movable tile and the tile now in its place; none when the board is solved.
std::pair<BoardTile*, BoardTile*> NextHomeSwap()
{
    auto* manager = GameManager::Instance();
    if (!manager || !manager->CurrentBoard) return {};
    const auto tiles = manager->CurrentBoard->BoardTiles();
    for (BoardTile* tile : tiles) {
        // Locked tiles cannot be moved and tiles already at home need nothing.
        if (tile->IsLocked || tile->CurrentPositionIndex == tile->SolvedPositionIndex) continue;
        // The partner must be unlocked and of the same type. If a tile at position 5 belongs at 3,
        // this finds the tile now at 3, and dragging the first onto it brings the first one home.
        for (BoardTile* occupant : tiles)
            if (!occupant->IsLocked && occupant->TileType == tile->TileType &&
                occupant->CurrentPositionIndex == tile->SolvedPositionIndex)
                return {tile, occupant};
    }
    // Also reached when misplaced tiles remain but none has an unlocked partner of its own type in
    // its place.
    return {};
}

// One swap as a player who knows the answer plays it: a drag of a misplaced tile onto its place.
// Reports "moved LEVEL MOVES SOLVED" on stdout once the move is counted and saved ("unsaved ..."
// when the save failed).
Driver::Outcome SwapHome(Driver& d, float seconds)
{
    auto [from, to] = NextHomeSwap();
    // Nothing to swap is a success, and no line is printed for it.
    if (!from) return Driver::Outcome::Continue();
    const engine::Vector2 p = TileWindowPoint(from), q = TileWindowPoint(to);
    auto* manager = GameManager::Instance();
    // Read before the drag, because a changed move count is the sign that the game accepted it.
    const int before = manager ? manager->LevelState.Moves : 0;
    if (!d.Drag(p.x, p.y, q.x, q.y, seconds)) return Ran(false);
    if (manager && manager->LevelState.Moves == before)
        return Driver::Outcome::Exit(1, "swap-home: the drag from " + from->node()->name + " to " + to->node()->name +
                                            " made no move (tiles too small on this window?)");
    if (manager) {
        // "moved" promises the move is on the disk; a failed save says so instead.
        engine::files::BackgroundWriter::Flush();
        // Asked only after the flush above, so that the answer covers writes that were still
        // queued. Without a session manager the move is reported as unsaved.
        auto* sessions = session::SessionManager::Instance();
        const bool saved = sessions && sessions->LastWriteSucceeded();
        // The third number is the solved flag: the twelfth move of an unfinished level ends in "12
        // 0".
        std::printf("%s %s %d %d\n", saved ? "moved" : "unsaved", manager->CurrentBoardKey.c_str(), manager->LevelState.Moves,
                    manager->LevelState.CheckComplete() ? 1 : 0);
        // Standard output may be a pipe, where the line would sit in the buffer while the reader
        // waits for it.
        std::fflush(stdout);
    }
    return Driver::Outcome::Continue();
}

// Plays the shots a player would see: the game screen, its menu, a popup and the level-complete screen.
Driver::Outcome ScreenshotTour(Driver& d, const std::string& folder)
{
    std::error_code error;
    // The error code keeps this from throwing. A folder that cannot be made shows up when the
    // first shot fails.
    std::filesystem::create_directories(folder, error);
    auto shot = [&d, &folder](const std::string& name) {
        return d.Screenshot((std::filesystem::path(folder) / (name + ".png")).string());
    };
    // False when no such button is showing or when the tap itself returns false.
    auto tapButton = [&d](const std::string& name) {
        Node* node = FindActiveNamed(name);
        if (!node) return false;
        const engine::Vector2 p = ElementWindowPoint(node);
        return d.Tap(p.x, p.y);
    };
    if (!d.RunUntil(LevelRunner::IsReady, 120)) return Driver::Outcome::Exit(1, "screenshot-tour: the level never became playable");
    d.Wait(0.5f);
    if (!shot("game_screen")) return Driver::Outcome::Exit(1, "screenshot-tour: cannot write into " + folder);
    if (!tapButton("MenuButton")) return Driver::Outcome::Exit(1, "screenshot-tour: no menu button");
    // The waits between a tap and its shot let frames run, so the picture shows the result of the
    // tap.
    d.Wait(0.6f);
    shot("game_menu");
    // From here on the steps are not checked: a missing button or a time-out does not stop the
    // tour, and the remaining shots are still attempted.
    tapButton("RestartButton");
    d.Wait(0.6f);
    shot("popup");
    tapButton("CancelButton");
    d.Wait(0.6f);
    // The level is finished by a direct call, not by drags, so the tour does not depend on the
    // board's shuffle.
    if (auto* manager = GameManager::Instance()) manager->CompletePerfect();
    d.RunUntil([] { return LevelRunner::CurrentScreenName() == "LevelCompleteScreen"; }, 60);
    d.RunUntil(
        [] {
            // A fresh object for each check, so that no answer from an earlier frame is left in
            // it.
            nlohmann::ordered_json screens;
            DescribeScreens(screens);
            // The key is tested first because indexing a missing one would insert a null, and
            // reading that as a bool throws. The shot then waits until the screen reports that it
            // is no longer running.
            return screens.contains("levelComplete") && !screens["levelComplete"]["running"].get<bool>();
        },
        30);
    d.Wait(0.6f);
    shot("level_complete");
    return Driver::Outcome::Continue();
}

} // namespace

// The command line is given a pointer into options, so options must stay alive until the arguments
// have been parsed.
void AddLevelRunnerOptions(engine::CommandLine& commandLine, LevelRunnerOptions& options)
{
    commandLine.AddString("--level", "LEVEL_ID",
                          "a developer's shortcut: start straight in this campaign level instead of the title "
                          "(script commands in any start: tap-tile, drag-tile, swap-home, solve, tap-button, wait-ready, "
                          "wait-screen, expect-screen, dump, crash, screenshot-tour DIR)",
                          &options.LevelId);
}

// An active popup's name wins over the screen beneath it, so wait-screen and expect-screen can
// name popups too. Empty when there is no screen manager or no screen is active.
std::string LevelRunner::CurrentScreenName()
{
    if (auto* popups = spectrel::ui::PopupManager::Instance())
        if (popups->IsPopupActive() && popups->CurrentPopup()) {
            return popups->CurrentPopup()->ScreenName();
        }
    auto* screens = spectrel::ui::ScreenManager::Instance();
    if (!screens) return "";
    // The last showing screen is the one on top.
    std::string showing;
    for (const spectrel::ui::BaseScreen* screen : screens->AllScreens)
        if (screen && screen->node()->activeInHierarchy()) showing = screen->ScreenName();
    return showing;
}

// True only if every condition holds at the same moment. It changes nothing and can be asked again
// each frame, which is how the waiting commands use it as their condition.
bool LevelRunner::IsReady()
{
    // The manager, board, input manager and playing screen must all exist before the checks below
    // can read them.
    auto* manager = GameManager::Instance();
    const menu::IGameScreen* screen = PlayingScreen();
    if (!manager || !screen || !manager->BoardInputManager || !manager->CurrentBoard) return false;
    auto* popups = spectrel::ui::PopupManager::Instance();
    auto* screens = spectrel::ui::ScreenManager::Instance();
    if (popups && popups->IsPopupActive()) return false;
    if (screens && screens->IsInputBlocked()) return false; // a transition or the menus' blocker
    if (!screen->IsSettled()) return false;
    if (!manager->BoardInputManager->InputEnabled) return false;
    // Every tile resting in its place: no swap is still moving.
    for (BoardTile* tile : manager->CurrentBoard->BoardTiles()) {
        // Locked and hidden tiles are not waited for.
        if (tile->IsLocked || tile->IsHidden()) continue;
        const engine::Vector3 at = tile->node()->localPosition();
        const engine::Vector3 place = tile->CurrentPositionOnBoard;
        // The tolerance of 0.001 absorbs rounding at the end of a movement. Only x and y are
        // compared, so a tile's depth does not matter.
        if (std::abs(at.x - place.x) > 1e-3f || std::abs(at.y - place.y) > 1e-3f) return false;
        // A tile whose collider is switched off cannot be hit by a touch, so a drag starting on it
        // would miss.
        if (tile->TileCollider && tile->TileCollider->Collider && !tile->TileCollider->Collider->IsEnabled())
            return false;
    }
    // An earlier touch must be over before the next one starts.
    if (manager->BoardInputManager->CurrentTouchState() != spectrel::game::TouchState::Waiting) return false;
    return true;
}

namespace {

// The music as the player hears it: the current channel's loudness (0 silent, 1 full) and the
// session's switches, so a random player can tell a silent menu from a muted one.
nlohmann::ordered_json MusicDump()
{
    using spectrel::audio::AudioManager;
    // Without an audio manager only these three keys are written; "clip" and "wants" are added
    // further down.
    nlohmann::ordered_json out = {{"playing", false}, {"volume", 0.0}, {"muted", false}};
    auto* audio = AudioManager::Instance();
    if (!audio) return out;
    // Either switch silences the music, so either one counts as muted.
    out["muted"] = audio->MusicMuted() || audio->SoundMuted();
    engine::AudioSource* source = audio->CurrentMusicAudioSource();
    // The lowest level stands when there is no mixer to ask.
    float decibels = AudioManager::musicChannelMinVolume;
    // Music has two channels, each with its own mixer parameter, and only the current one's level
    // is wanted.
    const char* channel = audio->CurrentMusicChannel() == AudioManager::Channel::A ? AudioManager::musicAVolumeMixerParam
                                                                                   : AudioManager::musicBVolumeMixerParam;
    if (audio->AudioMixer) audio->AudioMixer->GetFloat(channel, decibels);
    // Requiring a clip here is also what lets its name be read below.
    const bool playing = source && source->isPlaying() && audio->CurrentMusicClip();
    out["playing"] = playing;
    // Decibels to a linear factor: 0 dB gives 1, -20 dB gives 0.1 and -40 dB gives 0.01.
    out["volume"] = playing ? std::pow(10.0f, decibels / 20.0f) : 0.0f;
    // An empty JSON value becomes null, so the key is present even when nothing plays.
    out["clip"] = playing ? nlohmann::ordered_json(audio->CurrentMusicClip()->name) : nlohmann::ordered_json();
    // What the screens ask for, and the clip that is (none for a hush or nothing asked).
    using spectrel::ui::ScreenMusic;
    auto* screens = spectrel::ui::ScreenManager::Instance();
    // Without a screen manager this is a null screen and a default request, so "by" comes out as
    // null.
    const auto [by, music] = screens ? screens->WantedMusic() : std::pair<const spectrel::ui::BaseScreen*, ScreenMusic>{};
    // Indexed by the numeric value of ScreenMusic::Kind, so the names must follow the order of
    // that enum and a new kind needs its name here.
    static const char* const kinds[] = {"keep", "hush", "title", "track", "last"};
    std::shared_ptr<engine::AudioClip> clip;
    if (music.kind == ScreenMusic::Kind::Title) clip = audio->TitleMusic();
    // A track number outside the list leaves the clip empty: with five pieces, 4 is the last that
    // is looked up.
    if (music.kind == ScreenMusic::Kind::Track && music.track >= 0 && size_t(music.track) < audio->Music.size())
        clip = audio->Music[size_t(music.track)];
    if (music.kind == ScreenMusic::Kind::Last) clip = audio->LastMusicClip;
    out["wants"] = {{"kind", kinds[int(music.kind)]},
                    {"by", by ? nlohmann::ordered_json(by->ScreenName()) : nlohmann::ordered_json()},
                    {"clip", clip ? nlohmann::ordered_json(clip->name) : nlohmann::ordered_json()}};
    return out;
}

} // namespace

// Any of the managers may be absent, for instance before a level starts. Their keys then get a
// fallback value or are left out, so a reader must not count on "levelState", "xp" or
// "archivesOpened" being there. The ordered JSON type keeps the keys in the order they are set
// here.
nlohmann::ordered_json LevelRunner::Dump()
{
    nlohmann::ordered_json out;
    out["screen"] = CurrentScreenName();
    out["frame"] = engine::Time::frameCount;
    auto* manager = GameManager::Instance();
    auto* catalogue = data::DataManager::Instance();
    // Empty without a game manager; the catalogue is then asked for an empty id.
    const std::string id = manager ? manager->CurrentBoardKey : std::string();
    out["level"] = id;
    out["moves"] = manager ? manager->LevelState.Moves : 0;
    const data::Level* level = catalogue ? catalogue->GetLevel(id) : nullptr;
    // The catalogue's score comes first, then the one on the board itself for a level the
    // catalogue does not know, and -1 when there is neither.
    out["perfect"] = level ? level->PerfectScore : (manager && manager->CurrentBoard ? manager->CurrentBoard->PerfectScore : -1);
    out["secret"] = level && level->IsSecret;
    out["ready"] = IsReady();
    auto* screens = spectrel::ui::ScreenManager::Instance();
    out["busy"] = screens && screens->IsBusy(); // a screen change or animation holds the input
    out["notice"] = ui::SaveNoticeBanner::Showing();
    out["notices"] = ui::SaveNoticeBanner::Shown();
    if (manager) {
        // The state goes through the save code's own JSON form, so the dump shows it as that code
        // writes it. That code takes a whole table, hence the table of one entry, which is
        // unwrapped again below.
        spectrel::save::LevelStateTable table;
        table[id] = manager->LevelState;
        auto tree = nlohmann::ordered_json::parse(
            spectrel::save::LevelStateTableToBytes(table, spectrel::save::Encoding::Json));
        out["levelState"] = tree.contains(id) ? tree[id] : tree;
    }
    if (auto* sessions = session::SessionManager::Instance(); sessions && sessions->PlayerSession) {
        const auto& player = *sessions->PlayerSession;
        out["xp"] = player.Xp;
        out["openedClusters"] = player.OpenedClusters;
        out["openedPacks"] = player.OpenedPacks;
        nlohmann::ordered_json completed = nlohmann::ordered_json::array();
        // Completion is asked pack by pack, so the list follows the catalogue's order and stays
        // empty without a catalogue.
        if (catalogue)
            for (const auto& cluster : catalogue->GetClusters())
                for (const auto& pack : cluster->Packs)
                    if (sessions->IsPackComplete(pack)) completed.push_back(pack.Id);
        out["completedPacks"] = std::move(completed);
    }
    nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
    for (Node* node : ShowingTappable()) {
        const engine::Vector2 p = ElementWindowPoint(node);
        const engine::Rect r = node->GetComponent<engine::RectTransform>()->worldRect();
        // Here x and y are the centre, ready to be tapped, whereas the boards' x and y are the
        // top-left corner of their box.
        buttons.push_back({{"name", node->name}, {"x", p.x}, {"y", p.y}, {"w", r.width}, {"h", r.height}});
    }
    out["buttons"] = std::move(buttons);
    out["texts"] = ShowingTexts();
    out["boards"] = BoardsDump();
    nlohmann::ordered_json tiles = nlohmann::ordered_json::array();
    // No tile is filtered out, so locked and hidden ones are listed too. Their x and y are
    // centres, like the buttons'.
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
    // The keyboard play component sits on the game manager's own node; without it the focus is an
    // empty string.
    const auto* keys = manager ? manager->node()->GetComponent<spectrel::game::BoardKeyboardPlay>() : nullptr;
    out["focus"] = keys ? keys->FocusName() : std::string();
    out["buttonFocus"] = engine::KeyboardFocus::Current() ? engine::KeyboardFocus::Current()->FocusName() : std::string();
    out["framesDrawn"] = engine::Renderer::FramesDrawn();
    out["framesUnchanged"] = engine::Renderer::FramesUnchanged();
    out["framesSlept"] = engine::GameLoop::Current() ? engine::GameLoop::Current()->FramesSlept() : 0;
    out["writesOnFrame"] = engine::files::WritesOnFrameThread();
    // Archives opened during loading are subtracted: 10 opened in all and 8 of them while loading
    // gives 2. The key is missing until the application is ready, so a reader can tell "not yet"
    // from 0.
    if (auto* app = application::ApplicationManager::Instance(); app && app->IsReady)
        out["archivesOpened"] = engine::Archive::OpenedCount() - app->ArchivesOpenedLoading;
    out["progress"] = ProgressDump();
    out["daily"] = DailyDump();
    out["options"] = OptionsDump();
    out["music"] = MusicDump();
    out["audio"] = AudioDump();
    // The screens' own parts: the tutorial, the title, the level-complete screen, the daily
    // screens' cards and the options.
    DescribeScreens(out);
    return out;
}

// The handlers capture nothing and look up managers, tiles and buttons when they run, so the
// commands can be registered before any level exists. The list after each name gives the kinds of
// its arguments, which the handler reads by position.
void LevelRunner::RegisterCommands(Driver& driver)
{
    using A = Driver::Arg;
    driver.RegisterCommand("tap-tile", {A::Word}, [](Driver& d, const Driver::Args& a) {
        BoardTile* tile = TileNamed(a.Word(0));
        if (!tile) return Driver::Outcome::Exit(1, "tap-tile: no tile named " + a.Word(0));
        const engine::Vector2 p = TileWindowPoint(tile);
        return Ran(d.Tap(p.x, p.y));
    });
    driver.RegisterCommand("drag-tile", {A::Word, A::Word, A::Seconds}, [](Driver& d, const Driver::Args& a) {
        BoardTile* from = TileNamed(a.Word(0));
        BoardTile* to = TileNamed(a.Word(1));
        // Names the tile that is missing; when both are, the first is reported.
        if (!from || !to) return Driver::Outcome::Exit(1, "drag-tile: no tile named " + (from ? a.Word(1) : a.Word(0)));
        const engine::Vector2 p = TileWindowPoint(from), q = TileWindowPoint(to);
        return Ran(d.Drag(p.x, p.y, q.x, q.y, a.Number(2)));
    });
    driver.RegisterCommand("swap-home", {A::Seconds},
                           [](Driver& d, const Driver::Args& a) { return SwapHome(d, a.Number(0)); });
    // Plays swap-home until the board is solved.
    driver.RegisterCommand("solve", {A::Seconds}, [](Driver& d, const Driver::Args& a) {
        // Each accepted swap should bring at least one tile home, so the number left to place
        // shrinks. The pair is looked up again every round because a swap also moves the partner.
        while (NextHomeSwap().first) {
            // The tiles of the previous swap may still be moving. The wait comes before each drag
            // and not after the last, so a script that needs a settled board afterwards has to
            // wait for it.
            if (!d.RunUntil(LevelRunner::IsReady, 30)) return Driver::Outcome::Exit(1, "solve: the level stopped taking input");
            Driver::Outcome outcome = SwapHome(d, a.Number(0));
            // Without this a drag that made no move would be repeated for ever.
            if (outcome.kind != Driver::Outcome::Kind::Continue) return outcome;
        }
        return Driver::Outcome::Continue();
    });
    driver.RegisterCommand("tap-button", {A::Word}, [](Driver& d, const Driver::Args& a) {
        Node* node = FindActiveNamed(a.Word(0));
        if (!node) return Driver::Outcome::Exit(1, "tap-button: no button named " + a.Word(0) + " is showing");
        const engine::Vector2 p = ElementWindowPoint(node);
        return Ran(d.Tap(p.x, p.y));
    });
    driver.RegisterCommand("wait-ready", {A::Seconds}, [](Driver& d, const Driver::Args& a) {
        if (d.RunUntil(LevelRunner::IsReady, a.Number(0))) return Driver::Outcome::Continue();
        return Driver::Outcome::Exit(1, "wait-ready: the level was not playable within the time");
    });
    driver.RegisterCommand("wait-screen", {A::Word, A::Seconds}, [](Driver& d, const Driver::Args& a) {
        const std::string name = a.Word(0);
        // Compared afresh at each check, and a popup's name counts as well.
        if (d.RunUntil([name] { return LevelRunner::CurrentScreenName() == name; }, a.Number(1)))
            return Driver::Outcome::Continue();
        // Code 3 lets the caller tell a wrong screen from a command that could not run, which
        // gives 1.
        return Driver::Outcome::Exit(3, "wait-screen: " + name + " did not show; showing: " + CurrentScreenName());
    });
    driver.RegisterCommand("dump", {A::Word}, [](Driver&, const Driver::Args& a) {
        // "-": one line of JSON on standard output, for a driver reading as it goes.
        if (a.Word(0) == "-") {
            // Without an indent the JSON has no line breaks, and those inside strings are escaped,
            // so a reader can take one line as one dump.
            std::fputs((Dump().dump() + "\n").c_str(), stdout);
            std::fflush(stdout);
            return Driver::Outcome::Continue();
        }
        // Truncating means each dump replaces the last one at that path.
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
        // SIGKILL cannot be caught or ignored, so no handler gets to run. The exit below is a
        // fallback that also skips exit handlers; 137 is 128 plus signal number 9, the status a
        // shell reports for a killed process.
        std::raise(SIGKILL);
        std::_Exit(137);
    });
    RegisterProgressCommands(driver);
    driver.RegisterCommand("screenshot-tour", {A::Word},
                           [](Driver& d, const Driver::Args& a) { return ScreenshotTour(d, a.Word(0)); });
}

} // namespace vantor::debug

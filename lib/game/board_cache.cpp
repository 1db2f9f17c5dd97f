/*
 * Keeps the boards in play under string keys, from loading a definition file to destroying the
 * built board. LoadAndRegister awaits the loader for a definition and passes it to
 * CreateAndRegister, which has the factory build the board, puts it in its starting state and
 * records it through Register. Failures are reported as null or by a missing key, so callers of
 * the routine look the board up afterwards. Showing and hiding act on each board's
 * ParentContainer, and UnregisterAll releases the game manager's references before it destroys the
 * nodes.
 */
#include "lib/game/board_cache.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "lib/data/board_def_asset.h"
#include "lib/game/board.h"
#include "lib/game/board_factory.h"
#include "lib/game/board_input_manager.h"
#include "lib/game/game_manager.h"
#include "lib/utils/blank_text.h"

namespace spectrel::game {

using engine::Log;

using utils::IsBlank;

// Refuses an empty name, either kind of slash and any "..", even inside a name such as "a..b". An
// empty Folder means the current directory, so "x" is read from "./x.json". A file that fails to
// load gives null.
std::shared_ptr<data::BoardDef> BoardDefFileLoader::Load(const std::string& boardAssetName) const
{
    // An asset name is a name, never a path.
    if (boardAssetName.empty() || boardAssetName.find_first_of("/\\") != std::string::npos ||
        boardAssetName.find("..") != std::string::npos) {
        Log::Error("BoardDefFileLoader: refused board asset name " + boardAssetName);
        return nullptr;
    }
    auto def = data::BoardDefAsset::Load((Folder.empty() ? std::string(".") : Folder) + "/" + boardAssetName + ".json");
    return def ? std::make_shared<data::BoardDef>(std::move(*def)) : nullptr;
}

// The callback runs before the routine ends and receives null on failure. The name is taken by
// value so that the coroutine owns it.
engine::Routine BoardDefFileLoader::LoadBoardDef(std::string boardAssetName,
                                                 std::function<void(std::shared_ptr<data::BoardDef>)> callback)
{
    auto def = Load(boardAssetName);
    if (callback) callback(std::move(def));
    co_return;
}

Board* BoardCache::GetBoard(const std::string& key) const
{
    auto it = Boards.find(key);
    if (it == Boards.end()) {
        Log::Info("BoardCache. Couldn't find a board called " + key);
        return nullptr;
    }
    return it->second;
}

bool BoardCache::HasKey(const std::string& key) const { return Boards.contains(key); }

std::vector<Board*> BoardCache::GetBoards() const
{
    std::vector<Board*> out;
    for (const auto& [key, board] : Boards) out.push_back(board);
    return out;
}

// A refused board is not destroyed; it stays the caller's to dispose of.
Board* BoardCache::Register(const std::string& key, Board* board)
{
    if (IsBlank(key) || !board) return nullptr;
    if (Boards.contains(key)) {
        Log::Info("BoardCache.already has a board called " + key);
        return nullptr;
    }
    Boards.insert(key, board);
    return board;
}

// The arguments are held by value and shared pointer so that they outlive any wait;
// CreateAndRegister only borrows them as raw pointers.
engine::Routine BoardCache::LoadAndRegister(std::string key, std::string boardAssetName,
                                            std::shared_ptr<session::LevelState> levelState, bool isSecret,
                                            std::shared_ptr<data::Palette> forcedPalette)
{
    if (!Loader) {
        Log::Error("BoardCache.LoadAndRegister: no board loader for BoardDef " + boardAssetName);
        co_return;
    }
    std::shared_ptr<data::BoardDef> definition;
    // The callback writes into this routine's local, so a loader must call it before its own
    // routine ends; a later call would come after the check below.
    co_await Loader->LoadBoardDef(boardAssetName, [&definition](std::shared_ptr<data::BoardDef> def) {
        definition = std::move(def);
    });
    if (!definition) {
        Log::Error("BoardCache.LoadAndRegister: failed to load BoardDef " + boardAssetName);
        co_return;
    }
    CreateAndRegister(key, definition.get(), levelState.get(), isSecret, forcedPalette.get());
}

Board* BoardCache::CreateAndRegister(const std::string& key, const data::BoardDef* boardDef,
                                     const session::LevelState* levelState, bool isSecret,
                                     const data::Palette* forcedPalette)
{
    // Checked before building, so a duplicate key leaves the existing board alone and creates no
    // nodes.
    if (Boards.contains(key)) {
        Log::Info("BoardCache.already has a board called " + key);
        return nullptr;
    }
    BoardFactory* factory = BoardFactory::Instance();
    if (!factory) {
        Log::Error("BoardCache.CreateAndRegister: BoardFactory.Instance is null");
        return nullptr;
    }
    Board* board = factory->Create(boardDef, BoardContainer, forcedPalette);
    if (!board) return nullptr;
    if (levelState) {
        // A state that does not fit this board's tiles is ignored and the board keeps the
        // arrangement it was built with. Secret painting happens only when no state was applied;
        // with a fitting state, isSecret has no effect here.
        if (session::LevelState::IsArrangementOf(*levelState, board)) {
            board->ApplyLevelState(*levelState);
        } else if (isSecret) {
            board->PaintSecret(true);
        }
    } else if (isSecret) {
        board->PaintSecret(true);
    }
    if (!Register(key, board)) {
        // A blank key: nothing may keep a board nobody can find.
        if (board->ParentContainer) engine::Node::Destroy(board->ParentContainer);
        return nullptr;
    }
    return board;
}

void BoardCache::UnregisterAll()
{
    // The board being played may be one of these, and its screen may still show for a few frames:
    // nothing may reach a board once it is gone.
    if (auto* manager = GameManager::Instance())
        for (const auto& [key, board] : Boards) {
            if (!board) continue;
            if (manager->CurrentBoard == board) manager->CurrentBoard = nullptr;
            // Input is detached only if it is on a cached board; one attached elsewhere is left
            // alone.
            if (manager->BoardInputManager && manager->BoardInputManager->AttachedBoard() == board)
                manager->BoardInputManager->DetachBoard();
        }
    if (BoardContainer) {
        // This takes everything under the container, including nodes that were never registered.
        for (const auto& child : BoardContainer->children()) engine::Node::Destroy(child.get());
    } else {
        // Without a container the parents are roots of the scene.
        for (const auto& [key, board] : Boards)
            if (board && board->ParentContainer) engine::Node::Destroy(board->ParentContainer);
    }
    // Emptied last, because the loops above still read the board pointers from it.
    Boards.clear();
}

void BoardCache::ShowAll(bool visible)
{
    for (const auto& [key, board] : Boards)
        if (board && board->ParentContainer) board->ParentContainer->SetActive(visible);
}

// An unknown key leaves every board hidden.
void BoardCache::JustShow(const std::string& key)
{
    ShowAll(false);
    auto it = Boards.find(key);
    if (it != Boards.end() && it->second && it->second->ParentContainer) it->second->ParentContainer->SetActive(true);
}

} // namespace spectrel::game

#pragma once
// Owns every built board by key (the level id): loads definitions, builds, restores saved states.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ordered_map.h"
#include "engine/routine/routine.h"
#include "engine/scene/singleton_component.h"
#include "lib/data/board_def.h"
#include "lib/data/palette.h"
#include "lib/game/level_state.h"

namespace engine {
class Node;
}

namespace spectrel::game {

class Board;

// Where board definitions come from. The callback has run by the time the routine ends, with the
// definition or none.
class IBoardDefLoader {
public:
    virtual ~IBoardDefLoader() = default;
    virtual engine::Routine LoadBoardDef(std::string boardAssetName,
                                         std::function<void(std::shared_ptr<data::BoardDef>)> callback) = 0;
};

// Reads "<Folder>/<name>.json" in the asset form. Names that could leave the folder are refused.
class BoardDefFileLoader : public IBoardDefLoader {
public:
    explicit BoardDefFileLoader(std::string folder) : Folder(std::move(folder)) {}
    std::string Folder;
    engine::Routine LoadBoardDef(std::string boardAssetName,
                                 std::function<void(std::shared_ptr<data::BoardDef>)> callback) override;
    // The same, at once.
    std::shared_ptr<data::BoardDef> Load(const std::string& boardAssetName) const;
};

class BoardCache : public engine::SingletonComponent<BoardCache> {
public:
    engine::Node* BoardContainer = nullptr; // every board's parent container goes under it
    engine::OrderedMap<std::string, Board*> Boards;
    // Definitions come from here; without one, loading is refused (logged), never guessed from the
    // working folder.
    IBoardDefLoader* Loader = nullptr;

    Board* GetBoard(const std::string& key) const;
    bool HasKey(const std::string& key) const;
    std::vector<Board*> GetBoards() const;
    // None when the key is blank, the board missing or the key taken.
    Board* Register(const std::string& key, Board* board);
    // Loads the definition and builds it; wait on it.
    engine::Routine LoadAndRegister(std::string key, std::string boardAssetName,
                                    std::shared_ptr<session::LevelState> levelState, bool isSecret,
                                    std::shared_ptr<data::Palette> forcedPalette);
    // Builds, restores the state when it fits the board (else paints secret boards), registers.
    Board* CreateAndRegister(const std::string& key, const data::BoardDef* boardDef,
                             const session::LevelState* levelState, bool isSecret, const data::Palette* forcedPalette);
    // Destroys every board at the end of the frame and forgets them.
    void UnregisterAll();
    void ShowAll(bool visible);
    void JustShow(const std::string& key);
};

} // namespace spectrel::game

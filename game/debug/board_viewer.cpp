/*
 * Shows one board from a definition file without the game around it. AddBoardViewerOptions makes
 * the command line fill a BoardViewerOptions, and Build works from that: it loads the definition
 * and any state file, creates the camera, factory and cache, builds the board, applies the
 * arrangement and fits the board to the view. Each failure it detects yields null, so the caller
 * must test the result. Fitting comes near the end because it needs the camera's size and the
 * finished board.
 */
#include "game/debug/board_viewer.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/driver/command_line.h"
#include "engine/render/camera.h"
#include "engine/scene/node.h"
#include "lib/data/board_def_asset.h"
#include "lib/game/board.h"
#include "lib/game/board_cache.h"
#include "lib/game/board_factory.h"
#include "lib/game/board_tile.h"
#include "lib/save/level_state_table.h"
#include "lib/save/save_codec.h"

namespace vantor::debug {

using engine::Log;
using engine::Node;
using spectrel::game::Board;
using spectrel::session::LevelState;

namespace {

constexpr engine::Color Background{0.11f, 0.12f, 0.16f, 1};
constexpr size_t MaxStateFileBytes = size_t(1) << 20; // a level state of the largest board is a few KB

// Logs either failure, an unreadable file or text that is not a level state, and returns nothing;
// the decoder's exceptions stop here.
std::optional<LevelState> ReadStateFile(const std::string& path)
{
    std::string text, error;
    if (engine::files::ReadWholeFile(path, text, error, MaxStateFileBytes) != engine::files::ReadStatus::Ok) {
        Log::Error("BoardViewer: cannot open the state file " + path + (error.empty() ? "" : " (" + error + ")"));
        return std::nullopt;
    }
    try {
        return spectrel::save::LevelStateFromTree(spectrel::save::DecodeJson(text));
    } catch (const std::exception& e) {
        Log::Error("BoardViewer: the state file " + path + " is not a level state: " + e.what());
        return std::nullopt;
    }
}

} // namespace

void AddBoardViewerOptions(engine::CommandLine& commandLine, BoardViewerOptions& options)
{
    commandLine.AddString("--board", "FILE.json", "show this board definition instead of the game", &options.BoardFile);
    commandLine.Add("--state", "solved|shuffled|FILE", "arrangement of the board shown by --board (default solved)",
                    [&options](const std::string& value) -> std::optional<std::string> {
                        // Returned text is an error message, and nullopt means accepted. Words
                        // other than solved and shuffled pass here and are taken as a file name in
                        // Build.
                        if (value.empty()) return std::string("--state needs solved, shuffled or a file");
                        options.State = value;
                        return std::nullopt;
                    });
    commandLine.AddFlag("--secret", "show the board's movable tiles as a secret level's outlines", &options.Secret);
}

Board* BoardViewer::Build(const BoardViewerOptions& options, int screenWidth, int screenHeight)
{
    const auto def = spectrel::data::BoardDefAsset::Load(options.BoardFile);
    if (!def) return nullptr; // the reader has said why

    std::optional<LevelState> fileState;
    // Read before any node is created here, so a bad state file leaves no half-built viewer in the
    // scene.
    if (options.State != "solved" && options.State != "shuffled") {
        fileState = ReadStateFile(options.State);
        if (!fileState) return nullptr;
    }

    Node* cameraNode = Node::Create("Main Camera");
    cameraNode->SetLocalPosition({0, 0, -10});
    auto* camera = cameraNode->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 5;
    camera->backgroundColor = Background;
    engine::Camera::SetMain(camera);

    Node* managers = Node::Create("BoardViewer");
    managers->AddComponent<spectrel::game::BoardFactory>();
    auto* cache = managers->AddComponent<spectrel::game::BoardCache>();
    cache->BoardContainer = Node::Create("BoardContainer");

    Board* board = cache->CreateAndRegister(def->name, &*def, nullptr, false, nullptr);
    if (!board) {
        Log::Error("BoardViewer: the board " + options.BoardFile + " could not be built");
        return nullptr;
    }
    // With "solved" neither branch runs, and the board stays as the cache built it.
    if (fileState) {
        // Checked before it is applied, since a well-formed state can still belong to another
        // board.
        if (!LevelState::IsArrangementOf(*fileState, board)) {
            Log::Error("BoardViewer: the state file " + options.State + " does not fit the board");
            Node::DestroyImmediate(cache->BoardContainer);
            return nullptr;
        }
        board->ApplyLevelState(*fileState);
    } else if (options.State == "shuffled") {
        board->ApplyLevelState(board->CreateShuffledState());
    }
    if (options.Secret) board->PaintSecret(true);

    // Fit into the camera's view less a margin, and draw outlines a hairline wide at that scale.
    const float height = 2 * camera->orthographicSize;
    // On a 1600 by 800 screen, height is 10, width is 20 and pixel is 0.0125, which makes the
    // outlines 0.01875 wide. The lower limit of 1 keeps a screen height of zero from dividing by
    // zero.
    const float width = height * float(std::max(screenWidth, 1)) / float(std::max(screenHeight, 1));
    // Taken from the shorter side and used on all four edges, so the border is equally wide all
    // round.
    const float margin = Margin * std::min(width, height);
    board->FitInsideRect(engine::Rect(-width / 2 + margin, -height / 2 + margin, width - 2 * margin, height - 2 * margin),
                         true);
    const float pixel = height / float(std::max(screenHeight, 1));
    board->SetOutlineWidthInWorldUnits(1.5f * pixel); // widths are world units, not scaled with the board
    board->EnableBoardTileColliders(true);
    Log::Info("BoardViewer: showing " + def->name + " (" + std::to_string(board->BoardTiles().size()) + " tiles)");
    return board;
}

} // namespace vantor::debug

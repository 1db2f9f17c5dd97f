#pragma once
// Shows one board definition file on its own: built, fitted to the screen, in a chosen state.
#include <string>

namespace engine {
class Camera;
class CommandLine;
} // namespace engine

namespace spectrel::game {
class Board;
}

namespace vantor::debug {

struct BoardViewerOptions {
    std::string BoardFile;          // --board: a definition file in the asset form
    std::string State = "solved";   // --state: solved, shuffled, or a level-state JSON file
    bool Secret = false;            // --secret: movable tiles as grey outlines
};

// Registers --board, --state and --secret.
void AddBoardViewerOptions(engine::CommandLine& commandLine, BoardViewerOptions& options);

class BoardViewer {
public:
    // Builds the viewer in the current scene (camera, factory, cache, the board fitted to a
    // screen of the given size). None, with one logged error, when the file or the state is unusable.
    static spectrel::game::Board* Build(const BoardViewerOptions& options, int screenWidth, int screenHeight);

    // Share of the screen's shorter side left free around the board.
    static constexpr float Margin = 0.05f;
};

} // namespace vantor::debug

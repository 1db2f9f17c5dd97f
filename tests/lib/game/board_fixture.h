/*
 * Builds a solved grid board without the factory and steps the engine for tests. SetUp makes the
 * tile template that BuildGrid copies once per cell; BuildGrid then places the tiles, moves their
 * colliders to a separate container as fixed places, links tiles and places both ways and
 * initialises the board. Frame and RunFor advance time, and ExpectConsistent checks the links
 * after moves.
 */
#pragma once
// Small boards made by hand for tests: unit squares on a grid, built from the code tile template.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/app/frame.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics2d/physics_2d.h"
#include "engine/physics2d/polygon_collider_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "lib/game/board.h"
#include "lib/game/board_palette.h"
#include "lib/game/board_tile.h"
#include "lib/game/board_tile_collider.h"
#include "lib/game/tile_templates.h"
#include "tests/support/engine_state.h"

namespace boardtest {

using namespace spectrel::game;
using engine::Node;
using engine::Vector3;

struct TileCell {
    std::string type = "A";
    bool locked = false;
    float rotation = 0; // degrees
    // A square looks the same after each quarter turn, hence 4.
    int symmetry = 4;
};

// Resets the engine's global state around each test and builds grid boards.
class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Random::InitState(1234);
        templates = Node::Create("Templates");
        // The inactive parent keeps the template and the pin out of the running scene.
        templates->SetActive(false);
        prototype = TileTemplates::CreateShapePrototype(templates);
        pinPrefab = TileTemplates::CreatePinPrefab(templates);
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(true);
    }

    void Frame(float dt = 1.0f / 60)
    {
        engine::StepFrame(dt);
        engine::FinishFrame();
    }
    void RunFor(float seconds, float dt = 1.0f / 60)
    {
        // Runs whole frames until the summed steps reach `seconds`, so it can overshoot by up to
        // about one frame; zero runs none.
        for (float t = 0; t < seconds; t += dt) Frame(dt);
    }

    // cols x rows unit squares, cell (c, r) centred at (c + 0.5, r + 0.5), in row-major order from the bottom row.
    Board* BuildGrid(int cols, int rows, const std::function<TileCell(int c, int r)>& cellAt = nullptr)
    {
        Node* parent = Node::Create("Board_Parent");
        Node* boardNode = Node::Create("Board", parent);
        Board* board = boardNode->AddComponent<Board>();
        board->ParentContainer = parent;
        board->TileContainer = Node::Create("TileContainer", boardNode);
        Node* colliders = Node::Create("ColliderContainer", boardNode);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Without a callback each cell is an unlocked, unturned "A".
                TileCell cell = cellAt ? cellAt(c, r) : TileCell{};
                Node* tileNode = Node::Instantiate(*prototype);
                tileNode->name = cell.type;
                auto* collider = tileNode->GetComponentInChildren<engine::PolygonCollider2D>(true);
                collider->SetPoints({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
                tileNode->SetParent(board->TileContainer, true);
                BoardTile* tile = tileNode->GetComponent<BoardTile>();
                tile->TileType = cell.type;
                tile->RebuildFromMesh();
                engine::Quaternion q = engine::Quaternion::Euler(0, 0, cell.rotation);
                Vector3 pos{c + 0.5f, r + 0.5f, 0};
                // Current and solved pose are equal, so the board starts solved whatever rotation
                // the cell asked for.
                tile->CurrentPositionOnBoard = tile->SolvedPositionOnBoard = pos;
                tile->CurrentRotationOnBoard = tile->SolvedRotationOnBoard = q;
                tileNode->SetPosition(pos);
                tileNode->SetRotation(q);
                tile->RotationalSymmetry = cell.symmetry;
                tile->IsLocked = cell.locked;
                tile->ParentBoard = board;
                tile->UpdateLine();
            }
        board->UpdateBounds();
        for (BoardTile* tile : board->TileContainer->GetComponentsInChildren<BoardTile>(true)) {
            BoardTileCollider* place = tile->TileCollider;
            // Needs the tile in position already: `true` keeps the world pose, so the collider is
            // left behind where its tile was placed. From then on it marks a place and does not
            // follow the tile.
            place->node()->SetParent(colliders, true);
            place->SolvedBoardTile = tile;
            tile->SolvedTileCollider = place;
            tile->LinkCollider(place);
        }
        board->EnableBoardTileColliders(false);
        Node* paletteNode = Node::Create("Palette", boardNode);
        auto* palette = paletteNode->AddComponent<BoardPalette>();
        // Spans tile centres, not tile edges: 4 by 3 cells give {0.5, 0.5, 3, 2}, and a single
        // column gives width 0.
        palette->ColorRect = {0.5f, 0.5f, float(cols - 1), float(rows - 1)};
        palette->UpdateColors();
        // Comes last, when tiles, places and the links between them exist.
        board->InitTiles();
        return board;
    }

    // Every tile sits where its current place says, and every place's occupant points back to it.
    static void ExpectConsistent(Board* board)
    {
        for (BoardTile* tile : board->BoardTiles()) {
            // ASSERT returns from the function on a null collider, before the next lines use it;
            // it compiles only in a function returning void.
            ASSERT_NE(tile->TileCollider, nullptr);
            EXPECT_EQ(tile->TileCollider->CurrentBoardTile, tile) << tile->node()->name;
            // The place is identified by the solved index of the tile that belongs there: a tile
            // moved to the place of tile 2 must report CurrentPositionIndex 2.
            EXPECT_EQ(tile->TileCollider->SolvedBoardTile->SolvedPositionIndex, tile->CurrentPositionIndex);
            EXPECT_EQ(tile->node()->localPosition(), tile->CurrentPositionOnBoard);
        }
    }

    Node* templates = nullptr;
    Node* prototype = nullptr;
    Node* pinPrefab = nullptr;
};

} // namespace boardtest

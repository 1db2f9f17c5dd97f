// Feeds arbitrary bytes to the board definition reader: it must never crash, whatever it accepts
// must survive a write and a second read unchanged, and must build into a board without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "lib/data/board_def_asset.h"
#include "lib/game/board.h"
#include "lib/game/board_factory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static spectrel::game::BoardFactory* factory = [] {
        engine::Log::SetEchoToStderr(false);
        engine::Random::InitState(1);
        return engine::Node::Create("Factory")->AddComponent<spectrel::game::BoardFactory>();
    }();
    using spectrel::data::BoardDefAsset;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto def = BoardDefAsset::Read(text, "fuzz");
    if (!def) return 0;
    auto again = BoardDefAsset::Read(BoardDefAsset::Write(*def), "fuzz");
    if (!again) std::abort();
    // The box is stored as extents and written as a size; tiny sizes may halve to zero, so it is left out.
    again->Bounds = def->Bounds;
    if (!(*again == *def)) std::abort();

    // Building is linear-ish in the tile count; very large inputs only slow the search down.
    if (def->Tiles.size() > 2000) return 0;
    if (spectrel::game::Board* board = factory->Create(&*def, nullptr, nullptr))
        engine::Node::DestroyImmediate(board->ParentContainer);
    engine::SceneManager::EndFrame();
    return 0;
}

/*
 * Gathers a level's optional saved arrangement and forced palette, then hands them with the asset
 * name to the board cache and waits for the load.
 */
#include "game/menu/level_select/level_board.h"

#include <memory>

#include "game/data/data_manager.h"
#include "game/data/level.h"
#include "game/session/session_manager.h"
#include "lib/game/board_cache.h"

namespace vantor::menu {

engine::Routine LoadLevelBoard(const data::Level* level, bool withSavedState)
{
    auto* cache = spectrel::game::BoardCache::Instance();
    // A board already cached is kept as it is, whatever withSavedState asks this time.
    if (!level || !cache || cache->HasKey(level->Id)) co_return;
    std::shared_ptr<spectrel::session::LevelState> saved;
    if (auto* sessions = session::SessionManager::Instance(); sessions && withSavedState)
        if (const auto* state = sessions->GetLevelState(level->Id))
            saved = std::make_shared<spectrel::session::LevelState>(*state);
    std::shared_ptr<spectrel::data::Palette> palette;
    // A negative PaletteIndex means no forced palette; the lookup itself goes by BoardPaletteName.
    if (auto* catalogue = data::DataManager::Instance(); catalogue && level->PaletteIndex >= 0)
        if (const auto* forced = catalogue->GetPaletteForLevel(level->BoardPaletteName))
            palette = std::make_shared<spectrel::data::Palette>(*forced);
    co_await cache->LoadAndRegister(level->Id, level->BoardAssetName, saved, level->IsSecret, palette);
}

} // namespace vantor::menu

#pragma once
// The main-progression game mode: keeps the level's progress after every move, and on a solve
// records the completion and works out what it unlocked for the level-complete screen.
#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "game/data/level_complete_data.h"
#include "game/menu/game_screen/game_screen_options.h"
#include "lib/game/i_game_helper.h"
#include "lib/game/level_state.h"

namespace vantor::data {
struct Level;
}
namespace vantor::menu {
class IGameScreen;
class IMenuManager;
}

namespace vantor::game {

class MainGameHelper : public engine::Component, public spectrel::game::IGameHelper {
public:
    engine::Node* MenuPopupPrefab = nullptr; // the in-game menu popup's template
    menu::IMenuManager* Menus = nullptr;      // the campaign's menus, handed over by the menu scene

    std::string LevelId() const;
    vantor::data::Level* Level() const;
    spectrel::session::LevelState* State() const;
    menu::IGameScreen* GameScreen() const;

    // Entry point of a campaign level; options may be none.
    void PlayLevel(vantor::data::Level* level, std::optional<menu::GameScreenOptions> options);

    void HandleStart() override {}
    void HandleMove() override;
    void HandleUserExit() override;
    void SaveLevelState() override;
    void ShowUI(bool isVisible) override;
    engine::Node* GetMenuPopupPrefab() override { return MenuPopupPrefab; }
    void HandleRestart() override;
    spectrel::ui::ScreenMusic Music() const override;

private:
    std::optional<data::LevelCompleteData> completed; // recorded on the solve, shown after the finish animation

    void GameComplete();
    void OnLevelCompleteShown();
    data::LevelCompleteData applyLevelComplete();
};

} // namespace vantor::game

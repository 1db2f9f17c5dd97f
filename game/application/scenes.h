#pragma once
// The game's two scenes: the bootstrap scene that starts everything, and the menu scene the loading
// sequence switches to.
#include <memory>

namespace spectrel::settings {
class GameConfig;
}

namespace vantor::application {

enum class SceneId { Bootstrap = 0, Menu = 1 };

// The settings of every platform build.
std::shared_ptr<spectrel::settings::GameConfig> MakeGameConfig();

// Main, the application manager, the loading widget and every manager the loading sequence needs
// before the menu scene exists, all kept across the switch.
void BuildBootstrapScene();
// The menu camera, the board and game managers, the menu canvas with its screens and the safe area.
void BuildMenuScene();

// Registers both scenes with the scene manager under their build indices.
void RegisterScenes();

} // namespace vantor::application

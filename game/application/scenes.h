#pragma once
// The game's two scenes: the bootstrap scene that starts everything, and the menu scene the loading
// sequence switches to.
#include <memory>
#include <string>

#include "lib/scores/scores_settings.h"

namespace engine {
class CommandLine;
}

namespace spectrel::settings {
class GameConfig;
}

namespace vantor::application {

enum class SceneId { Bootstrap = 0, Menu = 1 };

// What the command line changes in a normal start of the game.
struct BootOptions {
    std::string CloudDir; // desktop: keep the cloud copy in this (synced) folder; empty: device only
    spectrel::scores::ScoresSettings Scores; // what the command line sets; the settings store fills the rest
    std::string LevelId;  // a developer's shortcut: start straight in this level instead of the title
};

// Registers --cloud-dir DIR, --now ISO8601 and the scores server's --scores-url, --scores-ca, --scores-app-key,
// --scores-access-key.
void AddBootOptions(engine::CommandLine& commandLine, BootOptions& options);

// The settings of every platform build, with the boot options applied to the desktop ones.
std::shared_ptr<spectrel::settings::GameConfig> MakeGameConfig(const BootOptions& options = {});

// Main, the application manager, the loading widget and every manager the loading sequence needs
// before the menu scene exists, all kept across the switch.
void BuildBootstrapScene();
// The menu camera, the board and game managers, the menu canvas with its screens and the safe area.
void BuildMenuScene();

// Registers both scenes with the scene manager under their build indices.
void RegisterScenes(const BootOptions& options = {});

} // namespace vantor::application

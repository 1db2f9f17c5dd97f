#pragma once
// Shown after a level that unlocked a cluster: the cluster alone, with visit and ignore.
#include <functional>

#include "game/data/level_complete_data.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class Label;
class Node;
} // namespace engine

namespace vantor::menu {

class ClusterView;

class ClusterUnlockedScreen : public spectrel::ui::BaseScreen {
public:
    menu::ClusterView* ClusterView = nullptr;
    engine::Button* VisitButton = nullptr;
    engine::Button* IgnoreButton = nullptr;
    engine::Label* Title = nullptr;

    void Init(data::LevelCompleteData levelCompleteData);
    void OnClickVisit();
    void OnClickIgnore();
    // Wired by the menus: the map with the cluster's opening, or back to where the player was.
    std::function<void(data::LevelCompleteData)> VisitAction, IgnoreAction;

    static ClusterUnlockedScreen* Build(engine::Node* parent);

private:
    data::LevelCompleteData levelCompleteData;
};

} // namespace vantor::menu

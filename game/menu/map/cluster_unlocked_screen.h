#pragma once
// Shown after a level that unlocked a cluster: the cluster alone, with visit and ignore.
#include <functional>

#include "game/data/level_complete_data.h"
#include "game/menu/map/map_types.h"
#include "lib/ui/base_screen.h"

namespace vantor::menu {

class ClusterView;

class ClusterUnlockedScreen : public spectrel::ui::BaseScreen {
public:
    void Init(data::LevelCompleteData levelCompleteData);
    void OnClickVisit();
    void OnClickIgnore();
    // Wired by the menus: the map with the cluster's opening, or back to where the player was.
    std::function<void(data::LevelCompleteData)> VisitAction, IgnoreAction;

    static ClusterUnlockedScreen* Build(engine::Node* parent);

private:
    menu::ClusterView* clusterView = nullptr;
    data::LevelCompleteData levelCompleteData;
};

} // namespace vantor::menu

#pragma once
// The cluster map screen: the map, taps on packs and locked clusters, the unlock animations and the
// cut-scene of a newly opened cluster.
#include <functional>

#include "engine/routine/routine.h"
#include "game/menu/map/map_types.h"
#include "lib/ui/base_screen.h"
#include "lib/ui/input_block.h"

namespace vantor::menu {

class ClusterCutscene;
class ClusterView;

class PackSelectScreen : public spectrel::ui::BaseScreen {
public:
    void Init(data::Pack* packToShow);
    // The map takes input.
    void Ready();
    void MapInputOff();
    // Before the map is revealed: the pack about to complete, the boss about to show and the
    // cluster about to open are drawn as they were (each may be none).
    void PrepareUnlockAnimations(data::Pack* completed, data::Cluster* boss, data::Cluster* opening);
    engine::Routine ScrollToCluster(data::Cluster* cluster);
    // A tap on a pack icon or a locked cluster while the map takes input.
    void ClickPack(data::Pack* pack);
    void ClickCluster(data::Cluster* cluster);
    // The locked cluster's notice.
    void ClickLockedCluster(data::Cluster* cluster);
    // Wired by the menus: where a tapped pack or cluster leads.
    std::function<void(data::Pack*)> PackAction;
    std::function<void(data::Cluster*)> ClusterAction;
    engine::Routine ShowPackCompletedAnimation(data::Pack* pack);
    engine::Routine ShowBossRevealAnimation(data::Cluster* cluster);
    engine::Routine ShowClusterOpenAnimation(data::Cluster* cluster);
    void OnCutsceneNext();
    void DestroyContent();
    bool IsCutsceneActive() const;
    void Hide() override;
    bool IsBusy() const override;
    bool HandleBack() override;
    spectrel::ui::ScreenMusic Music() const override;

    static PackSelectScreen* Build(engine::Node* parent);

private:
    spectrel::ui::InputBlock* Blocker() const;
    engine::Routine EndCutscene();
    void ShowHeaderBack(bool shown);

    menu::ClusterView* clusterView = nullptr;
    ClusterCutscene* cutscene = nullptr;
    engine::Node* inputBlocker = nullptr;
    data::Cluster* CutsceneCluster = nullptr; // the cluster of the last cut-scene
    bool hushed = false; // from the unlock animations' preparation until the map is ready again
};

} // namespace vantor::menu

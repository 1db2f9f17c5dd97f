#pragma once
// The cluster map screen: the map, taps on packs and locked clusters, the unlock animations and the
// cut-scene of a newly opened cluster.
#include <functional>

#include "engine/routine/routine.h"
#include "lib/ui/base_screen.h"
#include "lib/ui/input_block.h"

namespace engine {
class Button;
class CanvasGroup;
class Label;
class Node;
class RectTransform;
} // namespace engine

namespace vantor::data {
struct Cluster;
struct Pack;
} // namespace vantor::data

namespace vantor::menu {

class ClusterView;

// The bars, flavour text and next button played over the map when a cluster opens.
class ClusterCutscene : public engine::Component {
public:
    engine::RectTransform* TopBar = nullptr;
    engine::RectTransform* BottomBar = nullptr;
    engine::Label* Text = nullptr;
    engine::Node* NextButton = nullptr;
    engine::Node* InputBlocker = nullptr;
    data::Cluster* currentCluster = nullptr;

    void ResetState();
    engine::Routine Show(data::Cluster* cluster);
    void ShowNextButton();
    engine::Routine Hide(ClusterView* clusterView);
    // The next button shows: the cut-scene waits for the player.
    bool IsWaitingForNext() const;

private:
    spectrel::ui::InputBlock* Blocker() const;
    spectrel::ui::InputBlock::Token showHold; // from Show until the next button shows
};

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

    menu::ClusterView* ClusterView = nullptr;
    ClusterCutscene* Cutscene = nullptr;
    engine::Node* InputBlocker = nullptr;
    data::Cluster* CutsceneCluster = nullptr; // the cluster of the last cut-scene
    bool hushed = false; // from the unlock animations' preparation until the map is ready again
};

} // namespace vantor::menu

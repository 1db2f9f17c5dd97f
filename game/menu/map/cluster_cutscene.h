#pragma once
// The bars, flavour text and next button played over the map when a cluster opens.
#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/menu/map/map_types.h"
#include "lib/ui/input_block.h"

namespace vantor::menu {

class ClusterView;

class ClusterCutscene : public engine::Component {
public:
    // The cut-scene over the whole of `parent`, hidden; its next button runs `onNext`.
    static ClusterCutscene* Build(engine::Node* parent, std::function<void()> onNext);

    void ResetState();
    engine::Routine Show(data::Cluster* cluster);
    void ShowNextButton();
    engine::Routine Hide(ClusterView* clusterView);
    // The next button shows: the cut-scene waits for the player.
    bool IsWaitingForNext() const;

protected:
    void LateUpdate() override;

private:
    spectrel::ui::InputBlock* Blocker() const;
    // Bars above and below the map in portrait; in landscape curtains at its sides, so the cluster
    // keeps the window's full height.
    void Lay();

    engine::RectTransform* topBar = nullptr;
    engine::RectTransform* bottomBar = nullptr;
    engine::Label* text = nullptr;
    engine::Vector2 topOut, bottomOut; // where the bars wait off the map
    bool laidSideways = false;
    float laidWidth = 0;
    engine::Node* nextButton = nullptr;
    engine::Node* inputBlocker = nullptr;
    data::Cluster* currentCluster = nullptr;
    spectrel::ui::InputBlock::Token showHold; // from Show until the next button shows
};

} // namespace vantor::menu

#pragma once
// One pack on a cluster's ring: its icon, a ring filled by the share of levels solved and a "c/n"
// label, coloured by what the player may do with it.
#include <functional>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/tween/sequence.h"
#include "game/menu/map/map_types.h"

namespace vantor::menu {

class PackIcon : public engine::Component {
public:
    // The icon of `pack` under a cluster's node, named after the pack; `onTap` runs when a tap
    // reaches an icon that can be opened.
    static PackIcon* Build(engine::Node* parent, data::Pack* pack, ClusterState clusterState,
                           std::function<void(PackIcon*)> onTap);

    data::Pack* Pack() const { return pack; }
    PackIconState State() const { return state; }
    float ProgressCutoff() const { return progressCutoff; } // 1 - solved / levels
    bool RingShown() const;
    // A touch on the icon reaches it (otherwise it falls through to the cluster under it).
    bool TakesTaps() const;
    // False for a boss pack whose cluster's other packs are not all complete.
    bool CanBeOpened() const;

    // Draws the icon in another state until its next animation.
    void ShowAs(PackIconState shown, bool tappable);
    // The icon as it was before its last level: open, the ring nearly full.
    void PrepareForCompleteAnimation();
    void DoPulse(bool continuous);
    void CancelPulse();
    engine::Routine RevealAnimation();
    engine::Routine CompleteAnimation();

private:
    void Init(ClusterState clusterState);
    void ApplyColors();

    data::Pack* pack = nullptr;
    PackIconState state = PackIconState::Open;
    bool tappable = true;
    float progressCutoff = 1;
    engine::Image* icon = nullptr;
    engine::Image* ring = nullptr; // radial fill: the share of levels solved
    engine::Image* ringBack = nullptr;
    engine::Label* progress = nullptr;
    engine::Button* button = nullptr;
    engine::Sequence pulse;
};

} // namespace vantor::menu

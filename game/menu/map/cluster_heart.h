#pragma once
// The heart over a cluster the player has not opened: the experience it needs, quiet while locked,
// in the accent and pulsing once the player has enough to open it.
#include <string>

#include "engine/scene/component.h"
#include "engine/tween/sequence.h"
#include "game/menu/map/map_types.h"

namespace vantor::menu {

class ClusterXpWidget : public engine::Component {
public:
    // The heart under a cluster's node, hidden until Init.
    static ClusterXpWidget* Build(engine::Node* parent);

    void Init(data::Cluster* cluster, bool isPendingOpen);
    void CancelPulse(bool immediately);
    void FadeOut();
    // The number the heart shows.
    const std::string& Text() const;

private:
    engine::Image* heart = nullptr;
    engine::Label* label = nullptr;
    engine::Image* pulseImage = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::Sequence pulse;
};

} // namespace vantor::menu

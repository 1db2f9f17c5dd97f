#pragma once
// One cluster on the map: its picture, its pack icons on a ring around the boss at the centre, and
// while it is not open the area that answers taps and the heart with the experience it needs.
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/menu/map/map_types.h"

namespace vantor::menu {

class ClusterXpWidget;
class PackIcon;

class ClusterGraphic : public engine::Component {
public:
    // Where the map sends taps: an icon that can be opened, and a locked cluster's area.
    struct Taps {
        std::function<void(PackIcon*)> Pack;
        std::function<void(data::Cluster*)> LockedCluster;
    };

    // The graphic of `cluster` under `parent`, named after the cluster id, `size` across, its
    // normal icons on a ring of `radius`.
    static ClusterGraphic* Build(engine::Node* parent, data::Cluster* cluster, ClusterState state, engine::Vector2 size,
                                 float radius, const Taps& taps);
    // The ring place of normal icon i of n; boss icons stay at the centre.
    static engine::Vector2 RingPosition(int i, int normalCount, int clusterIndex, float radius);

    data::Cluster* Cluster() const { return cluster; }
    ClusterState State() const { return state; }
    const std::vector<PackIcon*>& PackIcons() const { return packIcons; }
    const std::vector<PackIcon*>& NormalPackIcons() const { return normalPackIcons; }
    const std::vector<PackIcon*>& BossPackIcons() const { return bossPackIcons; }
    // A button named after the cluster id, over the whole cluster while it is not open.
    engine::Node& LockedHitArea() const { return *lockedHitArea; }
    ClusterXpWidget& XpWidget() const { return *xpWidget; }

    void PrepareForClusterOpenAnimation();
    void PrepareForClusterCompleteAnimation();
    void PrepareForBossRevealAnimation();
    engine::Routine CreateClusterOpenAnimation();
    engine::Routine CreateClusterCompleteAnimation();
    void OnClickLockCluster();

private:
    void Init(float radius, const Taps& taps);

    data::Cluster* cluster = nullptr;
    ClusterState state = ClusterState::Locked;
    engine::Image* picture = nullptr;
    std::vector<PackIcon*> packIcons, normalPackIcons, bossPackIcons;
    engine::Node* lockedHitArea = nullptr;
    ClusterXpWidget* xpWidget = nullptr;
    std::function<void(data::Cluster*)> onLockedTap;
};

} // namespace vantor::menu

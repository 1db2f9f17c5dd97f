#pragma once
// The cluster map: every cluster of the campaign in campaign order, upwards in a portrait window
// and side by side, larger, in a landscape one; scrolled by drag and wheel.
#include <functional>
#include <map>
#include <string>

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/menu/map/map_types.h"

namespace vantor::menu {

class ClusterGraphic;
class ClusterViewInputManager;
class PackIcon;

class ClusterView : public engine::Component {
public:
    // What the map does with taps: the screen's answers to a pack and to a cluster not yet open.
    struct Actions {
        std::function<void(data::Pack*)> Pack;
        std::function<void(data::Cluster*)> LockedCluster;
    };
    // How the map uses a landscape window: a column as in portrait (a single cluster between a
    // title and buttons), or clusters side by side under a header this tall.
    struct Shape {
        bool Sideways = false;
        float HeaderHeight = 0;
    };

    engine::Vector2 ClusterGuide{900, 900};
    float ClusterMargin = 260;
    // Centre to centre on a ring: an icon, its progress ring and its "c/n" label, with air between.
    static constexpr float PackSpacing = 190;
    // The largest the map grows in landscape.
    static constexpr float LandscapeZoom = 1.4f;
    // The ring's radius for a cluster of this many normal packs: the guide's, or larger so that
    // neighbouring icons keep PackSpacing apart (a 16-pack cluster needs about 480 units).
    float RingRadiusFor(int normalCount) const;
    // How far a cluster's icons and labels reach from its centre.
    float ReachFor(int normalCount) const;

    void ShowScrollView(data::Pack* packToShow);
    // One cluster alone at the centre (the cluster-unlocked screen).
    ClusterGraphic* ShowCluster(data::Cluster* cluster, ClusterState state);
    ClusterGraphic* FindCluster(const data::Cluster* cluster) const;
    PackIcon* FindPackIcon(const data::Pack* pack) const;
    const std::map<std::string, ClusterGraphic*>& ClusterGraphics() const { return graphics; }
    const std::map<std::string, float>& ClusterPositions() const { return positions; }
    ClusterViewInputManager& Input() const { return *input; }
    // Drags, the wheel and taps on packs and clusters.
    void SetInputEnabled(bool on);
    // The map runs sideways now (a landscape window, on a map that may).
    bool Sideways() const;

    void PreparePackForCompleteAnimation(data::Pack* pack);
    engine::Routine ScrollToCluster(data::Cluster* cluster);
    void GotoCluster(const std::string& id);
    void DestroyContent();
    engine::Routine ShowPackCompleteAnimation(data::Pack* pack);
    engine::Routine ShowClusterCompleteAnimation(data::Pack* pack);
    engine::Routine ShowBossRevealAnimation(data::Cluster* cluster);
    engine::Routine ShowClusterOpenAnimation(data::Cluster* cluster);
    engine::Routine ShowPacksPulseAfterClusterOpenAnimation(data::Cluster* cluster);

    // The state the map shows for a cluster, from the session.
    static ClusterState StateOf(const data::Cluster& cluster);

    // Builds the map under parent (a stretched node): the moving content and its input.
    static ClusterView* Build(engine::Node* parent, Actions actions, Shape shape);

protected:
    void LateUpdate() override;

private:
    ClusterGraphic* MakeGraphic(data::Cluster* cluster, ClusterState state);
    // Puts the clusters on the line for the window's shape, keeping the view where it was.
    void Lay();

    engine::Node* clusterContainer = nullptr;
    ClusterViewInputManager* input = nullptr;
    Actions actions;
    Shape shape;
    bool laidSideways = false;
    engine::Vector2 laidFor;
    std::map<std::string, ClusterGraphic*> graphics;
    std::map<std::string, float> positions;
};

} // namespace vantor::menu

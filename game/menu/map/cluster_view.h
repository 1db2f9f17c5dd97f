#pragma once
// The cluster map: every cluster of the campaign stacked upwards in campaign order, each a picture
// with its pack icons on a ring, locks and experience widgets, scrolled by drag and wheel.
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/tween/sequence.h"
#include "engine/ui/event_system.h"

namespace engine {
class Button;
class Image;
class Label;
class Node;
class RectTransform;
} // namespace engine

namespace vantor::data {
struct Cluster;
struct Pack;
} // namespace vantor::data

namespace vantor::menu {

enum class ClusterState { Locked, PendingOpen, Open, NormalComplete, BossComplete };
enum class PackIconState { Open, Locked, ClusterPendingOpen, PackPendingOpen, Complete };

class PackIcon : public engine::Component {
public:
    data::Pack* Pack = nullptr;
    PackIconState State = PackIconState::Open;
    bool Tappable = true;
    engine::Image* Icon = nullptr;
    engine::Image* Ring = nullptr;     // radial fill: the share of levels solved
    engine::Image* RingBack = nullptr;
    engine::Label* Progress = nullptr;
    engine::Button* Button = nullptr;
    float ProgressCutoff = 1; // 1 - solved / levels

    void Init(data::Pack* pack, ClusterState clusterState);
    void ApplyColors();
    // False for a boss pack whose cluster's other packs are not all complete.
    bool CanBeOpened() const;
    void DoPulse(bool continuous);
    void CancelPulse();
    engine::Routine RevealAnimation();
    engine::Routine CompleteAnimation();

private:
    engine::Sequence pulse;
};

class ClusterXpWidget : public engine::Component {
public:
    engine::Image* Heart = nullptr;
    engine::Label* Label = nullptr;
    engine::Image* PulseImage = nullptr;
    void Init(data::Cluster* cluster, bool isPendingOpen);
    void CancelPulse(bool immediately);
    void FadeOut();

private:
    engine::Sequence pulse;
};

class ClusterGraphic : public engine::Component {
public:
    data::Cluster* Cluster = nullptr;
    ClusterState State = ClusterState::Locked;
    engine::Image* Picture = nullptr;
    std::vector<PackIcon*> PackIcons, NormalPackIcons, BossPackIcons;
    ClusterXpWidget* XpWidget = nullptr;
    engine::Node* LockedHitArea = nullptr; // a button named after the cluster id
    float Radius = 340;

    void Init(data::Cluster* cluster, ClusterState state);
    // The ring place of normal icon i of n; boss icons stay at the centre.
    static engine::Vector2 RingPosition(int i, int normalCount, int clusterIndex, float radius);
    void PrepareForClusterOpenAnimation();
    void PrepareForBossRevealAnimation();
    engine::Routine CreateClusterOpenAnimation();
    engine::Routine CreateClusterCompleteAnimation();
    void OnClickLockCluster();
};

// Drags, flicks and the wheel move the map; beyond the first or last cluster it eases back.
class ClusterViewInputManager : public engine::Component,
                                public engine::IBeginDragHandler,
                                public engine::IDragHandler,
                                public engine::IEndDragHandler {
public:
    engine::RectTransform* View = nullptr; // the moving content
    bool IsInputEnabled = false;
    float minScrollYPosition = 0, maxScrollYPosition = 0;
    float WheelStep = 120;

    void SetPosition(float initialY, float bottomY, float topY);
    void SetPosition(float y);
    engine::Routine ScrollToPosition(float y);
    float ViewY() const;
    bool IsDragging() const { return dragging; }
    // One frame of the free movement: limits, friction, glide.
    void Glide(float deltaTime);

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

protected:
    void Update() override;

private:
    void SetViewY(float y);
    bool dragging = false;
    float velocity = 0;
    float previousY = 0;
};

class ClusterView : public engine::Component {
public:
    engine::Node* ClusterContainer = nullptr;
    ClusterViewInputManager* Input = nullptr;
    engine::Vector2 ClusterGuide{900, 900};
    float ClusterMargin = 260;
    // Centre to centre on a ring: an icon, its progress ring and its "c/n" label, with air between.
    static constexpr float PackSpacing = 190;
    // The ring's radius for a cluster of this many normal packs: the guide's, or larger so that
    // neighbouring icons keep PackSpacing apart (a 16-pack cluster needs about 480 units).
    float RingRadiusFor(int normalCount) const;
    std::map<std::string, ClusterGraphic*> ClusterGraphics;
    std::map<std::string, float> ClusterPositions;

    void ShowScrollView(data::Pack* packToShow);
    // One cluster alone at the centre (the cluster-unlocked screen).
    ClusterGraphic* ShowCluster(data::Cluster* cluster, ClusterState state);
    ClusterGraphic* FindCluster(const data::Cluster* cluster) const;
    PackIcon* FindPackIcon(const data::Pack* pack) const;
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
    static ClusterView* Build(engine::Node* parent);

private:
    ClusterGraphic* MakeGraphic(data::Cluster* cluster, ClusterState state, float y);
};

} // namespace vantor::menu

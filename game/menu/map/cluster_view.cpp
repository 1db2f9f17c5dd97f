/*
 * Builds and lays out the map's cluster graphics and plays their animations. ShowScrollView or
 * ShowCluster first clears the old content, then fills `graphics` and `positions`, both keyed by
 * cluster id, and calls Lay to place the nodes. Positions are distances along one line, whichever
 * way it runs; Lay picks the direction and zoom, and the input component moves and scales the
 * container. LateUpdate lays out again when the window's shape changes. Taps travel from a graphic
 * through MakeGraphic's callbacks to the Actions given to Build.
 */
#include "game/menu/map/cluster_view.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/data/cluster.h"
#include "game/data/data_manager.h"
#include "game/data/pack.h"
#include "game/menu/map/cluster_graphic.h"
#include "game/menu/map/cluster_view_input.h"
#include "game/menu/map/pack_icon.h"
#include "game/session/session_manager.h"
#include "lib/ui/landscape_columns.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using engine::Vector2;
using session::SessionManager;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

namespace {

constexpr float IconSize = 120;
// Below an icon's centre: half the icon, then its "c/n" label.
constexpr float IconReach = IconSize * 0.5f + 90;
// Kept clear above and below the clusters in landscape.
constexpr float LandscapeAir = 50;

int NormalPackCount(const data::Cluster& cluster)
{
    int count = 0;
    for (const auto& pack : cluster.Packs)
        if (!pack.IsBoss) ++count;
    return count;
}

} // namespace

// With the default guide the base radius is 450 - 72 = 378, which keeps up to 12 icons 190 apart.
// From 13 on the ring grows: 16 icons need 190 / (2 sin(pi / 16)), about 487.
float ClusterView::RingRadiusFor(int normalCount) const
{
    const float guide = ClusterGuide.x * 0.5f - IconSize * 0.6f;
    // Neighbours on a ring of n are 2 r sin(pi / n) apart.
    if (normalCount < 2) return guide;
    // Counts of 0 and 1 must have returned by now: the first would divide by zero, the second by a
    // sine of almost zero.
    return std::max(guide, PackSpacing / (2 * std::sin(float(M_PI) / float(normalCount))));
}

// For a ring that has not grown this is 378 + 150 = 528, well over the picture's 900 * 0.39 = 351.
float ClusterView::ReachFor(int normalCount) const
{
    // The picture reaches as far as a small ring's icons.
    return std::max(RingRadiusFor(normalCount) + IconReach, ClusterGuide.y * 0.39f);
}

// The first match wins, so the order matters: an unmet requirement hides any progress, and a
// cluster that is complete is reported as such even if it also passes the later tests.
ClusterState ClusterView::StateOf(const data::Cluster& cluster)
{
    const SessionManager& sessions = *SessionManager::Instance();
    if (!sessions.IsClusterRequirementMet(cluster)) return ClusterState::Locked;
    if (sessions.IsClusterComplete(cluster)) return ClusterState::BossComplete;
    if (sessions.IsClusterNormalComplete(cluster)) return ClusterState::NormalComplete;
    if (sessions.IsClusterOpened(cluster)) return ClusterState::Open;
    return ClusterState::PendingOpen;
}

ClusterGraphic* ClusterView::MakeGraphic(data::Cluster* cluster, ClusterState state)
{
    ClusterGraphic::Taps taps{
        [this](PackIcon* icon) { actions.Pack(icon->Pack()); },
        [this](data::Cluster* tapped) { actions.LockedCluster(tapped); },
    };
    ClusterGraphic* graphic = ClusterGraphic::Build(clusterContainer, cluster, state, ClusterGuide,
                                                    RingRadiusFor(NormalPackCount(*cluster)), taps);
    // The entry for this id is simply replaced, so both callers run DestroyContent first;
    // otherwise the earlier graphic's node would stay in the container with nothing pointing to it
    // here.
    graphics[cluster->Id] = graphic;
    return graphic;
}

// Leaves the input switch as it is: Build and ShowCluster turn it off, so the caller has to turn
// it on for a map that scrolls.
void ClusterView::ShowScrollView(data::Pack* packToShow)
{
    DestroyContent();
    node()->SetActive(true);
    float y = 0, first = 0, last = 0;
    bool any = false;
    for (const auto& cluster : data::DataManager::Instance()->GetClusters()) {
        // A grown ring takes its extra room on both sides, so it never reaches its neighbours.
        const float grown = RingRadiusFor(NormalPackCount(*cluster)) - RingRadiusFor(0);
        // The first cluster stays at 0 whatever its ring. With 8, 16 and 8 normal packs the
        // clusters stand at about 0, 1269 and 2538: the usual step is 900 + 260 = 1160, and the
        // middle ring adds 109 on either side.
        if (any) y += grown;
        MakeGraphic(cluster.get(), StateOf(*cluster));
        positions[cluster->Id] = y;
        if (!any) first = y;
        last = y;
        any = true;
        y += ClusterGuide.y + ClusterMargin + grown;
    }
    Lay();
    float initial = first;
    // Without a pack, or with one whose cluster is not on the map, the view starts at the first
    // cluster.
    if (packToShow && positions.count(packToShow->ClusterId)) initial = positions[packToShow->ClusterId];
    input->SetPosition(initial, first, last);
}

ClusterGraphic* ClusterView::ShowCluster(data::Cluster* cluster, ClusterState state)
{
    DestroyContent();
    node()->SetActive(true);
    SetInputEnabled(false);
    ClusterGraphic* graphic = MakeGraphic(cluster, state);
    positions[cluster->Id] = 0;
    Lay();
    // Equal limits pin the view to the lone cluster at 0.
    input->SetPosition(0, 0, 0);
    return graphic;
}

bool ClusterView::Sideways() const { return input->Sideways(); }

void ClusterView::SetInputEnabled(bool on) { input->SetInputEnabled(on); }

void ClusterView::Lay()
{
    const engine::Rect area = UiFactory::Rect(node())->rect();
    const bool sideways = shape.Sideways && spectrel::ui::OnLandscapeCanvas(node());
    float zoom = 1;
    Vector2 offset;
    if (sideways) {
        // As large as the tallest cluster allows under the header, up to the zoom.
        float reach = ReachFor(0);
        // The tallest cluster sets one zoom for the whole map.
        for (const auto& [id, graphic] : graphics) reach = std::max(reach, ReachFor(NormalPackCount(*graphic->Cluster())));
        const float room = area.height - shape.HeaderHeight - 2 * LandscapeAir;
        // With 1250 units of room and a reach of 528 the zoom is 1250 / 1056, about 1.18. A reach
        // of 637, from a 16-pack ring, would give 0.98 and is held at 1, so the map is never
        // shrunk.
        zoom = std::clamp(room / (2 * reach), 1.0f, LandscapeZoom);
        // Half the header's height downwards centres the line in the space beneath it.
        offset = {0, -shape.HeaderHeight * 0.5f};
    }
    for (const auto& [id, graphic] : graphics) {
        const float at = positions.count(id) ? positions.at(id) : 0;
        // Positions go in unscaled, because SetLayout scales the container that holds them.
        UiFactory::Rect(graphic->node())->SetAnchoredPosition(sideways ? Vector2{at, 0} : Vector2{0, at});
    }
    input->SetLayout(sideways, zoom, offset);
    // LateUpdate compares against these two, so they must record the shape this layout was made
    // for.
    laidSideways = sideways;
    laidFor = {area.width, area.height};
}

void ClusterView::LateUpdate()
{
    const engine::Rect area = UiFactory::Rect(node())->rect();
    const bool sideways = shape.Sideways && spectrel::ui::OnLandscapeCanvas(node());
    if (sideways != laidSideways || area.width != laidFor.x || area.height != laidFor.y) Lay();
}

ClusterGraphic* ClusterView::FindCluster(const data::Cluster* cluster) const
{
    if (!cluster) return nullptr;
    auto it = graphics.find(cluster->Id);
    return it == graphics.end() ? nullptr : it->second;
}

// The cluster is looked up by id but the pack by address, so a copy of a pack finds nothing.
PackIcon* ClusterView::FindPackIcon(const data::Pack* pack) const
{
    ClusterGraphic* graphic = pack ? FindCluster(pack->Cluster) : nullptr;
    if (!graphic) return nullptr;
    for (PackIcon* icon : graphic->PackIcons())
        if (icon->Pack() == pack) return icon;
    return nullptr;
}

void ClusterView::PreparePackForCompleteAnimation(data::Pack* pack)
{
    if (ClusterGraphic* graphic = pack ? FindCluster(pack->Cluster) : nullptr) graphic->PrepareForClusterCompleteAnimation();
    if (PackIcon* icon = FindPackIcon(pack)) icon->PrepareForCompleteAnimation();
}

engine::Routine ClusterView::ScrollToCluster(data::Cluster* cluster)
{
    if (!cluster || !positions.count(cluster->Id)) {
        // A cluster that is not on the map costs the awaiting caller one frame and moves nothing.
        co_await engine::Wait::NextFrame();
        co_return;
    }
    co_await input->ScrollToPosition(positions[cluster->Id]);
}

void ClusterView::GotoCluster(const std::string& id)
{
    if (positions.count(id)) input->SetPosition(positions[id]);
}

void ClusterView::DestroyContent()
{
    // Pointers handed out earlier by FindCluster, FindPackIcon or ShowCluster must not be used
    // after this.
    for (auto& [id, graphic] : graphics) Node::Destroy(graphic->node());
    graphics.clear();
    positions.clear();
}

engine::Routine ClusterView::ShowPackCompleteAnimation(data::Pack* pack)
{
    if (PackIcon* icon = FindPackIcon(pack)) co_await icon->CompleteAnimation();
}

engine::Routine ClusterView::ShowClusterCompleteAnimation(data::Pack* pack)
{
    if (PackIcon* icon = FindPackIcon(pack)) co_await icon->CompleteAnimation();
    // Starts only once the pack icon's own animation has finished.
    if (ClusterGraphic* graphic = pack ? FindCluster(pack->Cluster) : nullptr) co_await graphic->CreateClusterCompleteAnimation();
}

engine::Routine ClusterView::ShowBossRevealAnimation(data::Cluster* cluster)
{
    ClusterGraphic* graphic = FindCluster(cluster);
    // Only the first boss icon is revealed.
    if (graphic && !graphic->BossPackIcons().empty()) co_await graphic->BossPackIcons().front()->RevealAnimation();
}

engine::Routine ClusterView::ShowClusterOpenAnimation(data::Cluster* cluster)
{
    if (ClusterGraphic* graphic = FindCluster(cluster)) co_await graphic->CreateClusterOpenAnimation();
}

engine::Routine ClusterView::ShowPacksPulseAfterClusterOpenAnimation(data::Cluster* cluster)
{
    ClusterGraphic* graphic = FindCluster(cluster);
    if (!graphic) co_return;
    for (PackIcon* icon : graphic->PackIcons()) {
        // Icons start half a second apart, and as one pulse takes 2.3 seconds they overlap. In a
        // tutorial cluster they go on until cancelled.
        icon->DoPulse(cluster->IsTutorial());
        co_await engine::Wait::Seconds(0.5f);
    }
}

ClusterView* ClusterView::Build(Node* parent, Actions actions, Shape shape)
{
    Node* root = UiFactory::Stretch("ClusterView", parent);
    // Catches drags anywhere on the map.
    UiFactory::AddImage(root, ManagedColorKey::Invisible);
    auto* view = root->AddComponent<ClusterView>();
    view->actions = std::move(actions);
    view->shape = shape;
    Node* container = UiFactory::Stretch("ClusterContainer", root);
    view->clusterContainer = container;
    // The input sits on the root, next to the image that catches drags, and moves the container.
    // The container's group governs taps on the clusters, so switching it off leaves the root's
    // image alone.
    view->input = ClusterViewInputManager::Build(root, UiFactory::Rect(container), UiFactory::Group(container));
    return view;
}

} // namespace vantor::menu

/*
 * Builds and animates one cluster of the map: a tinted picture, the pack icons over it and, while
 * the cluster isn't open, a hit area and an xp widget. Build makes the nodes and stores cluster
 * and state, which Init then reads to colour the picture and place the icons. The Prepare methods
 * set the look an animation starts from, and the Create routines play it. The opening routine is
 * the one that moves `state` on and retires the locked parts.
 */
#include "game/menu/map/cluster_graphic.h"

#include <cmath>

#include "engine/scene/node.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/data/cluster.h"
#include "game/data/pack.h"
#include "game/menu/map/cluster_heart.h"
#include "game/menu/map/pack_icon.h"
#include "game/menu/menu_widgets.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using engine::Vector2;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::StyleManager;
using spectrel::ui::UiFactory;

namespace {

// States other than Open, NormalComplete and BossComplete get the dim colour. The animations below
// pass the same 0.5, so their colours match those set here.
engine::Color PictureColor(ClusterState state)
{
    const ManagedColorKey key = state == ClusterState::Open || state == ClusterState::NormalComplete ? ManagedColorKey::Deco
                                : state == ClusterState::BossComplete                              ? ManagedColorKey::Hilite
                                                                                                   : ManagedColorKey::Dim;
    return StyleManager::ThemeColor(key, 0.5f);
}

} // namespace

// Sine gives x and cosine gives y, so index 0 is at the top and the rest follow clockwise;
// clusters with an odd index start at the bottom instead. With 4 packs and radius 100, index 1
// lands at (100, 0) in an even cluster and at (-100, 0) in an odd one. A lone pack goes to the
// centre, and a count of zero never reaches the division.
Vector2 ClusterGraphic::RingPosition(int i, int normalCount, int clusterIndex, float radius)
{
    if (normalCount <= 1) return {0, 0};
    const float offset = clusterIndex % 2 != 0 ? float(M_PI) : 0.0f;
    const float theta = offset + float(i) / float(normalCount) * 2 * float(M_PI);
    return {radius * std::sin(theta), radius * std::cos(theta)};
}

ClusterGraphic* ClusterGraphic::Build(Node* parent, data::Cluster* cluster, ClusterState state, Vector2 size, float radius,
                                      const Taps& taps)
{
    Node* root = UiFactory::Anchored(cluster->Id, parent, {0.5f, 0.5f}, size);
    auto* graphic = root->AddComponent<ClusterGraphic>();
    graphic->cluster = cluster;
    graphic->state = state;
    graphic->picture = UiFactory::AddImage(UiFactory::Anchored("Picture", root, {0.5f, 0.5f}, size * 0.78f), ManagedColorKey::Deco);
    graphic->picture->raycastTarget = false;
    graphic->picture->preserveAspect = true;

    // A cluster not yet open answers taps anywhere on it, under its (untappable) icons. Named after
    // the cluster, so a script taps a locked cluster by its id.
    Node* hit = UiFactory::Stretch(cluster->Id, root);
    UiFactory::AddImage(hit, ManagedColorKey::Invisible);
    auto* hitButton = UiFactory::MakeButton(hit);
    hitButton->transition = engine::Transition::None; // the area itself stays unseen
    hitButton->onClick.Add([graphic] { graphic->OnClickLockCluster(); });
    graphic->lockedHitArea = hit;
    graphic->onLockedTap = taps.LockedCluster;
    // Needs cluster, state and picture set above. It also comes after the hit area is made, which
    // puts the icons over that area.
    graphic->Init(radius, taps);
    graphic->xpWidget = ClusterXpWidget::Build(root);
    const bool locked = state == ClusterState::Locked || state == ClusterState::PendingOpen;
    hit->SetActive(locked);
    if (locked) graphic->xpWidget->Init(cluster, state == ClusterState::PendingOpen);
    return graphic;
}

void ClusterGraphic::Init(float radius, const Taps& taps)
{
    picture->sprite = cluster->RadialSprite;
    picture->color = PictureColor(state);
    // Counted beforehand, since the spacing on the ring depends on the total before the first icon
    // is placed.
    int normalCount = 0;
    for (const auto& pack : cluster->Packs)
        if (!pack.IsBoss) ++normalCount;
    int normalIndex = 0;
    for (auto& pack : cluster->Packs) {
        PackIcon* icon = PackIcon::Build(node(), &pack, state, taps.Pack);
        packIcons.push_back(icon);
        auto* place = UiFactory::Rect(icon->node());
        if (pack.IsBoss) {
            bossPackIcons.push_back(icon);
            place->SetAnchoredPosition({0, 0});
        } else {
            normalPackIcons.push_back(icon);
            // The index advances for normal packs only, so a boss between two of them leaves no
            // gap: they still get 0 and 1 of 2, opposite each other.
            place->SetAnchoredPosition(RingPosition(normalIndex++, normalCount, cluster->Index, radius));
        }
    }
    if (packIcons.size() == 1) picture->node()->SetLocalScale({1.2f, 1.2f, 1});
}

void ClusterGraphic::PrepareForClusterOpenAnimation()
{
    // The picture takes its open colour at once, though `state` changes only when the opening
    // routine ends.
    picture->color = StyleManager::ThemeColor(ManagedColorKey::Deco, 0.5f);
    xpWidget->FadeOut();
}

void ClusterGraphic::PrepareForClusterCompleteAnimation()
{
    // Back to the colour from before completion; a picture already built as BossComplete would
    // otherwise show no change when tinted to the highlight.
    picture->color = StyleManager::ThemeColor(ManagedColorKey::Deco, 0.5f);
}

void ClusterGraphic::PrepareForBossRevealAnimation()
{
    for (PackIcon* icon : bossPackIcons) icon->ShowAs(PackIconState::ClusterPendingOpen, false);
}

// Icons appear one after another, each waiting for the one before. The hit area stays until the
// last is shown, so a tap during the reveal still counts as one on a locked cluster. Boss icons
// are not revealed here.
engine::Routine ClusterGraphic::CreateClusterOpenAnimation()
{
    for (PackIcon* icon : normalPackIcons) co_await icon->RevealAnimation();
    state = ClusterState::Open;
    lockedHitArea->SetActive(false);
    xpWidget->node()->SetActive(false);
}

// The tint finishes before the pulse starts: 0.3 seconds of colour, 0.3 growing, 0.2 held and 2
// settling back, 2.8 in all. `state` is left as it was.
engine::Routine ClusterGraphic::CreateClusterCompleteAnimation()
{
    co_await TintGraphic(picture, StyleManager::ThemeColor(ManagedColorKey::Hilite, 0.5f), 0.3f);
    co_await engine::Sequence::Create()
        .Append(engine::Tween::Scale(node(), 1.1f, 0.3f).SetEase(engine::Ease::InSine))
        .AppendInterval(0.2f)
        .Append(engine::Tween::Scale(node(), 1.0f, 2).SetEase(engine::Ease::OutSine))
        .SetTarget(node());
}

// Reached through the hit area, which is active only for Locked and PendingOpen. Both report the
// tap; a pending cluster fades its xp widget first.
void ClusterGraphic::OnClickLockCluster()
{
    if (state == ClusterState::PendingOpen) xpWidget->FadeOut();
    onLockedTap(cluster);
}

} // namespace vantor::menu

/*
 * Draws one pack as a tappable picture with a progress ring and a count of finished levels. Init
 * works out `state` and `tappable` from the cluster's state and the session, and ApplyColors
 * carries those two over to colours, label, button and tap area, so it has to run after either
 * changes. The ring's visibility and fill are handled apart from that, by Init and the completion
 * methods. The animations change the state themselves and do not ask the session again.
 */
#include "game/menu/map/pack_icon.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/cluster.h"
#include "game/data/pack.h"
#include "game/menu/menu_widgets.h"
#include "game/session/session_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using session::SessionManager;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::StyleManager;
using spectrel::ui::UiFactory;

namespace {

constexpr float IconSize = 120;

engine::Color Theme(ManagedColorKey key, float alpha = -1) { return StyleManager::ThemeColor(key, alpha); }

int CompletedLevels(const data::Pack& pack)
{
    const SessionManager& sessions = *SessionManager::Instance();
    int c = 0;
    for (const auto& level : pack.Levels)
        if (sessions.IsLevelComplete(level.Id)) ++c;
    return c;
}

} // namespace

PackIcon* PackIcon::Build(Node* parent, data::Pack* pack, ClusterState clusterState, std::function<void(PackIcon*)> onTap)
{
    Node* root = UiFactory::Anchored(pack->Id, parent, {0.5f, 0.5f}, {IconSize, IconSize});
    auto* icon = root->AddComponent<PackIcon>();
    icon->pack = pack;
    Node* back = UiFactory::Stretch("RingBack", root);
    // The ring is 120 + 36 = 156 across and the picture 120 - 16 = 104, so 26 units of ring show
    // on each side. At the map's spacing of 190, neighbouring rings stay 34 apart.
    UiFactory::Rect(back)->sizeDelta = {36, 36};
    icon->ringBack = UiFactory::AddImage(back, ManagedColorKey::Deco);
    MakeRound(icon->ringBack);
    // Ring and label ignore taps, which leaves the picture as the one part that ApplyColors
    // switches on and off for them.
    icon->ringBack->raycastTarget = false;
    Node* ring = UiFactory::Stretch("Ring", root);
    UiFactory::Rect(ring)->sizeDelta = {36, 36};
    icon->ring = UiFactory::AddImage(ring, ManagedColorKey::Hilite);
    MakeRound(icon->ring);
    icon->ring->type = engine::ImageType::Filled;
    icon->ring->fillMethod = engine::FillMethod::Radial360;
    icon->ring->raycastTarget = false;
    Node* picture = UiFactory::Stretch("Icon", root);
    UiFactory::Rect(picture)->sizeDelta = {-16, -16};
    icon->icon = UiFactory::AddImage(picture, ManagedColorKey::Fg);
    icon->icon->preserveAspect = true;
    Node* progress = UiFactory::Anchored("Progress", root, {0.5f, 0}, {160, 50}, {0, -52});
    icon->progress = UiFactory::AddLabel(progress, ManagedColorKey::Fg, spectrel::ui::Type::Caption);
    icon->progress->raycastTarget = false;
    icon->button = UiFactory::MakeButton(root);
    icon->button->targetGraphic = icon->icon;
    icon->button->onClick.Add([icon, onTap = std::move(onTap)] {
        // Asked again at the moment of the tap, as a boss pack also depends on what the session
        // says about its cluster then.
        if (!icon->CanBeOpened()) return;
        icon->CancelPulse();
        onTap(icon);
    });
    icon->Init(clusterState);
    return icon;
}

void PackIcon::Init(ClusterState clusterState)
{
    icon->sprite = pack->IconSprite;
    if (!pack->IconSprite) engine::Log::Warning("PackIcon missing icon: " + pack->Name);
    const int n = int(pack->Levels.size());
    const int c = CompletedLevels(*pack);
    state = PackIconState::Open;
    tappable = true;
    // The cluster's state comes before the pack's own progress: in a locked or pending cluster
    // even a finished pack is not shown as complete.
    if (clusterState == ClusterState::Locked) {
        state = PackIconState::Locked;
        tappable = false;
    } else if (clusterState == ClusterState::PendingOpen) {
        state = PackIconState::ClusterPendingOpen;
        tappable = false;
    } else if (c == n) {
        state = PackIconState::Complete;
    } else if (!SessionManager::Instance()->IsPackOpened(*pack)) {
        state = PackIconState::PackPendingOpen;
    }
    // Runs last so that it overrides whatever was chosen above. Until the normal packs are done, a
    // boss icon shows as ClusterPendingOpen, even in a locked cluster, and takes no taps.
    if (pack->IsBoss && clusterState != ClusterState::NormalComplete && clusterState != ClusterState::BossComplete) {
        state = PackIconState::ClusterPendingOpen;
        tappable = false;
    }
    // The cutoff is the share still to do: 2 of 5 levels give 0.6, and the ring is filled to 0.4.
    progressCutoff = n > 0 ? 1 - float(c) / float(n) : 0;
    // A pack that is still PackPendingOpen shows no ring, even if some of its levels are complete.
    ring->node()->SetActive((state == PackIconState::Open && c > 0) || state == PackIconState::Complete);
    ring->fillAmount = 1 - progressCutoff;
    progress->SetText(std::to_string(c) + "/" + std::to_string(n));
    ApplyColors();
}

// Leaves the ring's visibility and fill alone; callers that need them changed do so themselves.
void PackIcon::ApplyColors()
{
    ManagedColorKey iconKey = ManagedColorKey::Fg, ringKey = ManagedColorKey::Hilite, backKey = ManagedColorKey::Deco;
    switch (state) {
    case PackIconState::Locked: iconKey = ManagedColorKey::Dim; backKey = ManagedColorKey::Dim; break;
    case PackIconState::ClusterPendingOpen: iconKey = ManagedColorKey::Deco; break;
    case PackIconState::PackPendingOpen: iconKey = ManagedColorKey::Fg; backKey = ManagedColorKey::Hilite; break;
    case PackIconState::Complete: iconKey = ManagedColorKey::Bg; break;
    case PackIconState::Open: break;
    }
    // The "c/n" label shows on every pack the player may open.
    progress->node()->SetActive(state == PackIconState::Open || state == PackIconState::Complete ||
                                state == PackIconState::PackPendingOpen);
    icon->color = Theme(iconKey);
    ring->color = Theme(ringKey);
    ringBack->color = Theme(backKey, 0.6f);
    button->interactable = tappable;
    // An icon that cannot be tapped lets the tap through to its cluster (a locked cluster's own area).
    icon->raycastTarget = tappable;
}

bool PackIcon::RingShown() const { return ring->node()->activeSelf(); }

bool PackIcon::TakesTaps() const { return button->interactable && icon->raycastTarget; }

bool PackIcon::CanBeOpened() const
{
    if (!tappable) return false;
    if (!pack->IsBoss) return true;
    // A boss pack with no cluster set can't be opened.
    return pack->Cluster && SessionManager::Instance()->IsClusterNormalComplete(*pack->Cluster);
}

// Sets the look without consulting the session, so the icon may differ from the real progress
// until Init or an animation sets it again.
void PackIcon::ShowAs(PackIconState shown, bool canTap)
{
    state = shown;
    tappable = canTap;
    ApplyColors();
}

// Steps the icon back to just before completion, with the ring at 0.9, so that CompleteAnimation
// has a last tenth to fill. Whether it takes taps is left unchanged.
void PackIcon::PrepareForCompleteAnimation()
{
    ShowAs(PackIconState::Open, tappable);
    ring->node()->SetActive(true);
    ring->fillAmount = 0.9f;
}

void PackIcon::DoPulse(bool continuous)
{
    // A pulse still running would otherwise compete with the new one for the node's scale.
    pulse.Kill();
    Node* n = node();
    pulse = engine::Sequence::Create()
                .Append(engine::Tween::Scale(n, 1.1f, 0.3f))
                .Append(engine::Tween::Scale(n, 1.0f, 2))
                .SetEase(engine::Ease::OutQuad)
                .SetTarget(n)
                .SetAutoKill(!continuous);
    if (continuous) pulse.SetLoops(-1, engine::LoopType::Restart);
    pulse.Play();
}

void PackIcon::CancelPulse()
{
    // There is nothing to rewind if no pulse was started or a single one has already been
    // released.
    if (!pulse.Valid()) return;
    // Rewinding returns the icon to its size at the start of the pulse; pausing alone would leave
    // it partly grown.
    pulse.Rewind();
    pulse.Pause();
}

engine::Routine PackIcon::RevealAnimation()
{
    state = PackIconState::PackPendingOpen;
    tappable = true;
    co_await TintGraphic(icon, Theme(ManagedColorKey::Fg), 0.8f);
    // Comes after the tint because it sets the final colour at once, which would hide the fade. It
    // also makes the button and picture accept taps, so they do so only when the 0.8 seconds are
    // over.
    ApplyColors();
}

engine::Routine PackIcon::CompleteAnimation()
{
    spectrel::audio::PlaySfx("CompleteCluster");
    ring->node()->SetActive(true);
    engine::Image* fill = ring;
    // Fills from wherever the ring stands, which is 0.9 after PrepareForCompleteAnimation.
    co_await engine::Tween::Float([fill] { return fill->fillAmount; }, [fill](float f) { fill->fillAmount = f; }, 1, 1.2f)
        .SetEase(engine::Ease::OutSine)
        .SetTarget(fill->node());
    // Set before the tint so that the ApplyColors after it settles on the same colour the tint
    // ends with.
    state = PackIconState::Complete;
    progressCutoff = 0;
    co_await TintGraphic(icon, Theme(ManagedColorKey::Bg), 0.3f);
    ApplyColors();
    // The closing bounce, 0.3 seconds up and 1.5 down, is awaited too, so callers continue only
    // when the icon is back at its normal size.
    co_await engine::Sequence::Create()
        .Append(engine::Tween::Scale(node(), 1.2f, 0.3f).SetEase(engine::Ease::OutSine))
        .Append(engine::Tween::Scale(node(), 1.0f, 1.5f).SetEase(engine::Ease::InSine))
        .SetTarget(node());
}

} // namespace vantor::menu

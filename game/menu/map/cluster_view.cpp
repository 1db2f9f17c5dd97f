#include "game/menu/map/cluster_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/cluster.h"
#include "game/data/data_manager.h"
#include "game/data/pack.h"
#include "game/menu/map/pack_select_screen.h"
#include "game/menu/menu_widgets.h"
#include "game/session/session_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using engine::Vector2;
using session::SessionManager;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::StyleManager;
using spectrel::ui::UiFactory;

namespace {

constexpr float IconSize = 120;

engine::Color Theme(ManagedColorKey key, float alpha = -1) { return StyleManager::ThemeColor(key, alpha); }

int CompletedLevels(const data::Pack& pack)
{
    auto* sessions = SessionManager::Instance();
    int c = 0;
    for (const auto& level : pack.Levels)
        if (sessions && sessions->IsLevelComplete(level.Id)) ++c;
    return c;
}

PackSelectScreen* Screen(const Node* node)
{
    return node ? node->GetComponentInParent<PackSelectScreen>() : nullptr;
}

engine::Tween ColorTween(engine::Image* image, engine::Color to, float duration)
{
    return engine::Tween::ColorTo([image] { return image->color; }, [image](engine::Color c) { image->color = c; }, to,
                                  duration)
        .SetTarget(image->node());
}

} // namespace

// --- PackIcon

void PackIcon::Init(data::Pack* pack, ClusterState clusterState)
{
    Pack = pack;
    if (Icon) {
        Icon->sprite = pack->IconSprite;
        if (!pack->IconSprite) engine::Log::Warning("PackIcon missing icon: " + pack->Name);
    }
    const int n = int(pack->Levels.size());
    const int c = CompletedLevels(*pack);
    auto* sessions = SessionManager::Instance();
    State = PackIconState::Open;
    Tappable = true;
    if (clusterState == ClusterState::Locked) {
        State = PackIconState::Locked;
        Tappable = false;
    } else if (clusterState == ClusterState::PendingOpen) {
        State = PackIconState::ClusterPendingOpen;
        Tappable = false;
    } else if (c == n) {
        State = PackIconState::Complete;
    } else if (!sessions || !sessions->IsPackOpened(*pack)) {
        State = PackIconState::PackPendingOpen;
    }
    if (pack->IsBoss && clusterState != ClusterState::NormalComplete && clusterState != ClusterState::BossComplete) {
        State = PackIconState::ClusterPendingOpen;
        Tappable = false;
    }
    ProgressCutoff = n > 0 ? 1 - float(c) / float(n) : 0;
    if (Ring) {
        Ring->node()->SetActive((State == PackIconState::Open && c > 0) || State == PackIconState::Complete);
        Ring->fillAmount = 1 - ProgressCutoff;
    }
    if (Progress) {
        Progress->SetText(std::to_string(c) + "/" + std::to_string(n));
        Progress->node()->SetActive(State == PackIconState::Open || State == PackIconState::Complete ||
                                    State == PackIconState::PackPendingOpen);
    }
    ApplyColors();
}

void PackIcon::ApplyColors()
{
    ManagedColorKey icon = ManagedColorKey::Fg, ring = ManagedColorKey::Hilite, back = ManagedColorKey::Deco;
    switch (State) {
    case PackIconState::Locked: icon = ManagedColorKey::Dim; back = ManagedColorKey::Dim; break;
    case PackIconState::ClusterPendingOpen: icon = ManagedColorKey::Deco; break;
    case PackIconState::PackPendingOpen: icon = ManagedColorKey::Fg; back = ManagedColorKey::Hilite; break;
    case PackIconState::Complete: icon = ManagedColorKey::Bg; break;
    case PackIconState::Open: break;
    }
    if (Icon) Icon->color = Theme(icon);
    if (Ring) Ring->color = Theme(ring);
    if (RingBack) RingBack->color = Theme(back, 0.6f);
    if (Button) Button->interactable = Tappable;
    // An icon that cannot be tapped lets the tap through to its cluster (a locked cluster's own area).
    if (Icon) Icon->raycastTarget = Tappable;
}

bool PackIcon::CanBeOpened() const
{
    if (!Pack || !Tappable) return false;
    if (!Pack->IsBoss) return true;
    auto* sessions = SessionManager::Instance();
    return Pack->Cluster && sessions && sessions->IsClusterNormalComplete(*Pack->Cluster);
}

void PackIcon::DoPulse(bool continuous)
{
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
    if (!pulse.Valid()) return;
    pulse.Rewind();
    pulse.Pause();
}

engine::Routine PackIcon::RevealAnimation()
{
    State = PackIconState::PackPendingOpen;
    Tappable = true;
    if (Icon) co_await ColorTween(Icon, Theme(ManagedColorKey::Fg), 0.8f);
    ApplyColors();
}

engine::Routine PackIcon::CompleteAnimation()
{
    spectrel::audio::PlaySfx("CompleteCluster");
    if (Ring) {
        Ring->node()->SetActive(true);
        engine::Image* ring = Ring;
        co_await engine::Tween::Float([ring] { return ring->fillAmount; }, [ring](float f) { ring->fillAmount = f; }, 1, 1.2f)
            .SetEase(engine::Ease::OutSine)
            .SetTarget(ring->node());
    }
    State = PackIconState::Complete;
    ProgressCutoff = 0;
    if (Icon) co_await ColorTween(Icon, Theme(ManagedColorKey::Bg), 0.3f);
    ApplyColors();
    co_await engine::Sequence::Create()
        .Append(engine::Tween::Scale(node(), 1.2f, 0.3f).SetEase(engine::Ease::OutSine))
        .Append(engine::Tween::Scale(node(), 1.0f, 1.5f).SetEase(engine::Ease::InSine))
        .SetTarget(node());
}

// --- ClusterXpWidget

void ClusterXpWidget::Init(data::Cluster* cluster, bool isPendingOpen)
{
    // A locked heart is a quiet grey with light digits; one ready to open is the accent with dark
    // digits: both keep the number readable.
    const ManagedColorKey heartKey = isPendingOpen ? ManagedColorKey::Hilite : ManagedColorKey::Deco;
    const ManagedColorKey digitsKey = isPendingOpen ? ManagedColorKey::Bg : ManagedColorKey::Fg;
    if (Label) {
        Label->SetText(std::to_string(cluster->XpRequired));
        UiFactory::Style(Label->node(), digitsKey);
        Label->color = Theme(digitsKey);
    }
    if (Heart) {
        UiFactory::Style(Heart->node(), heartKey);
        Heart->color = Theme(heartKey);
    }
    if (!PulseImage) return;
    PulseImage->node()->SetActive(isPendingOpen);
    if (!isPendingOpen) return;
    engine::Image* image = PulseImage;
    Node* n = image->node();
    const engine::Color full = Theme(ManagedColorKey::Hilite), clear = Theme(ManagedColorKey::Hilite, 0);
    pulse = engine::Sequence::Create()
                .Append(engine::Tween::Scale(n, 1.6f, 1).From(engine::Vector3(1, 1, 1)).SetEase(engine::Ease::OutCirc))
                .Insert(0, ColorTween(image, full, 0.1f).From(clear).SetEase(engine::Ease::InCirc))
                .Insert(0.1f, ColorTween(image, clear, 0.9f).SetEase(engine::Ease::OutCirc))
                .AppendInterval(0.6f)
                .SetLoops(-1, engine::LoopType::Restart)
                .SetTarget(n);
    pulse.Play();
}

void ClusterXpWidget::CancelPulse(bool immediately)
{
    if (immediately && PulseImage) PulseImage->node()->SetActive(false);
    pulse.Kill();
}

void ClusterXpWidget::FadeOut()
{
    CancelPulse(true);
    if (auto* group = node()->GetComponent<engine::CanvasGroup>()) group->Fade(0, 0.3f);
}

// --- ClusterGraphic

Vector2 ClusterGraphic::RingPosition(int i, int normalCount, int clusterIndex, float radius)
{
    if (normalCount <= 1) return {0, 0};
    const float offset = clusterIndex % 2 != 0 ? float(M_PI) : 0.0f;
    const float theta = offset + float(i) / float(normalCount) * 2 * float(M_PI);
    return {radius * std::sin(theta), radius * std::cos(theta)};
}

void ClusterGraphic::Init(data::Cluster* cluster, ClusterState state)
{
    Cluster = cluster;
    State = state;
    if (Picture) {
        Picture->sprite = cluster->RadialSprite;
        Picture->color = Theme(state == ClusterState::Open || state == ClusterState::NormalComplete ? ManagedColorKey::Deco
                               : state == ClusterState::BossComplete                              ? ManagedColorKey::Hilite
                                                                                                  : ManagedColorKey::Dim,
                               0.5f);
    }
    int normalCount = 0;
    for (const auto& pack : cluster->Packs)
        if (!pack.IsBoss) ++normalCount;
    int normalIndex = 0;
    for (auto& pack : cluster->Packs) {
        Node* iconNode = UiFactory::Anchored(pack.Id, node(), {0.5f, 0.5f}, {IconSize, IconSize});
        auto* icon = iconNode->AddComponent<PackIcon>();
        Node* back = UiFactory::Stretch("RingBack", iconNode);
        UiFactory::Rect(back)->sizeDelta = {36, 36};
        icon->RingBack = UiFactory::AddImage(back, ManagedColorKey::Deco);
        MakeRound(icon->RingBack);
        icon->RingBack->raycastTarget = false;
        Node* ring = UiFactory::Stretch("Ring", iconNode);
        UiFactory::Rect(ring)->sizeDelta = {36, 36};
        icon->Ring = UiFactory::AddImage(ring, ManagedColorKey::Hilite);
        MakeRound(icon->Ring);
        icon->Ring->type = engine::ImageType::Filled;
        icon->Ring->fillMethod = engine::FillMethod::Radial360;
        icon->Ring->raycastTarget = false;
        Node* picture = UiFactory::Stretch("Icon", iconNode);
        UiFactory::Rect(picture)->sizeDelta = {-16, -16};
        icon->Icon = UiFactory::AddImage(picture, ManagedColorKey::Fg);
        icon->Icon->preserveAspect = true;
        Node* progress = UiFactory::Anchored("Progress", iconNode, {0.5f, 0}, {160, 50}, {0, -52});
        icon->Progress = UiFactory::AddLabel(progress, ManagedColorKey::Fg, 34);
        icon->Progress->raycastTarget = false;
        icon->Button = UiFactory::MakeButton(iconNode);
        icon->Button->targetGraphic = icon->Icon;
        icon->Button->onClick.Add([icon] {
            if (!icon->CanBeOpened()) return;
            icon->CancelPulse();
            if (auto* screen = Screen(icon->node())) screen->ClickPack(icon->Pack);
        });
        icon->Init(&pack, state);
        PackIcons.push_back(icon);
        if (pack.IsBoss) {
            BossPackIcons.push_back(icon);
            UiFactory::Rect(iconNode)->SetAnchoredPosition({0, 0});
        } else {
            NormalPackIcons.push_back(icon);
            UiFactory::Rect(iconNode)->SetAnchoredPosition(RingPosition(normalIndex++, normalCount, cluster->Index, Radius));
        }
    }
    if (Picture && PackIcons.size() == 1) Picture->node()->SetLocalScale({1.2f, 1.2f, 1});

    const bool locked = state == ClusterState::Locked || state == ClusterState::PendingOpen;
    if (LockedHitArea) LockedHitArea->SetActive(locked);
    if (XpWidget) {
        XpWidget->node()->SetActive(locked);
        if (locked) XpWidget->Init(cluster, state == ClusterState::PendingOpen);
    }
}

void ClusterGraphic::PrepareForClusterOpenAnimation()
{
    if (Picture) Picture->color = Theme(ManagedColorKey::Deco, 0.5f);
    if (XpWidget) XpWidget->FadeOut();
}

void ClusterGraphic::PrepareForBossRevealAnimation()
{
    for (PackIcon* icon : BossPackIcons) {
        icon->State = PackIconState::ClusterPendingOpen;
        icon->Tappable = false;
        icon->ApplyColors();
    }
}

engine::Routine ClusterGraphic::CreateClusterOpenAnimation()
{
    for (PackIcon* icon : NormalPackIcons) co_await icon->RevealAnimation();
    State = ClusterState::Open;
    if (LockedHitArea) LockedHitArea->SetActive(false);
    if (XpWidget) XpWidget->node()->SetActive(false);
}

engine::Routine ClusterGraphic::CreateClusterCompleteAnimation()
{
    if (Picture) co_await ColorTween(Picture, Theme(ManagedColorKey::Hilite, 0.5f), 0.3f);
    co_await engine::Sequence::Create()
        .Append(engine::Tween::Scale(node(), 1.1f, 0.3f).SetEase(engine::Ease::InSine))
        .AppendInterval(0.2f)
        .Append(engine::Tween::Scale(node(), 1.0f, 2).SetEase(engine::Ease::OutSine))
        .SetTarget(node());
}

void ClusterGraphic::OnClickLockCluster()
{
    if (State == ClusterState::PendingOpen && XpWidget) XpWidget->FadeOut();
    if (auto* screen = Screen(node())) screen->ClickCluster(Cluster);
}

// --- ClusterViewInputManager

void ClusterViewInputManager::SetPosition(float initialY, float bottomY, float topY)
{
    minScrollYPosition = -topY;
    maxScrollYPosition = -bottomY;
    SetPosition(initialY);
}

void ClusterViewInputManager::SetPosition(float y)
{
    velocity = 0;
    SetViewY(-y);
}

float ClusterViewInputManager::ViewY() const { return View ? View->anchoredPosition().y : 0; }

void ClusterViewInputManager::SetViewY(float y)
{
    if (View) View->SetAnchoredPosition({0, y});
}

engine::Routine ClusterViewInputManager::ScrollToPosition(float y)
{
    if (!View) co_return;
    engine::RectTransform* view = View;
    velocity = 0;
    const float duration = std::abs(y + ViewY()) * 0.002f;
    co_await engine::Tween::Float([view] { return view->anchoredPosition().y; },
                                  [view](float v) { view->SetAnchoredPosition({0, v}); }, -y, duration)
        .SetEase(engine::Ease::InOutSine)
        .SetTarget(view->node());
}

void ClusterViewInputManager::OnBeginDrag(engine::PointerEventData&)
{
    if (!IsInputEnabled) return;
    dragging = true;
    velocity = 0;
    previousY = ViewY();
}

void ClusterViewInputManager::OnDrag(engine::PointerEventData& e)
{
    if (!IsInputEnabled || !dragging || !View) return;
    // Pointer pixels to the canvas's reference units.
    const float scale = engine::Screen::height() > 0 ? 1920.0f / float(engine::Screen::height()) : 1;
    SetViewY(ViewY() + e.delta.y * scale);
    const float dt = std::max(engine::Time::unscaledDeltaTime, 1e-3f);
    velocity = (ViewY() - previousY) / (dt * 50);
    previousY = ViewY();
}

void ClusterViewInputManager::OnEndDrag(engine::PointerEventData&) { dragging = false; }

void ClusterViewInputManager::Glide(float dt)
{
    float y = ViewY();
    if (y < minScrollYPosition || y > maxScrollYPosition) {
        velocity = 0;
        const float limit = y < minScrollYPosition ? minScrollYPosition : maxScrollYPosition;
        y += (limit - y) * std::clamp(dt * 5, 0.0f, 1.0f);
    } else {
        velocity += (0 - velocity) * std::clamp(dt * 3, 0.0f, 1.0f);
        y += velocity * dt * 50;
    }
    SetViewY(y);
}

void ClusterViewInputManager::Update()
{
    if (!IsInputEnabled) return;
    const float wheel = engine::Input::mouseScrollDelta().y;
    if (wheel != 0 && !dragging) velocity -= wheel * WheelStep / 50;
    if (!dragging) Glide(engine::Time::deltaTime);
}

// --- ClusterView

namespace {
int NormalPackCount(const data::Cluster& cluster)
{
    int count = 0;
    for (const auto& pack : cluster.Packs)
        if (!pack.IsBoss) ++count;
    return count;
}
} // namespace

float ClusterView::RingRadiusFor(int normalCount) const
{
    const float guide = ClusterGuide.x * 0.5f - IconSize * 0.6f;
    // Neighbours on a ring of n are 2 r sin(pi / n) apart.
    if (normalCount < 2) return guide;
    return std::max(guide, PackSpacing / (2 * std::sin(float(M_PI) / float(normalCount))));
}

ClusterState ClusterView::StateOf(const data::Cluster& cluster)
{
    auto* sessions = SessionManager::Instance();
    if (!sessions || !sessions->IsClusterRequirementMet(cluster)) return ClusterState::Locked;
    if (sessions->IsClusterComplete(cluster)) return ClusterState::BossComplete;
    if (sessions->IsClusterNormalComplete(cluster)) return ClusterState::NormalComplete;
    if (sessions->IsClusterOpened(cluster)) return ClusterState::Open;
    return ClusterState::PendingOpen;
}

ClusterGraphic* ClusterView::MakeGraphic(data::Cluster* cluster, ClusterState state, float y)
{
    Node* root = UiFactory::Anchored(cluster->Id, ClusterContainer, {0.5f, 0.5f}, ClusterGuide, {0, y});
    auto* graphic = root->AddComponent<ClusterGraphic>();
    graphic->Radius = RingRadiusFor(NormalPackCount(*cluster));
    Node* picture = UiFactory::Anchored("Picture", root, {0.5f, 0.5f}, ClusterGuide * 0.78f);
    graphic->Picture = UiFactory::AddImage(picture, ManagedColorKey::Deco);
    graphic->Picture->raycastTarget = false;
    graphic->Picture->preserveAspect = true;

    // Locked clusters answer taps anywhere on them, under the (untappable) icons.
    Node* hit = UiFactory::Stretch("LockedHitArea", root);
    UiFactory::AddImage(hit, ManagedColorKey::Invisible);
    graphic->LockedHitArea = hit;

    Node* xp = UiFactory::Anchored("ClusterXpWidget", root, {0.5f, 0.5f}, {220, 220});
    auto* widget = xp->AddComponent<ClusterXpWidget>();
    UiFactory::Group(xp)->blocksRaycasts = false;
    Node* pulse = UiFactory::Stretch("Pulse", xp);
    widget->PulseImage = UiFactory::AddImage(pulse, ManagedColorKey::Hilite);
    widget->PulseImage->sprite = HeartSprite();
    Node* heart = UiFactory::Stretch("Heart", xp);
    widget->Heart = UiFactory::AddImage(heart, ManagedColorKey::Dim);
    widget->Heart->sprite = HeartSprite();
    Node* label = UiFactory::Stretch("Label", xp);
    widget->Label = UiFactory::AddLabel(label, ManagedColorKey::Bg, 64);
    widget->Label->bold = true;
    graphic->XpWidget = widget;

    graphic->Init(cluster, state);
    // Named after the cluster, so a script taps a locked cluster by its id.
    hit->name = cluster->Id;
    auto* hitButton = UiFactory::MakeButton(hit);
    hitButton->transition = engine::Transition::None; // the area itself stays unseen
    // The area answers only while the map takes input: not on the cluster-unlocked screen's
    // picture, nor during the map's animations.
    hitButton->onClick.Add([this, graphic] {
        auto* popups = spectrel::ui::PopupManager::Instance();
        if (!Input->IsInputEnabled || (popups && popups->IsPopupActive())) return;
        graphic->OnClickLockCluster();
    });
    hit->SetAsFirstSibling();
    picture->SetAsFirstSibling();
    xp->SetAsLastSibling();
    ClusterGraphics[cluster->Id] = graphic;
    return graphic;
}

void ClusterView::ShowScrollView(data::Pack* packToShow)
{
    DestroyContent();
    node()->SetActive(true);
    if (ClusterContainer) UiFactory::Rect(ClusterContainer)->SetAnchoredPosition({0, 0});
    auto* catalogue = data::DataManager::Instance();
    if (!catalogue) return;
    float y = 0, first = 0, last = 0;
    bool any = false;
    for (const auto& cluster : catalogue->GetClusters()) {
        // A grown ring takes its extra room on both sides, so it never reaches its neighbours.
        const float grown = RingRadiusFor(NormalPackCount(*cluster)) - RingRadiusFor(0);
        if (any) y += grown;
        MakeGraphic(cluster.get(), StateOf(*cluster), y);
        ClusterPositions[cluster->Id] = y;
        if (!any) first = y;
        last = y;
        any = true;
        y += ClusterGuide.y + ClusterMargin + grown;
    }
    float initial = first;
    if (packToShow && ClusterPositions.count(packToShow->ClusterId)) initial = ClusterPositions[packToShow->ClusterId];
    if (Input) Input->SetPosition(initial, first, last);
}

ClusterGraphic* ClusterView::ShowCluster(data::Cluster* cluster, ClusterState state)
{
    DestroyContent();
    node()->SetActive(true);
    if (Input) {
        Input->SetPosition(0, 0, 0);
        Input->IsInputEnabled = false;
    }
    return cluster ? MakeGraphic(cluster, state, 0) : nullptr;
}

ClusterGraphic* ClusterView::FindCluster(const data::Cluster* cluster) const
{
    if (!cluster) return nullptr;
    auto it = ClusterGraphics.find(cluster->Id);
    return it == ClusterGraphics.end() ? nullptr : it->second;
}

PackIcon* ClusterView::FindPackIcon(const data::Pack* pack) const
{
    ClusterGraphic* graphic = pack ? FindCluster(pack->Cluster) : nullptr;
    if (!graphic) return nullptr;
    for (PackIcon* icon : graphic->PackIcons)
        if (icon->Pack == pack) return icon;
    return nullptr;
}

void ClusterView::PreparePackForCompleteAnimation(data::Pack* pack)
{
    if (ClusterGraphic* graphic = pack ? FindCluster(pack->Cluster) : nullptr)
        if (graphic->Picture) graphic->Picture->color = Theme(ManagedColorKey::Deco, 0.5f);
    if (PackIcon* icon = FindPackIcon(pack)) {
        icon->State = PackIconState::Open;
        icon->ApplyColors();
        if (icon->Ring) {
            icon->Ring->node()->SetActive(true);
            icon->Ring->fillAmount = 0.9f;
        }
    }
}

engine::Routine ClusterView::ScrollToCluster(data::Cluster* cluster)
{
    if (!cluster || !Input || !ClusterPositions.count(cluster->Id)) {
        co_await engine::Wait::NextFrame();
        co_return;
    }
    co_await Input->ScrollToPosition(ClusterPositions[cluster->Id]);
}

void ClusterView::GotoCluster(const std::string& id)
{
    if (Input && ClusterPositions.count(id)) Input->SetPosition(ClusterPositions[id]);
}

void ClusterView::DestroyContent()
{
    for (auto& [id, graphic] : ClusterGraphics)
        if (graphic) Node::Destroy(graphic->node());
    ClusterGraphics.clear();
    ClusterPositions.clear();
}

engine::Routine ClusterView::ShowPackCompleteAnimation(data::Pack* pack)
{
    if (PackIcon* icon = FindPackIcon(pack)) co_await icon->CompleteAnimation();
}

engine::Routine ClusterView::ShowClusterCompleteAnimation(data::Pack* pack)
{
    if (PackIcon* icon = FindPackIcon(pack)) co_await icon->CompleteAnimation();
    if (ClusterGraphic* graphic = pack ? FindCluster(pack->Cluster) : nullptr) co_await graphic->CreateClusterCompleteAnimation();
}

engine::Routine ClusterView::ShowBossRevealAnimation(data::Cluster* cluster)
{
    ClusterGraphic* graphic = FindCluster(cluster);
    if (graphic && !graphic->BossPackIcons.empty()) co_await graphic->BossPackIcons.front()->RevealAnimation();
}

engine::Routine ClusterView::ShowClusterOpenAnimation(data::Cluster* cluster)
{
    if (ClusterGraphic* graphic = FindCluster(cluster)) co_await graphic->CreateClusterOpenAnimation();
}

engine::Routine ClusterView::ShowPacksPulseAfterClusterOpenAnimation(data::Cluster* cluster)
{
    ClusterGraphic* graphic = FindCluster(cluster);
    if (!graphic) co_return;
    for (PackIcon* icon : graphic->PackIcons) {
        icon->DoPulse(cluster->IsTutorial());
        co_await engine::Wait::Seconds(0.5f);
    }
}

ClusterView* ClusterView::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("ClusterView", parent);
    // Catches drags anywhere on the map.
    UiFactory::AddImage(root, ManagedColorKey::Invisible);
    auto* view = root->AddComponent<ClusterView>();
    Node* container = UiFactory::Stretch("ClusterContainer", root);
    view->ClusterContainer = container;
    auto* input = root->AddComponent<ClusterViewInputManager>();
    input->View = UiFactory::Rect(container);
    view->Input = input;
    return view;
}

} // namespace vantor::menu

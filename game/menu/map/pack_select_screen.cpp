#include "game/menu/map/pack_select_screen.h"

#include <algorithm>
#include <string>

#include "engine/scene/node.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/cluster.h"
#include "game/data/pack.h"
#include "game/menu/map/cluster_view.h"
#include "game/menu/menu_widgets.h"
#include "game/session/session_manager.h"
#include "lib/application/safe_area.h"
#include "lib/audio/audio_manager.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using session::SessionManager;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

namespace {

using spectrel::audio::PlaySfx;

engine::Tween SlideTo(engine::RectTransform* bar, engine::Vector2 to, float duration)
{
    return engine::Tween::Vector2To([bar] { return bar->anchoredPosition(); },
                                    [bar](engine::Vector2 p) { bar->SetAnchoredPosition(p); }, to, duration)
        .SetTarget(bar->node());
}

std::string FlavourText(const data::Cluster* cluster)
{
    auto* texts = spectrel::localisation::LocalisationManager::Instance();
    return texts && cluster ? texts->GetValueByKey("cluster_flavor_" + cluster->Id) : std::string();
}

} // namespace

// --- ClusterCutscene

spectrel::ui::InputBlock* ClusterCutscene::Blocker() const { return spectrel::ui::InputBlock::On(InputBlocker); }

void ClusterCutscene::ResetState()
{
    for (engine::RectTransform* bar : {TopBar, BottomBar}) engine::TweenManager::KillTarget(bar->node());
    engine::TweenManager::KillTarget(Text->node());
    NextButton->SetActive(false);
    node()->SetActive(false);
    showHold = {};
    Blocker()->Reset();
}

bool ClusterCutscene::IsWaitingForNext() const { return node()->activeInHierarchy() && NextButton->activeSelf(); }

engine::Routine ClusterCutscene::Show(data::Cluster* cluster)
{
    currentCluster = cluster;
    showHold = Blocker()->Hold();
    NextButton->SetActive(false);
    node()->SetActive(true);
    Text->SetText(FlavourText(cluster));
    Text->color.a = 0;
    TopBar->SetAnchoredPosition({0, 400});
    BottomBar->SetAnchoredPosition({0, -400});
    engine::Sequence show = engine::Sequence::Create()
                                .Insert(0, SlideTo(TopBar, {0, 0}, 2))
                                .Insert(0, SlideTo(BottomBar, {0, 0}, 2))
                                .AppendInterval(0.5f)
                                .Append(FadeGraphic(Text, 1, 1));
    show.SetTarget(node()).Play();
    co_await show;
}

void ClusterCutscene::ShowNextButton()
{
    showHold.Release();
    NextButton->SetActive(true);
    if (auto* group = NextButton->GetComponent<engine::CanvasGroup>()) {
        group->alpha = 0;
        group->Fade(1, 0.3f);
    }
}

engine::Routine ClusterCutscene::Hide(ClusterView* clusterView)
{
    spectrel::ui::InputBlock::Token hold = Blocker()->Hold();
    NextButton->SetActive(false);
    co_await FadeGraphic(Text, 0, 0.5f);
    engine::Sequence hide = engine::Sequence::Create()
                                .Insert(0, SlideTo(TopBar, {0, 400}, 1))
                                .Insert(0, SlideTo(BottomBar, {0, -400}, 1));
    hide.SetTarget(node()).Play();
    co_await hide;
    co_await clusterView->ShowPacksPulseAfterClusterOpenAnimation(currentCluster);
    clusterView->Input->IsInputEnabled = true;
    hold.Release();
    node()->SetActive(false);
}

// --- PackSelectScreen

spectrel::ui::InputBlock* PackSelectScreen::Blocker() const { return spectrel::ui::InputBlock::On(InputBlocker); }

void PackSelectScreen::Init(data::Pack* packToShow)
{
    // Whatever the last visit was cut short in, this one starts unblocked.
    Cutscene->ResetState();
    Blocker()->Reset();
    hushed = false;
    if (auto* safeArea = spectrel::application::SafeArea::Instance()) safeArea->SetCameraOrigin();
    ClusterView->Input->IsInputEnabled = false;
    ClusterView->ShowScrollView(packToShow);
}

void PackSelectScreen::Ready()
{
    hushed = false;
    ClusterView->Input->IsInputEnabled = true;
}

void PackSelectScreen::MapInputOff() { ClusterView->Input->IsInputEnabled = false; }

void PackSelectScreen::PrepareUnlockAnimations(data::Pack* completed, data::Cluster* boss, data::Cluster* opening)
{
    hushed = completed || boss || opening;
    if (completed) ClusterView->PreparePackForCompleteAnimation(completed);
    if (boss)
        if (ClusterGraphic* graphic = ClusterView->FindCluster(boss)) graphic->PrepareForBossRevealAnimation();
    if (opening)
        if (ClusterGraphic* graphic = ClusterView->FindCluster(opening)) graphic->PrepareForClusterOpenAnimation();
}

engine::Routine PackSelectScreen::ScrollToCluster(data::Cluster* cluster) { co_await ClusterView->ScrollToCluster(cluster); }

void PackSelectScreen::Hide()
{
    Cutscene->ResetState();
    hushed = false;
    BaseScreen::Hide();
}

void PackSelectScreen::DestroyContent() { ClusterView->DestroyContent(); }

bool PackSelectScreen::IsCutsceneActive() const { return Cutscene->node()->activeInHierarchy(); }

bool PackSelectScreen::IsBusy() const
{
    if (!node()->activeInHierarchy()) return false;
    if (Blocker()->IsHeld() || InputBlocker->activeSelf()) return true;
    if (IsCutsceneActive()) return !Cutscene->IsWaitingForNext();
    return !ClusterView->Input->IsInputEnabled;
}

spectrel::ui::ScreenMusic PackSelectScreen::Music() const
{
    // The map plays on what the player heard before it, and hushes for its unlock animations.
    return hushed ? spectrel::ui::ScreenMusic::Hush() : spectrel::ui::ScreenMusic::Last();
}

bool PackSelectScreen::HandleBack()
{
    // The cut-scene ends with its next button; before that, and during the map's animations, the
    // key waits with the rest of the input.
    if (IsCutsceneActive()) {
        OnCutsceneNext();
        return true;
    }
    return IsBusy();
}

void PackSelectScreen::ClickPack(data::Pack* pack)
{
    if (ClusterView->Input->IsInputEnabled) PackAction(pack);
}

void PackSelectScreen::ClickCluster(data::Cluster* cluster)
{
    if (ClusterView->Input->IsInputEnabled) ClusterAction(cluster);
}

void PackSelectScreen::ClickLockedCluster(data::Cluster* cluster)
{
    auto* popups = spectrel::ui::PopupManager::Instance();
    if (!popups) return;
    auto* texts = spectrel::localisation::LocalisationManager::Instance();
    auto* sessions = SessionManager::Instance();
    if (!cluster || !texts || !sessions || !sessions->PlayerSession) {
        popups->Show("menu_cluster_locked_title", "menu_cluster_locked_body", nullptr);
        return;
    }
    // Says how many hearts are still missing, so the player knows how far the place is.
    const int missing = std::max(1, cluster->XpRequired - sessions->PlayerSession->Xp);
    std::string more = texts->GetValueByKey(missing == 1 ? "menu_cluster_locked_more_one" : "menu_cluster_locked_more");
    if (const size_t at = more.find("{0}"); at != std::string::npos) more.replace(at, 3, std::to_string(missing));
    popups->ShowWithBodyText("menu_cluster_locked_title",
                             texts->GetValueByKey("menu_cluster_locked_body") + "\n\n" + more);
}

engine::Routine PackSelectScreen::ShowPackCompletedAnimation(data::Pack* pack)
{
    spectrel::ui::InputBlock::Token hold = Blocker()->Hold();
    auto* sessions = SessionManager::Instance();
    if (pack && pack->Cluster && sessions && sessions->IsClusterComplete(*pack->Cluster))
        co_await ClusterView->ShowClusterCompleteAnimation(pack);
    else
        co_await ClusterView->ShowPackCompleteAnimation(pack);
    co_await engine::Wait::Seconds(0.5f);
}

engine::Routine PackSelectScreen::ShowBossRevealAnimation(data::Cluster* cluster)
{
    spectrel::ui::InputBlock::Token hold = Blocker()->Hold();
    PlaySfx("RevealBoss");
    co_await ClusterView->ShowBossRevealAnimation(cluster);
    co_await engine::Wait::Seconds(1);
}

engine::Routine PackSelectScreen::ShowClusterOpenAnimation(data::Cluster* cluster)
{
    if (!cluster) co_return;
    ClusterView->Input->IsInputEnabled = false;
    hushed = true;
    spectrel::ui::InputBlock::Token hold = Blocker()->Hold();
    if (auto* sessions = SessionManager::Instance()) sessions->OpenCluster(*cluster);
    PlaySfx("UnlockCluster");
    co_await ClusterView->ScrollToCluster(cluster);
    if (!node()->activeInHierarchy()) co_return;
    hold.Release();
    co_await Cutscene->Show(cluster);
    CutsceneCluster = cluster;
    if (!node()->activeInHierarchy()) co_return;
    co_await engine::Wait::Seconds(2);
    co_await ClusterView->ShowClusterOpenAnimation(cluster);
    co_await engine::Wait::Seconds(1);
    if (!node()->activeInHierarchy()) co_return;
    // The music comes back with the next button, as it does before the other ceremonies' next: a
    // player who stays on the cut-scene is not left in silence.
    hushed = false;
    Cutscene->ShowNextButton();
}

void PackSelectScreen::OnCutsceneNext()
{
    // Only once the cut-scene offers its next button: before that its animation is still running.
    if (Cutscene->IsWaitingForNext()) Cutscene->StartRoutine(Cutscene->Hide(ClusterView));
}

PackSelectScreen* PackSelectScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("PackSelectScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<PackSelectScreen>();
    screen->ClusterView = ClusterView::Build(root);
    // The map scrolls under the header's strip, not through its back button and counter.
    Node* shade = UiFactory::Anchored("HeaderShade", root, {0.5f, 1}, {0, 190});
    UiFactory::Rect(shade)->anchorMin = {0, 1};
    UiFactory::Rect(shade)->anchorMax = {1, 1};
    UiFactory::AddImage(shade, ManagedColorKey::Bg)->raycastTarget = false;

    Node* cutscene = UiFactory::Stretch("Cutscene", root);
    auto* controller = cutscene->AddComponent<ClusterCutscene>();
    Node* top = UiFactory::Anchored("TopBar", cutscene, {0.5f, 1}, {4000, 420});
    UiFactory::Rect(top)->pivot = {0.5f, 1};
    UiFactory::AddImage(top, ManagedColorKey::Bg);
    controller->TopBar = UiFactory::Rect(top);
    Node* bottom = UiFactory::Anchored("BottomBar", cutscene, {0.5f, 0}, {4000, 420});
    UiFactory::Rect(bottom)->pivot = {0.5f, 0};
    UiFactory::AddImage(bottom, ManagedColorKey::Bg);
    controller->BottomBar = UiFactory::Rect(bottom);
    Node* text = UiFactory::Anchored("Text", top, {0.5f, 0.5f}, {960, 260}, {0, -70});
    controller->Text = UiFactory::AddLabel(text, ManagedColorKey::Fg, spectrel::ui::Type::Body);
    controller->Text->enableAutoSizing = true;
    controller->Text->fontSizeMin = spectrel::ui::Type::Body * spectrel::ui::Type::Shrink;
    controller->Text->fontSizeMax = spectrel::ui::Type::Body;
    controller->Text->raycastTarget = false;
    engine::Button* next = UiFactory::AddButton("NextButton", bottom, {420, 140}, ManagedColorKey::Hilite,
                                                ManagedColorKey::Bg, "menu_next");
    UiFactory::Group(next->node());
    next->onClick.Add([screen] { screen->OnCutsceneNext(); });
    controller->NextButton = next->node();
    Node* cutsceneBlocker = UiFactory::Stretch("CutsceneInputBlocker", cutscene);
    UiFactory::AddImage(cutsceneBlocker, ManagedColorKey::Invisible);
    controller->InputBlocker = cutsceneBlocker;
    screen->Cutscene = controller;
    cutscene->SetActive(false);

    screen->InputBlocker = UiFactory::Blocker("InputBlocker", root);
    return screen;
}

} // namespace vantor::menu

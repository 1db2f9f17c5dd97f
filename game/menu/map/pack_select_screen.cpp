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
#include "game/menu/map/cluster_cutscene.h"
#include "game/menu/map/cluster_graphic.h"
#include "game/menu/map/cluster_view.h"
#include "game/menu/map/cluster_view_input.h"
#include "game/menu/menu_widgets.h"
#include "game/session/session_manager.h"
#include "lib/application/safe_area.h"
#include "lib/audio/audio_manager.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/screen_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using session::SessionManager;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

using spectrel::audio::PlaySfx;

spectrel::ui::InputBlock* PackSelectScreen::Blocker() const { return spectrel::ui::InputBlock::On(inputBlocker); }

void PackSelectScreen::Init(data::Pack* packToShow)
{
    // Whatever the last visit was cut short in, this one starts unblocked.
    cutscene->ResetState();
    Blocker()->Reset();
    hushed = false;
    // A scene without a safe area (a benchmark's) keeps its camera where it is.
    if (auto* safeArea = spectrel::application::SafeArea::Instance()) safeArea->SetCameraOrigin();
    clusterView->SetInputEnabled(false);
    clusterView->ShowScrollView(packToShow);
}

void PackSelectScreen::Ready()
{
    hushed = false;
    clusterView->SetInputEnabled(true);
}

void PackSelectScreen::MapInputOff() { clusterView->SetInputEnabled(false); }

void PackSelectScreen::PrepareUnlockAnimations(data::Pack* completed, data::Cluster* boss, data::Cluster* opening)
{
    hushed = completed || boss || opening;
    clusterView->PreparePackForCompleteAnimation(completed);
    if (ClusterGraphic* graphic = clusterView->FindCluster(boss)) graphic->PrepareForBossRevealAnimation();
    if (ClusterGraphic* graphic = clusterView->FindCluster(opening)) graphic->PrepareForClusterOpenAnimation();
}

engine::Routine PackSelectScreen::ScrollToCluster(data::Cluster* cluster) { co_await clusterView->ScrollToCluster(cluster); }

void PackSelectScreen::Hide()
{
    cutscene->ResetState();
    hushed = false;
    BaseScreen::Hide();
}

void PackSelectScreen::DestroyContent() { clusterView->DestroyContent(); }

bool PackSelectScreen::IsCutsceneActive() const { return cutscene->node()->activeInHierarchy(); }

bool PackSelectScreen::IsBusy() const
{
    if (!node()->activeInHierarchy()) return false;
    if (Blocker()->IsHeld() || inputBlocker->activeSelf()) return true;
    if (IsCutsceneActive()) return !cutscene->IsWaitingForNext();
    return !clusterView->Input().IsInputEnabled();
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
    if (clusterView->Input().IsInputEnabled()) PackAction(pack);
}

void PackSelectScreen::ClickCluster(data::Cluster* cluster)
{
    if (clusterView->Input().IsInputEnabled() && !spectrel::ui::PopupManager::Instance()->IsPopupActive())
        ClusterAction(cluster);
}

void PackSelectScreen::ClickLockedCluster(data::Cluster* cluster)
{
    const auto& texts = *spectrel::localisation::LocalisationManager::Instance();
    // Says how many hearts are still missing, so the player knows how far the place is.
    const int missing = std::max(1, cluster->XpRequired - SessionManager::Instance()->PlayerSession->Xp);
    std::string more = texts.GetValueByKey(missing == 1 ? "menu_cluster_locked_more_one" : "menu_cluster_locked_more");
    if (const size_t at = more.find("{0}"); at != std::string::npos) more.replace(at, 3, std::to_string(missing));
    spectrel::ui::PopupManager::Instance()->ShowWithBodyText(
        "menu_cluster_locked_title", texts.GetValueByKey("menu_cluster_locked_body") + "\n\n" + more);
}

engine::Routine PackSelectScreen::ShowPackCompletedAnimation(data::Pack* pack)
{
    spectrel::ui::InputBlock::Token hold = Blocker()->Hold();
    if (pack->Cluster && SessionManager::Instance()->IsClusterComplete(*pack->Cluster))
        co_await clusterView->ShowClusterCompleteAnimation(pack);
    else
        co_await clusterView->ShowPackCompleteAnimation(pack);
    co_await engine::Wait::Seconds(0.5f);
}

engine::Routine PackSelectScreen::ShowBossRevealAnimation(data::Cluster* cluster)
{
    spectrel::ui::InputBlock::Token hold = Blocker()->Hold();
    PlaySfx("RevealBoss");
    co_await clusterView->ShowBossRevealAnimation(cluster);
    co_await engine::Wait::Seconds(1);
}

engine::Routine PackSelectScreen::ShowClusterOpenAnimation(data::Cluster* cluster)
{
    if (!cluster) co_return;
    clusterView->SetInputEnabled(false);
    // Until the cut-scene has hidden, its next button (or the back key, which presses it) is the
    // only way on: the header's back would lead nowhere.
    ShowHeaderBack(false);
    hushed = true;
    spectrel::ui::InputBlock::Token hold = Blocker()->Hold();
    SessionManager::Instance()->OpenCluster(*cluster);
    PlaySfx("UnlockCluster");
    co_await clusterView->ScrollToCluster(cluster);
    if (!node()->activeInHierarchy()) co_return;
    hold.Release();
    co_await cutscene->Show(cluster);
    CutsceneCluster = cluster;
    if (!node()->activeInHierarchy()) co_return;
    co_await engine::Wait::Seconds(2);
    co_await clusterView->ShowClusterOpenAnimation(cluster);
    co_await engine::Wait::Seconds(1);
    if (!node()->activeInHierarchy()) co_return;
    // The music comes back with the next button, as it does before the other ceremonies' next: a
    // player who stays on the cut-scene is not left in silence.
    hushed = false;
    cutscene->ShowNextButton();
}

void PackSelectScreen::OnCutsceneNext()
{
    // Only once the cut-scene offers its next button: before that its animation is still running.
    if (cutscene->IsWaitingForNext()) StartRoutine(EndCutscene());
}

engine::Routine PackSelectScreen::EndCutscene()
{
    co_await cutscene->Hide(clusterView);
    ShowHeaderBack(true);
}

void PackSelectScreen::ShowHeaderBack(bool shown)
{
    spectrel::ui::ScreenManager::Instance()->MenuHeader->SetBackButtonVisible(shown);
}

PackSelectScreen* PackSelectScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("PackSelectScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<PackSelectScreen>();
    // In landscape the clusters stand side by side under the header's strip.
    constexpr float HeaderHeight = 190;
    screen->clusterView = ClusterView::Build(
        root, {[screen](data::Pack* pack) { screen->ClickPack(pack); }, [screen](data::Cluster* cluster) { screen->ClickCluster(cluster); }},
        {true, HeaderHeight});
    // The map scrolls under the header's strip, not through its back button and counter.
    Node* shade = UiFactory::Anchored("HeaderShade", root, {0.5f, 1}, {0, HeaderHeight});
    UiFactory::Rect(shade)->anchorMin = {0, 1};
    UiFactory::Rect(shade)->anchorMax = {1, 1};
    UiFactory::AddImage(shade, ManagedColorKey::Bg)->raycastTarget = false;
    screen->cutscene = ClusterCutscene::Build(root, [screen] { screen->OnCutsceneNext(); });
    screen->inputBlocker = UiFactory::Blocker("InputBlocker", root);
    return screen;
}

} // namespace vantor::menu

/*
 * Frames the map with two bars while a cluster opens, with flavour text on one and the next button
 * on the other. The order is Show, ShowNextButton once the player may go on, then Hide; ResetState
 * drops whatever is going on. Lay sets the bars' geometry and the waiting positions topOut and
 * bottomOut, which Show slides from and Hide slides to, and LateUpdate lays them again when the
 * window changes. Input is held by tokens on one blocker: showHold lasts from Show to
 * ShowNextButton, and Hide takes its own.
 */
#include "game/menu/map/cluster_cutscene.h"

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
#include "game/menu/map/cluster_view.h"
#include "game/menu/menu_widgets.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/ui/landscape_columns.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

namespace {

constexpr float BarDepth = 420;   // a bar's height in portrait
constexpr float Lip = 20;         // of a bar left showing at the window's edge while it waits
constexpr float MapRoom = 1660;   // kept for the largest cluster between the curtains in landscape
constexpr float MinCurtain = 520; // a curtain holds the next button at least

// Moves a bar through its anchored position. The tween's target is the bar's node, the same one
// ResetState passes to KillTarget.
engine::Tween SlideTo(engine::RectTransform* bar, engine::Vector2 to, float duration)
{
    return engine::Tween::Vector2To([bar] { return bar->anchoredPosition(); },
                                    [bar](engine::Vector2 p) { bar->SetAnchoredPosition(p); }, to, duration)
        .SetTarget(bar->node());
}

} // namespace

ClusterCutscene* ClusterCutscene::Build(Node* parent, std::function<void()> onNext)
{
    Node* root = UiFactory::Stretch("Cutscene", parent);
    auto* cutscene = root->AddComponent<ClusterCutscene>();
    Node* top = UiFactory::Anchored("TopBar", root, {0.5f, 1}, {4000, BarDepth});
    UiFactory::AddImage(top, ManagedColorKey::Bg);
    cutscene->topBar = UiFactory::Rect(top);
    Node* bottom = UiFactory::Anchored("BottomBar", root, {0.5f, 0}, {4000, BarDepth});
    UiFactory::AddImage(bottom, ManagedColorKey::Bg);
    cutscene->bottomBar = UiFactory::Rect(bottom);
    // The text is a child of the top bar and the button a child of the bottom one, so both travel
    // with their bars.
    Node* text = UiFactory::Anchored("Text", top, {0.5f, 0.5f}, {960, 260}, {0, -70});
    cutscene->text = UiFactory::AddLabel(text, ManagedColorKey::Fg, spectrel::ui::Type::Body);
    cutscene->text->enableAutoSizing = true;
    cutscene->text->fontSizeMin = spectrel::ui::Type::Body * spectrel::ui::Type::Shrink;
    cutscene->text->fontSizeMax = spectrel::ui::Type::Body;
    cutscene->text->raycastTarget = false;
    engine::Button* next = UiFactory::AddButton("NextButton", bottom, {420, 140}, ManagedColorKey::Hilite,
                                                ManagedColorKey::Bg, "menu_next");
    UiFactory::Group(next->node());
    next->onClick.Add(std::move(onNext));
    cutscene->nextButton = next->node();
    Node* blocker = UiFactory::Stretch("CutsceneInputBlocker", root);
    UiFactory::AddImage(blocker, ManagedColorKey::Invisible);
    cutscene->inputBlocker = blocker;
    cutscene->Lay();
    root->SetActive(false);
    return cutscene;
}

// In landscape the top bar becomes the left curtain and the bottom bar the right one. An area 3000
// wide gives (3000 - 1660) / 2 = 670 for each, waiting at x -650 and 650 so that 20 stays visible;
// an area 2400 wide would give 370, so MinCurtain makes it 520. In portrait the bars wait 400
// beyond their place, again leaving 20.
void ClusterCutscene::Lay()
{
    const engine::Rect area = UiFactory::Rect(node())->rect();
    const bool sideways = spectrel::ui::OnLandscapeCanvas(node());
    engine::RectTransform* label = UiFactory::Rect(text->node());
    if (sideways) {
        // What the width leaves beside the map's tallest cluster, at least room for the next button.
        const float width = std::max(MinCurtain, (area.width - MapRoom) * 0.5f);
        // The pivot sits on the same window edge as the anchors, so {0, 0} means flush with that
        // edge in both layouts.
        topBar->anchorMin = topBar->anchorMax = topBar->pivot = {0, 0.5f};
        bottomBar->anchorMin = bottomBar->anchorMax = bottomBar->pivot = {1, 0.5f};
        topBar->sizeDelta = bottomBar->sizeDelta = {width, 4000};
        topOut = {-width + Lip, 0};
        bottomOut = {width - Lip, 0};
        // Leaves 60 free on either side of the text.
        label->sizeDelta = {width - 120, 700};
        label->SetAnchoredPosition({0, 0});
    } else {
        topBar->anchorMin = topBar->anchorMax = topBar->pivot = {0.5f, 1};
        bottomBar->anchorMin = bottomBar->anchorMax = bottomBar->pivot = {0.5f, 0};
        topBar->sizeDelta = bottomBar->sizeDelta = {4000, BarDepth};
        topOut = {0, BarDepth - Lip};
        bottomOut = {0, -(BarDepth - Lip)};
        label->sizeDelta = {960, 260};
        label->SetAnchoredPosition({0, -70});
    }
    // Bars in place stay so (the cut-scene shows); the others wait at their new edges.
    const engine::Vector2 at = topBar->anchoredPosition();
    // Both layouts show the bars at {0, 0}, so the test still holds when the window has just
    // turned. The top bar answers for both, as they move together.
    const bool inPlace = node()->activeSelf() && at.x == 0 && at.y == 0;
    topBar->SetAnchoredPosition(inPlace ? engine::Vector2{} : topOut);
    bottomBar->SetAnchoredPosition(inPlace ? engine::Vector2{} : bottomOut);
    laidSideways = sideways;
    laidWidth = area.width;
}

void ClusterCutscene::LateUpdate()
{
    // Height is not compared because Lay doesn't use it. Lay stores both values tested here, so
    // one change leads to one new layout.
    if (spectrel::ui::OnLandscapeCanvas(node()) != laidSideways || UiFactory::Rect(node())->rect().width != laidWidth) Lay();
}

spectrel::ui::InputBlock* ClusterCutscene::Blocker() const { return spectrel::ui::InputBlock::On(inputBlocker); }

void ClusterCutscene::ResetState()
{
    for (engine::RectTransform* bar : {topBar, bottomBar}) engine::TweenManager::KillTarget(bar->node());
    engine::TweenManager::KillTarget(text->node());
    nextButton->SetActive(false);
    node()->SetActive(false);
    showHold = {};
    // Hide keeps its token inside its own routine, out of reach from here, so the blocker itself
    // is reset as well as showHold.
    Blocker()->Reset();
}

// The button's flag alone would not do: Build leaves it set, and the inactive cut-scene node is
// what makes this false before the first Show.
bool ClusterCutscene::IsWaitingForNext() const { return node()->activeInHierarchy() && nextButton->activeSelf(); }

// Bars slide in for 2 seconds, half a second passes, then the text fades in until 3.5. Input is
// still held when this returns; ShowNextButton or ResetState lets it go. The cluster must not be
// null and is kept for Hide.
engine::Routine ClusterCutscene::Show(data::Cluster* cluster)
{
    currentCluster = cluster;
    showHold = Blocker()->Hold();
    nextButton->SetActive(false);
    node()->SetActive(true);
    text->SetText(spectrel::localisation::LocalisationManager::Instance()->GetValueByKey("cluster_flavor_" + cluster->Id));
    text->color.a = 0;
    Lay();
    // Set outright, because Lay leaves bars that already stand at {0, 0} where they are and there
    // would be no slide to see.
    topBar->SetAnchoredPosition(topOut);
    bottomBar->SetAnchoredPosition(bottomOut);
    engine::Sequence show = engine::Sequence::Create()
                                .Insert(0, SlideTo(topBar, {0, 0}, 2))
                                .Insert(0, SlideTo(bottomBar, {0, 0}, 2))
                                .AppendInterval(0.5f)
                                .Append(FadeGraphic(text, 1, 1));
    show.SetTarget(node()).Play();
    co_await show;
}

void ClusterCutscene::ShowNextButton()
{
    // The blocker was built after the bars and covers the button, so the hold has to end for next
    // to take a tap. The button can be tapped while it is still fading in.
    showHold.Release();
    nextButton->SetActive(true);
    auto* group = nextButton->GetComponent<engine::CanvasGroup>();
    group->alpha = 0;
    group->Fade(1, 0.3f);
}

engine::Routine ClusterCutscene::Hide(ClusterView* clusterView)
{
    spectrel::ui::InputBlock::Token hold = Blocker()->Hold();
    nextButton->SetActive(false);
    co_await FadeGraphic(text, 0, 0.5f);
    // The sequence is made after the text has faded, so it uses the waiting positions of the
    // layout in force by then.
    engine::Sequence hide = engine::Sequence::Create()
                                .Insert(0, SlideTo(topBar, topOut, 1))
                                .Insert(0, SlideTo(bottomBar, bottomOut, 1));
    hide.SetTarget(node()).Play();
    co_await hide;
    co_await clusterView->ShowPacksPulseAfterClusterOpenAnimation(currentCluster);
    clusterView->SetInputEnabled(true);
    hold.Release();
    // Switched off last: the blocker is a child of this node, so hiding it sooner would end the
    // blocking while the packs still pulse.
    node()->SetActive(false);
}

} // namespace vantor::menu

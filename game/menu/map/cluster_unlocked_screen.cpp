/*
 * Presents the cluster a level has just unlocked and hands the player's choice back to the menus.
 * Build creates the inactive screen with its own ClusterView; Init then stores the level's data
 * and shows the cluster, and either button passes that same data on through VisitAction or
 * IgnoreAction. Both actions must be set before a button is clicked, since calling an empty
 * std::function throws.
 */
#include "game/menu/map/cluster_unlocked_screen.h"

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/cluster.h"
#include "game/menu/map/cluster_view.h"
#include "lib/localisation/localised_text_behaviour.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

void ClusterUnlockedScreen::Init(data::LevelCompleteData data)
{
    levelCompleteData = data;
    // The state is given outright instead of being read from the session with
    // ClusterView::StateOf.
    clusterView->ShowCluster(data.ClusterJustUnlocked, ClusterState::PendingOpen);
}

void ClusterUnlockedScreen::OnClickVisit()
{
    VisitAction(levelCompleteData);
}

void ClusterUnlockedScreen::OnClickIgnore()
{
    IgnoreAction(levelCompleteData);
}

ClusterUnlockedScreen* ClusterUnlockedScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("ClusterUnlockedScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<ClusterUnlockedScreen>();

    Node* title = UiFactory::Anchored("Title", root, {0.5f, 1}, {1000, 160}, {0, -200});
    engine::Label* caption = UiFactory::AddLabel(title, ManagedColorKey::Fg, spectrel::ui::Type::Title);
    caption->enableAutoSizing = true;
    caption->fontSizeMin = spectrel::ui::Type::Title * spectrel::ui::Type::Shrink;
    caption->fontSizeMax = spectrel::ui::Type::Title;
    auto* localised = title->AddComponent<spectrel::localisation::LocalisedTextBehaviour>();
    localised->text = caption;
    localised->IsUppercase = true;
    localised->Key = "menu_cluster_unlocked_title";

    // The cluster alone, between the title and the buttons; it takes no drags or taps here.
    Node* area = UiFactory::Stretch("ClusterArea", root);
    // A stretched node with this sizeDelta is 700 units shorter than the screen; the shift of 40
    // upwards leaves more room for the buttons than for the title.
    UiFactory::Rect(area)->sizeDelta = {0, -700};
    UiFactory::Rect(area)->SetAnchoredPosition({0, 40});
    // Empty actions will do because ShowCluster turns the view's input off, and the default shape
    // keeps it a column in landscape too.
    screen->clusterView = ClusterView::Build(area, {}, {});

    Node* buttons = UiFactory::Anchored("Buttons", root, {0.5f, 0}, {1000, 180}, {0, 160});
    engine::Button* ignore = UiFactory::AddButton("IgnoreButton", buttons, {400, 140}, ManagedColorKey::Deco,
                                                  ManagedColorKey::Fg, "menu_cluster_unlocked_ignore");
    // Centres at -230 and 230 with a width of 400 leave a gap of 60 between the buttons.
    UiFactory::Rect(ignore->node())->SetAnchoredPosition({-230, 0});
    ignore->onClick.Add([screen] { screen->OnClickIgnore(); });
    engine::Button* visit = UiFactory::AddButton("VisitButton", buttons, {400, 140}, ManagedColorKey::Hilite,
                                                 ManagedColorKey::Bg, "menu_cluster_unlocked_visit");
    UiFactory::Rect(visit->node())->SetAnchoredPosition({230, 0});
    visit->onClick.Add([screen] { screen->OnClickVisit(); });
    return screen;
}

} // namespace vantor::menu

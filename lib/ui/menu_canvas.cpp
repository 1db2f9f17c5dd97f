/*
 * Assembles the menu's node tree and wires the popup manager, header, cover and blocker into the
 * screen manager, handing back plain pointers into that tree. Build leaves the root inactive so
 * that the caller can add screens to ScreensContainer; Activate then wakes everything together.
 * The order in which the nodes are created is also their drawing order, so moving a block of code
 * changes what covers what.
 */
#include "lib/ui/menu_canvas.h"

#include "engine/scene/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "lib/ui/generic_popup.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace spectrel::ui {

using engine::Node;

MenuCanvas MenuCanvas::Build(ui::ScreenManager* (*makeManager)(Node* owner))
{
    if (StyleManager::Instance() == nullptr) {
        Node* styleNode = Node::Create("StyleManager");
        styleNode->AddComponent<StyleManager>()->ColorIndex = StyleManager::DefaultColorIndex();
    }

    MenuCanvas built;
    Node* root = Node::Create("MenuCanvas");
    // Inactive before anything is added, so the components below do not wake until Activate, when
    // the managers' fields are set.
    root->SetActive(false);
    built.Root = root;
    UiFactory::Rect(root);
    root->AddComponent<engine::CanvasScaler>(); // 1080 x 1920, matching height
    built.Canvas = root->AddComponent<engine::Canvas>();

    built.Content = UiFactory::Stretch("Content", root);
    built.ScreensContainer = UiFactory::Stretch("Screens", built.Content);
    built.MenuHeader = MenuHeader::Build(built.Content);

    Node* popupLayer = UiFactory::Stretch("PopupLayer", root);
    ui::PopupManager* popups = popupLayer->AddComponent<ui::PopupManager>();
    // The dimming holds the popups, so a first popup fades in with it and a closing one leaves with it.
    Node* master = UiFactory::Stretch("PopupMasterFade", popupLayer);
    popups->PopupMasterFade = UiFactory::Group(master);
    UiFactory::AddImage(UiFactory::Stretch("Dim", master), ManagedColorKey::Dim);
    Node* container = UiFactory::Stretch("PopupContainer", master);
    popups->PopupContainer = UiFactory::Rect(container);
    popups->PopupContainerFade = UiFactory::Group(container);
    // A separate blocker from the screens' one: PopupManager switches it on and off directly,
    // without counting, so a shared one could be released by a popup while a screen still needs
    // it.
    popups->InputBlocker = UiFactory::Blocker("PopupInputBlocker", popupLayer);
    popups->GenericPopupPrefab = [](Node* parent) { return GenericPopup::Build(parent); };
    built.PopupManager = popups;

    Node* cover = UiFactory::Stretch("ScreenTransitioner", root);
    UiFactory::AddImage(cover, ManagedColorKey::Bg);
    engine::CanvasGroup* coverGroup = UiFactory::Group(cover);
    // Transparent at the start, so the cover does not hide the screens built below it.
    coverGroup->alpha = 0;
    Node* blocker = UiFactory::Blocker("InputBlocker", root);

    Node* managerNode = Node::Create("ScreenManager", root);
    // `makeManager` must return a manager, as the result is used at once. It runs before the
    // fields below are set, so it cannot rely on them.
    ui::ScreenManager* manager = makeManager ? makeManager(managerNode) : managerNode->AddComponent<ui::ScreenManager>();
    manager->PopupManager = popups;
    manager->MenuHeader = built.MenuHeader;
    manager->ScreensContainer = built.ScreensContainer;
    manager->ScreenTransitioner = coverGroup;
    manager->InputBlocker = blocker;
    built.ScreenManager = manager;
    return built;
}

void MenuCanvas::Activate() const
{
    // The manager wakes first so that it sees every screen before any of them runs.
    if (Root) Root->SetActive(true);
}

} // namespace spectrel::ui

/*
 * Fades the menu strip in and out as a whole, and its back button, experience counter and divider
 * one by one. Show and Hide drive the strip's own group, while the visibility setters go through
 * setElementVisible, which keeps a fade and a target state for each element so that quick changes
 * of mind do not clash. Build makes the parts and stores them in the fields the other methods test
 * before use.
 */
#include "lib/ui/menu_header.h"

#include <string>

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "lib/ui/ui_factory.h"

namespace spectrel::ui {

using engine::Ease;
using engine::Node;

void MenuHeader::Show(bool showBack, bool showXp, bool showDecoDivider, float fadeDuration)
{
    node()->SetActive(true);
    isShowing = true;
    // An earlier Hide may still be fading the group to 0 and would work against the new fade.
    uiFade.Kill();
    if (CanvasGroup) {
        // Touches are taken from the start of the fade, not from its end.
        CanvasGroup->interactable = true;
        CanvasGroup->blocksRaycasts = true;
        uiFade = CanvasGroup->Fade(1, fadeDuration).SetEase(Ease::InSine);
    }
    SetBackButtonVisible(showBack);
    SetXpVisible(showXp);
    setElementVisible(DecoDivider, showDecoDivider);
}

void MenuHeader::Hide()
{
    isShowing = false;
    uiFade.Kill();
    if (CanvasGroup) {
        uiFade = CanvasGroup->Fade(0, 0.5f); // the tweening library's default ease
        CanvasGroup->interactable = false;
        CanvasGroup->blocksRaycasts = false;
    }
}

void MenuHeader::SetBackButtonAction(std::function<void()> buttonAction)
{
    if (!BackButton) return;
    // One action at a time: listeners left from an earlier call would run as well. An empty action
    // leaves the button with none.
    BackButton->onClick.Clear();
    if (buttonAction) BackButton->onClick.Add(std::move(buttonAction));
}

void MenuHeader::SetBackButtonVisible(bool visible)
{
    if (BackButton) setElementVisible(BackButton->node(), visible);
}

void MenuHeader::SetXpVisible(bool visible) { setElementVisible(XpCounter, visible); }

void MenuHeader::UpdateXp()
{
    // Without a source the label keeps its last text.
    if (XpSource) UpdateXp(XpSource());
}

void MenuHeader::UpdateXp(int value)
{
    if (XpLabel) XpLabel->SetText(std::to_string(value));
}

void MenuHeader::ForceBack()
{
    // Runs the click listeners directly, without a tap; a button whose node is switched off is
    // left alone.
    if (BackButton && BackButton->node()->activeSelf()) BackButton->onClick.Invoke();
}

void MenuHeader::setElementVisible(Node* element, bool visible)
{
    if (element == nullptr) return;
    auto found = elementFades.find(element);
    // Heading for the wanted state already: an element that is still fading out counts as hidden.
    const bool heading = found != elementFades.end() && found->second.fade.IsActive() ? found->second.visible
                                                                                        : element->activeSelf();
    // Asking again for the same state changes nothing, so a running fade is left to finish instead
    // of starting over.
    if (heading == visible) return;
    ElementFade& state = elementFades[element];
    // A hiding fade ends by switching the element off, so it must go before the element is shown
    // again.
    state.fade.Kill();
    state.visible = visible;
    engine::CanvasGroup* group = UiFactory::Group(element);
    // An element on its way out takes no more taps, so nothing offers a button that leads nowhere.
    group->interactable = visible;
    if (visible) {
        // Only an element that was off starts from 0; one caught while fading out, say at 0.4,
        // rises from there.
        if (!element->activeSelf()) group->alpha = 0;
        element->SetActive(true);
        state.fade = group->Fade(1, 0.2f);
    } else {
        group->alpha = 1;
        // Switched off only when the fade ends, so activeSelf stays true until then and the map
        // has to say where the element is heading.
        state.fade = group->Fade(0, 0.2f).OnComplete([element] { element->SetActive(false); });
    }
}

MenuHeader* MenuHeader::Build(Node* parent)
{
    Node* root = Node::Create("MenuHeader", parent);
    engine::RectTransform* rect = UiFactory::Rect(root);
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = {0, 180};
    rect->SetAnchoredPosition({0, 0});
    auto* header = root->AddComponent<MenuHeader>();
    header->CanvasGroup = UiFactory::Group(root);

    engine::Button* back = UiFactory::AddBackChevron("BackButton", root);
    engine::RectTransform* backRect = UiFactory::Rect(back->node());
    backRect->anchorMin = backRect->anchorMax = backRect->pivot = {0, 0.5f};
    backRect->SetAnchoredPosition({30, 0});
    header->BackButton = back;

    Node* xp = UiFactory::Anchored("XpCounter", root, {1, 0.5f}, {240, 120}, {-40, 0});
    Node* heart = UiFactory::Anchored("Heart", xp, {1, 0.5f}, {70, 120});
    engine::Label* heartGlyph = UiFactory::AddLabel(heart, ManagedColorKey::Heart, 56);
    heartGlyph->SetText("\u2665");
    // The offset of 80 clears the heart's 70 by 10, and 80 + 160 make up the counter's 240, so
    // these sizes change together.
    Node* number = UiFactory::Anchored("XpLabel", xp, {1, 0.5f}, {160, 120}, {-80, 0});
    header->XpLabel = UiFactory::AddLabel(number, ManagedColorKey::Fg, Type::Body, engine::TextAnchor::MiddleRight);
    header->XpLabel->enableWordWrapping = false;
    header->XpLabel->SetText("0");
    header->XpCounter = xp;

    Node* divider = Node::Create("DecoDivider", root);
    engine::RectTransform* dividerRect = UiFactory::Rect(divider);
    dividerRect->anchorMin = {0, 0};
    dividerRect->anchorMax = {1, 0};
    dividerRect->pivot = {0.5f, 0};
    dividerRect->sizeDelta = {-120, 2}; // inset 60 units on each side
    dividerRect->SetAnchoredPosition({0, 0});
    UiFactory::AddImage(divider, ManagedColorKey::Deco);
    header->DecoDivider = divider;
    return header;
}

} // namespace spectrel::ui

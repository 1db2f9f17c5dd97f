/*
 * Builds interface nodes in code, from bare rectangles up to finished buttons and popup cards. The
 * larger builders are put together from the smaller ones: Stretch or Anchored makes the node, a
 * graphic is added to it, and Style gives it its colour. Style keeps one colour key per node in a
 * ManagedColor marker, which is why a button's fill and its caption sit on separate nodes. The
 * class holds no state of its own.
 */
#include "lib/ui/ui_factory.h"

#include <algorithm>

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "lib/audio/play_sfx_on_click.h"
#include "lib/localisation/localised_text_behaviour.h"

namespace spectrel::ui {

using engine::Node;

engine::RectTransform* UiFactory::Rect(Node* node)
{
    auto* rect = node->GetComponent<engine::RectTransform>();
    return rect ? rect : node->AddComponent<engine::RectTransform>();
}

Node* UiFactory::Stretch(const std::string& name, Node* parent)
{
    Node* n = Node::Create(name, parent);
    Rect(n)->SetStretch();
    return n;
}

Node* UiFactory::Blocker(const std::string& name, Node* parent)
{
    Node* blocker = Stretch(name, parent);
    AddImage(blocker, ManagedColorKey::Invisible);
    blocker->SetActive(false);
    return blocker;
}

Node* UiFactory::Anchored(const std::string& name, Node* parent, engine::Vector2 anchor, engine::Vector2 size,
                          engine::Vector2 offset)
{
    Node* n = Node::Create(name, parent);
    engine::RectTransform* rect = Rect(n);
    // With both anchors at one point, sizeDelta is the node's whole size rather than a margin
    // against the parent. The shared pivot lines up the same point of both: anchor {1, 1} puts the
    // node's top right corner on the parent's.
    rect->anchorMin = rect->anchorMax = rect->pivot = anchor;
    rect->sizeDelta = size;
    rect->SetAnchoredPosition(offset);
    return n;
}

void UiFactory::Place(Node* node, engine::Vector2 anchor, engine::Vector2 position)
{
    engine::RectTransform* rect = Rect(node);
    rect->anchorMin = rect->anchorMax = anchor;
    rect->SetAnchoredPosition(position);
}

engine::CanvasGroup* UiFactory::Group(Node* node)
{
    auto* group = node->GetComponent<engine::CanvasGroup>();
    return group ? group : node->AddComponent<engine::CanvasGroup>();
}

void UiFactory::Style(Node* node, ManagedColorKey key)
{
    auto* marker = node->GetComponent<ManagedColor>();
    // Reusing a marker lets a second call replace the key instead of leaving two on the node.
    if (!marker) marker = node->AddComponent<ManagedColor>();
    marker->Key = key;
    // Without a StyleManager the key is still stored, but no colour is applied here.
    if (StyleManager* style = StyleManager::Instance()) marker->Apply(*style);
}

engine::Image* UiFactory::AddImage(Node* node, ManagedColorKey key)
{
    Rect(node);
    auto* image = node->AddComponent<engine::Image>();
    Style(node, key);
    return image;
}

engine::Label* UiFactory::AddLabel(Node* node, ManagedColorKey key, float fontSize, engine::TextAnchor alignment)
{
    Rect(node);
    auto* label = node->AddComponent<engine::Label>();
    label->fontSize = fontSize;
    label->alignment = alignment;
    Style(node, key);
    return label;
}

engine::Button* UiFactory::MakeButton(Node* node)
{
    auto* button = node->AddComponent<engine::Button>();
    audio::PlaySfxOnClick::AttachTo(button);
    return button;
}

engine::Button* UiFactory::AddBackChevron(const std::string& name, Node* parent)
{
    // The empty text key keeps AddButton from adding a LocalisedTextBehaviour, so no localised
    // text competes with the chevron set below.
    engine::Button* back = AddButton(name, parent, {160, 160}, ManagedColorKey::Invisible, ManagedColorKey::Fg, "");
    // An invisible touch area: no tint states, so it never lights up and its fill stays clear.
    back->transition = engine::Transition::None;
    // AddButton styled the node before the transition changed, so the marker is applied again.
    Style(back->node(), ManagedColorKey::Invisible);
    if (auto* caption = back->node()->GetComponentInChildren<engine::Label>(true)) {
        caption->SetText("\u2039"); // a single angle quotation mark
        caption->enableAutoSizing = false;
        caption->fontSize = 130;
    }
    return back;
}

engine::Button* UiFactory::AddButton(const std::string& name, Node* parent, engine::Vector2 size, ManagedColorKey fill,
                                     ManagedColorKey caption, const std::string& textKey)
{
    Node* n = Anchored(name, parent, {0.5f, 0.5f}, size);
    // Not AddImage, which would style at once: here Style waits until the button and its
    // targetGraphic are set.
    engine::Image* image = n->AddComponent<engine::Image>();
    image->cornerRadius = engine::Image::Round;
    auto* button = MakeButton(n);
    button->targetGraphic = image;
    Style(n, fill);

    // One level down, so the caption's colour does not take over the button's tint block.
    Node* text = Stretch("Label", Stretch("Caption", n));
    // The caption keeps clear of the edges, and of the pill's round ends a quarter of its height each.
    UiFactory::Rect(text->parent())->sizeDelta = {-std::max(24.0f, size.y / 2), -8};
    // The caption area is narrower than the button by half its height, and by at least 24: at 160
    // by 160 it is 80 wide, 40 clear on each side, and 152 high.
    engine::Label* label = AddLabel(text, caption, Type::Label);
    label->upperCase = true;
    label->enableAutoSizing = true; // a caption too long for one line wraps before it shrinks far
    label->fontSizeMin = Type::Label * Type::Shrink;
    label->fontSizeMax = Type::Label;
    if (!textKey.empty()) {
        auto* localised = text->AddComponent<localisation::LocalisedTextBehaviour>();
        localised->IsUppercase = true;
        localised->Key = textKey;
        localised->Apply(); // right away, so the caption is there from the first frame shown
    }
    return button;
}

engine::Image* UiFactory::AddCard(Node* card, bool accent)
{
    engine::Image* image = AddImage(card, ManagedColorKey::Bg);
    image->cornerRadius = CardCornerRadius;
    if (accent) {
        Node* line = Stretch("Accent", card);
        engine::RectTransform* rect = Rect(line);
        rect->anchorMin = {0, 1};
        rect->pivot = {0.5f, 1};
        rect->sizeDelta = {-2 * CardCornerRadius, 6};
        AddImage(line, ManagedColorKey::Hilite)->cornerRadius = engine::Image::Round;
    }
    return image;
}

} // namespace spectrel::ui

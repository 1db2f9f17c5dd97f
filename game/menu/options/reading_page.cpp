/*
 * Builds a titled page whose lines scroll in a clipped view, and refills it on demand. Build
 * assembles the nodes once and leaves the page inactive, so the caller has to show it. SetLines
 * then guesses each line's height from its text, stacks the labels downwards and sizes the
 * scrolled column to match. SetLink stores an action that the button's one handler looks up when
 * it is tapped.
 */
#include "game/menu/options/reading_page.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/menu/menu_text.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::options {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

namespace {

constexpr float ViewHeight = 1380, TitleHeight = 140, Gap = 24;
constexpr float BodySize = spectrel::ui::Type::Label, HeadingSize = spectrel::ui::Type::Subheading;

// Rows a line wraps to at its type size: wide (CJK) characters count twice. The label shrinks its
// type when the guess is short, so a guess only has to be close.
int RowsFor(const std::string& text, float fontSize)
{
    float columns = 0;
    for (size_t i = 0; i < text.size();) {
        // The lead byte gives the length of the UTF-8 character. Without the unsigned cast, bytes
        // from 0x80 up could be negative and pass as ASCII. A character cut off at the end only
        // carries i past the size, which ends the loop.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        columns += length >= 3 ? 2.0f : 1.0f;
        i += size_t(length);
    }
    // At size 40 a row holds 900 / 20.8 = 43.3 columns, so 100 ASCII letters, or 50 CJK
    // characters, take 2.3 rows, rounded up to 3. Empty text still gets one row.
    const float perRow = ReadingPage::Width / (fontSize * 0.52f);
    return std::max(1, int(std::ceil(columns / perRow)));
}

} // namespace

ReadingPage* ReadingPage::Build(Node* parent, const std::string& name, const std::string& titleKey, std::function<void()> back)
{
    Node* root = UiFactory::Stretch(name, parent);
    auto* page = root->AddComponent<ReadingPage>();
    page->Group = UiFactory::Group(root);
    AddFittedText(root, "Title", {0.5f, 1}, {Width, TitleHeight}, {0, -60}, spectrel::ui::Type::Title, ManagedColorKey::Hilite, titleKey);

    // Below the title, clipped: what scrolls never reaches it.
    Node* view = UiFactory::Anchored("View", root, {0.5f, 1}, {1000, ViewHeight}, {0, -60 - TitleHeight - Gap});
    view->AddComponent<engine::RectMask2D>();
    UiFactory::AddImage(view, ManagedColorKey::Bg)->color.a = 0; // catches the drags
    page->View = view;
    // A sibling of the content rather than its child: it stays put while the lines scroll, and
    // SetLines, which destroys the content's children, leaves it alone.
    page->Backdrop = UiFactory::Anchored("Backdrop", view, {0.5f, 0.5f}, {1000, ViewHeight});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    Node* content = UiFactory::Anchored("Content", view, {0.5f, 1}, {Width, ViewHeight});
    // With the pivot on the top edge, a taller column grows downwards and the first line keeps its
    // place.
    UiFactory::Rect(content)->pivot = {0.5f, 1};
    scroll->content = UiFactory::Rect(content);
    page->Scroll = scroll;
    page->Content = content;

    page->LinkButton = UiFactory::AddButton("LinkButton", root, {560, 110}, ManagedColorKey::Deco, ManagedColorKey::Fg, "");
    UiFactory::Place(page->LinkButton->node(), {0.5f, 0}, {0, 250});
    // Reads linkAction at the tap, so SetLink can swap the action without adding a second handler.
    page->LinkButton->onClick.Add([page] {
        if (page->linkAction) page->linkAction();
    });
    page->LinkButton->node()->SetActive(false);

    engine::Button* backButton =
        UiFactory::AddButton(name + "BackButton", root, {400, 120}, ManagedColorKey::Hilite, ManagedColorKey::Bg, "menu_back");
    UiFactory::Place(backButton->node(), {0.5f, 0}, {0, 110});
    backButton->onClick.Add(std::move(back));
    root->SetActive(false);
    return page;
}

void ReadingPage::SetLines(const std::vector<ReadingLine>& lines)
{
    // The pointers are copied first because destroying a child changes the list being walked.
    std::vector<Node*> old;
    for (const auto& child : Content->children()) old.push_back(child.get());
    for (Node* child : old) Node::DestroyImmediate(child);
    float y = 0;
    int index = 0;
    for (const ReadingLine& line : lines) {
        const float size = line.Heading ? HeadingSize : BodySize;
        // Three body rows at size 40 come to 3 * 40 * 1.3 + 10 = 166 units.
        const float height = float(RowsFor(line.Text, size)) * size * 1.3f + (line.Heading ? 30 : 10);
        if (line.Heading && index > 0) y += 40;
        engine::Label* label = AddFittedText(Content, "Line" + std::to_string(index++), {0.5f, 1}, {Width, height}, {0, -y}, size,
                                             line.Heading ? ManagedColorKey::Hilite : ManagedColorKey::Fg);
        label->SetText(line.Text);
        y += height;
    }
    // Never shorter than the view: lines ending at 600 give 1380, lines ending at 2000 give 2040.
    contentHeight = std::max(y + 40, ViewHeight);
    UiFactory::Rect(Content)->SetSize({Width, contentHeight});
    // Comes after the resize, since a normalized position is relative to the column's height.
    Scroll->SetVerticalNormalizedPosition(1);
}

void ReadingPage::SetLink(const std::string& captionKey, std::function<void()> action)
{
    linkAction = std::move(action);
    LinkButton->node()->GetComponentInChildren<engine::Label>(true)->SetText(UpperText(LocalText(captionKey)));
    // Tests the stored member, as the parameter has been moved from by now.
    LinkButton->node()->SetActive(bool(linkAction));
}

} // namespace vantor::menu::options

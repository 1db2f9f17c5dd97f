#include "game/menu/game_screen/game_screen.h"

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/menu/menu_widgets.h"
#include "lib/game/board_transitioner.h"
#include "lib/game/game_manager.h"
#include "lib/game/tutorial_animator.h"
#include "lib/ui/landscape_columns.h"
#include "lib/ui/simple_anim.h"
#include "lib/ui/ui_factory.h"

// The game screen's interface tree: board area, top bar buttons, limit display, tutorial layer,
// heart and skip button.
namespace vantor::menu {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

namespace {

// The tooltip's band under the board in portrait; a tutorial level keeps it clear of the board, which
// on a tablet would otherwise reach down over it.
constexpr float TooltipBottom = 40, TooltipHeight = 160, TutorialBottom = TooltipBottom + TooltipHeight + 30;
// Room the controls take: over the board in portrait, beside it in landscape.
constexpr float BarTop = 230, Bottom = 110, Side = 50, LandscapeSide = 480, LandscapeTop = 60;

// Three short bars: the menu.
void AddMenuIcon(Node* button)
{
    for (int i = 0; i < 3; ++i) {
        Node* bar = UiFactory::Anchored("Bar" + std::to_string(i), button, {0.5f, 0.5f}, {64, 6},
                                        {0, float(20 - 20 * i)});
        UiFactory::AddImage(bar, ManagedColorKey::Fg)->raycastTarget = false;
    }
}

// Four corner brackets: back to the whole board.
void AddZoomOutIcon(Node* button)
{
    const float half = 28, arm = 20, thick = 5;
    for (int corner = 0; corner < 4; ++corner) {
        const float sx = corner % 2 ? 1.0f : -1.0f;
        const float sy = corner / 2 ? 1.0f : -1.0f;
        Node* h = UiFactory::Anchored("CornerH" + std::to_string(corner), button, {0.5f, 0.5f}, {arm, thick},
                                      {sx * (half - arm / 2), sy * half});
        Node* v = UiFactory::Anchored("CornerV" + std::to_string(corner), button, {0.5f, 0.5f}, {thick, arm},
                                      {sx * half, sy * (half - arm / 2)});
        UiFactory::AddImage(h, ManagedColorKey::Fg)->raycastTarget = false;
        UiFactory::AddImage(v, ManagedColorKey::Fg)->raycastTarget = false;
    }
}

// The layer the tutorial hand and its tooltip live on.
spectrel::game::TutorialAnimator* BuildTutorialLayer(Node* root)
{
    Node* layer = UiFactory::Stretch("Tutorial", root);
    auto* animator = layer->AddComponent<spectrel::game::TutorialAnimator>();

    animator->InputBlocker = UiFactory::Blocker("TutorialInputBlocker", layer);

    // As wide as the screen less a margin: a tall phone's canvas is narrower than the words' old 900 units.
    Node* tooltip = UiFactory::Anchored("Tooltip", layer, {0.5f, 0}, {0, TooltipHeight}, {0, TooltipBottom});
    UiFactory::Rect(tooltip)->anchorMin.x = 0;
    UiFactory::Rect(tooltip)->anchorMax.x = 1;
    UiFactory::Rect(tooltip)->sizeDelta.x = -2 * Side;
    // In landscape the board takes the full height: the words go in the column beside it.
    auto* aside = tooltip->AddComponent<spectrel::ui::LandscapePlace>();
    aside->Anchor = {1, 0.5f};
    aside->Position = {-30, 0};
    aside->Size = {420, 700};
    animator->Tooltip = UiFactory::Group(tooltip);
    Node* tooltipText = UiFactory::Stretch("TooltipText", tooltip);
    animator->TooltipText = UiFactory::AddLabel(tooltipText, ManagedColorKey::Fg, spectrel::ui::Type::Body);
    animator->TooltipText->enableAutoSizing = true;
    animator->TooltipText->fontSizeMin = spectrel::ui::Type::Caption;
    animator->TooltipText->fontSizeMax = spectrel::ui::Type::Body;
    tooltip->SetActive(false);

    // The fingertip of each picture is its top-middle: the hand sits below and beside the touch.
    Node* hand = UiFactory::Anchored("Hand", layer, {0.5f, 0.5f}, {200, 200});
    UiFactory::Rect(hand)->pivot = {0.42f, 0.92f};
    animator->HandTransform = UiFactory::Rect(hand);
    animator->HandFader = UiFactory::Group(hand);
    animator->HandFader->alpha = 0;
    animator->HandFader->blocksRaycasts = false;
    // The hand icons; their pictures come from the content's tutorial atlas when the screen starts
    // (a disc until then). They are painted white with a dark rim, so they are not tinted.
    auto icon = [hand](const char* name) {
        Node* node = UiFactory::Stretch(name, hand);
        engine::Image* image = UiFactory::AddImage(node, ManagedColorKey::Fg);
        image->color = engine::Color::white();
        MakeRound(image);
        image->raycastTarget = false;
        node->SetActive(false);
        return node;
    };
    animator->OneFingerIcon = icon("OneFinger");
    animator->ZoomInIcon = icon("ZoomIn");
    animator->ZoomOutIcon = icon("ZoomOut");
    animator->TwoFingerDragIcon = icon("TwoFingerDrag");
    animator->MouseIcon = icon("Mouse");
    animator->PinchAnim = hand->AddComponent<spectrel::ui::SimpleAnim>();
    return animator;
}

} // namespace

void GameScreen::PlaceForShape() const
{
    const bool landscape = spectrel::ui::OnLandscapeCanvas(BoardAreaRect->node());
    const auto* manager = spectrel::game::GameManager::Instance();
    const bool tutorial = manager && manager->TutorialDef;
    const float top = landscape ? LandscapeTop : BarTop;
    const float bottom = landscape ? LandscapeTop : tutorial ? TutorialBottom : Bottom;
    const float side = landscape ? LandscapeSide : Side;
    BoardAreaRect->sizeDelta = {-2 * side, -(top + bottom)};
    BoardAreaRect->SetAnchoredPosition({0, (bottom - top) / 2});
    // The limit sits between the two top buttons, or under the menu button in the left column.
    engine::RectTransform* limit = UiFactory::Rect(LimitFade->node());
    const engine::Vector2 anchor = landscape ? engine::Vector2{0, 1} : engine::Vector2{0.5f, 1};
    limit->anchorMin = limit->anchorMax = limit->pivot = anchor;
    limit->SetAnchoredPosition(landscape ? engine::Vector2{40, -220} : engine::Vector2{0, -40});
}

GameScreen* GameScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("GameScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<GameScreen>();
    screen->Transitioner = root->AddComponent<spectrel::game::BoardTransitioner>();

    // The board fills what the controls leave (PlaceForShape); the canvas matches height, so on a
    // wide window the area grows sideways and the board stays centred in it.
    Node* area = UiFactory::Stretch("BoardArea", root);
    screen->BoardAreaRect = UiFactory::Rect(area);

    // Menu button, top left; the zoom-out button, top right; the limit between them.
    Node* menu = UiFactory::Anchored("MenuButton", root, {0, 1}, {150, 150}, {40, -40});
    UiFactory::AddImage(menu, ManagedColorKey::Invisible);
    screen->MenuButtonControl = UiFactory::MakeButton(menu);
    AddMenuIcon(menu);
    menu->SetActive(false);

    Node* zoom = UiFactory::Anchored("ZoomButton", root, {1, 1}, {150, 150}, {-40, -40});
    UiFactory::AddImage(zoom, ManagedColorKey::Invisible);
    screen->ZoomButtonControl = UiFactory::MakeButton(zoom);
    screen->ZoomButtonFade = UiFactory::Group(zoom);
    screen->ZoomButtonFade->alpha = 0;
    screen->ZoomButtonFade->blocksRaycasts = false;
    screen->ZoomButtonControl->onClick.Add([screen] { screen->ZoomOutPressed(); });
    AddZoomOutIcon(zoom);
    zoom->SetActive(false);

    Node* limit = UiFactory::Anchored("LimitGroup", root, {0.5f, 1}, {420, 150}, {0, -40});
    screen->LimitFade = UiFactory::Group(limit);
    Node* timeIcon = UiFactory::Anchored("TimeIcon", limit, {0, 0.5f}, {72, 72}, {20, 0});
    screen->TimeIconImage = UiFactory::AddImage(timeIcon, ManagedColorKey::Hilite);
    screen->TimeIconImage->sprite = ClockSprite();
    Node* movesIcon = UiFactory::Anchored("MovesIcon", limit, {0, 0.5f}, {72, 72}, {20, 0});
    screen->MovesIconImage = UiFactory::AddImage(movesIcon, ManagedColorKey::Hilite);
    screen->MovesIconImage->sprite = MovesSprite();
    Node* limitValue = UiFactory::Anchored("LimitValue", limit, {1, 0.5f}, {300, 120}, {-10, 0});
    screen->LimitValueText = UiFactory::AddLabel(limitValue, ManagedColorKey::Fg, spectrel::ui::Type::Heading, engine::TextAnchor::MiddleLeft);
    limit->SetActive(false);
    screen->PlaceForShape();

    screen->TutorialAnimator = BuildTutorialLayer(root);

    Node* heart = UiFactory::Anchored("LevelCompleteHeart", root, {0.5f, 0.5f}, {320, 320});
    screen->LevelCompleteHeart = UiFactory::AddImage(heart, ManagedColorKey::Heart);
    screen->LevelCompleteHeart->sprite = HeartSprite();
    screen->LevelCompleteHeart->raycastTarget = false;
    heart->SetActive(false);

    Node* rush = UiFactory::Stretch("LevelCompleteRushButton", root);
    UiFactory::AddImage(rush, ManagedColorKey::Invisible);
    UiFactory::MakeButton(rush)->onClick.Add([screen] { screen->RushClicked(); });
    rush->SetActive(false);
    screen->LevelCompleteRushButton = rush;
    return screen;
}

} // namespace vantor::menu

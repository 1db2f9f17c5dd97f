/*
 * Runs one daily puzzle card: a circle with three icon groups on the left and three sliding text
 * panels on the right, for the question, the divination and the game. Build creates the widgets,
 * and Init fills them from a DailyPuzzleState and prepares two paused animations, which
 * ShowGameState and StartPulse later restart. Pressing the circle goes through OnShuffle to the
 * owner's TurnCard, and Play asks the menu for the game screen. The reveal and the pager share
 * divAtQuestion: while it is set, the panels are held at the divination.
 */
#include "game/menu/daily_puzzle/daily_puzzle_item.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_manager.h"
#include "game/data/pack.h"
#include "game/menu/daily_puzzle/daily_puzzle_menu_manager.h"
#include "game/menu/daily_puzzle/daily_puzzle_select.h"
#include "game/menu/daily_puzzle/daily_widgets.h"
#include "game/menu/menu_text.h"
#include "game/menu/menu_widgets.h"
#include "lib/audio/audio_manager.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::daily {

using engine::Node;
using session::DailyPuzzleType;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::StyleManager;
using spectrel::audio::PlaySfx;
using spectrel::ui::UiFactory;

// Can run again on the same card: it overwrites the texts and colours, lifts the pager's hold and
// kills the old animations before making new ones.
void DailyPuzzleItem::Init(DailyPuzzleType type, const session::DailyPuzzleState& state)
{
    PuzzleType = type;
    PuzzleTypeString = session::ToString(type);
    // The lower-case name becomes part of the text keys, such as "daily_past_title". The cast
    // matters because tolower is undefined for negative char values.
    for (char& c : PuzzleTypeString) c = char(std::tolower(static_cast<unsigned char>(c)));
    IsRevealed = state.HasRevealedDivination;
    IsComplete = state.IsComplete(type);
    IsAvailable = state.IsAvailable(type);
    PositionText->SetText(UpperText(LocalText("daily_" + PuzzleTypeString + "_title")));
    QuestionText->SetText(LocalText("daily_" + PuzzleTypeString + "_question_body"));
    SetShown(ShuffleButton->node(), false);
    ResetAfterShuffle();
    auto* catalogue = data::DataManager::Instance();
    auto packId = state.GetPackId(type);
    // Without a pack id or a catalogue the pack is null, and the title, body and icon below are
    // left blank.
    DivinationPack = packId && catalogue ? catalogue->GetPack(*packId) : nullptr;
    DivTitleText->SetText(DivinationPack ? UpperText(LocalText(DivinationPack->TitleKey())) : std::string());
    // Before the reveal the divination texts are filled in but fully transparent; FadeInDiv or
    // ShowDivinationState makes them visible.
    DivTitleText->color = StyleManager::ThemeColor(ManagedColorKey::Hilite, IsRevealed ? 1.0f : 0.0f);
    DivBodyText->SetText(DivinationPack ? LocalText(DivinationPack->BodyKey()) : std::string());
    DivBodyText->color = StyleManager::ThemeColor(ManagedColorKey::Fg, IsRevealed ? 1.0f : 0.0f);
    PackIcon->sprite = DivinationPack ? DivinationPack->IconSprite : nullptr;
    std::string body = "daily_" + PuzzleTypeString + "_game_body";
    if (!IsAvailable) body = "daily_none_available_body";
    // Completion is tested first, so a solved card shows its compliment even if it has no level.
    // Without a menu that text is blank.
    GameBodyText->SetText(IsComplete ? (Menu() ? Menu()->GetComplimentText(type) : "") : LocalText(body));
    const ManagedColorKey tone = IsComplete ? ManagedColorKey::Hilite : ManagedColorKey::Fg;
    GameIcon->color = StyleManager::ThemeColor(tone);
    GameBodyText->color = StyleManager::ThemeColor(tone);

    GamePulseAnimation.Kill();
    GamePulseAnimation = {};
    if (IsAvailable && !IsComplete) {
        // The wait staggers the cards: 0.5 s for Past, 1 s for Present and 1.5 s for Future. The
        // closing pause makes up for it with 0.9 s, 0.4 s and 0 s; for Future the sum is -0.1,
        // which max raises to 0.
        const float wait = float(int(type) + 1) * 0.5f;
        Node* pulse = GamePulse->node();
        engine::Image* image = GamePulse;
        // Loops without end and is not killed automatically, so ShowGameState can restart the same
        // sequence each time the game page appears.
        GamePulseAnimation = engine::Sequence::Create()
                                 .AppendInterval(wait)
                                 .Append(engine::Tween::Scale(pulse, 1.0f, 1).SetEase(engine::Ease::OutCirc))
                                 .Append(FadeGraphic(image, 0, 0.6f))
                                 .AppendInterval(std::max(0.0f, 2 - wait - 0.6f))
                                 .SetLoops(-1, engine::LoopType::Restart)
                                 .SetTarget(this)
                                 .SetAutoKill(false);
        GamePulseAnimation.Pause();
    }
    PulseSequence.Kill();
    PulseSequence = {};
    // The circle swells to 1.1 in 0.3 s and settles back over 2 s. It stays paused until
    // StartPulse has lifted the cover.
    PulseSequence = engine::Sequence::Create()
                        .Append(engine::Tween::Scale(CircleTransform, 1.1f, 0.3f))
                        .Append(engine::Tween::Scale(CircleTransform, 1.0f, 2))
                        .SetLoops(-1, engine::LoopType::Restart)
                        .SetTarget(this)
                        .SetAutoKill(false);
    PulseSequence.Pause();
}

void DailyPuzzleItem::showGroups(engine::CanvasGroup* incoming, bool animate)
{
    // Even without animation the change goes through a tween, one of 0.001 s.
    const float duration = animate ? 0.3f : 0.001f;
    for (engine::CanvasGroup* group : {QuestionIconCanvasGroup, PackIconCanvasGroup, GameIconCanvasGroup}) {
        if (group == incoming) {
            // When animated, the incoming group starts 0.2 s after the others begin to fade, so
            // the two icons overlap only briefly.
            engine::Tween::Alpha([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1, duration)
                .SetDelay(animate ? 0.2f : 0)
                .SetTarget(this);
        } else {
            group->Fade(0, duration);
        }
    }
}

void DailyPuzzleItem::ShowQuestionState(bool animate)
{
    shown = "question";
    showGroups(QuestionIconCanvasGroup, animate);
    SetShown(PlayButton->node(), false);
}

void DailyPuzzleItem::ShowDivinationState(bool animate)
{
    shown = "divination";
    showGroups(PackIconCanvasGroup, animate);
    // Init may have left both texts transparent, so the colours are set afresh instead of only
    // fading the icon in.
    DivTitleText->color = StyleManager::ThemeColor(ManagedColorKey::Hilite);
    DivBodyText->color = StyleManager::ThemeColor(ManagedColorKey::Fg);
    SetShown(PlayButton->node(), false);
}

void DailyPuzzleItem::ShowGameState(bool animate)
{
    shown = "game";
    showGroups(GameIconCanvasGroup, animate);
    // The same condition under which Init builds GamePulseAnimation; a solved or missing puzzle
    // has neither the button nor the pulse.
    const bool playable = IsAvailable && !IsComplete;
    SetShown(PlayButton->node(), playable);
    if (playable) {
        // The pulse ends at full scale and transparent, so the disc is made tiny and opaque again
        // before the restart.
        GamePulse->node()->SetLocalScale({0.01f, 0.01f, 1});
        GamePulse->color = engine::Color{1, 1, 1, 1};
        if (GamePulseAnimation.Valid()) GamePulseAnimation.Restart();
    }
}

void DailyPuzzleItem::StartPulse()
{
    SetShown(ShuffleButton->node(), true);
    // Cleared before the fade starts, because the callback reads it half a second later. A press
    // during the fade sets it again, and the pulse then stays off.
    HasShuffled = false;
    Cover->Fade(0, 0.5f).OnComplete([this] {
        if (!HasShuffled && PulseSequence.Valid()) PulseSequence.Restart();
    });
}

void DailyPuzzleItem::StopPulse()
{
    SetShown(ShuffleButton->node(), false);
    // Rewinding instead of pausing keeps the circle from staying partly swollen.
    if (PulseSequence.Valid()) PulseSequence.Rewind();
}

void DailyPuzzleItem::OnShuffle()
{
    // Set before anything else so that a cover fade still under way cannot start the pulse on a
    // card that is already turning.
    HasShuffled = true;
    StopPulse();
    // Build does not set Owner, so it has to be assigned before the button can be pressed.
    Owner->TurnCard(this);
}

void DailyPuzzleItem::OnPlay()
{
    if (Menu()) Menu()->ShowDailyPuzzleGameScreen(PuzzleType);
}

void DailyPuzzleItem::ResetAfterShuffle()
{
    // Releases the pager, so SetNormalizedScrollPosition follows its argument again.
    divAtQuestion = false;
    FadeGraphic(QuestionText, 1, 0.1f);
}

engine::Routine DailyPuzzleItem::FadeOutQuestion(float duration)
{
    // Not awaited: the text fades alongside the icon, and the routine takes one duration, not two.
    FadeGraphic(QuestionText, 0, duration);
    co_await QuestionIconCanvasGroup->Fade(0, duration);
}

// Takes about four durations: the icon's fade, a pause, the title and then the body. At 0.5 s each
// that is 2 s.
engine::Routine DailyPuzzleItem::FadeInDiv(float duration)
{
    // The divination takes the question's place while the card is turned on the question page.
    divAtQuestion = true;
    // The flag must be set first: it turns this 0 into 0.5, which brings the divination panel into
    // view at once.
    SetNormalizedScrollPosition(0);
    PlaySfx("Boom");
    co_await PackIconCanvasGroup->Fade(1, duration);
    co_await engine::Wait::Seconds(duration);
    PlaySfx("Boom");
    co_await FadeGraphic(DivTitleText, 1, duration);
    co_await FadeGraphic(DivBodyText, 1, duration);
}

void DailyPuzzleItem::SetNormalizedScrollPosition(float position)
{
    if (divAtQuestion) position = 0.5f;
    // Positions 0, 0.5 and 1 centre the first, second and third panel. At 0.5 the offset is -900,
    // which puts the panels at -900, 0 and 900.
    const float offset = -900 * (2 * position);
    // Each panel sits 900 further right; the one nearest the view shows, the others fade out.
    for (int i = 0; i < ScrollElement->childCount(); ++i) {
        Node* panel = ScrollElement->GetChild(i);
        const float x = 900 * float(i) + offset;
        UiFactory::Rect(panel)->SetAnchoredPosition({x, 0});
        if (auto* group = panel->GetComponent<engine::CanvasGroup>()) {
            // Alpha falls to 0 at a distance of 450, half the panel spacing. At position 0.1 the
            // first panel sits at -180 with alpha 0.6 and the second at 720 with alpha 0. Only a
            // panel more than half visible takes presses, so a faded Play button cannot be hit.
            group->alpha = std::clamp(1 - std::abs(x) / 450, 0.0f, 1.0f);
            group->blocksRaycasts = group->alpha > 0.5f;
        }
    }
}

void DailyPuzzleItem::SetCovered(bool covered) { Cover->alpha = covered ? 1 : 0; }

// The halfway threshold also gives an answer while the cover is still fading.
bool DailyPuzzleItem::IsCovered() const { return Cover->alpha > 0.5f; }

bool DailyPuzzleItem::PackShown() const { return PackIconCanvasGroup->alpha > 0.5f; }

// Creates the card with only the question icon visible and the Shuffle and Play buttons hidden.
// The texts that depend on the day stay empty until Init.
DailyPuzzleItem* DailyPuzzleItem::Build(Node* parent, DailyPuzzleType type, float y)
{
    std::string name = session::ToString(type);
    Node* root = UiFactory::Anchored(name + "Item", parent, {0.5f, 0.5f}, {1000, 440}, {0, y});
    auto* item = root->AddComponent<DailyPuzzleItem>();
    item->PuzzleType = type;
    item->PositionText = AddFittedText(root, "PositionText", {0, 1}, {300, 70}, {20, 0}, spectrel::ui::Type::Body, ManagedColorKey::Hilite);

    // The circle on the left: question mark, pack icon or game icon.
    Node* circle = UiFactory::Anchored("Circle", root, {0, 0.5f}, {300, 300}, {20, -30});
    item->CircleTransform = circle;
    AddDisc(circle, "Back", 300, ManagedColorKey::Deco);
    Node* question = UiFactory::Stretch("Question", circle);
    item->QuestionIconCanvasGroup = UiFactory::Group(question);
    item->QuestionIcon = AddDisc(question, "QuestionIcon", 110, ManagedColorKey::Fg);
    AddFittedText(question, "Mark", {0.5f, 0.5f}, {300, 300}, {0, 0}, 170, ManagedColorKey::Bg)->SetText("?");
    Node* pack = UiFactory::Stretch("Pack", circle);
    item->PackIconCanvasGroup = UiFactory::Group(pack);
    Node* icon = UiFactory::Anchored("PackIcon", pack, {0.5f, 0.5f}, {220, 220});
    item->PackIcon = UiFactory::AddImage(icon, ManagedColorKey::Fg);
    item->PackIcon->raycastTarget = false;
    Node* game = UiFactory::Stretch("Game", circle);
    item->GameIconCanvasGroup = UiFactory::Group(game);
    item->GamePulse = AddDisc(game, "GamePulse", 300, ManagedColorKey::Fg);
    item->GameIcon = AddDisc(game, "GameIcon", 150, ManagedColorKey::Fg);
    item->PackIconCanvasGroup->alpha = item->GameIconCanvasGroup->alpha = 0;

    // The three panels of text on the right, slid by the pager.
    Node* area = UiFactory::Anchored("TextArea", root, {1, 0.5f}, {620, 360}, {-20, -30});
    item->ScrollElement = UiFactory::Stretch("ScrollElement", area);
    // The order of these calls fixes each panel's index and so its scroll position: question 0,
    // divination 0.5, game 1.
    auto panel = [&](const char* panelName) {
        Node* p = UiFactory::Stretch(panelName, item->ScrollElement);
        UiFactory::Group(p);
        return p;
    };
    Node* questionPanel = panel("QuestionPanel");
    item->QuestionText = AddFittedText(questionPanel, "QuestionText", {0.5f, 0.5f}, {620, 300}, {0, 0}, spectrel::ui::Type::Subheading, ManagedColorKey::Fg);
    // A child of the root, not of the question panel, so it neither slides nor fades with the
    // text. Its x of 170 is the circle's offset of 20 plus half its width of 300.
    Node* shuffle = UiFactory::AddButton("ShuffleButton", root, {300, 300}, ManagedColorKey::Deco, ManagedColorKey::Fg, "daily_reveal")->node();
    UiFactory::Place(shuffle, {0, 0.5f}, {170, -30});
    if (auto* image = shuffle->GetComponent<engine::Image>()) image->color.a = 0.01f; // the circle shows through
    if (auto* caption = shuffle->GetComponentInChildren<engine::Label>(true)) caption->node()->SetActive(false);
    item->ShuffleButton = shuffle->GetComponent<engine::Button>();
    item->ShuffleButton->onClick.Add([item] { item->OnShuffle(); });
    shuffle->SetActive(false);
    Node* divPanel = panel("DivinationPanel");
    item->DivTitleText = AddFittedText(divPanel, "DivTitleText", {0.5f, 1}, {620, 100}, {0, 0}, spectrel::ui::Type::Subheading, ManagedColorKey::Hilite);
    item->DivBodyText = AddFittedText(divPanel, "DivBodyText", {0.5f, 0}, {620, 250}, {0, 0}, spectrel::ui::Type::Label, ManagedColorKey::Fg);
    Node* gamePanel = panel("GamePanel");
    item->GameBodyText = AddFittedText(gamePanel, "GameBodyText", {0.5f, 1}, {620, 210}, {0, 0}, spectrel::ui::Type::Label, ManagedColorKey::Fg);
    engine::Button* play = UiFactory::AddButton("Play" + name, gamePanel, {420, 120}, ManagedColorKey::Hilite,
                                                ManagedColorKey::Bg, "menu_play");
    UiFactory::Place(play->node(), {0.5f, 0}, {0, 70});
    play->onClick.Add([item] { item->OnPlay(); });
    item->PlayButton = play;
    play->node()->SetActive(false);

    // Added last so that it draws over the rest of the card. The image's 0.85 multiplies with the
    // group's alpha, so a covered card is dimmed but still faintly visible, and presses pass
    // through it.
    Node* cover = UiFactory::Stretch("Cover", root);
    engine::Image* coverImage = UiFactory::AddImage(cover, ManagedColorKey::Bg);
    coverImage->color.a = 0.85f;
    coverImage->raycastTarget = false;
    item->Cover = UiFactory::Group(cover);
    item->Cover->blocksRaycasts = false;
    // The panels are all stretched over the same area, so without this first layout they would lie
    // on top of each other.
    item->SetNormalizedScrollPosition(0);
    return item;
}

} // namespace vantor::menu::daily

/*
 * Builds and runs the daily puzzle screens: the title, the card select with its three cards and
 * pager, and the completion screens. Build functions create inactive node trees and wire the
 * buttons; the screens then start their timelines or read the session state when shown. On the
 * select screen the cards are turned one after another, which marks the divination as revealed and
 * unlocks the pager. From then on the pager's page picks icons and buttons, while its eased
 * position slides the text panels each frame. Choices that leave a screen go through the menu
 * manager.
 */
#include "game/menu/daily_puzzle/daily_puzzle_screens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_manager.h"
#include "game/data/pack.h"
#include "game/menu/daily_puzzle/daily_puzzle_menu_manager.h"
#include "game/menu/menu_text.h"
#include "game/menu/menu_widgets.h"
#include "game/session/session_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/privacy/analytics_event_base.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/pulse_button.h"
#include "lib/ui/screen_manager.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::daily {

using engine::Node;
using session::DailyPuzzleType;
using session::SessionManager;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::StyleManager;
using spectrel::audio::FadeOutMusic;
using spectrel::audio::PlaySfx;
using spectrel::ui::UiFactory;

namespace {

// The callers here test the result for null before using it.
DailyPuzzleMenuMananger* Menu() { return DailyPuzzleMenuMananger::Instance(); }

// Measures from the middle of the parent's bottom edge; x moves the button sideways. Two buttons
// 400 wide at -230 and 230 leave a gap of 60 between them.
engine::Button* AddBottomButton(const std::string& name, Node* parent, engine::Vector2 size, float y, ManagedColorKey fill,
                                ManagedColorKey caption, const std::string& key, float x = 0)
{
    engine::Button* button = UiFactory::AddButton(name, parent, size, fill, caption, key);
    UiFactory::Place(button->node(), {0.5f, 0}, {x, y});
    return button;
}

// Still until asked: the pulse starts when the screen has something to go on to.
spectrel::ui::PulseButton* AddNextPulse(engine::Button* button)
{
    auto* pulse = button->node()->AddComponent<spectrel::ui::PulseButton>();
    pulse->Scale = 1.08f;
    pulse->IsPlaying = false;
    return pulse;
}

// Accepts null, so callers can pass the node of a button that may not be set.
void SetShown(Node* node, bool shown)
{
    if (node) node->SetActive(shown);
}

// The radial of the ceremonies: grows from a tenth of its size and turns slowly.
engine::Image* AddRadial(Node* root)
{
    engine::Image* radial = AddDisc(root, "Radial", 640, ManagedColorKey::Deco, {0, 300});
    Node* holder = radial->node();
    AddDisc(holder, "Ring", 470, ManagedColorKey::Bg);
    AddDisc(holder, "Centre", 170, ManagedColorKey::Hilite);
    // Four marks on the rim show the turn.
    for (int i = 0; i < 4; ++i) {
        // Quarter turns from the top: mark 0 lies at (0, 278), mark 1 at (278, 0). At 60 wide the
        // marks reach from 248 to 308, which fits the band between the ring's radius of 235 and
        // the rim's 320.
        const float a = float(i) * 1.5707964f;
        AddDisc(holder, "Mark" + std::to_string(i), 60, ManagedColorKey::Hilite, {std::sin(a) * 278, std::cos(a) * 278});
    }
    return radial;
}

// The opening of the radial ceremonies: the music fades, the radial grows from a tenth of its size
// and the gong sounds; the next button waits, hidden.
engine::Routine OpenRadial(engine::Component* owner, engine::Image* radial, engine::Button* next, engine::CanvasGroup* nextFader)
{
    FadeOutMusic(15);
    // The button is made both invisible and inert here. The calling timeline has to undo both, by
    // fading the group in and setting interactable.
    if (nextFader) nextFader->alpha = 0;
    if (next) next->interactable = false;
    if (radial) radial->node()->SetLocalScale({0.1f, 0.1f, 1});
    co_await engine::Wait::Seconds(1.5f);
    // Not awaited: the growth takes three seconds while the gong sounds 0.2 seconds in. The
    // routine returns after 1.7 seconds with the radial still growing.
    if (radial) engine::Tween::Scale(radial->node(), 1.0f, 3).SetTarget(owner);
    co_await engine::Wait::Seconds(0.2f);
    PlaySfx("Gong");
}

} // namespace

// ---------------------------------------------------------------- title

void DailyPuzzleTitle::Show()
{
    BaseScreen::Show();
    // Stops the timeline of an earlier showing, so two of them can't drive the same faders.
    StopRoutine(running);
    running = StartRoutine(timeline());
}

// Counted from the start, the opening takes 1.7 seconds, the text and music come at 6, the next
// button and header at 8, and the skip button brightens at 10.
engine::Routine DailyPuzzleTitle::timeline()
{
    session::DailyPuzzleState* state = Menu() ? Menu()->State() : nullptr;
    const bool hasSeen = state && state->HasSeenADivination;
    // Skipping is offered to players who have turned all three cards at least once, as turnCard
    // sets the flag after the last card.
    SetShown(SkipButton ? SkipButton->node() : nullptr, hasSeen);
    if (SkipFader) SkipFader->alpha = 0.3f;
    if (TextFader) TextFader->alpha = 0;
    co_await OpenRadial(this, Radial, NextButton, NextFader);
    co_await engine::Wait::Seconds(4.3f);
    TextFader->Fade(1, 0.5f);
    if (Menu()) Menu()->PlayMusic();
    co_await engine::Wait::Seconds(2);
    NextFader->Fade(1, 0.5f);
    if (NextButton) NextButton->interactable = true;
    if (auto* screens = spectrel::ui::ScreenManager::Instance(); screens && screens->MenuHeader)
        screens->MenuHeader->Show(true, false, true, 0.5f);
    co_await engine::Wait::Seconds(2);
    SkipFader->Fade(0.6f, 0.5f);
}

void DailyPuzzleTitle::Update() { TurnRadial(Radial); }

void DailyPuzzleTitle::OnStart()
{
    // Without this the timeline's remaining steps would still run after the player has moved on.
    StopRoutine(running);
    spectrel::privacy::AnalyticsEventBase::Instance().ScreenVisit("DailyPuzzleTitle", "didNotSkip");
    if (Menu()) Menu()->ShowDailyPuzzleSelect(false);
}

// The skip button works from the start of the timeline, so this may stop it at an early step.
// Passing true marks the cards as revealed and opens the game page.
void DailyPuzzleTitle::OnSkip()
{
    StopRoutine(running);
    spectrel::privacy::AnalyticsEventBase::Instance().ScreenVisit("DailyPuzzleTitle", "didSkip");
    if (Menu()) Menu()->ShowDailyPuzzleSelect(true);
}

DailyPuzzleTitle* DailyPuzzleTitle::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("DailyPuzzleTitle", parent);
    // The screen is built hidden; Show is what starts its timeline.
    root->SetActive(false);
    auto* screen = root->AddComponent<DailyPuzzleTitle>();
    screen->Radial = AddRadial(root);
    Node* textBlock = UiFactory::Anchored("TextBlock", root, {0.5f, 0}, {940, 360}, {0, 560});
    screen->TextFader = UiFactory::Group(textBlock);
    AddFittedText(textBlock, "Title", {0.5f, 1}, {940, 130}, {0, 0}, 96, ManagedColorKey::Hilite, "daily_title");
    AddFittedText(textBlock, "Body", {0.5f, 0}, {940, 220}, {0, 0}, 54, ManagedColorKey::Fg, "daily_intro_body");
    engine::Button* next = AddBottomButton("NextButton", root, {560, 140}, 330, ManagedColorKey::Hilite, ManagedColorKey::Bg,
                                           "menu_next");
    next->onClick.Add([screen] { screen->OnStart(); });
    screen->NextButton = next;
    screen->NextFader = UiFactory::Group(next->node());
    engine::Button* skip = AddBottomButton("SkipButton", root, {400, 110}, 170, ManagedColorKey::Deco, ManagedColorKey::Fg,
                                           "daily_skip");
    skip->onClick.Add([screen] { screen->OnSkip(); });
    screen->SkipButton = skip;
    screen->SkipFader = UiFactory::Group(skip->node());
    return screen;
}

// ---------------------------------------------------------------- one card

void DailyPuzzleItem::Init(DailyPuzzleType type, const session::DailyPuzzleState& state)
{
    PuzzleType = type;
    PuzzleTypeString = session::ToString(type);
    // The lower-case name becomes part of the text keys, so Past gives daily_past_title. The cast
    // matters because tolower is undefined for negative char values.
    for (char& c : PuzzleTypeString) c = char(std::tolower(static_cast<unsigned char>(c)));
    IsRevealed = state.HasRevealedDivination;
    IsComplete = state.IsComplete(type);
    IsAvailable = state.IsAvailable(type);
    if (PositionText) PositionText->SetText(UpperText(LocalText("daily_" + PuzzleTypeString + "_title")));
    if (QuestionText) QuestionText->SetText(LocalText("daily_" + PuzzleTypeString + "_question_body"));
    SetShown(ShuffleButton ? ShuffleButton->node() : nullptr, false);
    // Init runs at each showing of the select screen, so a card left turned on the question page
    // by an earlier visit is put back here.
    ResetAfterShuffle();
    auto* catalogue = data::DataManager::Instance();
    auto packId = state.GetPackId(type);
    // Stays null when the state has no pack for this type or the catalogue is missing; the texts
    // below are then empty and the icon has no sprite.
    DivinationPack = packId && catalogue ? catalogue->GetPack(*packId) : nullptr;
    if (DivTitleText) {
        DivTitleText->SetText(DivinationPack ? UpperText(LocalText(DivinationPack->TitleKey())) : std::string());
        // Before the reveal the title and body have alpha 0, ready for FadeInDiv to bring them in
        // one after the other.
        DivTitleText->color = StyleManager::ThemeColor(ManagedColorKey::Hilite, IsRevealed ? 1.0f : 0.0f);
    }
    if (DivBodyText) {
        DivBodyText->SetText(DivinationPack ? LocalText(DivinationPack->BodyKey()) : std::string());
        DivBodyText->color = StyleManager::ThemeColor(ManagedColorKey::Fg, IsRevealed ? 1.0f : 0.0f);
    }
    if (PackIcon) PackIcon->sprite = DivinationPack ? DivinationPack->IconSprite : nullptr;
    std::string body = "daily_" + PuzzleTypeString + "_game_body";
    // Being complete wins over being unavailable: a solved card shows its compliment, an unsolved
    // one without a puzzle the general message, and the others their own game text.
    if (!IsAvailable) body = "daily_none_available_body";
    if (GameBodyText) GameBodyText->SetText(IsComplete ? (Menu() ? Menu()->GetComplimentText(type) : "") : LocalText(body));
    const ManagedColorKey tone = IsComplete ? ManagedColorKey::Hilite : ManagedColorKey::Fg;
    if (GameIcon) GameIcon->color = StyleManager::ThemeColor(tone);
    if (GameBodyText) GameBodyText->color = StyleManager::ThemeColor(tone);

    // The sequences loop without end and don't kill themselves, so the old ones must go before new
    // ones are built on the same nodes.
    GamePulseAnimation.Kill();
    GamePulseAnimation = {};
    if (IsAvailable && !IsComplete && GamePulse) {
        // The wait staggers the cards. Type value 0 waits 0.5 seconds, grows for 1, fades for 0.6
        // and rests for 0.9, a loop of 3 seconds; value 1 waits 1 and rests 0.4, again 3. For
        // value 2 the rest would be -0.1, so it is held at 0.
        const float wait = float(int(type) + 1) * 0.5f;
        Node* pulse = GamePulse->node();
        engine::Image* image = GamePulse;
        GamePulseAnimation = engine::Sequence::Create()
                                 .AppendInterval(wait)
                                 .Append(engine::Tween::Scale(pulse, 1.0f, 1).SetEase(engine::Ease::OutCirc))
                                 .Append(FadeGraphic(image, 0, 0.6f))
                                 .AppendInterval(std::max(0.0f, 2 - wait - 0.6f))
                                 .SetLoops(-1, engine::LoopType::Restart)
                                 .SetTarget(this)
                                 .SetAutoKill(false);
        // Kept paused until ShowGameState restarts it, since the pulse belongs to the game page.
        GamePulseAnimation.Pause();
    }
    PulseSequence.Kill();
    PulseSequence = {};
    // A quick swell to 1.1 in 0.3 seconds and a slow return over 2. It is left paused for
    // StartPulse to set going.
    if (CircleTransform)
        PulseSequence = engine::Sequence::Create()
                            .Append(engine::Tween::Scale(CircleTransform, 1.1f, 0.3f))
                            .Append(engine::Tween::Scale(CircleTransform, 1.0f, 2))
                            .SetLoops(-1, engine::LoopType::Restart)
                            .SetTarget(this)
                            .SetAutoKill(false);
    PulseSequence.Pause();
}

// Fades one of the three icon groups in and the others out. When animated, the old icon is gone
// after 0.3 seconds while the new one runs from 0.2 to 0.5, so they overlap for 0.1. Without
// animation the same tweens run in a millisecond.
void DailyPuzzleItem::showGroups(engine::CanvasGroup* incoming, bool animate)
{
    const float duration = animate ? 0.3f : 0.001f;
    for (engine::CanvasGroup* group : {QuestionIconCanvasGroup, PackIconCanvasGroup, GameIconCanvasGroup}) {
        if (!group) continue;
        if (group == incoming) {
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
    // The play button belongs to the game page, so the other two states hide it.
    SetShown(PlayButton ? PlayButton->node() : nullptr, false);
}

void DailyPuzzleItem::ShowDivinationState(bool animate)
{
    shown = "divination";
    showGroups(PackIconCanvasGroup, animate);
    // The labels may still carry the alpha 0 that Init gave them, so their full theme colours are
    // set again.
    if (DivTitleText) DivTitleText->color = StyleManager::ThemeColor(ManagedColorKey::Hilite);
    if (DivBodyText) DivBodyText->color = StyleManager::ThemeColor(ManagedColorKey::Fg);
    SetShown(PlayButton ? PlayButton->node() : nullptr, false);
}

void DailyPuzzleItem::ShowGameState(bool animate)
{
    shown = "game";
    showGroups(GameIconCanvasGroup, animate);
    // A solved or unavailable card still shows its game icon and text, but gets neither the play
    // button nor the pulse.
    const bool playable = IsAvailable && !IsComplete;
    SetShown(PlayButton ? PlayButton->node() : nullptr, playable);
    if (playable && GamePulse) {
        // Starts as an opaque dot; the sequence grows it to full size and then fades it out.
        GamePulse->node()->SetLocalScale({0.01f, 0.01f, 1});
        GamePulse->color = engine::Color{1, 1, 1, 1};
        if (GamePulseAnimation.Valid()) GamePulseAnimation.Restart();
    }
}

void DailyPuzzleItem::StartPulse()
{
    SetShown(ShuffleButton ? ShuffleButton->node() : nullptr, true);
    // Cleared before the fade starts. The shuffle button already works while the cover fades, so a
    // tap within that half second sets the flag and the callback leaves the circle still.
    HasShuffled = false;
    Cover->Fade(0, 0.5f).OnComplete([this] {
        if (!HasShuffled && PulseSequence.Valid()) PulseSequence.Restart();
    });
}

void DailyPuzzleItem::StopPulse()
{
    SetShown(ShuffleButton ? ShuffleButton->node() : nullptr, false);
    // Rewinding brings the circle back to its starting size and keeps the sequence for another
    // StartPulse.
    if (PulseSequence.Valid()) PulseSequence.Rewind();
}

void DailyPuzzleItem::OnShuffle()
{
    // Set before anything else, so the cover's callback can't start the pulse after the tap.
    HasShuffled = true;
    StopPulse();
    if (Owner) Owner->TurnCard(this);
}

void DailyPuzzleItem::OnPlay()
{
    if (Menu()) Menu()->ShowDailyPuzzleGameScreen(PuzzleType);
}

// Lets the card follow the pager again and brings back the question text that FadeOutQuestion hid.
void DailyPuzzleItem::ResetAfterShuffle()
{
    divAtQuestion = false;
    if (QuestionText) FadeGraphic(QuestionText, 1, 0.1f);
}

engine::Routine DailyPuzzleItem::FadeOutQuestion(float duration)
{
    // The text fades alongside the icon over the same duration, so awaiting the icon is enough.
    if (QuestionText) FadeGraphic(QuestionText, 0, duration);
    co_await QuestionIconCanvasGroup->Fade(0, duration);
}

engine::Routine DailyPuzzleItem::FadeInDiv(float duration)
{
    // The divination takes the question's place while the card is turned on the question page.
    divAtQuestion = true;
    // With divAtQuestion set, the 0 passed here is replaced by 0.5, which puts the divination
    // panel in the middle at once.
    SetNormalizedScrollPosition(0);
    PlaySfx("Boom");
    // The steps run one after another: icon, pause, title, body. A duration of 0.8 makes 3.2
    // seconds when both labels exist.
    co_await PackIconCanvasGroup->Fade(1, duration);
    co_await engine::Wait::Seconds(duration);
    PlaySfx("Boom");
    if (DivTitleText) co_await FadeGraphic(DivTitleText, 1, duration);
    if (DivBodyText) co_await FadeGraphic(DivBodyText, 1, duration);
}

// Maps the pager's 0 to 1 range onto three panels 900 apart. At 0.5 the offset is -900, so the
// panels lie at -900, 0 and 900 and the middle one is opaque. At 0.1 the first lies at -180 and
// has alpha 0.6.
void DailyPuzzleItem::SetNormalizedScrollPosition(float position)
{
    if (!ScrollElement) return;
    // Overrides the pager while the card is turned; otherwise the select screen's next Update
    // would slide the question panel back.
    if (divAtQuestion) position = 0.5f;
    const float offset = -900 * (2 * position);
    // Each panel sits 900 further right; the one nearest the view shows, the others fade out.
    for (int i = 0; i < ScrollElement->childCount(); ++i) {
        Node* panel = ScrollElement->GetChild(i);
        const float x = 900 * float(i) + offset;
        UiFactory::Rect(panel)->SetAnchoredPosition({x, 0});
        if (auto* group = panel->GetComponent<engine::CanvasGroup>()) {
            group->alpha = std::clamp(1 - std::abs(x) / 450, 0.0f, 1.0f);
            // A panel takes taps within 225 of the centre, where its alpha is above one half, so
            // the hidden play button can't be hit.
            group->blocksRaycasts = group->alpha > 0.5f;
        }
    }
}

DailyPuzzleItem* DailyPuzzleItem::Build(Node* parent, DailyPuzzleType type, float y)
{
    std::string name = session::ToString(type);
    Node* root = UiFactory::Anchored(name + "Item", parent, {0.5f, 0.5f}, {1000, 440}, {0, y});
    auto* item = root->AddComponent<DailyPuzzleItem>();
    // Set at build time because the select screen passes this value back to Init when it is shown.
    item->PuzzleType = type;
    item->PositionText = AddFittedText(root, "PositionText", {0, 1}, {300, 70}, {20, 0}, 50, ManagedColorKey::Hilite);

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
    // Matches the question page, where a card starts; showGroups changes the alphas later.
    item->PackIconCanvasGroup->alpha = item->GameIconCanvasGroup->alpha = 0;

    // The three panels of text on the right, slid by the pager.
    Node* area = UiFactory::Anchored("TextArea", root, {1, 0.5f}, {620, 360}, {-20, -30});
    item->ScrollElement = UiFactory::Stretch("ScrollElement", area);
    // The order of these calls sets the child index, and with it the page on which a panel
    // appears. The group added here is what the scrolling code fades.
    auto panel = [&](const char* panelName) {
        Node* p = UiFactory::Stretch(panelName, item->ScrollElement);
        UiFactory::Group(p);
        return p;
    };
    Node* questionPanel = panel("QuestionPanel");
    item->QuestionText = AddFittedText(questionPanel, "QuestionText", {0.5f, 0.5f}, {620, 300}, {0, 0}, 54, ManagedColorKey::Fg);
    // Parented to the card and not to a sliding panel, so it stays over the circle.
    Node* shuffle = UiFactory::AddButton("ShuffleButton", root, {300, 300}, ManagedColorKey::Deco, ManagedColorKey::Fg, "daily_reveal")->node();
    // The circle starts 20 from the left edge and is 300 wide, so its centre lies at 170, where
    // the button goes.
    UiFactory::Place(shuffle, {0, 0.5f}, {170, -30});
    if (auto* image = shuffle->GetComponent<engine::Image>()) image->color.a = 0.01f; // the circle shows through
    // The caption is hidden because the circle's own question mark is what the player taps.
    if (auto* caption = shuffle->GetComponentInChildren<engine::Label>(true)) caption->node()->SetActive(false);
    item->ShuffleButton = shuffle->GetComponent<engine::Button>();
    item->ShuffleButton->onClick.Add([item] { item->OnShuffle(); });
    shuffle->SetActive(false);
    Node* divPanel = panel("DivinationPanel");
    item->DivTitleText = AddFittedText(divPanel, "DivTitleText", {0.5f, 1}, {620, 100}, {0, 0}, 56, ManagedColorKey::Hilite);
    item->DivBodyText = AddFittedText(divPanel, "DivBodyText", {0.5f, 0}, {620, 250}, {0, 0}, 44, ManagedColorKey::Fg);
    Node* gamePanel = panel("GamePanel");
    item->GameBodyText = AddFittedText(gamePanel, "GameBodyText", {0.5f, 1}, {620, 210}, {0, 0}, 44, ManagedColorKey::Fg);
    engine::Button* play = UiFactory::AddButton("Play" + name, gamePanel, {420, 120}, ManagedColorKey::Hilite,
                                                ManagedColorKey::Bg, "menu_play");
    UiFactory::Place(play->node(), {0.5f, 0}, {0, 70});
    play->onClick.Add([item] { item->OnPlay(); });
    item->PlayButton = play;
    play->node()->SetActive(false);

    Node* cover = UiFactory::Stretch("Cover", root);
    // A veil over cards whose turn hasn't come. The image stays at 0.85 while the group's alpha is
    // what Show sets and StartPulse fades. Neither takes pointer hits.
    engine::Image* coverImage = UiFactory::AddImage(cover, ManagedColorKey::Bg);
    coverImage->color.a = 0.85f;
    coverImage->raycastTarget = false;
    item->Cover = UiFactory::Group(cover);
    item->Cover->blocksRaycasts = false;
    item->SetNormalizedScrollPosition(0);
    return item;
}

// ---------------------------------------------------------------- pager

void DailyPuzzleScrollSnap::SetInteractable(bool value)
{
    // The flag stops new drags in OnBeginDrag, and the blocker node covers the drag area at the
    // same time.
    interactable = value;
    if (InputBlocker) InputBlocker->SetActive(!value);
}

void DailyPuzzleScrollSnap::ScrollTo(int page)
{
    // A drag past either end is clamped to the current page and ends here without a callback.
    page = std::clamp(page, 0, 2);
    if (page == currentPage) return;
    currentPage = page;
    // Called as soon as the page changes, not on arrival: icons and buttons switch at once while
    // Update moves the panels over.
    if (OnScroll) OnScroll();
}

void DailyPuzzleScrollSnap::SnapTo(int page)
{
    page = std::clamp(page, 0, 2);
    // Jumps without easing, page 1 to 0.5 and page 2 to 1. The position is set even if the page
    // stays the same, but the callback needs a real change.
    NormalizedPosition = float(page) * 0.5f;
    const bool changed = page != currentPage;
    currentPage = page;
    if (changed && OnSnap) OnSnap();
}

void DailyPuzzleScrollSnap::OnBeginDrag(float x)
{
    // Locked until the three cards are turned: a drag would leave the cards unturnable.
    if (!interactable) return;
    isDragged = true;
    startDragPosition = x;
}

void DailyPuzzleScrollSnap::OnEndDrag(float x)
{
    // Ignores the end of a drag that was refused at its start.
    if (!isDragged) return;
    isDragged = false;
    const float moved = x - startDragPosition;
    if (std::abs(moved) <= DragThreshold) return;
    // Dragging right goes back a page and dragging left goes on; however long the drag, it moves
    // one page.
    ScrollTo(currentPage + (moved > 0 ? -1 : 1));
}

// Eases the position towards the page's target, a share of the remaining distance per frame. The
// share is held to 1 so a long frame can't overshoot, and the last 0.0001 is closed in one step. A
// drag pauses the easing.
void DailyPuzzleScrollSnap::Update()
{
    if (isDragged) return;
    const float target = float(currentPage) * 0.5f;
    const float step = std::clamp(engine::Time::deltaTime * Speed, 0.0f, 1.0f);
    NormalizedPosition += (target - NormalizedPosition) * step;
    if (std::abs(target - NormalizedPosition) < 1e-4f) NormalizedPosition = target;
}

namespace {
// Takes the drags on the select screen's free area for the pager.
class PagerDragArea : public engine::Component, public engine::IBeginDragHandler, public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    DailyPuzzleScrollSnap* Snap = nullptr;
    void OnBeginDrag(engine::PointerEventData& e) override
    {
        if (Snap) Snap->OnBeginDrag(e.position.x);
    }
    // Nothing follows the finger in between; the pager compares the start and end positions of the
    // drag.
    void OnDrag(engine::PointerEventData&) override {}
    void OnEndDrag(engine::PointerEventData& e) override
    {
        if (Snap) Snap->OnEndDrag(e.position.x);
    }
};
} // namespace

// ---------------------------------------------------------------- select screen

void DailyPuzzleSelect::Show()
{
    BaseScreen::Show();
    session::DailyPuzzleState* state = Menu() ? Menu()->State() : nullptr;
    if (!state) return;
    // Clears what a turn cut off by leaving the screen may have left set, or no card could be
    // turned again.
    turning = false;
    AllItems = {PastItem, PresentItem, FutureItem};
    for (DailyPuzzleItem* item : AllItems) item->Init(item->PuzzleType, *state);
    if (ScrollSnap) {
        // Jump without the page callbacks; the state is applied just below.
        auto snap = std::move(ScrollSnap->OnSnap);
        ScrollSnap->SnapTo(state->CurrentPage);
        ScrollSnap->OnSnap = std::move(snap);
    }
    // The callback was taken out for the jump, so the page's icons and buttons are set here,
    // without animation.
    UpdateButtonsAndState(false);
    const bool revealed = state->HasRevealedDivination;
    if (ButtonPanel) {
        // Until the cards are turned the page buttons are invisible and take no taps.
        ButtonPanel->alpha = revealed ? 1 : 0;
        ButtonPanel->blocksRaycasts = revealed;
    }
    pulseNext(false);
    for (DailyPuzzleItem* item : AllItems)
        if (item->Cover) item->Cover->alpha = revealed ? 0 : 1;
    // On a day already revealed there is no card to turn, so the pager is free at once. Otherwise
    // it is locked and the past card goes first.
    if (revealed) {
        if (ScrollSnap) ScrollSnap->SetInteractable(true);
        currentItem = nullptr;
        return;
    }
    if (ScrollSnap) ScrollSnap->SetInteractable(false);
    currentItem = PastItem;
    PastItem->StartPulse();
}

// Brings icons, buttons and saved state in line with the pager's page. Page 1 before the reveal
// changes no card, so turnCard has to set the flag before it moves there.
void DailyPuzzleSelect::UpdateButtonsAndState(bool animate)
{
    session::DailyPuzzleState* state = Menu() ? Menu()->State() : nullptr;
    const int page = ScrollSnap ? ScrollSnap->CurrentPage() : 0;
    engine::Log::Info("ScrollSnap page " + std::to_string(page));
    for (DailyPuzzleItem* item : AllItems) {
        if (!item) continue;
        if (page == 0) item->ShowQuestionState(animate);
        else if (page == 1 && state && state->HasRevealedDivination) item->ShowDivinationState(animate);
        else if (page == 2) item->ShowGameState(animate);
    }
    // Saved only on a real change, so redrawing the same page writes nothing. The stored page is
    // where Show opens next time.
    if (state && state->CurrentPage != page) {
        state->CurrentPage = page;
        SessionManager::Instance()->Save(false);
    }
    // Page 0 offers next, page 1 both buttons and page 2 previous.
    if (PrevButton) PrevButton->interactable = page >= 1;
    if (NextButton) NextButton->interactable = page <= 1;
    SetShown(PrevButton ? PrevButton->node() : nullptr, page >= 1);
    SetShown(NextButton ? NextButton->node() : nullptr, page <= 1);
    SetShown(ShareButton ? ShareButton->node() : nullptr, false);
}

// Runs each frame because the pager's position goes on easing after the page has changed.
void DailyPuzzleSelect::Update() { afterPageChange(); }

void DailyPuzzleSelect::afterPageChange()
{
    const float position = ScrollSnap ? ScrollSnap->NormalizedPosition : 0;
    for (DailyPuzzleItem* item : AllItems)
        if (item) item->SetNormalizedScrollPosition(position);
}

void DailyPuzzleSelect::pulseNext(bool on)
{
    if (NextPulse) NextPulse->PlayAnimation(on);
}

void DailyPuzzleSelect::OnNext()
{
    if (!ScrollSnap) return;
    // The pulse invites the first step after the reveal, so using either page button ends it.
    pulseNext(false);
    if (ScrollSnap->CurrentPage() <= 1) ScrollSnap->ScrollTo(ScrollSnap->CurrentPage() + 1);
}

void DailyPuzzleSelect::OnPrev()
{
    if (!ScrollSnap) return;
    pulseNext(false);
    if (ScrollSnap->CurrentPage() >= 1) ScrollSnap->ScrollTo(ScrollSnap->CurrentPage() - 1);
}

void DailyPuzzleSelect::TurnCard(DailyPuzzleItem* item)
{
    session::DailyPuzzleState* state = Menu() ? Menu()->State() : nullptr;
    // Accepts the card whose turn it is, one at a time, and not once the day is revealed. The page
    // test below keeps turning to the question page.
    if (turning || item != currentItem || !state || state->HasRevealedDivination) return;
    if (ScrollSnap && ScrollSnap->CurrentPage() != 0) return;
    StartRoutine(turnCard(item));
}

// Turns one card and hands over to the next: past, present, then future. One turn lasts 0.5 + 2 +
// 3.2 + 2 = 7.7 seconds. The steps after the last card reveal the day and free the pager.
engine::Routine DailyPuzzleSelect::turnCard(DailyPuzzleItem* item)
{
    turning = true;
    PlaySfx("DropTile");
    co_await item->FadeOutQuestion(0.5f);
    co_await engine::Wait::Seconds(2);
    co_await item->FadeInDiv(0.8f);
    co_await engine::Wait::Seconds(2);
    // Cleared before the next card starts pulsing, or TurnCard would refuse its tap.
    turning = false;
    if (item == PastItem || item == PresentItem) {
        currentItem = item == PastItem ? PresentItem : FutureItem;
        currentItem->StartPulse();
        co_return;
    }
    currentItem = nullptr;
    session::DailyPuzzleState* state = Menu() ? Menu()->State() : nullptr;
    if (state) {
        // Must come before SnapTo, whose callback shows the divination icons only if this flag is
        // set.
        state->HasRevealedDivination = true;
        state->HasSeenADivination = true;
        SessionManager::Instance()->Save(true);
    }
    // Ends the override on the turned cards; without it they would stay on the divination panel on
    // whatever page the pager shows.
    for (DailyPuzzleItem* card : AllItems) card->ResetAfterShuffle();
    if (ScrollSnap) {
        // Page 1 shows the same panel the turned cards already show, so nothing jumps in the view.
        ScrollSnap->SnapTo(1);
        ScrollSnap->SetInteractable(true);
    }
    if (ButtonPanel) {
        ButtonPanel->blocksRaycasts = true;
        ButtonPanel->Fade(1, 0.3f);
    }
    // Draws the player on to the game page.
    pulseNext(true);
}

DailyPuzzleSelect* DailyPuzzleSelect::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("DailyPuzzleSelect", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<DailyPuzzleSelect>();
    auto* area = UiFactory::AddImage(UiFactory::Stretch("DragArea", root), ManagedColorKey::Bg);
    // Invisible, but still there to receive the pointer and pass drags to the pager.
    area->color.a = 0;
    Node* pagerNode = UiFactory::Stretch("ScrollSnap", root);
    screen->ScrollSnap = pagerNode->AddComponent<DailyPuzzleScrollSnap>();
    area->node()->AddComponent<PagerDragArea>()->Snap = screen->ScrollSnap;

    Node* cards = UiFactory::Anchored("Cards", root, {0.5f, 0.5f}, {1000, 1400}, {0, 40});
    // The cards are 440 high and 470 apart, which leaves 30 between them.
    screen->PastItem = DailyPuzzleItem::Build(cards, DailyPuzzleType::Past, 470);
    screen->PresentItem = DailyPuzzleItem::Build(cards, DailyPuzzleType::Present, 0);
    screen->FutureItem = DailyPuzzleItem::Build(cards, DailyPuzzleType::Future, -470);
    screen->AllItems = {screen->PastItem, screen->PresentItem, screen->FutureItem};
    // The owner is how a tapped card reaches TurnCard; without it the tap would only stop the
    // pulse.
    for (DailyPuzzleItem* item : screen->AllItems) item->Owner = screen;

    // Blocks the drags (not the cards' buttons) until the divination is revealed.
    Node* blocker = UiFactory::Stretch("PagerInputBlocker", pagerNode);
    screen->ScrollSnap->InputBlocker = blocker;
    // The order of these two calls matters: the drag area ends up first, the pager with its
    // blocker second and the cards after both. The blocker thus covers the drag area but not the
    // card buttons.
    pagerNode->SetAsFirstSibling();
    area->node()->SetAsFirstSibling();
    blocker->SetActive(false);

    Node* panel = UiFactory::Anchored("ButtonPanel", root, {0.5f, 0}, {1000, 160}, {0, 130});
    screen->ButtonPanel = UiFactory::Group(panel);
    engine::Button* prev = UiFactory::AddButton("PrevButton", panel, {400, 130}, ManagedColorKey::Deco, ManagedColorKey::Fg, "menu_back");
    UiFactory::Rect(prev->node())->SetAnchoredPosition({-230, 0});
    prev->onClick.Add([screen] { screen->OnPrev(); });
    screen->PrevButton = prev;
    engine::Button* next = UiFactory::AddButton("NextButton", panel, {400, 130}, ManagedColorKey::Hilite, ManagedColorKey::Bg, "menu_next");
    UiFactory::Rect(next->node())->SetAnchoredPosition({230, 0});
    next->onClick.Add([screen] { screen->OnNext(); });
    screen->NextButton = next;
    screen->NextPulse = AddNextPulse(next);
    engine::Button* share = UiFactory::AddButton("ShareButton", panel, {200, 130}, ManagedColorKey::Deco, ManagedColorKey::Fg, "menu_next");
    share->node()->SetActive(false);
    screen->ShareButton = share;

    // Both callbacks do the same work; a scroll fades the icons, a snap switches them almost at
    // once. The panels are placed straight away, without waiting for the next Update.
    auto changed = [screen](bool animate) {
        screen->UpdateButtonsAndState(animate);
        screen->afterPageChange();
    };
    screen->ScrollSnap->OnScroll = [changed] { changed(true); };
    screen->ScrollSnap->OnSnap = [changed] { changed(false); };
    return screen;
}

// ---------------------------------------------------------------- completion

void DailyPuzzleLevelCompleteScreen::Init(DailyPuzzleType type)
{
    Type = type;
    auto* sessions = SessionManager::Instance();
    // The point just won must already be in the session. A stored 30 shows as 29 first and as 30
    // after the reveal.
    newXp = sessions && sessions->PlayerSession ? int(sessions->PlayerSession->Xp) : 0;
    oldXp = newXp - 1;
    if (XpText) XpText->SetText(std::to_string(oldXp));
    if (Compliment) Compliment->SetText(Menu() ? Menu()->GetComplimentText(type) : "");
    // Made invisible and brought back to normal size, because reveal leaves it at scale 3.
    if (PulseHeart) {
        PulseHeart->color.a = 0;
        PulseHeart->node()->SetLocalScale({1, 1, 1});
    }
    if (NextPulse) NextPulse->PlayAnimation(false);
    StartRoutine(reveal());
}

engine::Routine DailyPuzzleLevelCompleteScreen::reveal()
{
    co_await engine::Wait::Seconds(2);
    if (XpText) XpText->SetText(std::to_string(newXp));
    PlaySfx("LevelComplete2");
    if (PulseHeart) {
        // Setting the theme colour makes the heart visible again after Init cleared its alpha; the
        // fade then takes it back to 0.
        PulseHeart->color = StyleManager::ThemeColor(ManagedColorKey::Heart);
        engine::Image* heart = PulseHeart;
        FadeGraphic(heart, 0, 1).SetTarget(this);
        // Awaiting the scaling also covers the fade, as both take one second, so the button's
        // pulse starts when the heart is gone.
        co_await engine::Tween::Scale(heart->node(), 3.0f, 1).SetTarget(this);
    }
    if (NextPulse) NextPulse->PlayAnimation(true);
}

void DailyPuzzleLevelCompleteScreen::OnClickNext()
{
    if (Menu()) Menu()->ClickLevelCompleteNext();
}

DailyPuzzleLevelCompleteScreen* DailyPuzzleLevelCompleteScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("DailyPuzzleLevelCompleteScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<DailyPuzzleLevelCompleteScreen>();
    Node* widget = UiFactory::Anchored("XpWidget", root, {0.5f, 0.5f}, {400, 400}, {0, 250});
    Node* heartNode = UiFactory::Anchored("Heart", widget, {0.5f, 0.5f}, {300, 300});
    engine::Image* heart = UiFactory::AddImage(heartNode, ManagedColorKey::Heart);
    heart->sprite = HeartSprite();
    heart->raycastTarget = false;
    // Lies exactly over the still heart and is the one that grows; the still one stays behind the
    // number.
    Node* pulseNode = UiFactory::Anchored("PulseHeart", widget, {0.5f, 0.5f}, {300, 300});
    screen->PulseHeart = UiFactory::AddImage(pulseNode, ManagedColorKey::Heart);
    screen->PulseHeart->sprite = HeartSprite();
    screen->PulseHeart->raycastTarget = false;
    screen->XpText = AddFittedText(widget, "XpText", {0.5f, 0.5f}, {300, 200}, {0, 10}, 110, ManagedColorKey::Bg);
    screen->Compliment = AddFittedText(root, "Compliment", {0.5f, 0.5f}, {940, 300}, {0, -200}, 70, ManagedColorKey::Fg);
    engine::Button* next = AddBottomButton("NextButton", root, {560, 150}, 330, ManagedColorKey::Hilite, ManagedColorKey::Bg,
                                           "menu_next");
    next->onClick.Add([screen] { screen->OnClickNext(); });
    screen->NextButton = next;
    screen->NextPulse = AddNextPulse(next);
    return screen;
}

void DailyPuzzleAllCompleteScreen::Show()
{
    BaseScreen::Show();
    // A second showing starts the ceremony afresh, so a timeline still running is stopped first.
    StopRoutine(running);
    running = StartRoutine(timeline());
}

engine::Routine DailyPuzzleAllCompleteScreen::timeline()
{
    co_await OpenRadial(this, Radial, NextButton, NextFader);
    // The opening takes 1.7 seconds, so the next button appears and becomes usable 5 seconds after
    // the screen is shown.
    co_await engine::Wait::Seconds(3.3f);
    NextFader->Fade(1, 0.5f);
    if (NextButton) NextButton->interactable = true;
}

void DailyPuzzleAllCompleteScreen::Update() { TurnRadial(Radial); }

void DailyPuzzleAllCompleteScreen::OnClickNext()
{
    if (Menu()) Menu()->LeaveDailyPuzzle();
}

DailyPuzzleAllCompleteScreen* DailyPuzzleAllCompleteScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("DailyPuzzleAllCompleteScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<DailyPuzzleAllCompleteScreen>();
    screen->Radial = AddRadial(root);
    Node* textBlock = UiFactory::Anchored("TextBlock", root, {0.5f, 0}, {940, 360}, {0, 560});
    AddFittedText(textBlock, "Title", {0.5f, 1}, {940, 130}, {0, 0}, 90, ManagedColorKey::Hilite, "daily_complete_title");
    AddFittedText(textBlock, "Body", {0.5f, 0}, {940, 220}, {0, 0}, 54, ManagedColorKey::Fg, "daily_complete_body");
    engine::Button* next = AddBottomButton("NextButton", root, {560, 150}, 330, ManagedColorKey::Hilite, ManagedColorKey::Bg,
                                           "menu_next");
    next->onClick.Add([screen] { screen->OnClickNext(); });
    screen->NextButton = next;
    screen->NextFader = UiFactory::Group(next->node());
    return screen;
}

DailyPuzzleUnlockedScreen* DailyPuzzleUnlockedScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("DailyPuzzleUnlockedScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<DailyPuzzleUnlockedScreen>();
    // The radial isn't kept, so on this screen it neither grows nor turns.
    AddRadial(root);
    Node* textBlock = UiFactory::Anchored("TextBlock", root, {0.5f, 0}, {940, 400}, {0, 500});
    AddFittedText(textBlock, "Title", {0.5f, 1}, {940, 140}, {0, 0}, 90, ManagedColorKey::Hilite, "daily_unlocked_title");
    AddFittedText(textBlock, "Body", {0.5f, 0}, {940, 240}, {0, 0}, 54, ManagedColorKey::Fg, "daily_unlocked_body");
    engine::Button* later = AddBottomButton("LaterButton", root, {400, 140}, 300, ManagedColorKey::Deco, ManagedColorKey::Fg,
                                            "daily_unlocked_later", -230);
    // Looks the callback up at the moment of the click, since the menu manager sets new ones at
    // each showing, long after Build. An empty one makes the button do nothing.
    later->onClick.Add([screen] {
        if (screen->onCancel) screen->onCancel();
    });
    engine::Button* go = AddBottomButton("ConfirmButton", root, {400, 140}, 300, ManagedColorKey::Hilite, ManagedColorKey::Bg,
                                         "daily_unlocked_go", 230);
    go->onClick.Add([screen] {
        if (screen->onConfirm) screen->onConfirm();
    });
    return screen;
}

} // namespace vantor::menu::daily

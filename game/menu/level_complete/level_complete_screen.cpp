/*
 * Presents the result of a finished level. Build makes the interface once, inactive; Init stores
 * the result, resets the panels, picks an outcome and starts one of two coroutines that reveal the
 * title, the counts and a compliment in turn. The outcome chooses between the scores and the
 * tutorial panel, and the stored result is read again by the coroutines, by OnClickNext and by
 * Describe. Peeking fades out the content canvas to uncover the board, while the button that ends
 * the peek lies outside that canvas.
 */
#include "game/menu/level_complete/level_complete_screen.h"

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/level.h"
#include "game/data/pack.h"
#include "game/menu/game_screen/i_game_screen.h"
#include "game/menu/i_menu_manager.h"
#include "game/menu/level_complete/level_complete_moves_indicator.h"
#include "game/menu/menu_widgets.h"
#include "game/session/session_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/game/board.h"
#include "lib/game/board_transitioner.h"
#include "lib/localisation/localised_text_behaviour.h"
#include "lib/ui/generic_popup.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/pulse_button.h"
#include "lib/ui/screen_manager.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/fit_width.h"
#include "lib/ui/landscape_columns.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::StyleManager;
using spectrel::ui::UiFactory;
namespace Type = spectrel::ui::Type;

namespace {

using spectrel::audio::PlaySfx;

// Without a session manager or a player session the answer is false, so scores are shown by
// default.
bool PlayerHidesScores()
{
    auto* sessions = session::SessionManager::Instance();
    return sessions && sessions->PlayerSession && sessions->PlayerSession->ScoresHidden;
}

// Landscape: the title and heart on the left, the counts on the right, side by side in the middle.
constexpr float LandscapeColumn = 560;
// The offset x is measured from the middle of the parent. The callers pass -560 and 560, which
// puts the centres 1120 apart and leaves 120 between two panels 1000 wide at full scale.
void PlaceInLandscape(Node* panel, float x)
{
    auto* place = panel->AddComponent<spectrel::ui::LandscapePlace>();
    place->Anchor = {0.5f, 0.5f};
    place->Position = {x, 0};
}

} // namespace

// BuildPulse does nothing when the sequence already exists, so it does not matter whether this or
// doShowTopPanel gets there first.
void LevelCompleteScreen::Start()
{
    PulseHeart->node()->SetActive(false);
    BuildPulse();
    NextButton->PlayAnimation(false);
}

// Makes the one-second pulse, in which the heart grows to three times its size while it fades
// away. It is built once and replayed with Restart for later results.
void LevelCompleteScreen::BuildPulse()
{
    // A second sequence would animate the same heart and replace the handle to the first.
    if (PulseHeartSequence.Valid()) return;
    engine::Image* heart = PulseHeart;
    const engine::Color full = StyleManager::ThemeColor(ManagedColorKey::Heart);
    // The same theme colour with alpha 0, so the heart loses only its opacity and does not change
    // hue on the way.
    const engine::Color clear = StyleManager::ThemeColor(ManagedColorKey::Heart, 0);
    // Join starts the scaling together with the colour tween, so the whole lasts one second, not
    // two. The callback makes the heart opaque again, since the run before left it clear.
    // Auto-kill is off so that the sequence outlives its end and can be restarted, and it is
    // paused so that building it plays nothing.
    PulseHeartSequence =
        engine::Sequence::Create()
            .AppendCallback([heart, full] { heart->color = full; })
            .Append(engine::Tween::ColorTo([heart] { return heart->color; }, [heart](engine::Color c) { heart->color = c; },
                                           clear, 1)
                        .From(full))
            .Join(engine::Tween::Scale(heart->node(), 3.0f, 1).From(engine::Vector3(1, 1, 1)))
            .SetEase(engine::Ease::OutSine)
            .SetTarget(this)
            .SetAutoKill(false)
            .Pause();
}

// Takes over a new result and can run again on the same screen, so it undoes what an earlier
// showing left behind: hidden panels, a faded canvas, enabled buttons and a pulsing Next. The
// reveal is started last, when all widgets hold the new values.
void LevelCompleteScreen::Init(data::LevelCompleteData data)
{
    // None on a screen made alone (a test's): no tiles to fly back in.
    if (PlayedOn && data.Board) StartRoutine(PlayedOn->BoardTransitioner()->TransitionTilesIn(data.Board->BoardTiles(), 0.1f));

    // Kept because the coroutines need CurrentXp long after this call has returned.
    levelCompleteData = data;
    // The old total comes first and doShowTopPanel swaps in the new one as the heart pulses: with
    // PreviousXp 12 and CurrentXp 13 the player sees 12 turn into 13.
    XpText->SetText(std::to_string(data.PreviousXp));
    // When nothing was won the whole widget is hidden, number included, and the top panel shows
    // just the title.
    WillAwardHeart = data.XpWon > 0;
    XpWidget->SetActive(WillAwardHeart);
    PulseHeart->node()->SetActive(false);

    // A peek may have left the canvas at 0.
    ScreenCanvas->alpha = 1;
    for (engine::CanvasGroup* group : {TopPanel, ScoresPanel, TutorialPanel})
        group->alpha = 0;
    // Look stands beside Next from the start, faint and taking no tap until the counts are shown:
    // neither button moves, and an early tap cannot fade the screen out.
    PeekButton->alpha = PeekWaitingAlpha;
    // Alpha alone does not stop taps; this does, until ShowPeek turns it on again.
    PeekButton->blocksRaycasts = false;
    // Each sequence deactivates the panel it does not use, so both have to be active again before
    // the choice is made.
    ScoresPanel->node()->SetActive(true);
    TutorialPanel->node()->SetActive(true);
    ExitPeekButton->SetActive(false);
    NextButton->PlayAnimation(false);

    // Level may be null. Then there is no pack to hide the scores, the flags in the data decide
    // the outcome, and the perfect count below falls back to 0.
    const data::Pack* pack = data.Level ? data.Level->Pack : nullptr;
    // The order sets the priority. Hidden scores win over any result, and a result that is both
    // perfect and better than the average counts as Perfect.
    if ((pack && !pack->UseScores) || PlayerHidesScores())
        levelCompleteOutcome = LevelCompleteOutcome::TutorialOrScoresHidden;
    else if (data.DidGetPerfectMoves)
        levelCompleteOutcome = LevelCompleteOutcome::Perfect;
    else if (data.DidBeatAverageMoves)
        levelCompleteOutcome = LevelCompleteOutcome::Average;
    else
        levelCompleteOutcome = LevelCompleteOutcome::Normal;

    Title->SetKey("game_complete_first_title");

    const int perfect = data.Level ? data.Level->PerfectScore : 0;
    // The player's own count is always bright, the other two only when reached: with the average
    // beaten but the perfect score missed, the average is bright and the perfect muted. Both
    // panels are filled, whichever one is shown.
    Moves->Init(data.Moves, true);
    MovesTutorial->Init(data.Moves, true);
    MovesAverage->Init(data.AverageMoves, data.DidBeatAverageMoves);
    MovesPerfect->Init(perfect, data.DidGetPerfectMoves);

    // An earlier run still waiting would go on to fade in its widgets and enable the buttons in
    // the middle of the new reveal.
    StopRoutine(sequence);
    sequence = StartRoutine(levelCompleteOutcome == LevelCompleteOutcome::TutorialOrScoresHidden
                                ? doTutorialCompleteSequence()
                                : doLevelCompleteSequence());
}

// The opening both sequences share; they await it, so the counts appear only after the heart is
// done. It takes about 1.5 seconds, or 2.5 with the pulse.
engine::Routine LevelCompleteScreen::doShowTopPanel()
{
    co_await TopPanel->Fade(1, 0.5f);
    co_await engine::Wait::Seconds(1);
    if (WillAwardHeart) {
        XpText->SetText(std::to_string(levelCompleteData.CurrentXp));
        // Makes sure the sequence exists before Restart is called on it.
        BuildPulse();
        PulseHeart->node()->SetActive(true);
        PlaySfx("LevelComplete1");
        PulseHeartSequence.Restart();
        // The sequence stays valid after its end, so the wait has to ask whether it is playing.
        co_await engine::Wait::Until([this] { return !PulseHeartSequence.IsPlaying(); });
    }
}

// Reveals the three counts, then the compliment, then the buttons. After the top panel come a 1
// second fade, a 2 second hold and 1 second for the compliment, so Look wakes about 5.5 seconds
// after the start, or 6.5 with a heart.
engine::Routine LevelCompleteScreen::doLevelCompleteSequence()
{
    PrepareCompliment(ComplimentText, levelCompleteOutcome);
    // Both panels occupy the same place, so the unused one is taken out.
    TutorialPanel->node()->SetActive(false);
    co_await doShowTopPanel();

    PlaySfx("LevelComplete1");
    // Init left the indicators at alpha 0 as well as the panel, so fading the panel alone would
    // leave the numbers unseen. These fades are not awaited and run alongside the panel's.
    for (LevelCompleteMovesIndicator* indicator : {Moves, MovesAverage, MovesPerfect})
        indicator->FadeIn(1);
    co_await ScoresPanel->Fade(1, 1);
    co_await engine::Wait::Seconds(2);

    PlaySfx(levelCompleteOutcome == LevelCompleteOutcome::Normal ? "LevelComplete1" : "LevelComplete2");
    // Not awaited either: the half-second fade ends within the one-second wait below, before Look
    // brightens.
    FadeGraphic(ComplimentText, 1, 0.5f);
    co_await engine::Wait::NextFrame();
    co_await engine::Wait::Seconds(1);

    ShowPeek();
    co_await engine::Wait::NextFrame();
    NextButton->PlayAnimation(true);
}

// The same course with a single count and nothing to compare it with, used when scores are hidden.
// Its outcome gets a compliment from the regular set.
engine::Routine LevelCompleteScreen::doTutorialCompleteSequence()
{
    PrepareCompliment(ComplimentTutorialText, levelCompleteOutcome);
    ScoresPanel->node()->SetActive(false);
    co_await doShowTopPanel();

    PlaySfx("LevelComplete1");
    // Runs on during the waits below; its one second is over well before the two-second hold ends.
    TutorialPanel->Fade(1, 1);
    co_await engine::Wait::NextFrame();
    MovesTutorial->FadeIn(1);
    co_await engine::Wait::Seconds(2);

    PlaySfx("LevelComplete2");
    FadeGraphic(ComplimentTutorialText, 1, 0.5f);
    co_await engine::Wait::NextFrame();
    co_await engine::Wait::Seconds(1);

    ShowPeek();
    co_await engine::Wait::NextFrame();
    NextButton->PlayAnimation(true);
}

// Taps are accepted from the first moment of the fade, not from its end.
void LevelCompleteScreen::ShowPeek()
{
    PeekButton->blocksRaycasts = true;
    PeekButton->Fade(1, 0.5f);
}

// Picks a random compliment for the outcome and writes it into the label while it is still
// invisible. The key is stored so that Describe can report which one was drawn.
void LevelCompleteScreen::PrepareCompliment(engine::Label* complimentText, LevelCompleteOutcome outcome)
{
    std::string suffixKey;
    switch (outcome) {
    case LevelCompleteOutcome::Average:
        // A draw of 3 gives "compliment_good_3", which is then looked up in the localised texts.
        complimentKey = "compliment_good_" + std::to_string(engine::Random::Range(1, 15));
        suffixKey = "compliment_average_suffix";
        break;
    case LevelCompleteOutcome::Perfect:
        complimentKey = "compliment_great_" + std::to_string(engine::Random::Range(1, 6));
        suffixKey = "compliment_perfect_suffix";
        break;
    // Covers both Normal and TutorialOrScoresHidden; neither gets a suffix.
    default:
        complimentKey = "compliment_regular_" + std::to_string(engine::Random::Range(1, 10));
        break;
    }
    std::string text = spectrel::ui::LocalisedValue(complimentKey);
    if (!suffixKey.empty()) text += " " + spectrel::ui::LocalisedValue(suffixKey);
    complimentText->SetText(text);
    // The label fades through its own colour, because its panel is already visible by then. Alpha
    // 0 keeps the text hidden until its turn.
    complimentText->color = StyleManager::ThemeColor(ManagedColorKey::Fg, 0);
}

// Each step is skipped when its target is missing, so the button also works without a screen
// manager, a board or an action. The action comes last and receives the result stored by Init.
void LevelCompleteScreen::OnClickNext()
{
    if (auto* screens = spectrel::ui::ScreenManager::Instance()) screens->MenuHeader->UpdateXp();
    if (levelCompleteData.Board) levelCompleteData.Board->ShowPins(true, 0.1f);
    if (ClickNextAction) ClickNextAction(levelCompleteData);
}

// The content fades to nothing and uncovers the board. The exit button is active at once, so the
// player can turn back before the fade is over.
void LevelCompleteScreen::OnClickPeek()
{
    // The fade back from an earlier peek may still be raising the same alpha.
    if (peekFade.Valid()) peekFade.Kill();
    peekFade = ScreenCanvas->Fade(0, 0.5f);
    ExitPeekButton->SetActive(true);
}

// Reverses OnClickPeek. The full-screen button goes away at once, so it no longer lies over Look
// and Next while the content returns.
void LevelCompleteScreen::OnClickExitPeek()
{
    if (peekFade.Valid()) peekFade.Kill();
    peekFade = ScreenCanvas->Fade(1, 0.5f);
    ExitPeekButton->SetActive(false);
}

// Makes the whole tree and returns the screen inactive; Init has to fill it before it shows a
// result. The click handlers capture the plain screen pointer, which fits because the buttons are
// descendants of the node that owns the screen.
LevelCompleteScreen* LevelCompleteScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("LevelCompleteScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<LevelCompleteScreen>();

    Node* content = UiFactory::Stretch("ScreenCanvas", root);
    screen->ScreenCanvas = UiFactory::Group(content);
    Node* backdrop = UiFactory::Stretch("Backdrop", content);
    // Opaque: a board showing faintly through would cut across the title and the counts (Look shows it).
    UiFactory::AddImage(backdrop, ManagedColorKey::Bg);

    // Title and experience at the top.
    Node* top = UiFactory::Anchored("TopPanel", content, {0.5f, 1}, {1000, 520}, {0, -140});
    screen->TopPanel = UiFactory::Group(top);
    top->AddComponent<spectrel::ui::FitScale>()->Width = 1000;
    PlaceInLandscape(top, -LandscapeColumn);
    Node* title = UiFactory::Anchored("Title", top, {0.5f, 1}, {1000, 150});
    engine::Label* titleLabel = UiFactory::AddLabel(title, ManagedColorKey::Fg, Type::Display);
    titleLabel->upperCase = true;
    titleLabel->enableWordWrapping = false;
    titleLabel->enableAutoSizing = true;
    // The title shrinks on its single line down to this size when a translation is too long.
    titleLabel->fontSizeMin = Type::Display * Type::Shrink;
    titleLabel->fontSizeMax = Type::Display;
    auto* titleText = title->AddComponent<spectrel::localisation::LocalisedTextBehaviour>();
    titleText->text = titleLabel;
    titleText->IsUppercase = true;
    screen->Title = titleText;

    Node* xp = UiFactory::Anchored("XpWidget", top, {0.5f, 1}, {400, 260}, {0, -220});
    Node* heart = UiFactory::Anchored("Heart", xp, {0.5f, 0.5f}, {200, 200});
    engine::Image* heartImage = UiFactory::AddImage(heart, ManagedColorKey::Heart);
    heartImage->sprite = HeartSprite();
    heartImage->raycastTarget = false;
    // Lies exactly over the steady heart. As it grows from 200 to 600 units and fades, the heart
    // beneath stays in place.
    Node* pulse = UiFactory::Anchored("PulseHeart", xp, {0.5f, 0.5f}, {200, 200});
    screen->PulseHeart = UiFactory::AddImage(pulse, ManagedColorKey::Heart);
    screen->PulseHeart->sprite = HeartSprite();
    screen->PulseHeart->raycastTarget = false;
    Node* xpText = UiFactory::Anchored("XpText", xp, {0.5f, 0.5f}, {200, 120}, {0, 10});
    // Drawn in the background colour so that the number stands out from the heart it lies on.
    screen->XpText = UiFactory::AddLabel(xpText, ManagedColorKey::Bg, Type::Heading);
    screen->XpText->bold = true;
    screen->XpWidget = xp;

    // Three counts and the compliment in the middle.
    Node* scores = UiFactory::Anchored("ScoresPanel", content, {0.5f, 0.5f}, {1000, 640}, {0, -80});
    screen->ScoresPanel = UiFactory::Group(scores);
    scores->AddComponent<spectrel::ui::FitScale>()->Width = 1000;
    PlaceInLandscape(scores, LandscapeColumn);
    screen->Moves = LevelCompleteMovesIndicator::Build("Moves", scores, "level_complete_moves", 320);
    screen->MovesAverage = LevelCompleteMovesIndicator::Build("MovesAverage", scores, "level_complete_average", 320);
    screen->MovesPerfect = LevelCompleteMovesIndicator::Build("MovesPerfect", scores, "level_complete_perfect", 320);
    // The height shared by the counts on both panels. With centres 330 apart, three boxes of 320
    // leave gaps of 10 and span 980 of the panel's 1000 units.
    const float row = 135;
    UiFactory::Rect(screen->MovesAverage->node())->SetAnchoredPosition({-330, row});
    UiFactory::Rect(screen->Moves->node())->SetAnchoredPosition({0, row});
    UiFactory::Rect(screen->MovesPerfect->node())->SetAnchoredPosition({330, row});
    Node* compliment = UiFactory::Anchored("ComplimentText", scores, {0.5f, 0}, {900, 220}, {0, 20});
    screen->ComplimentText = UiFactory::AddLabel(compliment, ManagedColorKey::Fg, Type::Body);
    screen->ComplimentText->enableAutoSizing = true;
    screen->ComplimentText->fontSizeMin = Type::Body * Type::Shrink;
    screen->ComplimentText->fontSizeMax = Type::Body;

    Node* tutorial = UiFactory::Anchored("TutorialPanel", content, {0.5f, 0.5f}, {1000, 640}, {0, -80});
    screen->TutorialPanel = UiFactory::Group(tutorial);
    tutorial->AddComponent<spectrel::ui::FitScale>()->Width = 1000;
    PlaceInLandscape(tutorial, LandscapeColumn);
    screen->MovesTutorial = LevelCompleteMovesIndicator::Build("MovesTutorial", tutorial, "level_complete_moves", 400);
    UiFactory::Rect(screen->MovesTutorial->node())->SetAnchoredPosition({0, row});
    Node* tutorialCompliment = UiFactory::Anchored("ComplimentTutorialText", tutorial, {0.5f, 0}, {900, 220}, {0, 20});
    screen->ComplimentTutorialText = UiFactory::AddLabel(tutorialCompliment, ManagedColorKey::Fg, Type::Body);
    screen->ComplimentTutorialText->enableAutoSizing = true;
    screen->ComplimentTutorialText->fontSizeMin = Type::Body * Type::Shrink;
    screen->ComplimentTutorialText->fontSizeMax = Type::Body;

    // Look and next at the bottom.
    Node* buttons = UiFactory::Anchored("Buttons", content, {0.5f, 0}, {1000, 180}, {0, 120});
    engine::Button* peek = UiFactory::AddButton("PeekButton", buttons, {300, 120}, ManagedColorKey::Deco,
                                                ManagedColorKey::Fg, "level_complete_peek");
    UiFactory::Rect(peek->node())->SetAnchoredPosition({-200, 0});
    screen->PeekButton = UiFactory::Group(peek->node());
    screen->PeekButton->alpha = PeekWaitingAlpha;
    screen->PeekButton->blocksRaycasts = false;
    peek->onClick.Add([screen] { screen->OnClickPeek(); });
    engine::Button* next = UiFactory::AddButton("NextButton", buttons, {340, 120}, ManagedColorKey::Hilite,
                                                ManagedColorKey::Bg, "menu_next");
    UiFactory::Rect(next->node())->SetAnchoredPosition({200, 0});
    screen->NextButton = next->node()->AddComponent<spectrel::ui::PulseButton>();
    next->onClick.Add([screen] { screen->OnClickNext(); });

    // Outside the faded content, so a touch anywhere brings the screen back.
    Node* exitPeek = UiFactory::Stretch("ExitPeekButton", root);
    UiFactory::AddImage(exitPeek, ManagedColorKey::Invisible);
    UiFactory::MakeButton(exitPeek)->onClick.Add([screen] { screen->OnClickExitPeek(); });
    exitPeek->SetActive(false);
    screen->ExitPeekButton = exitPeek;
    return screen;
}

// Adds a "levelComplete" entry to the dump, but only while the screen is active in the tree;
// otherwise the key is absent. The first block mostly repeats the stored result, the later fields
// are read from the widgets, so the two can be compared.
void LevelCompleteScreen::Describe(nlohmann::ordered_json& dump) const
{
    if (!node()->activeInHierarchy()) return;
    const auto& data = levelCompleteData;
    dump["levelComplete"] = {{"outcome", int(levelCompleteOutcome)},
                             {"moves", data.Moves},
                             {"xpWon", data.XpWon},
                             {"previousXp", data.PreviousXp},
                             {"currentXp", data.CurrentXp},
                             {"perfect", data.DidGetPerfectMoves},
                             {"average", data.AverageMoves},
                             {"averageShown", MovesAverage->Described()["shows"]},
                             {"compliment", complimentKey},
                             {"running", IsSequenceRunning()}};
    // Tutorial is reported only once the scores panel has been deactivated; while both are active
    // the answer is "scores".
    const bool tutorial = TutorialPanel->node()->activeSelf() && !ScoresPanel->node()->activeSelf();
    const engine::Label* compliment = tutorial ? ComplimentTutorialText : ComplimentText;
    // An ordered_json object keeps its members in a vector, so a new key on dump itself could
    // leave this reference dangling. Everything below adds to the inner object only.
    auto& shown = dump["levelComplete"];
    shown["panel"] = tutorial ? "tutorial" : ScoresPanel->node()->activeSelf() ? "scores" : "";
    shown["counts"] = {{"moves", Moves->Described()},
                       {"average", MovesAverage->Described()},
                       {"perfect", MovesPerfect->Described()},
                       {"tutorial", MovesTutorial->Described()}};
    // The text is set before it can be seen, so its alpha is reported beside it.
    shown["complimentText"] = compliment->text;
    shown["complimentAlpha"] = compliment->color.a;
    shown["xp"] = {{"shown", XpWidget->activeSelf()}, {"text", XpText->text}};
    // The node stays active after the pulse, so a finished one still reads as shown, with scale 3
    // and alpha 0.
    shown["heart"] = {{"shown", PulseHeart->node()->activeSelf()},
                      {"scale", PulseHeart->node()->localScale().x},
                      {"alpha", PulseHeart->color.a}};
    shown["lookAlpha"] = PeekButton->alpha;
    shown["nextPulsing"] = NextButton->IsPlaying;
    shown["contentAlpha"] = ScreenCanvas->alpha; // 0 while the player peeks at the board
    shown["peeking"] = ExitPeekButton->activeSelf();
}

} // namespace vantor::menu

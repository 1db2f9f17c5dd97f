/*
 * Runs the title page: its buttons, the daily puzzle button's state and the start of the board
 * animation. Build creates the page inactive, and Init prepares it for a showing and starts a
 * routine that loads the boards and then plays them. Until that routine has finished loading,
 * Music asks for no change. While the page is up, Update rechecks the daily puzzles every five
 * seconds. Button taps are passed on to the screen's action members.
 */
#include "game/menu/title/title_screen.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_manager.h"
#include "game/game/daily_puzzle_schedule.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/options/options_screen.h"
#include "game/menu/title/title_animation.h"
#include "game/session/session_manager.h"
#include "lib/application/safe_area.h"
#include "lib/audio/audio_manager.h"
#include "lib/game/board.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/localisation/localised_text_behaviour.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

namespace {

// Without a session manager or a player session this is 0, so the page treats the player as a new
// one.
int PlayerXp()
{
    auto* sessions = session::SessionManager::Instance();
    return sessions && sessions->PlayerSession ? int(sessions->PlayerSession->Xp) : 0;
}

// Changes only ASCII letters. The bytes of multi-byte UTF-8 characters lie outside a to z and pass
// through whole, so "café" becomes "CAFé".
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

} // namespace

void TitleScreen::Init(bool justUnlocked)
{
    if (auto* safeArea = spectrel::application::SafeArea::Instance()) safeArea->SetCameraOrigin();
    const std::string key = PlayerXp() != 0 ? "menu_title_dream" : "menu_title_dream_first";
    // The localised behaviour is given the key when the label has one; otherwise the text is
    // looked up and written here directly.
    if (auto* localised = StartButtonText->node()->GetComponent<spectrel::localisation::LocalisedTextBehaviour>())
        localised->SetKey(key);
    else if (auto* texts = spectrel::localisation::LocalisationManager::Instance())
        StartButtonText->SetText(Upper(texts->GetValueByKey(key)));
    // Must come before the load routine: it empties the board list and sets the page content's
    // alpha to 0, which would undo what loading and Play do.
    TitleAnimation->Init();
    animationLoaded = false;
    StartRoutine(WaitForAnimationToLoad());
    justUnlockedDailyPuzzle = justUnlocked;
    game::DailyPuzzleSchedule::StartNewSessionIfExpired(); // a new day shows as not done at once
    UpdateDailyButtonColor();
    // The pulse loops endlessly and does not kill itself, so one left from an earlier showing has
    // to be ended here, or two would drive the same alpha.
    if (DailyPuzzlePulse.Valid()) {
        DailyPuzzlePulse.Rewind();
        DailyPuzzlePulse.Kill();
        DailyPuzzlePulse = {};
    }
    // Full opacity also for a showing without a pulse, wherever the last one stopped.
    DailyPuzzleButtonFader->alpha = 1;
    if (justUnlockedDailyPuzzle) {
        engine::CanvasGroup* fader = DailyPuzzleButtonFader;
        // One cycle lasts 1.2 seconds: 0.8 down to an alpha of 0.3, then 0.4 back up to 1.
        DailyPuzzlePulse = engine::Sequence::Create()
                               .Append(fader->Fade(0.3f, 0.8f))
                               .Append(fader->Fade(1, 0.4f))
                               .SetLoops(-1, engine::LoopType::Restart)
                               .SetTarget(this)
                               .SetAutoKill(false);
        DailyPuzzlePulse.Play();
    }
    NextCheckTime = engine::Time::time + 5;
}

spectrel::ui::ScreenMusic TitleScreen::Music() const
{
    // Keeps the current music until the boards are ready, because their waves are timed by the
    // title music.
    return animationLoaded ? spectrel::ui::ScreenMusic::Title(TitleMusicStartTime, 1) : spectrel::ui::ScreenMusic::Keep();
}

engine::Routine TitleScreen::WaitForAnimationToLoad()
{
    // Also returns when the content has no title boards, so the page still fades in.
    co_await TitleAnimation->DoLoadAnimation();
    animationLoaded = true;
    // While firstView is set, Play gets false and the page waits 3 seconds, then fades in over 3.
    // Later showings fade in over half a second.
    TitleAnimation->Play(!firstView);
    firstView = false;
}

void TitleScreen::UpdateDailyButtonColor()
{
    DailyButton->node()->SetActive(PlayerXp() >= data::DataManager::GetXpRequiredForDailyPuzzle());
    // Every daily puzzle of the day done: the accent.
    auto* sessions = session::SessionManager::Instance();
    // An inactive session counts as not done, whatever its puzzles say.
    const bool allDone = sessions && sessions->PlayerSession &&
                         sessions->PlayerSession->DailyPuzzleState.SessionIsActive &&
                         sessions->PlayerSession->DailyPuzzleState.AllAvailablePuzzlesComplete();
    // The key is kept beside the image's colour because Describe reports the accent from it.
    DailyButtonColor = allDone ? ManagedColorKey::Hilite : ManagedColorKey::Fg;
    DailyButtonImage->color = spectrel::ui::StyleManager::ThemeColor(DailyButtonColor);
}

void TitleScreen::Update()
{
    if (engine::Time::time < NextCheckTime) return;
    NextCheckTime = engine::Time::time + 5;
    // Comes before the colour update, or a day just ended would keep its accent until the next
    // check five seconds later.
    game::DailyPuzzleSchedule::StartNewSessionIfExpired();
    UpdateDailyButtonColor();
}

void TitleScreen::OnPlay() { PlayAction(); }

void TitleScreen::OnDaily() { DailyAction(); }

// Reports the back press as handled, whatever the quit action goes on to do.
bool TitleScreen::HandleBack()
{
    QuitAction();
    return true;
}

TitleScreen* TitleScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("TitleScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<TitleScreen>();

    // The boards are fitted into the middle of the page, behind the buttons.
    Node* guide = UiFactory::Anchored("BoardGuide", root, {0.5f, 0.5f}, {860, 860}, {0, 40});
    // The page has its own group, apart from the guide, so the name and the buttons fade together.
    // The guide only marks the rectangle the boards are fitted to; they live in the game's board
    // container.
    Node* page = UiFactory::Stretch("PageContent", root);
    screen->TitleAnimation = menu::TitleAnimation::Attach(root, UiFactory::Rect(guide), UiFactory::Group(page));

    Node* name = UiFactory::Anchored("GameName", page, {0.5f, 1}, {1000, 200}, {0, -180});
    engine::Label* nameLabel = UiFactory::AddLabel(name, ManagedColorKey::Fg, spectrel::ui::Type::Hero);
    nameLabel->SetText("VANTOR");
    // The name is decoration and must not take taps.
    nameLabel->raycastTarget = false;

    engine::Button* play = UiFactory::AddButton("PlayButton", page, {560, 150}, ManagedColorKey::Hilite,
                                                ManagedColorKey::Bg, "menu_title_dream_first");
    UiFactory::Place(play->node(), {0.5f, 0}, {0, 330});
    play->onClick.Add([screen] { screen->OnPlay(); });
    screen->PlayButton = play;
    // Kept because Init picks the caption anew at each showing; the one given above is only the
    // starting value.
    screen->StartButtonText = play->node()->GetComponentInChildren<engine::Label>(true);

    engine::Button* daily = UiFactory::AddButton("DailyButton", page, {560, 120}, ManagedColorKey::Deco,
                                                 ManagedColorKey::Fg, "menu_daily");
    UiFactory::Place(daily->node(), {0.5f, 0}, {0, 160});
    daily->onClick.Add([screen] { screen->OnDaily(); });
    screen->DailyButton = daily;
    screen->DailyButtonImage = daily->node()->GetComponent<engine::Image>();
    // The button's own group lets the pulse dim it without disturbing the page's fade.
    screen->DailyPuzzleButtonFader = UiFactory::Group(daily->node());
    // Hidden until UpdateDailyButtonColor finds enough XP.
    daily->node()->SetActive(false);

    // Half the 300 width plus the 40 margin gives the 190 used for the side offset.
    engine::Button* options = UiFactory::AddButton("OptionsButton", page, {300, UiFactory::TapSize}, ManagedColorKey::Deco,
                                                   ManagedColorKey::Fg, "menu_options");
    // 40 units in from the top and the side, as the game screen's corner buttons.
    UiFactory::Place(options->node(), {1, 1}, {-190, -100});
    options->onClick.Add([screen] { screen->OptionsAction(); });
    return screen;
}

void TitleScreen::Describe(nlohmann::ordered_json& dump) const
{
    // A hidden title adds no keys to the dump at all.
    if (!node()->activeInHierarchy()) return;
    // More than one board can be lit: by default a wave lasts 1.5 + 2 + 6.8 = 10.3 seconds, and
    // the next beat may come sooner.
    int lit = 0;
    for (const auto* board : TitleAnimation->Boards)
        if (board && board->node()->activeInHierarchy()) ++lit;
    dump["titleBoards"] = lit;
    dump["daily"]["titleButton"] = {{"shown", DailyButton->node()->activeInHierarchy()},
                                    {"alpha", DailyPuzzleButtonFader->alpha},
                                    {"accent", DailyButtonColor == spectrel::ui::ManagedColorKey::Hilite}};
}

} // namespace vantor::menu

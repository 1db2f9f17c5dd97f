/*
 * Takes a board through its time on screen: the intro and shuffle, play, the menu, restart, hint
 * and the finish with its heart. Each longer phase is a routine that switches the board input off
 * or brings the view to rest before it moves tiles, and tells the mode's game helper when to show
 * its UI. The board, its state and the helper are read from the game manager at each use, so they
 * can change between levels. PlayLevel starts a level and ShowLevelComplete ends it; Update works
 * only while input is enabled.
 */
#include "game/menu/game_screen/game_screen.h"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_manager.h"
#include "game/data/tutorial_hands.h"
#include "game/menu/game_screen/game_menu_popup.h"
#include "game/menu/menu_widgets.h"
#include "game/session/session_manager.h"
#include "lib/application/content_manager.h"
#include "lib/application/safe_area.h"
#include "lib/audio/audio_manager.h"
#include "lib/game/board.h"
#include "lib/game/board_input_manager.h"
#include "lib/game/board_transitioner.h"
#include "lib/game/game_manager.h"
#include "lib/game/game_timer.h"
#include "lib/game/i_game_helper.h"
#include "lib/game/tutorial_animator.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/simple_anim.h"

namespace vantor::menu {

using engine::Node;
using spectrel::game::GameManager;
using spectrel::session::LevelState;

namespace {

using spectrel::audio::PlaySfx;

void SetImageAlpha(engine::Image* image, float alpha)
{
    engine::Color c = image->color;
    c.a = alpha;
    image->color = c;
}

} // namespace

// Null without a manager or while no board is current, so callers test it before use.
spectrel::game::Board* GameScreen::Board() const
{
    GameManager* manager = GameManager::Instance();
    return manager ? manager->CurrentBoard : nullptr;
}

std::string GameScreen::LevelId() const
{
    GameManager* manager = GameManager::Instance();
    return manager ? manager->CurrentBoardKey : std::string();
}

// Null when there is no catalogue; the callers here then treat the level as not secret.
data::Level* GameScreen::Level() const
{
    auto* catalogue = data::DataManager::Instance();
    return catalogue ? catalogue->GetLevel(LevelId()) : nullptr;
}

// Unlike the getters around it, this one dereferences the manager untested, which is why OnDisable
// looks at the manager itself first.
spectrel::game::BoardInputManager* GameScreen::BoardInputManager() const
{
    return GameManager::Instance()->BoardInputManager; // checked when the screen starts
}

spectrel::game::IGameHelper* GameScreen::GameHelper() const
{
    GameManager* manager = GameManager::Instance();
    return manager ? manager->GameHelper : nullptr;
}

spectrel::game::GameTimer* GameScreen::Timer() const
{
    GameManager* manager = GameManager::Instance();
    return manager ? manager->GameTimer : nullptr;
}

Node* GameScreen::MenuButton() { return MenuButtonControl->node(); }
Node* GameScreen::ZoomButton() { return ZoomButtonControl->node(); }
Node* GameScreen::LimitGroup() { return LimitFade->node(); }
Node* GameScreen::TimeIcon() { return TimeIconImage->node(); }
Node* GameScreen::MovesIcon() { return MovesIconImage->node(); }

void GameScreen::WireTutorial(engine::Canvas* canvas, spectrel::game::BoardInputManager* input)
{
    TutorialAnimator->Canvas = canvas;
    TutorialAnimator->BoardInputManager = input;
}

void GameScreen::Start()
{
    // The screen plays through the scene's game manager and its board input; without them it is a
    // fault of the scene, checked here once.
    if (!GameManager::Instance() || !GameManager::Instance()->BoardInputManager) {
        engine::Log::Error("GameScreen: the scene has no game manager with a board input");
        std::abort();
    }
    BuildHeartSequence();
    // Runs alongside the screen: PlayLevel does not wait for the pictures.
    StartRoutine(LoadHandPictures());
    ZoomButtonFade->alpha = 0;
    ZoomButtonFade->blocksRaycasts = false;
    LevelCompleteHeart->node()->SetActive(false);
}

engine::Routine GameScreen::LoadHandPictures()
{
    auto* content = spectrel::application::ContentManager::Instance();
    spectrel::game::TutorialAnimator* animator = TutorialAnimator;
    if (!content) co_return;
    // Lives in the routine's frame, so the load callback below can fill it by reference while the
    // routine is suspended.
    std::shared_ptr<engine::SpriteAtlas> atlas;
    if (auto* catalogue = data::DataManager::Instance()) {
        // The catalogue's atlas is read after the wait, not before, as it may still be loading
        // when the screen starts.
        co_await catalogue->WaitUntilReady();
        atlas = catalogue->TutorialAtlas;
    }
    // A catalogue made in code has not read it.
    if (!atlas)
        co_await content->LoadAsset<engine::SpriteAtlas>(
            "gamecontent", data::TutorialAtlasName, [&atlas](std::shared_ptr<engine::SpriteAtlas> loaded) { atlas = std::move(loaded); });
    if (!atlas) {
        engine::Log::Warning("GameScreen: no hand pictures in " + std::string(data::TutorialAtlasName));
        co_return;
    }
    // A name that the atlas lacks leaves the icon with the picture it already had.
    auto give = [&atlas](engine::Node* icon, const char* name) {
        if (auto sprite = atlas->GetSprite(name)) icon->GetComponent<engine::Image>()->sprite = sprite;
    };
    give(animator->OneFingerIcon, data::HandOneFinger);
    give(animator->ZoomInIcon, data::HandZoomIn);
    give(animator->ZoomOutIcon, data::HandZoomOut);
    give(animator->TwoFingerDragIcon, data::HandTwoFingerDrag);
    give(animator->MouseIcon, data::MouseWithWheel);
    // Emptied first so that the new frames replace the old ones; a missing frame shortens the
    // animation instead of adding a null one.
    animator->PinchAnim->Sprites.clear();
    for (int i = 0; i < data::HandPinchFrames; ++i)
        if (auto frame = atlas->GetSprite(data::HandPinchFrame(i))) animator->PinchAnim->Sprites.push_back(frame);
}

// Makes the heart's animation once and keeps it paused for reuse. The finish routine rewinds and
// plays it, and RushClicked rewinds it to cut it short.
void GameScreen::BuildHeartSequence()
{
    if (heartSequence.Valid()) return;
    engine::Image* heart = LevelCompleteHeart;
    auto get = [heart] { return heart->color.a; };
    auto set = [heart](float a) { SetImageAlpha(heart, a); };
    // Half a second of rest, the sound, 0.2 seconds up and 3 down make 3.7 seconds in all. Without
    // SetAutoKill(false) the sequence would be gone after its first run and could not be rewound.
    heartSequence = engine::Sequence::Create()
                        .AppendInterval(0.5f)
                        .AppendCallback([] { PlaySfx("Heart"); })
                        .Append(engine::Tween::Alpha(get, set, 1, 0.2f).SetEase(engine::Ease::InQuart))
                        .Append(engine::Tween::Alpha(get, set, 0, 3).SetEase(engine::Ease::OutCubic))
                        .SetTarget(this)
                        .SetAutoKill(false)
                        .Pause();
}

engine::Rect GameScreen::BoardWorldRect() const
{
    // The layout is placed before its rectangle is read, so the result fits the window's present
    // shape.
    PlaceForShape();
    return BoardWorldRectOf(BoardAreaRect, BoardInputManager()->Camera);
}

// Clears what the last level left behind, then starts the intro for the manager's current board.
// It returns at once; the intro goes on as a routine.
void GameScreen::PlayLevel(GameScreenOptions options)
{
    TutorialAnimator->ClearTutorialText();
    LevelCompleteHeart->node()->SetActive(false);
    LevelCompleteRushButton->SetActive(false);
    if (GameHelper()) GameHelper()->ShowUI(false);
    // PlayLevel runs again for later levels, and without the clearing one tap would open a menu
    // for each level played so far.
    MenuButtonControl->onClick.Clear();
    MenuButtonControl->onClick.Add([this] { OpenGameMenu(); });
    // A fade still running would go on writing the alpha that is set to 0 next.
    if (zoomFade.Valid()) zoomFade.Kill();
    ZoomButtonFade->alpha = 0;
    ZoomButtonFade->blocksRaycasts = false;
    // Matches the hidden button, so Update sees a change, and fades it in, as soon as the view
    // leaves its rest position.
    prevCanResetBoard = false;
    if (Board()) Board()->EnableBoardTileColliders(false);
    GameManager* manager = GameManager::Instance();
    if (!manager || !Board()) {
        engine::Log::Error("GameScreen.PlayLevel: no board to play");
        return;
    }
    // A screen built without the scene's wiring (a test's) draws on the canvas it is under.
    if (!TutorialAnimator->Canvas) WireTutorial(node()->GetComponentInParent<engine::Canvas>(), manager->BoardInputManager);
    // Two intros at once would move the same tiles, so an earlier one is stopped first.
    StopRoutine(introRoutine);
    introRoutine = StartRoutine(DoPlayLevel(manager->LevelState, options));
}

// State and options come by value because the routine outlives the call that started it;
// references could dangle after the first suspension.
engine::Routine GameScreen::DoPlayLevel(LevelState levelState, GameScreenOptions options)
{
    auto* input = BoardInputManager();
    auto* board = Board();
    input->Disable();
    // Before the board is fitted, because the target rectangle is worked out through this camera.
    if (auto* safeArea = spectrel::application::SafeArea::Instance()) safeArea->SetCameraOrigin();
    const auto target = board->FitInsideRect(BoardWorldRect(), false);
    if (options.DoZoomIn)
        co_await board->TweenToPositionAndScale(target, 1, engine::Ease::InOutSine);
    else
        board->SetPositionAndScale(target);
    SetHairlineOutlines();
    // Records the size this fit was made for, so that Update does not refit the board on its first
    // frame of play.
    fittedScreenSize = {float(engine::Screen::width()), float(engine::Screen::height())};

    if (options.TransitionIn) {
        spectrel::game::BoardTransitioner::ShrinkTiles(board->BoardTiles());
        PlaySfx("ShuffleIn");
        co_await Transitioner->TransitionTilesIn(board->BoardTiles(), 1);
    }

    if (options.IsNewGame) {
        data::Level* level = Level();
        auto* sessions = session::SessionManager::Instance();
        auto* popups = spectrel::ui::PopupManager::Instance();
        // The secret level's message is for new games and is shown once per player session record.
        // Without a session or a popup manager it is skipped and the shuffle follows directly.
        if (level && level->IsSecret && sessions && sessions->PlayerSession &&
            !sessions->PlayerSession->HasSeenSecretLevelPopup && popups) {
            popups->Show("popup_secret_title", "popup_secret_body");
            // Marked and saved before the wait, so leaving the game with the message open does not
            // bring it back.
            sessions->PlayerSession->HasSeenSecretLevelPopup = true;
            sessions->Save(true);
            co_await popups->WaitForClose();
            co_await engine::Wait::Seconds(1);
        }
        // A new game shows the board as it stands and then shuffles it to levelState; a game that
        // is resumed skips this.
        co_await DoBoardShuffle(levelState, options.WaitBeforeShuffling);
    }

    // Attached after fitting and shuffling, since the input keeps the view the board has at this
    // moment as its zoomed-out one.
    input->AttachBoard(board);

    GameManager* manager = GameManager::Instance();
    if (options.IsNewGame && manager && manager->TutorialDef)
        co_await TutorialAnimator->PlayTutorial(*manager->TutorialDef);

    if (auto* helper = GameHelper()) {
        helper->ShowUI(true);
        helper->HandleStart();
    }
}

// Sends the tiles out, changes the board while they are away and brings them back in the final
// state. It leaves the input disabled, so the caller has to attach the board or enable the input
// afterwards.
engine::Routine GameScreen::DoBoardShuffle(LevelState finalState, float delay)
{
    auto* board = Board();
    BoardInputManager()->Disable();
    if (delay > 0) co_await engine::Wait::Seconds(delay);
    if (!board) co_return;
    PlaySfx("ShuffleIn");
    co_await Transitioner->TransitionTilesOut(board->ActiveBoardTiles(), 1);
    board->ApplyLevelState(finalState);
    board->PaintSecret(false);
    // The active tiles are asked for again, as the state just applied may have a different set of
    // them.
    co_await Transitioner->TransitionTilesIn(board->ActiveBoardTiles(), 1);
}

void GameScreen::OnRestart()
{
    auto* helper = GameHelper();
    GameManager* manager = GameManager::Instance();
    if (!helper || !manager || !Board()) return;
    helper->HandleRestart();
    // The state is read after HandleRestart, so a change the helper makes to it there is the one
    // shuffled to.
    StartRoutine(DoBoardRestart(manager->LevelState));
}

// Replays the opening on the same board: the view returns to rest, the solved board is shown for a
// moment, and the tiles are shuffled to finalState. Tutorial and helper start follow as in a new
// game.
engine::Routine GameScreen::DoBoardRestart(LevelState finalState)
{
    auto* board = Board();
    auto* input = BoardInputManager();
    if (auto* helper = GameHelper()) helper->ShowUI(false);
    if (!board) co_return;
    board->CancelTileAnimations();
    co_await input->WaitForResetBoardPosition(spectrel::game::ZoomLerpSpeed::Slow);
    input->Disable();

    data::Level* level = Level();
    // A secret level goes straight to the shuffle, so a restart does not show its solved board.
    if (level && level->IsSecret) {
        co_await DoBoardShuffle(finalState, 0);
    } else {
        PlaySfx("ShuffleIn");
        co_await Transitioner->TransitionTilesOut(board->ActiveBoardTiles(), 0.7f);
        // Applied between the two transitions, each 0.7 seconds long, so the jump to the solved
        // state happens while the tiles are out.
        board->ApplyLevelState(board->CreateSolvedState());
        co_await Transitioner->TransitionTilesIn(board->ActiveBoardTiles(), 0.7f);
        co_await engine::Wait::Seconds(TimeToShowSolvedBoardDuringReset);
        co_await DoBoardShuffle(finalState, 0);
    }

    GameManager* manager = GameManager::Instance();
    const auto* tutorial = manager ? manager->TutorialDef : nullptr;
    engine::Log::Info("TutorialDef=" + (tutorial ? tutorial->name : std::string()));
    if (tutorial) co_await TutorialAnimator->PlayTutorial(*tutorial);

    if (auto* helper = GameHelper()) {
        helper->HandleStart();
        helper->ShowUI(true);
    }
    // DoBoardShuffle left the input off; it comes back after the tutorial and the helper's start.
    input->Enable();
}

void GameScreen::OnGiveHint()
{
    // The two moves are added at once, before the view has come to rest and the hint is played.
    GameManager::Instance()->AddMoves(2);
    StartRoutine(DoGiveHint());
}

engine::Routine GameScreen::DoGiveHint()
{
    // The hint waits until the whole board is back in view, so it is not played on a zoomed part
    // of it.
    co_await BoardInputManager()->WaitForResetBoardPosition(spectrel::game::ZoomLerpSpeed::Slow);
    co_await TutorialAnimator->DoHint();
}

spectrel::ui::ScreenMusic GameScreen::Music() const
{
    return GameHelper() ? GameHelper()->Music() : spectrel::ui::ScreenMusic::Keep();
}

bool GameScreen::HandleBack()
{
    auto* game = spectrel::game::GameManager::Instance();
    if (game && game->BoardInputManager && game->BoardInputManager->InputEnabled) OpenGameMenu();
    // True also when no menu opens, for instance while input is off during a shuffle, so the press
    // goes no further.
    return true;
}

void GameScreen::OpenGameMenu()
{
    auto* popups = spectrel::ui::PopupManager::Instance();
    auto* helper = GameHelper();
    // Tested before the timer is paused; otherwise the clock would stop with no menu there to
    // start it again.
    if (!popups || !helper) return;
    if (auto* timer = Timer()) timer->Pause();
    // A finger still on the board when the menu opens must not go on dragging beneath it.
    BoardInputManager()->CancelTouch();

    Node* parent = popups->PopupContainer ? popups->PopupContainer->node() : node();
    GameMenuPopup* popup = nullptr;
    if (Node* prefab = helper->GetMenuPopupPrefab()) {
        Node* made = Node::Instantiate(*prefab, parent);
        // A template without this component gives null, and the popup is then built from scratch
        // below, as for a mode with no template.
        popup = made ? made->GetComponent<GameMenuPopup>() : nullptr;
    }
    if (!popup) popup = GameMenuPopup::Build(parent); // a mode without its own template
    data::Level* level = Level();
    popup->Screen = this;
    // Exit and abandon both arrive at OnUserExit. The hint button is hidden on a secret level and
    // shown when the level is unknown.
    popup->Init([this] { OnUserExit(); }, [this] { OnRestart(); }, [this] { OnCloseGameMenu(); },
                !(level && level->IsSecret));
    popups->Show(popup);
}

void GameScreen::OnCloseGameMenu()
{
    // Reached from resume, from a refused restart or abandon, and from either answer to the hint
    // question.
    if (auto* timer = Timer()) timer->Unpause();
}

void GameScreen::OnUserExit()
{
    // Saved first, while the board is still as the player left it, before the helper takes over
    // the exit.
    GameManager::Instance()->SaveBoardState();
    if (Board()) Board()->CancelTileAnimations();
    BoardInputManager()->Disable();
    if (auto* helper = GameHelper()) helper->HandleUserExit();
}

void GameScreen::ShowLevelComplete(std::function<void()> nextAction)
{
    BoardInputManager()->Disable();
    if (Board()) Board()->CancelTileAnimations();
    // Kept in a member because two paths can end the finish: the routine running to its end, or
    // RushClicked. Whichever comes first takes the action out.
    levelFinishCompleteAction = std::move(nextAction);
    StopRoutine(levelFinishAnimation);
    levelFinishAnimation = StartRoutine(DoShowLevelFinishAnimation());
}

engine::Routine GameScreen::DoShowLevelFinishAnimation()
{
    auto* input = BoardInputManager();
    auto* board = Board();
    co_await input->WaitForResetBoardPosition(spectrel::game::ZoomLerpSpeed::Slow);
    // Switched off once the view is at rest. Both ways out of the finish, the end of this routine
    // and RushClicked, must switch it on again.
    input->ZoomLerpEnabled = false;
    if (auto* helper = GameHelper()) helper->ShowUI(false);
    if (board) board->ShowPins(false, 0.5f);
    co_await engine::Wait::Seconds(1);

    // Skipping becomes possible here, after the view has settled and a further second has passed.
    LevelCompleteRushButton->SetActive(true);
    BuildHeartSequence();
    // Made transparent before it is activated, or the heart could show for a frame with the alpha
    // it had last.
    SetImageAlpha(LevelCompleteHeart, 0);
    LevelCompleteHeart->node()->SetActive(true);
    heartSequence.Rewind();
    heartSequence.Play();
    // The sequence does not kill itself when it ends, so its end is noticed by it no longer
    // playing.
    co_await engine::Wait::Until([this] { return !heartSequence.IsPlaying(); });
    LevelCompleteHeart->node()->SetActive(false);
    co_await engine::Wait::Seconds(ShowLevelCompletePopupDelay);

    PlaySfx("ShuffleOut");
    if (board) co_await Transitioner->TransitionTilesOut(board->BoardTiles(), 1);
    LevelCompleteRushButton->SetActive(false);
    input->ZoomLerpEnabled = true;
    // Moved out and cleared before the call, so that an action which starts another finish can
    // store its own without losing it here. The explicit null is needed because a moved-from
    // std::function has no guaranteed content.
    auto next = std::move(levelFinishCompleteAction);
    levelFinishCompleteAction = nullptr;
    if (next) next();
}

// Cuts the finish short and does the rest of its cleanup at once: button and heart hidden, zoom
// lerp on, next action run. The tiles' way out is skipped.
void GameScreen::RushClicked()
{
    LevelCompleteRushButton->SetActive(false);
    if (heartSequence.Valid()) heartSequence.Rewind();
    LevelCompleteHeart->node()->SetActive(false);
    engine::Log::Info("GameScreen: rush");
    // Stopped before the next action runs, so the old routine cannot go on touching the board or
    // the input.
    StopRoutine(levelFinishAnimation);
    BoardInputManager()->ZoomLerpEnabled = true;
    auto next = std::move(levelFinishCompleteAction);
    levelFinishCompleteAction = nullptr;
    if (next) next();
}

void GameScreen::ZoomOutPressed()
{
    BoardInputManager()->ResetBoardPosition();
}

void GameScreen::FadeZoomButton(float to)
{
    // A quick change of direction would otherwise leave two fades pulling the same alpha.
    if (zoomFade.Valid()) zoomFade.Kill();
    zoomFade = ZoomButtonFade->Fade(to, 0.1f);
    // A hidden button must not take the taps meant for the board's corner.
    ZoomButtonFade->blocksRaycasts = to > 0;
}

// Fits the board again without an animation. The order matters: camera first, then the fit that
// depends on it, then the outlines, and last the input, which takes over the new view.
void GameScreen::FitBoard()
{
    auto* board = Board();
    if (!board) return;
    // The camera shows one unit per pixel, so its size follows the window too.
    if (auto* safeArea = spectrel::application::SafeArea::Instance()) safeArea->SetCameraOrigin();
    board->SetPositionAndScale(board->FitInsideRect(BoardWorldRect(), false));
    SetHairlineOutlines();
    // The input keeps the zoomed-out view it was attached with; attach again at the new one.
    if (auto* input = BoardInputManager(); input->AttachedBoard() == board) input->AttachBoard(board);
}

void GameScreen::SetHairlineOutlines()
{
    // Outline widths are world units: a hairline whatever the board's scale.
    auto* board = Board();
    auto* camera = engine::Camera::main();
    // Twice the orthographic size over the pixel height is the world units per pixel. With size
    // 960 and 1920 pixels that is 1, giving a width of 1.5; with size 960 and 960 pixels it is 2,
    // giving 3. The height test avoids a division by zero.
    if (board && camera && camera->pixelHeight() > 0)
        board->SetOutlineWidthInWorldUnits(1.5f * 2 * camera->orthographicSize / float(camera->pixelHeight()));
}

void GameScreen::Update()
{
    auto* input = BoardInputManager();
    if (!input->InputEnabled) return;
    // A window that changes shape refits the board once the view is back at rest.
    const engine::Vector2 size{float(engine::Screen::width()), float(engine::Screen::height())};
    if (size.x != fittedScreenSize.x || size.y != fittedScreenSize.y) {
        // While the player touches or has zoomed the board the old size is kept, so the difference
        // remains and the refit is tried again each frame until the view is at rest.
        if (!input->IsTouching() && !input->IsZoomedInOrOffCenter()) {
            FitBoard();
            fittedScreenSize = size;
        }
    }
    const bool canReset = input->IsZoomedInOrOffCenter();
    // The button fades only when the state changes; starting a fade each frame would restart it
    // before it got anywhere.
    if (canReset && !prevCanResetBoard) FadeZoomButton(1);
    if (!canReset && prevCanResetBoard) FadeZoomButton(0);
    prevCanResetBoard = canReset;
}

void GameScreen::OnDisable()
{
    // Also when the scene goes: the game manager may have gone first.
    if (auto* manager = GameManager::Instance()) manager->BoardInputManager->DetachBoard();
    // Tile transitions would otherwise run on after the screen is disabled.
    Transitioner->KillAllTweens();
}

// True when the screen is active and neither the intro nor the finish is under way.
bool GameScreen::IsSettled() const
{
    return node()->activeInHierarchy() && !IsIntroRunning() && !IsFinishing();
}

void GameScreen::Describe(nlohmann::ordered_json& dump) const
{
    if (!node()->activeInHierarchy()) return;
    const auto* animator = TutorialAnimator;
    // The label can keep its text after the tooltip has faded, so the text is reported only while
    // the tooltip can be seen.
    const bool said = animator->Tooltip->node()->activeInHierarchy() && animator->Tooltip->alpha > 0;
    // The alpha is tested first, and the icon must exist before its name is read below.
    const bool hand = animator->HandFader->alpha > 0 && animator->CurrentHandIcon();
    dump["tutorial"] = {{"text", said ? animator->TooltipText->text : std::string()},
                        {"hand", hand ? animator->CurrentHandIcon()->name : std::string()}};
    dump["gameScreen"] = {{"zoomOutFade", ZoomButtonFade->alpha}, {"finishSkippable", LevelCompleteRushButton->activeSelf()}};
}

} // namespace vantor::menu

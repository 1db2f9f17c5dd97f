/*
 * Gathers the menu screens of the loaded scenes and runs what spans them: the covered change
 * between two, the back key and the music. A transition is a chain of fade callbacks;
 * `transitioning` stays true from the first fade until the reveal ends, and meanwhile later
 * requests queue and the back key is swallowed. Back handling, music and the busy check all walk
 * ShowingTopmostFirst, so the order of AllScreens decides which screen wins. OnAwake must have
 * filled that list before they can find one.
 */
#include "lib/ui/screen_manager.h"

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "lib/audio/audio_manager.h"
#include "lib/ui/base_screen.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/popup_manager.h"

namespace spectrel::ui {

using engine::Tween;

void ScreenManager::OnAwake()
{
    if (MenuHeader) {
        MenuHeader->node()->SetActive(false);
        if (MenuHeader->CanvasGroup) MenuHeader->CanvasGroup->alpha = 0;
        // The header's back button goes where the screen under it says.
        MenuHeader->SetBackButtonAction([this] { BackFromTopmostScreen(); });
    }
    if (ScreenTransitioner) {
        ScreenTransitioner->node()->SetActive(true);
        ScreenTransitioner->alpha = 0;
        // The cover stays active at alpha 0, so it must stop catching touches or it would take the
        // taps meant for the screens beneath.
        SetCoverTakesTouches(false);
    }
    if (OptionsScreen) OptionsScreen->node()->SetActive(false);
    if (PopupManager) PopupManager->node()->SetActive(true);
    if (ScreensContainer) ScreensContainer->SetActive(true);

    AllScreens.clear();
    for (const auto& root : engine::SceneManager::Roots())
        for (BaseScreen* screen : root->GetComponentsInChildren<BaseScreen>(true))
            // Popups come and go with the popup layer; a kept pointer to one would dangle.
            if (dynamic_cast<Popup*>(screen) == nullptr) AllScreens.push_back(screen);
    // Comes after the search because it walks AllScreens.
    HideScreens();

    if (!HasApplication()) {
        engine::Log::Info("---Loading bootstrap---");
        LoadBootstrapScene();
    }
}

void ScreenManager::LoadBootstrapScene() { engine::SceneManager::LoadSceneAsync(0); }

void ScreenManager::Init() { InitMenus(); }

void ScreenManager::Launch()
{
    if (MenuHeader) MenuHeader->UpdateXp();
    LaunchFirstScreen();
}

void ScreenManager::SetCoverTakesTouches(bool takes)
{
    if (!ScreenTransitioner) return;
    ScreenTransitioner->blocksRaycasts = takes;
    if (auto* image = ScreenTransitioner->node()->GetComponent<engine::Image>()) image->raycastTarget = takes;
}

// ScreenTransitioner must be set: it is dereferenced without a check.
Tween ScreenManager::FadeTransitioner(float to, float duration, engine::Ease ease)
{
    return ScreenTransitioner->Fade(to, duration).SetEase(ease);
}

void ScreenManager::Transition(Action midPointAction, Action endpointAction)
{
    // Without a cover both actions still run, in the same order but before this returns, so the
    // screen change is not lost.
    if (!ScreenTransitioner) {
        engine::Log::Warning("ScreenManager.Transition: no ScreenTransitioner");
        if (midPointAction) midPointAction();
        if (endpointAction) endpointAction();
        return;
    }
    // Cutting a running transition short would lose its actions: the new one waits its turn.
    if (transitioning) {
        pendingTransitions.emplace_back(std::move(midPointAction), std::move(endpointAction));
        return;
    }
    StartTransition(std::move(midPointAction), std::move(endpointAction));
}

// Fades to 1 in 0.3 s, runs the midpoint action, fades to 0 in 0.8 s, then runs the endpoint
// action: about 1.1 s in all.
void ScreenManager::StartTransition(Action midPointAction, Action endpointAction)
{
    // A fade left over from WaitForTransitionOut or WaitForTransitionIn would otherwise drive the
    // same alpha.
    transitionFade.Kill();
    transitioning = true;
    SetCoverTakesTouches(true);
    // An action may destroy this manager, so the callbacks test this token again after each
    // action, before touching a member.
    std::weak_ptr<void> alive = Lifetime();
    transitionFade = FadeTransitioner(1, screenTransitionTimeOut, screenTrantistionOutEase)
                         .OnComplete([this, alive, midPointAction, endpointAction] {
                             if (alive.expired()) return;
                             if (midPointAction) midPointAction();
                             if (alive.expired() || !ScreenTransitioner) return;
                             transitionFade = FadeTransitioner(0, screenTransitionTimeIn, screenTrantistionInEase)
                                                  .OnComplete([this, alive, endpointAction] {
                                                      if (alive.expired()) return;
                                                      // Cleared before endpointAction, so a Transition
                                                      // requested there starts at once instead of
                                                      // queueing. The check below then sees the flag set
                                                      // again and leaves the queue for the end of that
                                                      // newer transition.
                                                      transitioning = false;
                                                      SetCoverTakesTouches(false);
                                                      if (endpointAction) endpointAction();
                                                      if (alive.expired() || transitioning ||
                                                          pendingTransitions.empty())
                                                          return;
                                                      auto next = std::move(pendingTransitions.front());
                                                      pendingTransitions.pop_front();
                                                      StartTransition(std::move(next.first), std::move(next.second));
                                                  });
                         });
}

// Moves only the cover's alpha: neither `transitioning` nor the cover's touch flags change, so
// input is not blocked by it. Start it only when no Transition is running, since killing that fade
// would lose its actions.
engine::Routine ScreenManager::WaitForTransitionOut()
{
    if (!ScreenTransitioner) co_return;
    transitionFade.Kill();
    transitionFade = FadeTransitioner(1, screenTransitionTimeOut, screenTrantistionOutEase);
    co_await transitionFade;
}

engine::Routine ScreenManager::WaitForTransitionIn()
{
    if (!ScreenTransitioner) co_return;
    transitionFade.Kill();
    transitionFade = FadeTransitioner(0, screenTransitionTimeIn, screenTrantistionInEase);
    co_await transitionFade;
}

// Null leaves the screens hidden and shows nothing.
void ScreenManager::ShowScreen(BaseScreen* screenToShow)
{
    HideScreens();
    if (screenToShow) screenToShow->Show();
}

// Tests activeInHierarchy, so a screen under an inactive parent does not count. The result is a
// separate list: a handler that shows or hides screens does not disturb the loop that called it.
std::vector<BaseScreen*> ScreenManager::ShowingTopmostFirst() const
{
    std::vector<BaseScreen*> showing;
    for (auto it = AllScreens.rbegin(); it != AllScreens.rend(); ++it)
        if ((*it)->node()->activeInHierarchy()) showing.push_back(*it);
    return showing;
}

void ScreenManager::BackFromTopmostScreen()
{
    for (BaseScreen* screen : ShowingTopmostFirst())
        if (screen->OnBack) {
            screen->OnBack();
            return;
        }
}

void ScreenManager::HandleBack()
{
    if (IsInputBlocked()) return;
    ui::PopupManager* popups = PopupManager ? PopupManager : ui::PopupManager::Instance();
    if (popups && popups->CurrentPopup()) {
        // An open popup ends the press here whatever it does with it; the screens below are not
        // asked.
        popups->CurrentPopup()->OnAndroidBack();
        return;
    }
    const bool optionsShowing = OptionsScreen && OptionsScreen->node()->activeInHierarchy();
    if (optionsShowing && OptionsScreen->HandleBack()) return;
    // The options screen was asked above, ahead of its place in the tree, so it is skipped here
    // rather than asked twice.
    for (BaseScreen* screen : ShowingTopmostFirst())
        if (screen != OptionsScreen && screen->HandleBack()) return;
    if (MenuHeader && MenuHeader->IsShowing()) MenuHeader->ForceBack();
}

void ScreenManager::HideScreens()
{
    for (BaseScreen* screen : AllScreens)
        if (screen) screen->Hide();
}

// The screen is returned with its music so that two screens asking for the same track in turn
// still count as a change.
std::pair<const BaseScreen*, ScreenMusic> ScreenManager::WantedMusic() const
{
    for (const BaseScreen* screen : ShowingTopmostFirst()) {
        ScreenMusic music = screen->Music();
        if (music.kind != ScreenMusic::Kind::Keep) return {screen, music};
    }
    return {nullptr, ScreenMusic::Keep()};
}

void ScreenManager::FollowScreenMusic()
{
    const auto wanted = WantedMusic();
    // This runs every frame, so only a change may reach the audio. Keep is remembered too: if a
    // screen asks for a track, gives way to Keep and then returns, its track is requested again.
    if (wanted == musicFollowed) return;
    musicFollowed = wanted;
    auto* audio = audio::AudioManager::Instance();
    if (!audio) return;
    const ScreenMusic& music = wanted.second;
    switch (music.kind) {
    case ScreenMusic::Kind::Keep: break;
    case ScreenMusic::Kind::Hush: audio->FadeOutMusic(music.fadeOut); break;
    case ScreenMusic::Kind::Title:
        audio->PlayMusic(audio->TitleMusicName, music.startTime, music.fadeIn, music.fadeOut, true); // by name: a page's music may come later
        break;
    case ScreenMusic::Kind::Track: audio->PlayMusic(music.track, music.startTime, music.fadeIn, music.fadeOut); break;
    case ScreenMusic::Kind::Last: audio->ResumeMusic(); break;
    }
}

// Reads the blocker's own switch, so it counts as on even under an inactive parent.
bool ScreenManager::IsInputBlocked() const
{
    return transitioning || (InputBlocker && InputBlocker->activeSelf());
}

// Wider than the back key's test: a busy screen makes this true but still receives HandleBack.
bool ScreenManager::IsBusy() const
{
    if (IsInputBlocked()) return true;
    for (const BaseScreen* screen : ShowingTopmostFirst())
        if (screen->IsBusy()) return true;
    return false;
}

} // namespace spectrel::ui

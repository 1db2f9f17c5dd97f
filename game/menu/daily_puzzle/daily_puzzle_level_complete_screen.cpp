/*
 * Shows the reward after a solved daily puzzle: the experience number steps up by one while a copy
 * of the heart swells and fades. Build lays out the hidden screen once; Init must run at each
 * showing, since it resets the heart and starts the reveal routine. The next button hands control
 * back to the menu manager, which picks the following screen.
 */
#include "game/menu/daily_puzzle/daily_puzzle_level_complete_screen.h"

#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/menu/daily_puzzle/daily_puzzle_menu_manager.h"
#include "game/menu/daily_puzzle/daily_widgets.h"
#include "game/menu/menu_text.h"
#include "game/menu/menu_widgets.h"
#include "game/session/session_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/ui/pulse_button.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::daily {

using engine::Node;
using session::DailyPuzzleType;
using session::SessionManager;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::StyleManager;
using spectrel::audio::PlaySfx;
using spectrel::ui::UiFactory;

void DailyPuzzleLevelCompleteScreen::Init(DailyPuzzleType type)
{
    // Init expects the session's experience to hold the new point already. With 12 stored, the
    // screen opens on 11 and reveal turns it to 12.
    Type = type;
    auto* sessions = SessionManager::Instance();
    newXp = sessions && sessions->PlayerSession ? int(sessions->PlayerSession->Xp) : 0;
    oldXp = newXp - 1;
    if (XpText) XpText->SetText(std::to_string(oldXp));
    if (Compliment) Compliment->SetText(Menu() ? Menu()->GetComplimentText(type) : "");
    // The last reveal left this heart at three times its size, so both the scale and the alpha go
    // back to their start here.
    if (PulseHeart) {
        PulseHeart->color.a = 0;
        PulseHeart->node()->SetLocalScale({1, 1, 1});
    }
    if (NextPulse) NextPulse->PlayAnimation(false);
    StartRoutine(reveal());
}

// Waits two seconds on the old number, then changes number, sound and heart together. The next
// button starts to pulse once the heart has finished.
engine::Routine DailyPuzzleLevelCompleteScreen::reveal()
{
    co_await engine::Wait::Seconds(2);
    if (XpText) XpText->SetText(std::to_string(newXp));
    PlaySfx("LevelComplete2");
    if (PulseHeart) {
        PulseHeart->color = StyleManager::ThemeColor(ManagedColorKey::Heart);
        engine::Image* heart = PulseHeart;
        // The fade isn't awaited; it runs beside the scaling below, and both last one second, so
        // awaiting the scaling covers the two.
        FadeGraphic(heart, 0, 1).SetTarget(this);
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
    // Same place and size as the still heart, so the growing copy seems to come out of it.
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

} // namespace vantor::menu::daily

/*
 * Builds and animates small pieces for the daily screens. AddRadial makes the disc with its marks
 * at full size, and OpenRadial later shrinks it and lets it grow again as the first part of a
 * screen's own timeline.
 */
#include "game/menu/daily_puzzle/daily_widgets.h"

#include <cmath>

#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/menu/daily_puzzle/daily_puzzle_menu_manager.h"
#include "game/menu/menu_widgets.h"
#include "lib/audio/audio_manager.h"
#include "lib/ui/pulse_button.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::daily {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::audio::PlaySfx;
using spectrel::ui::UiFactory;

DailyPuzzleMenuMananger* Menu() { return DailyPuzzleMenuMananger::Instance(); }

engine::Button* AddBottomButton(const std::string& name, Node* parent, engine::Vector2 size, float y, ManagedColorKey fill,
                                ManagedColorKey caption, const std::string& key, float x)
{
    engine::Button* button = UiFactory::AddButton(name, parent, size, fill, caption, key);
    UiFactory::Place(button->node(), {0.5f, 0}, {x, y});
    return button;
}

spectrel::ui::PulseButton* AddNextPulse(engine::Button* button)
{
    auto* pulse = button->node()->AddComponent<spectrel::ui::PulseButton>();
    pulse->Scale = 1.08f;
    pulse->IsPlaying = false;
    return pulse;
}

void SetShown(Node* node, bool shown)
{
    node->SetActive(shown);
}

engine::Image* AddRadial(Node* root)
{
    // The rest is parented to this disc, so scaling or turning it carries the ring, centre and
    // marks along.
    engine::Image* radial = AddDisc(root, "Radial", 640, ManagedColorKey::Deco, {0, 300});
    Node* holder = radial->node();
    AddDisc(holder, "Ring", 470, ManagedColorKey::Bg);
    AddDisc(holder, "Centre", 170, ManagedColorKey::Hilite);
    // Four marks on the rim show the turn.
    for (int i = 0; i < 4; ++i) {
        // Quarter turns: mark 0 lies at (0, 278) and mark 1 at (278, 0). A mark of size 60 spans
        // radii 248 to 308, between the ring's edge at 235 and the disc's at 320.
        const float a = float(i) * 1.5707964f;
        AddDisc(holder, "Mark" + std::to_string(i), 60, ManagedColorKey::Hilite, {std::sin(a) * 278, std::cos(a) * 278});
    }
    return radial;
}

engine::Routine OpenRadial(engine::Component* owner, engine::Image* radial, engine::Button* next, engine::CanvasGroup* nextFader)
{
    nextFader->alpha = 0;
    next->interactable = false;
    radial->node()->SetLocalScale({0.1f, 0.1f, 1});
    co_await engine::Wait::Seconds(1.5f);
    // Not awaited: the growth takes 3 s, but the routine ends 0.2 s into it, and the caller's next
    // wait runs alongside.
    engine::Tween::Scale(radial->node(), 1.0f, 3).SetTarget(owner);
    co_await engine::Wait::Seconds(0.2f);
    PlaySfx("Gong");
}

} // namespace vantor::menu::daily

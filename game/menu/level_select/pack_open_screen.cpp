/*
 * Plays a timed ceremony for a newly opened pack. Build makes the widgets once and leaves the
 * screen inactive; Init fills them from the pack, sets each to its starting look and starts
 * doCeremony, which animates them on one timeline. The input blocker stays up until that timeline
 * ends, and a tap on next then goes through OnClickNext to the session and to NextAction. `score`
 * is what Music() reports, so changing it during the ceremony changes the music the screen asks
 * for.
 */
#include "game/menu/level_select/pack_open_screen.h"

#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/cluster.h"
#include "game/data/pack.h"
#include "game/menu/menu_widgets.h"
#include "game/session/session_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/localisation/localised_text_behaviour.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

namespace {

class RadialSpin : public engine::Component {
protected:
    void Update() override
    {
        // Scaled by the frame time, so the ring turns by 2 a second at any frame rate; x and y
        // keep their angles.
        const engine::Vector3 euler = node()->localRotation().EulerAngles();
        node()->SetLocalRotation(engine::Quaternion::Euler(euler.x, euler.y, euler.z + 2 * engine::Time::deltaTime));
    }
};

} // namespace

// A null pack is accepted: it gives an empty title key and no sprites.
void PackOpenScreen::Init(data::Pack* openedPack)
{
    pack = openedPack;
    score = spectrel::ui::ScreenMusic::Hush(15);
    // IsBusy reads this node, so the screen counts as busy from here until the ceremony switches
    // it off.
    InputBlocker->SetActive(true);
    TitleText->SetKey(pack ? pack->TitleKey() : std::string());
    Radial->sprite = pack && pack->Cluster ? pack->Cluster->RadialSprite : nullptr;
    Radial->node()->SetLocalScale({0.1f, 0.1f, 1});
    Icon->sprite = pack ? pack->IconSprite : nullptr;
    Title->color.a = 0;
    NextFader->alpha = 0;
    // Comes after the resets above, so the ring grows from a tenth of its size and the fades begin
    // at zero.
    StartRoutine(doCeremony());
}

// In seconds: the ring grows from 1.5 to 4.5, the gong sounds at 2 as the title starts its
// half-second fade, the cluster's track takes over at 5, and next fades in from 6 to 6.5, when the
// blocker goes.
engine::Routine PackOpenScreen::doCeremony()
{
    const int music = pack && pack->Cluster ? pack->Cluster->MusicIndex : 0;
    engine::Node* blocker = InputBlocker;
    engine::Sequence ceremony = engine::Sequence::Create();
    ceremony.Insert(1.5f, engine::Tween::Scale(Radial->node(), 1.0f, 3));
    ceremony.InsertCallback(2, [] { spectrel::audio::PlaySfx("Gong"); });
    ceremony.Insert(2, FadeGraphic(Title, 1, 0.5f));
    ceremony.InsertCallback(5, [this, music] { score = spectrel::ui::ScreenMusic::Track(music, 5); });
    ceremony.Insert(6, NextFader->Fade(1, 0.5f));
    ceremony.InsertCallback(6.5f, [blocker] { blocker->SetActive(false); });
    ceremony.SetTarget(this).Play();
    co_await ceremony;
}

void PackOpenScreen::OnClickNext()
{
    if (!pack) return;
    // The session learns of the opening before NextAction runs, so the menus decide with the pack
    // already opened. Without a session manager the hand-over still happens.
    if (auto* sessions = session::SessionManager::Instance()) sessions->OpenPack(*pack);
    NextAction(pack);
}

PackOpenScreen* PackOpenScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("PackOpenScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<PackOpenScreen>();

    // The ring sits low enough, and the title high enough, that the title's line stays clear of it
    // (a window wider than high shows the same 1920 units of height).
    Node* radial = UiFactory::Anchored("Radial", root, {0.5f, 0.5f}, {900, 900}, {0, 100});
    screen->Radial = UiFactory::AddImage(radial, ManagedColorKey::Deco);
    screen->Radial->raycastTarget = false;
    // The spin touches the rotation alone, so it runs alongside the ceremony's scale tween.
    radial->AddComponent<RadialSpin>();

    Node* icon = UiFactory::Anchored("Icon", root, {0.5f, 0.5f}, {300, 300}, {0, 100});
    screen->Icon = UiFactory::AddImage(icon, ManagedColorKey::Fg);
    screen->Icon->raycastTarget = false;
    screen->Icon->preserveAspect = true;

    Node* title = UiFactory::Anchored("Title", root, {0.5f, 1}, {1000, 180}, {0, -190});
    screen->Title = UiFactory::AddLabel(title, ManagedColorKey::Fg, spectrel::ui::Type::Display);
    screen->Title->enableAutoSizing = true;
    screen->Title->fontSizeMin = spectrel::ui::Type::Display * spectrel::ui::Type::Shrink;
    screen->Title->fontSizeMax = spectrel::ui::Type::Display;
    screen->TitleText = title->AddComponent<spectrel::localisation::LocalisedTextBehaviour>();
    // The behaviour writes into this label, which is why Init sets a key and no text.
    screen->TitleText->text = screen->Title;
    screen->TitleText->IsUppercase = true;

    engine::Button* next = UiFactory::AddButton("NextButton", root, {420, 140}, ManagedColorKey::Hilite,
                                                ManagedColorKey::Bg, "menu_pack_open_next");
    UiFactory::Place(next->node(), {0.5f, 0}, {0, 260});
    screen->NextFader = UiFactory::Group(next->node());
    next->onClick.Add([screen] { screen->OnClickNext(); });

    // Over everything while the ceremony plays.
    screen->InputBlocker = UiFactory::Blocker("InputBlocker", root);
    return screen;
}

} // namespace vantor::menu

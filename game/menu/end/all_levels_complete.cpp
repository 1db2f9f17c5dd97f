/*
 * Plays the closing sequence of the game: a flight through a tunnel of pack icons, three texts the
 * player clicks through, an eye that opens, and a fade to white. The view owns the tunnel and
 * eases its camera towards targets chosen by stage. The screen runs one long routine that starts
 * the view, advances it between texts and finishes it once the cover hides it. Many fades are
 * started without being awaited, so the waits around them are tuned to each other and a change to
 * one shifts the overlaps.
 */
#include "game/menu/end/all_levels_complete.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_manager.h"
#include "game/data/pack.h"
#include "game/menu/menu_text.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/title/title_screen.h"
#include "lib/audio/audio_manager.h"
#include "lib/localisation/localised_text_behaviour.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::end {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::StyleManager;
using spectrel::ui::UiFactory;

namespace {

constexpr float Pi = 3.14159265f;
constexpr float IconWorldSize = 20;  // world units of an icon before IconScale
// Half the canvas height; place() projects so that half the field of view spans this many units.
constexpr float CanvasHalfHeight = 960;


// Both lambdas keep the plain image pointer, so the image has to live as long as the tween.
engine::Tween FadeColour(engine::Image* image, engine::Color to, float duration)
{
    return engine::Tween::ColorTo([image] { return image->color; }, [image](engine::Color c) { image->color = c; }, to, duration);
}

} // namespace

// ---------------------------------------------------------------- tunnel

void AllLevelsCompleteView::Init()
{
    engine::Log::Info("Init!");
    node()->SetActive(true);
    CameraZ = 0;
    // Stages before 3 set no field of view; starting from the current one keeps Update from easing
    // it until then.
    TargetCameraFov = CameraFov;
    auto* catalogue = data::DataManager::Instance();
    std::vector<data::Pack*> packs = catalogue ? catalogue->GetNonTutorialPacks() : std::vector<data::Pack*>{};
    // Ten rings of twelve; a campaign with fewer packs shows them again round the rings.
    for (int j = 0; j < 10 && !packs.empty(); ++j)
        for (int i = 0; i < 12; ++i) {
            // The outer loop's test keeps the divisor above zero. With 50 packs, ring 4 slot 2 is
            // index 50 and wraps to pack 0.
            data::Pack* pack = packs[size_t(j * 12 + i) % packs.size()];
            Node* node = UiFactory::Anchored(std::to_string(j) + ":" + std::to_string(i), Container, {0.5f, 0.5f},
                                             {IconWorldSize, IconWorldSize});
            engine::Image* icon = UiFactory::AddImage(node, ManagedColorKey::Fg);
            icon->sprite = pack->IconSprite;
            icon->raycastTarget = false;
            const float f = float(i) / 12;
            Icons.push_back(icon);
            IconRadialFractions[icon] = f;
            // The last term pushes each slot deeper than the one before, which bends the rings
            // into a spiral: were SpiralAmount 1, slot 6 would sit half a ring gap behind slot 0.
            IconZ[icon] = StartDistance + RingSeparation * float(j) + f * RingSeparation * SpiralAmount;
        }
    // Has to be set before the Update call below, which otherwise returns at once. That call
    // places the icons, so they are not left lying at the centre where they were made.
    IsAnimating = true;
    Advance();
    Update();
}

void AllLevelsCompleteView::Advance()
{
    engine::Log::Info("Stage " + std::to_string(Stage));
    switch (Stage) {
    case 0:
        // The opening stage sets current values and targets alike, so it starts without easing.
        // Later stages set only targets, which Update approaches gradually.
        TargetFadeDistance = FadeDistance = 300;
        TargetCameraSpeed = CameraSpeed = 10;
        break;
    case 1: TargetFadeDistance = 500; TargetCameraSpeed = 25; break;
    case 2: TargetFadeDistance = 600; TargetCameraSpeed = 50; break;
    case 3: TargetFadeDistance = 900; TargetCameraSpeed = 80; TargetCameraFov = 150; break;
    case 4: TargetCameraSpeed = 100; TargetCameraFov = 155; break;
    default: break;
    }
    // Counting from stage 0, the call in Init and the four in the screen's sequence use up stages
    // 0 to 4; a further call would change nothing but the count.
    ++Stage;
}

void AllLevelsCompleteView::Finish()
{
    IsAnimating = false;
    // The nodes go first, while the list still leads to them; the list and both maps are then
    // cleared because they hold pointers to the destroyed icons.
    for (engine::Image* icon : Icons) Node::Destroy(icon->node());
    Icons.clear();
    IconRadialFractions.clear();
    IconZ.clear();
    node()->SetActive(false);
}

void AllLevelsCompleteView::place(engine::Image* icon, float opacity)
{
    const float d = IconZ[icon] - CameraZ;
    // Perspective factor: at a field of view of 90 degrees the tangent is 1 and f is 960, so an
    // icon 960 away is drawn at factor 1 and one 1920 away at 0.5. The cap at 170 keeps the
    // tangent from running off towards 180 degrees.
    const float f = CanvasHalfHeight / std::tan(std::min(CameraFov, 170.0f) * 0.5f * Pi / 180);
    const float angle = 2 * Pi * IconRadialFractions[icon] + Rotation;
    // At a distance of 1 or less the icon gets factor 0 and, below, alpha 0. This avoids a
    // division by zero and icons of enormous size just before they pass the camera.
    const float k = d > 1 ? f / d : 0;
    Node* node = icon->node();
    // The camera offset is subtracted before projection, so it shifts near icons more than far
    // ones.
    UiFactory::Rect(node)->SetAnchoredPosition({std::sin(angle) * RingRadius * k, (std::cos(angle) * RingRadius - CameraYOffset) * k});
    const float scale = IconScale * k;
    node->SetLocalScale({scale, scale, 1});
    engine::Color c = StyleManager::ThemeColor(ManagedColorKey::Fg);
    c.a = d > 1 ? opacity : 0;
    icon->color = c;
}

void AllLevelsCompleteView::Update()
{
    if (!IsAnimating) return;
    const float dt = engine::Time::deltaTime;
    CameraZ += dt * CameraSpeed;
    for (engine::Image* icon : Icons) {
        float d = IconZ[icon] - CameraZ;
        float opacity;
        if (d < 0) {
            // An icon behind the camera moves on by the tunnel's whole length, keeping its place
            // in the spiral. With a separation of 100, one at 240 passed by a camera at 250 goes
            // to 1240. The 10 must match the number of rings made in Init.
            IconZ[icon] += 10 * RingSeparation;
            opacity = 0;
        } else {
            // Fades with distance: at a FadeDistance of 300 an icon 75 away has opacity 0.75, and
            // one 300 or more away is invisible. The lower bound of 1 prevents a division by zero.
            opacity = std::clamp(1 - d / std::max(FadeDistance, 1.0f), 0.0f, 1.0f);
        }
        place(icon, opacity);
    }
    // Drawn far to near: the nearest icon on top.
    std::vector<engine::Image*> order = Icons;
    // Sorts a copy, after the loop above has moved the icons that passed the camera. Each
    // SetAsLastSibling then puts a nearer icon over those before it.
    std::sort(order.begin(), order.end(), [this](engine::Image* a, engine::Image* b) { return IconZ[a] > IconZ[b]; });
    for (engine::Image* icon : order) icon->node()->SetAsLastSibling();
    Rotation += dt * IconRotationSpeed;
    // Each value covers a share of its remaining way per frame: going from 300 to 500 with a share
    // of 0.01 gives 302. The icons are already placed, so the new values count from the next
    // frame.
    FadeDistance += (TargetFadeDistance - FadeDistance) * std::clamp(dt * FadeDistanceLerp, 0.0f, 1.0f);
    CameraSpeed += (TargetCameraSpeed - CameraSpeed) * std::clamp(dt * CameraSpeedLerp, 0.0f, 1.0f);
    CameraFov += (TargetCameraFov - CameraFov) * std::clamp(dt * CameraFovLerp, 0.0f, 1.0f);
}

// ---------------------------------------------------------------- screen

void AllLevelsCompleteScreen::reset()
{
    // Puts the widgets back to the start of the sequence; Build uses it for the first state and
    // Init before each run.
    for (auto* group : {TextFader, NextButtonFader, WhiteFader, EyeFader, WokeUpTextFader}) group->alpha = 0;
    CoverFader->alpha = 1;
    NextButton->interactable = false;
    EyeClosed->node()->SetActive(true);
    EyeOpen->SetActive(false);
    EyeBG->SetActive(false);
    Radial->node()->SetActive(false);
    ButtonPressed = false;
}

void AllLevelsCompleteScreen::Init()
{
    reset();
    score = spectrel::ui::ScreenMusic::Keep();
    StopRoutine(running);
    running = StartRoutine(sequence());
}

void AllLevelsCompleteScreen::Update() { TurnRadial(Radial); }

// Shows one text and returns when the player has moved on. Next becomes usable after about 9 s, a
// 2 s fade and a 7 s wait; from then on the wait for the press has no time limit.
engine::Routine AllLevelsCompleteScreen::showText(const char* key)
{
    Text->SetText(LocalText(key));
    co_await TextFader->Fade(1, 2);
    co_await engine::Wait::Seconds(7);
    NextButton->interactable = true;
    NextButtonFader->Fade(1, 0.5f);
    co_await engine::Wait::Until([this] { return ButtonPressed; });
    // Left true, the flag would let the next text's wait pass at once.
    ButtonPressed = false;
    engine::TweenManager::KillTarget(NextButtonFader->node()); // a fade-in still running must not win
    NextButtonFader->Fade(0, 0.2f);
    NextButton->interactable = false;
    co_await TextFader->Fade(0, 2);
}

engine::Routine AllLevelsCompleteScreen::sequence()
{
    using spectrel::ui::ScreenMusic;
    score = ScreenMusic::Hush(5);
    co_await engine::Wait::Seconds(5);
    score = ScreenMusic::Track(4, 5, 76);
    // The cover is still opaque from reset(), so the tunnel starts unseen and is already moving
    // when the cover begins to fade 3 s later.
    Animation->Init();
    co_await engine::Wait::Seconds(3);
    co_await CoverFader->Fade(0, 15);
    co_await engine::Wait::Seconds(6.2f);
    co_await showText("game_complete_1");
    Animation->Advance();
    co_await engine::Wait::Seconds(5);
    co_await showText("game_complete_2");
    Animation->Advance();
    co_await engine::Wait::Seconds(8);
    co_await showText("game_complete_3");
    Animation->Advance();
    co_await engine::Wait::Seconds(20);
    score = ScreenMusic::Hush(35);
    Animation->Advance();
    co_await engine::Wait::Seconds(1);
    // This fade and the two colour fades run for 30 s beside the steps below, so the closed eye is
    // still brightening while the cover comes back.
    EyeFader->Fade(1, 30);
    FadeColour(EyeClosed, engine::Color{1, 1, 1, 1}, 30).SetTarget(this);
    FadeColour(EyeRing, engine::Color{1, 1, 1, 1}, 30).SetTarget(this);
    co_await engine::Wait::Seconds(12);
    // Finish destroys the icons, so it waits for the cover to be fully opaque. The routine goes on
    // after 12 of the 15 s, which puts Finish about 3 s after the radial appears.
    CoverFader->Fade(1, 15).OnComplete([this] { Animation->Finish(); });
    co_await engine::Wait::Seconds(12);
    // The eye opens.
    Radial->node()->SetLocalScale({0.1f, 0.1f, 1});
    Radial->node()->SetActive(true);
    EyeBG->SetActive(true);
    engine::Tween::Scale(Radial->node(), 1.0f, 3).SetTarget(this);
    co_await engine::Wait::Seconds(0.5f);
    spectrel::audio::PlaySfx("Gong");
    co_await engine::Wait::Seconds(0.02f);
    EyeClosed->node()->SetActive(false);
    EyeOpen->SetActive(true);
    // The waits 0.5, 0.02 and 5.48 make 6 s from the radial's appearance; with the two waits of 12
    // that is 30, so the words come in just as the eye's fades end.
    co_await engine::Wait::Seconds(5.48f);
    co_await WokeUpTextFader->Fade(1, 0.5f);
    co_await engine::Wait::Seconds(5);
    score = ScreenMusic::Title(0, 10);
    co_await WhiteFader->Fade(1, 18).SetEase(engine::Ease::InSine);
    co_await engine::Wait::Seconds(4);
    // Called without a test, so DoneAction has to be set before the sequence gets here.
    DoneAction();
}

AllLevelsCompleteScreen* AllLevelsCompleteScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("AllLevelsCompleteScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<AllLevelsCompleteScreen>();
    // Later siblings are drawn over earlier ones, so the order of creation matters: backdrop,
    // tunnel, cover, eye, texts, Next and last the white that ends up over everything.
    FullImage(root, "Backdrop", ManagedColorKey::Bg);
    Node* tunnel = UiFactory::Stretch("Tunnel", root);
    screen->Animation = tunnel->AddComponent<AllLevelsCompleteView>();
    screen->Animation->Container = tunnel;
    // Stays inactive until the view's Init activates its own node.
    tunnel->SetActive(false);

    Node* cover = UiFactory::Stretch("Cover", root);
    FullImage(cover, "CoverImage", ManagedColorKey::Bg);
    screen->CoverFader = UiFactory::Group(cover);
    screen->CoverFader->blocksRaycasts = false;

    // The eye, over the cover that hides the tunnel at the end: a closed lid, then the open eye inside its ring and the radial.
    Node* eye = UiFactory::Stretch("Eye", root);
    screen->EyeFader = UiFactory::Group(eye);
    screen->EyeBG = FullImage(eye, "EyeBG", ManagedColorKey::Bg)->node();
    screen->Radial = AddDisc(eye, "Radial", 900, ManagedColorKey::Deco);
    screen->EyeRing = AddDisc(eye, "EyeRing", 520, ManagedColorKey::Deco);
    // A disc of 440 in the background colour on one of 520 leaves a ring 40 wide. The colour fade
    // in the sequence touches only the outer disc.
    AddDisc(screen->EyeRing->node(), "EyeRingInner", 440, ManagedColorKey::Bg);
    Node* closed = UiFactory::Anchored("EyeClosed", eye, {0.5f, 0.5f}, {420, 24});
    screen->EyeClosed = UiFactory::AddImage(closed, ManagedColorKey::Fg);
    screen->EyeClosed->raycastTarget = false;
    Node* open = UiFactory::Anchored("EyeOpen", eye, {0.5f, 0.5f}, {420, 420});
    AddDisc(open, "Iris", 300, ManagedColorKey::Hilite);
    AddDisc(open, "Pupil", 120, ManagedColorKey::Bg);
    screen->EyeOpen = open;


    Node* text = UiFactory::Anchored("Text", root, {0.5f, 0}, {940, 360}, {0, 560});
    // A veil keeps the words readable over the icons.
    engine::Image* veil = FullImage(text, "Veil", ManagedColorKey::Bg);
    veil->color.a = 0.75f;
    UiFactory::Rect(veil->node())->sizeDelta = {80, 40};
    screen->Text = UiFactory::AddLabel(UiFactory::Stretch("Label", text), ManagedColorKey::Fg, spectrel::ui::Type::Heading);
    // The size may shrink from Heading to Body, so a longer translation can still fit the block.
    screen->Text->enableAutoSizing = true;
    screen->Text->fontSizeMin = spectrel::ui::Type::Body;
    screen->Text->fontSizeMax = spectrel::ui::Type::Heading;
    screen->Text->raycastTarget = false;
    // The group sits on the parent of veil and label, so both fade as one.
    screen->TextFader = UiFactory::Group(text);

    Node* woke = UiFactory::Anchored("WokeUpText", root, {0.5f, 0}, {940, 200}, {0, 420});
    engine::Label* wokeLabel = UiFactory::AddLabel(woke, ManagedColorKey::Fg, spectrel::ui::Type::Title);
    wokeLabel->raycastTarget = false;
    auto* localised = woke->AddComponent<spectrel::localisation::LocalisedTextBehaviour>();
    localised->text = wokeLabel;
    localised->Key = "game_complete_awake";
    screen->WokeUpTextFader = UiFactory::Group(woke);

    engine::Button* next = UiFactory::AddButton("NextButton", root, {560, 150}, ManagedColorKey::Hilite, ManagedColorKey::Bg, "menu_next");
    UiFactory::Place(next->node(), {0.5f, 0}, {0, 300});
    next->onClick.Add([screen] { screen->OnClickNext(); });
    screen->NextButton = next;
    screen->NextButtonFader = UiFactory::Group(next->node());

    Node* white = UiFactory::Stretch("White", root);
    FullImage(white, "WhiteImage", ManagedColorKey::Bg)->color = engine::Color{1, 1, 1, 1};
    screen->WhiteFader = UiFactory::Group(white);
    // White lies over the Next button even while transparent, and would otherwise take its
    // presses.
    screen->WhiteFader->blocksRaycasts = false;
    // Comes last because it touches widgets made all through this method.
    screen->reset();
    return screen;
}

} // namespace vantor::menu::end

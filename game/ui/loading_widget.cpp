/*
 * Builds the start-up progress display in code and runs it. Build assembles an inactive node tree,
 * fills in the widget's fields and then activates it, so Awake can hide and lay out the dots.
 * Start fades the cover away, Update turns the spinner, and Advance lights the dot of a stage.
 * Finish starts the fade back and deactivates the node a frame later. Both fades share one stored
 * tween, so a new fade replaces a running one.
 */
#include "game/ui/loading_widget.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_manager.h"
#include "lib/ui/style_manager.h"

namespace vantor::ui {

using engine::Node;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::StyleManager;

void LoadingWidget::Awake()
{
    engine::SceneManager::DontDestroyOnLoad(node());
    // Replaces the theme colour that Build gave the cover, so the fade in Start begins from black.
    if (Fader) Fader->color = engine::Color::black();
    const int n = int(Dots.size());
    for (int i = 0; i < n; ++i) {
        Node* dot = Dots[i];
        if (!dot) continue;
        dot->SetActive(false);
        engine::Vector3 p = dot->localPosition();
        // Centres the row on x = 0 with 20 units between dots: for 7 dots, x runs from 0 - 60 =
        // -60 to 120 - 60 = 60. A null entry still takes up its place in the row.
        p.x = i * 20.0f - (n - 1) * 20.0f * 0.5f;
        dot->SetLocalPosition(p);
    }
}

// Both lambdas dereference the captured renderer, so callers must check Fader for null first.
engine::Tween LoadingWidget::FadeFader(float to, float duration)
{
    engine::SpriteRenderer* fader = Fader;
    // Two live tweens would both write the same colour, so the previous one ends first.
    faderFade.Kill();
    faderFade = engine::Tween::Alpha([fader] { return fader->color; }, [fader](engine::Color c) { fader->color = c; },
                                     to, duration)
                    .SetTarget(fader);
    return faderFade;
}

void LoadingWidget::Start()
{
    if (Fader) FadeFader(0, 0.2f);
}

void LoadingWidget::Update()
{
    if (!Spinner) return;
    engine::Vector3 euler = Spinner->localEulerAngles();
    // Scaled by frame time, so the speed does not depend on the frame rate: at 6, half a second
    // takes 3 degrees off z.
    euler.z += -(engine::Time::deltaTime * RotationSpeed);
    Spinner->SetLocalEulerAngles(euler);
}

void LoadingWidget::Advance(int stage, const std::string& stageName)
{
    engine::Log::Info("LoadingWidget (" + std::to_string(stage) + ") " + stageName);
    // A stage is a zero-based index, so 7 dots accept 0 to 6. Dots lit earlier stay lit, since
    // Advance only switches them on.
    if (stage < 0 || stage >= int(Dots.size()) || !Dots[stage]) {
        engine::Log::Warning("LoadingWidget: no dot for stage " + std::to_string(stage));
        return;
    }
    Dots[stage]->SetActive(true);
}

engine::Routine LoadingWidget::Finish()
{
    engine::Log::Info("LoadingWidget.finish");
    if (Fader) FadeFader(1, 0.2f);
    co_await engine::Wait::NextFrame();
    // Callers await this from their own routine, which the deactivation below does not stop.
    node()->SetActive(false);
    co_await engine::Wait::NextFrame();
}

namespace {
std::shared_ptr<engine::Sprite> WhiteSprite()
{
    // Created on the first call and shared by every square; size and colour are set on each
    // renderer instead.
    static std::shared_ptr<engine::Sprite> sprite =
        engine::Sprite::Create(engine::Texture::FromPixels(1, 1, {255, 255, 255, 255}), 1);
    return sprite;
}

engine::SpriteRenderer* Square(Node* node, float size, ManagedColorKey key)
{
    auto* renderer = node->AddComponent<engine::SpriteRenderer>();
    renderer->sprite = WhiteSprite();
    renderer->size = {size, size};
    renderer->color = StyleManager::ThemeColor(key);
    return renderer;
}
} // namespace

LoadingWidget* LoadingWidget::Build(int dotCount)
{
    Node* root = Node::Create("LoadingWidget");
    root->SetActive(false); // wakes once its parts are in place

    Node* fader = Node::Create("Fader", root);
    fader->SetLocalPosition({0, 0, -1}); // nearer than the rest
    engine::SpriteRenderer* faderRenderer = Square(fader, 100000, ManagedColorKey::Bg);

    Node* spinner = Node::Create("Spinner", root);
    spinner->SetLocalPosition({0, 50, 0});
    Square(spinner, 22, ManagedColorKey::Hilite);

    std::vector<Node*> dots;
    for (int i = 0; i < dotCount; ++i) {
        Node* dot = Node::Create("Dot" + std::to_string(i), root);
        // All dots start at x = 0; Awake spreads them out and keeps this y.
        dot->SetLocalPosition({0, -10, 0});
        Square(dot, 6, ManagedColorKey::Fg);
        dots.push_back(dot);
    }

    // The fields must be set before the activation below, because Awake skips a null Fader and an
    // empty Dots and would leave the dots showing on top of each other.
    auto* widget = root->AddComponent<LoadingWidget>();
    widget->Fader = faderRenderer;
    widget->Spinner = spinner;
    widget->Dots = dots;
    root->SetActive(true);
    return widget;
}

} // namespace vantor::ui

#include "game/menu/menu_widgets.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/render/camera.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "lib/application/safe_area.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {
namespace {

constexpr int Size = 128;
constexpr int Samples = 4; // per axis, for soft edges
constexpr float HeartCentreY = 0.5f + 0.118f / 2.6f; // the curve's middle height, 0.118, at v = 0.5

// White picture whose coverage comes from `inside(x, y)` over the unit square (y down).
std::shared_ptr<engine::Sprite> Rasterise(const std::function<bool(float, float)>& inside)
{
    std::vector<uint8_t> rgba(size_t(Size) * Size * 4, 255);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx)
                    if (inside((float(x) + (float(sx) + 0.5f) / Samples) / Size,
                               (float(y) + (float(sy) + 0.5f) / Samples) / Size))
                        ++hits;
            rgba[(size_t(y) * Size + size_t(x)) * 4 + 3] = uint8_t(hits * 255 / (Samples * Samples));
        }
    auto texture = engine::Texture::FromPixels(Size, Size, rgba);
    return texture ? engine::Sprite::Create(texture, float(Size)) : nullptr;
}

} // namespace

std::shared_ptr<engine::Sprite> HeartSprite()
{
    static std::shared_ptr<engine::Sprite> heart = Rasterise([](float u, float v) {
        // The classic implicit heart curve, flipped so the point is at the bottom. It spans
        // y = -1 .. 1.236 (the lobes' tops) and x = -1.14 .. 1.14: centred, with a margin all round.
        float x = (u - 0.5f) * 2.6f;
        float y = (HeartCentreY - v) * 2.6f;
        float a = x * x + y * y - 1;
        return a * a * a - x * x * y * y * y <= 0;
    });
    return heart;
}

std::shared_ptr<engine::Sprite> DiscSprite()
{
    static std::shared_ptr<engine::Sprite> disc = Rasterise([](float u, float v) {
        float x = u - 0.5f, y = v - 0.5f;
        return x * x + y * y <= 0.25f;
    });
    return disc;
}

engine::Image* AddDisc(engine::Node* parent, const std::string& name, float size, spectrel::ui::ManagedColorKey colour,
                       engine::Vector2 offset)
{
    engine::Node* node = spectrel::ui::UiFactory::Anchored(name, parent, {0.5f, 0.5f}, {size, size}, offset);
    engine::Image* image = spectrel::ui::UiFactory::AddImage(node, colour);
    image->sprite = DiscSprite();
    image->raycastTarget = false;
    return image;
}

void TurnRadial(engine::Image* radial)
{
    if (!radial) return;
    engine::Node* node = radial->node();
    node->SetLocalEulerAngles({0, 0, node->localRotation().EulerAngles().z + 2 * engine::Time::deltaTime});
}

engine::Tween FadeGraphic(engine::Graphic* graphic, float to, float duration)
{
    return engine::Tween::Alpha([graphic] { return graphic->color; }, [graphic](engine::Color c) { graphic->color = c; },
                                to, duration)
        .SetTarget(graphic->node());
}

engine::Rect BoardWorldRectOf(engine::RectTransform* rect, engine::Camera* camera)
{
    // The canvas lays out once a frame; the area must be right even on the frame it was shown.
    if (rect)
        if (auto* canvas = rect->node()->GetComponentInParent<engine::Canvas>()) canvas->UpdateLayout();
    if (auto* safeArea = spectrel::application::SafeArea::Instance(); safeArea && rect)
        return safeArea->GetBoardWorldRect(nullptr, *rect);
    if (!camera) camera = engine::Camera::main();
    if (!rect || !camera) return engine::Rect(-4, -4, 8, 8);
    const engine::Rect screen = rect->worldRect();
    const engine::Vector3 a = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    const engine::Vector3 b = camera->ScreenToWorldPoint({screen.x + screen.width, screen.y + screen.height, 0});
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

engine::Image* FullImage(engine::Node* parent, const std::string& name, spectrel::ui::ManagedColorKey key)
{
    engine::Image* image = spectrel::ui::UiFactory::AddImage(spectrel::ui::UiFactory::Stretch(name, parent), key);
    image->raycastTarget = false;
    return image;
}

} // namespace vantor::menu

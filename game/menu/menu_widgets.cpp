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

constexpr int Samples = 4; // per axis, for soft edges
constexpr float HeartCentreY = 0.5f + 0.118f / 2.6f; // the curve's middle height, 0.118, at v = 0.5

// White picture of `size` pixels a side whose coverage comes from `inside(x, y)` over the unit square
// (y down). Big enough that the largest use is not magnified much.
std::shared_ptr<engine::Sprite> Rasterise(const std::function<bool(float, float)>& inside, int size = 128)
{
    std::vector<uint8_t> rgba(size_t(size) * size * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx)
                    if (inside((float(x) + (float(sx) + 0.5f) / Samples) / size,
                               (float(y) + (float(sy) + 0.5f) / Samples) / size))
                        ++hits;
            rgba[(size_t(y) * size + size_t(x)) * 4 + 3] = uint8_t(hits * 255 / (Samples * Samples));
        }
    auto texture = engine::Texture::FromPixels(size, size, rgba);
    return texture ? engine::Sprite::Create(texture, float(size)) : nullptr;
}

// Within `width` / 2 of the segment from a to b: a stroke with round ends.
bool NearSegment(float x, float y, float ax, float ay, float bx, float by, float width)
{
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = x - (ax + t * dx), ey = y - (ay + t * dy);
    return ex * ex + ey * ey <= width * width / 4;
}

// Inside the triangle a, b, c (either winding).
bool InTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy)
{
    auto side = [x, y](float px, float py, float qx, float qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
    const float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

} // namespace

std::shared_ptr<engine::Sprite> ClockSprite()
{
    static std::shared_ptr<engine::Sprite> clock = Rasterise([](float u, float v) {
        const float x = u - 0.5f, y = v - 0.5f, r = std::sqrt(x * x + y * y);
        // A rim, the minute hand at twelve and the hour hand at three.
        return (r >= 0.35f && r <= 0.46f) || NearSegment(u, v, 0.5f, 0.5f, 0.5f, 0.22f, 0.09f) ||
               NearSegment(u, v, 0.5f, 0.5f, 0.7f, 0.5f, 0.09f);
    });
    return clock;
}

std::shared_ptr<engine::Sprite> MovesSprite()
{
    static std::shared_ptr<engine::Sprite> moves = Rasterise([](float u, float v) {
        // Two arrows the opposite way, one over the other: a swap of two tiles.
        const bool right = NearSegment(u, v, 0.1f, 0.33f, 0.7f, 0.33f, 0.1f) ||
                           InTriangle(u, v, 0.92f, 0.33f, 0.64f, 0.13f, 0.64f, 0.53f);
        const bool left = NearSegment(u, v, 0.3f, 0.67f, 0.9f, 0.67f, 0.1f) ||
                          InTriangle(u, v, 0.08f, 0.67f, 0.36f, 0.47f, 0.36f, 0.87f);
        return right || left;
    });
    return moves;
}

std::shared_ptr<engine::Sprite> HeartSprite()
{
    static std::shared_ptr<engine::Sprite> heart = Rasterise([](float u, float v) {
        // The classic implicit heart curve, flipped so the point is at the bottom. It spans
        // y = -1 .. 1.236 (the lobes' tops) and x = -1.14 .. 1.14: centred, with a margin all round.
        float x = (u - 0.5f) * 2.6f;
        float y = (HeartCentreY - v) * 2.6f;
        float a = x * x + y * y - 1;
        return a * a * a - x * x * y * y * y <= 0;
    }, 256); // the level's finishing heart is 320 units: 420 pixels on a 3x phone
    return heart;
}

void MakeRound(engine::Image* image)
{
    image->sprite = nullptr;
    image->cornerRadius = engine::Image::Round;
}

engine::Image* AddDisc(engine::Node* parent, const std::string& name, float size, spectrel::ui::ManagedColorKey colour,
                       engine::Vector2 offset)
{
    engine::Node* node = spectrel::ui::UiFactory::Anchored(name, parent, {0.5f, 0.5f}, {size, size}, offset);
    engine::Image* image = spectrel::ui::UiFactory::AddImage(node, colour);
    MakeRound(image);
    image->raycastTarget = false;
    return image;
}

void TurnRadial(engine::Image* radial)
{
    if (!radial) return;
    engine::Node* node = radial->node();
    // The frame time makes the turn 2 angle units a second at any frame rate.
    node->SetLocalEulerAngles({0, 0, node->localRotation().EulerAngles().z + 2 * engine::Time::deltaTime});
}

engine::Tween FadeGraphic(engine::Graphic* graphic, float to, float duration)
{
    // The closures keep the raw pointer, so graphic must be non-null and stay alive while the
    // tween runs.
    return engine::Tween::Alpha([graphic] { return graphic->color; }, [graphic](engine::Color c) { graphic->color = c; },
                                to, duration)
        .SetTarget(graphic->node());
}

engine::Tween TintGraphic(engine::Graphic* graphic, engine::Color to, float duration)
{
    return engine::Tween::ColorTo([graphic] { return graphic->color; }, [graphic](engine::Color c) { graphic->color = c; },
                                  to, duration)
        .SetTarget(graphic->node());
}

engine::Rect BoardWorldRectOf(engine::RectTransform* rect, engine::Camera* camera)
{
    // The canvas lays out once a frame; the area must be right even on the frame it was shown.
    if (rect)
        if (auto* canvas = rect->node()->GetComponentInParent<engine::Canvas>()) canvas->UpdateLayout();
    // A safe area takes precedence, and camera is then ignored.
    if (auto* safeArea = spectrel::application::SafeArea::Instance(); safeArea && rect)
        return safeArea->GetBoardWorldRect(nullptr, *rect);
    if (!camera) camera = engine::Camera::main();
    // With nothing to measure, the answer is an 8 by 8 square centred on the origin.
    if (!rect || !camera) return engine::Rect(-4, -4, 8, 8);
    const engine::Rect screen = rect->worldRect();
    const engine::Vector3 a = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    const engine::Vector3 b = camera->ScreenToWorldPoint({screen.x + screen.width, screen.y + screen.height, 0});
    // The minimum and absolute values keep the size positive even if the camera swaps the corners'
    // order.
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

engine::Image* FullImage(engine::Node* parent, const std::string& name, spectrel::ui::ManagedColorKey key)
{
    engine::Image* image = spectrel::ui::UiFactory::AddImage(spectrel::ui::UiFactory::Stretch(name, parent), key);
    image->raycastTarget = false;
    return image;
}

} // namespace vantor::menu

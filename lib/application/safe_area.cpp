/*
 * Scales and shifts a UI container to the usable part of the screen, sets up an orthographic
 * camera in pixel units, and converts points between screen, world and UI space. The screen size
 * feeds both the area calculation and the fit; it comes from the camera in the editor and from the
 * device elsewhere. Start looks for a camera only when none was assigned. A point conversion hands
 * back the coordinates it was given when the camera or container it needs is missing.
 */
#include "lib/application/safe_area.h"

#include <string>

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "lib/application/platform_key.h"

namespace spectrel::application {

bool SafeArea::InEditor() { return ActivePlatformKey() == PlatformKey::Editor; }

void SafeArea::Start()
{
    if (Camera == nullptr) Camera = engine::Camera::main();
}

float SafeArea::ScreenWidth() const
{
    if (InEditor() && Camera != nullptr) return float(Camera->pixelWidth());
    return float(engine::Screen::width());
}

float SafeArea::ScreenHeight() const
{
    if (InEditor() && Camera != nullptr) return float(Camera->pixelHeight());
    return float(engine::Screen::height());
}

engine::Rect SafeArea::GetSafeArea() const
{
    engine::Rect area;
    if (!InEditor())
        area = engine::Screen::safeArea();
    else if (UseCustomSafeArea)
        area = CustomSafeArea;
    else
        area = engine::Rect(0, 0, ScreenWidth(), ScreenHeight());

    // A 1000 x 2400 area has the ratio 2.4, so cut is 2000, y grows by 200 and the height becomes
    // 2000. Testing the width first keeps an empty area out of the division.
    if (area.width > 0 && area.height / area.width > 2.0f) {
        const float cut = 2.0f * area.width;
        area.y += (area.height - cut) / 2.0f;
        area.height = cut;
    }
    return area;
}

void SafeArea::SetSafeAreaForUI()
{
    const float screenHeight = ScreenHeight();
    // The height is a divisor in the steps below, so zero has to leave here.
    if (Content == nullptr || CanvasScaler == nullptr || screenHeight <= 0) {
        engine::Log::Warning("SafeArea.SetSafeAreaForUI: no content, canvas scaler or screen to fit");
        return;
    }
    const engine::Rect area = GetSafeArea();
    const float rx = CanvasScaler->referenceResolution.x;
    const float ry = CanvasScaler->referenceResolution.y;
    // The share of the screen's height that the area covers. It must be positive because the width
    // formula divides by it.
    const float scale = area.height / screenHeight;
    if (scale <= 0) {
        engine::Log::Warning("SafeArea.SetSafeAreaForUI: the safe area is empty");
        return;
    }
    Content->node()->SetLocalScale({scale, scale, scale});
    // The factor ry / screenHeight turns pixels into reference units, and the sum is the area's
    // centre minus the screen's centre. With ry 1920, a screen 2400 high and an area at y 300 that
    // is 2000 high, this is 240 + 800 - 960 = 80 units up.
    Content->SetAnchoredPosition({0, area.y * (ry / screenHeight) + area.height * (ry / screenHeight) * 0.5f - ry * 0.5f});
    // The added width is 0 at scale 1 and grows as the scale shrinks.
    Content->sizeDelta = {(1 - scale) * (rx / scale) * (ry / screenHeight), 0};
    engine::Log::Info("Screen dimensions=" + engine::FormatFloat(ScreenWidth()) + " x " + engine::FormatFloat(screenHeight));
}

engine::Vector2 SafeArea::SetCamera(float x, float y)
{
    if (Camera == nullptr) return {x, y};
    Camera->orthographic = true;
    Camera->node()->SetLocalPosition({x, y, -500});
    // The orthographic size is half the visible height, so a screen 2400 pixels high gives 1200.
    Camera->orthographicSize = ScreenHeight() * 0.5f;
    return {x, y};
}

engine::Vector2 SafeArea::SetCameraOrigin() { return SetCamera(0, 0); }

engine::Vector2 SafeArea::SetCameraCanvasCenter()
{
    const engine::Vector2 center = GetCanvasCenterInWorldSpace();
    return SetCamera(center.x, center.y);
}

engine::Vector2 SafeArea::GetCanvasCenterInWorldSpace() const
{
    if (Canvas == nullptr) return {};
    auto* rect = Canvas->node()->GetComponent<engine::RectTransform>();
    if (rect == nullptr) return {};
    const auto corners = rect->GetWorldCorners();
    // Corners 0 and 3 differ in x, corners 0 and 1 in y. The canvas's position drops out: x from
    // 100 to 900 gives 400.
    return {(corners[3].x - corners[0].x) * 0.5f, (corners[1].y - corners[0].y) * 0.5f};
}

engine::Rect SafeArea::GetWorldRect(const engine::RectTransform& rect)
{
    const auto corners = rect.GetWorldCorners();
    return {corners[0].x, corners[0].y, corners[3].x - corners[0].x, corners[1].y - corners[0].y};
}

engine::Vector2 SafeArea::GetWorldCenter(const engine::RectTransform& rect) { return GetWorldRect(rect).center(); }

engine::Rect SafeArea::GetBoardWorldRect(const game::Board*, const engine::RectTransform& rect) const
{
    engine::Rect world = GetWorldRect(rect);
    if (Canvas != nullptr) {
        // A rectangle at x 700 with the canvas at x 500 comes out at 200. Without a canvas the
        // result stays in plain world coordinates.
        const engine::Vector3 origin = Canvas->node()->position();
        world.x -= origin.x;
        world.y -= origin.y;
    }
    return world;
}

engine::Vector2 SafeArea::WorldToScreenPoint(engine::Vector3 p) const
{
    if (Camera == nullptr) return {p.x, p.y};
    const engine::Vector3 screen = Camera->WorldToScreenPoint(p);
    return {screen.x, screen.y};
}

engine::Vector2 SafeArea::ScreenToWorldPoint(engine::Vector2 p) const
{
    if (Camera == nullptr) return p;
    const engine::Vector3 world = Camera->ScreenToWorldPoint({p.x, p.y, 0});
    return {world.x, world.y};
}

engine::Vector2 SafeArea::ScreenToUIPoint(engine::Vector2 p) const
{
    if (Content == nullptr) return p;
    return Content->ScreenToLocalPoint(p);
}

} // namespace spectrel::application

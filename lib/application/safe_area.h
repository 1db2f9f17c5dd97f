#pragma once
// Fits the menu content into the device's safe area and converts points between screen, canvas and world.
#include "engine/core/math.h"
#include "engine/scene/singleton_component.h"

namespace engine {
class Camera;
class Canvas;
class CanvasScaler;
class RectTransform;
} // namespace engine

namespace spectrel::game {
class Board;
}

namespace spectrel::application {

class SafeArea : public engine::SingletonComponent<SafeArea> {
public:
    bool UseCustomSafeArea = false;
    engine::Rect CustomSafeArea;                  // pixels; used in the editor only
    engine::Canvas* Canvas = nullptr;             // the menu canvas
    engine::CanvasScaler* CanvasScaler = nullptr; // its reference resolution is used
    engine::RectTransform* Content = nullptr;     // holds all menu content
    engine::Camera* Camera = nullptr;             // the menu camera; the main camera when unset at the first frame

    float ScreenWidth() const;
    float ScreenHeight() const;

    // The safe area, cut to 2:1 (centred vertically) on screens taller than that.
    engine::Rect GetSafeArea() const;
    // Scales and places Content so that it fills the safe area.
    void SetSafeAreaForUI();

    // Makes the camera orthographic at (x, y, -500) with one world unit per pixel; returns (x, y).
    engine::Vector2 SetCamera(float x, float y);
    engine::Vector2 SetCameraOrigin();
    engine::Vector2 SetCameraCanvasCenter();
    // Half the canvas's world width and height.
    engine::Vector2 GetCanvasCenterInWorldSpace() const;

    static engine::Rect GetWorldRect(const engine::RectTransform& rect);
    static engine::Vector2 GetWorldCenter(const engine::RectTransform& rect);
    // The world rectangle with the canvas's world position as the origin.
    engine::Rect GetBoardWorldRect(const game::Board* board, const engine::RectTransform& rect) const;

    engine::Vector2 WorldToScreenPoint(engine::Vector3 p) const;
    engine::Vector2 ScreenToWorldPoint(engine::Vector2 p) const;
    // The point in Content's local space under the screen point.
    engine::Vector2 ScreenToUIPoint(engine::Vector2 p) const;

    // Editor builds preview phone shapes through the custom area; elsewhere the screen's own area counts.
    static bool InEditor();

protected:
    void Start() override;
};

} // namespace spectrel::application

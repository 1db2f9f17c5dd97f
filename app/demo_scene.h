#pragma once
// The engine demo shown until the game takes over: gradient polygons moving in tween sequences,
// their outlines, a procedural sprite and two labels (Latin and Japanese).
#include "engine/core/math.h"

namespace vantor::demo {

// The four corner colours of the demo's gradient: top-left, top-right, bottom-left, bottom-right.
constexpr engine::Color TopLeft{0.95f, 0.52f, 0.42f, 1};
constexpr engine::Color TopRight{0.98f, 0.84f, 0.42f, 1};
constexpr engine::Color BottomLeft{0.28f, 0.50f, 0.88f, 1};
constexpr engine::Color BottomRight{0.40f, 0.80f, 0.60f, 1};
constexpr engine::Color Background{0.11f, 0.12f, 0.16f, 1};
constexpr engine::Color TextColor{0.94f, 0.94f, 0.96f, 1};

// The colour at a point of the board, u and v from 0 (left, bottom) to 1 (right, top).
constexpr engine::Color GradientAt(float u, float v)
{
    auto mix = [](engine::Color a, engine::Color b, float t) {
        return engine::Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1);
    };
    return mix(mix(BottomLeft, BottomRight, u), mix(TopLeft, TopRight, u), v);
}

struct DemoPolygon {
    int sides;
    float x, y;   // home position, world units (the camera shows 5.4 x 9.6)
    float radius;
};

constexpr DemoPolygon Polygons[] = {
    {6, -1.2f, 1.1f, 0.9f},
    {4, 1.2f, 1.1f, 0.85f},
    {3, -1.2f, -1.25f, 0.95f},
    {5, 1.2f, -1.25f, 0.9f},
};

// The board-space fraction a home position maps to (the polygons sit in a 4 x 4.6 unit board).
constexpr float BoardU(float x) { return (x + 2.0f) / 4.0f; }
constexpr float BoardV(float y) { return (y + 2.5f) / 4.6f; }

// Builds the demo's nodes in the current scene.
void BuildDemoScene();

} // namespace vantor::demo

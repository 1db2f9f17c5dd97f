#pragma once
// Rounded rectangles, discs and rings as triangle meshes with a soft edge one target pixel wide:
// smooth at any size and on any renderer, with no texture to magnify.
#include "engine/core/math.h"

namespace engine {

struct RenderBatch;

// Segments for a quarter circle of `radiusPixels`, so the chords stay within a fifth of a pixel of
// the true arc.
int SoftShapeQuarterSegments(float radiusPixels);
// The farthest the chords of a quarter circle in `segments` pieces stray from the arc, in pixels.
float SoftShapeChordError(float radiusPixels, int segments);

// Adds `local` (in the space of `toTarget`, which maps it to target pixels with y up) with corners
// rounded by `radius` (clamped to half the shorter side) in colour `c`. With `outline` > 0 only a
// band that wide inside the edge is drawn.
void SubmitSoftRoundedRect(RenderBatch& batch, const Matrix4x4& toTarget, Rect local, float radius, float outline,
                           Color c);
// Adds a slice of a disc of `radius` around `centre` (local units), from `start` radians (0 = +x,
// counter-clockwise) over `sweep` (negative: clockwise), with the same soft rim.
void SubmitSoftPie(RenderBatch& batch, const Matrix4x4& toTarget, Vector2 centre, float radius, float start, float sweep,
                   Color c);

} // namespace engine

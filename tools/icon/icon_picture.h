#pragma once
// The game's desktop icon: a rounded dark square holding a 4 x 4 gradient of tiles with two of them
// swapped, the puzzle in one glance. One list of rectangles gives both the SVG and the PNGs.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "tools/content/image_painter.h"

namespace vantor::icon {

// A rounded rectangle in icon units (the icon spans 0 to 1, y down).
struct IconRect {
    float X = 0, Y = 0, Size = 0, Radius = 0;
    engine::Color Fill;
};

// The background first, then the tiles.
std::vector<IconRect> IconRects();

std::string IconSvg();
// A size x size picture, each pixel the average of 4 x 4 samples so the edges are smooth.
content::Image PaintIcon(int size);

} // namespace vantor::icon

/*
 * Builds one list of rounded squares in unit coordinates and renders it two ways: as SVG text,
 * scaled to a 256-unit view box, and as a pixel image of a given size. Both renderers rely on the
 * list's order, since later rectangles cover earlier ones. The SVG gets this by writing them in
 * sequence, the painter by searching from the back. A change to the layout or colours therefore
 * shows in both outputs.
 */
#include "tools/icon/icon_picture.h"

#include <cmath>
#include <cstdio>

namespace vantor::icon {

namespace {

constexpr int Tiles = 4;
// Corner colours of the gradient: top-left, top-right, bottom-left, bottom-right.
constexpr engine::Color Corners[4] = {engine::Color::FromBytes(242, 133, 107), engine::Color::FromBytes(250, 214, 107),
                                      engine::Color::FromBytes(71, 128, 224), engine::Color::FromBytes(102, 204, 153)};
constexpr engine::Color Background = engine::Color::FromBytes(30, 32, 40);

engine::Color GradientAt(float u, float v)
{
    const engine::Color top = engine::Color::Lerp(Corners[0], Corners[1], u);
    const engine::Color bottom = engine::Color::Lerp(Corners[2], Corners[3], u);
    return engine::Color::Lerp(top, bottom, v);
}

// Needs Radius to be at most half of Size. The background has half = 0.48 - 0.18 = 0.30, so its
// left edge at mid-height gives dx = 0.18, dy = 0 and counts as inside, while its square corner
// gives 0.18 on both axes and falls outside.
bool Inside(const IconRect& r, float x, float y)
{
    // Distance to the rectangle shrunk by the radius, compared with the radius: a rounded corner.
    const float half = r.Size / 2 - r.Radius;
    const float dx = std::max(std::fabs(x - (r.X + r.Size / 2)) - half, 0.0f);
    const float dy = std::max(std::fabs(y - (r.Y + r.Size / 2)) - half, 0.0f);
    return dx * dx + dy * dy <= r.Radius * r.Radius;
}

} // namespace

std::vector<IconRect> IconRects()
{
    std::vector<IconRect> rects{{0.02f, 0.02f, 0.96f, 0.18f, Background}};
    const float margin = 0.12f, gap = 0.03f;
    // Four cells hold only three inner gaps, so one gap is added before dividing: 0.79 / 4 =
    // 0.1975. Tiles are 0.1675 wide and the last ends at 0.88, matching the left margin.
    const float cell = (1 - 2 * margin + gap) / Tiles;
    for (int row = 0; row < Tiles; ++row)
        for (int column = 0; column < Tiles; ++column) {
            // Two tiles trade places: the picture is one swap from whole.
            int colourRow = row, colourColumn = column;
            if (row == 1 && column == 2) colourRow = 2, colourColumn = 1;
            else if (row == 2 && column == 1) colourRow = 1, colourColumn = 2;
            // Dividing by Tiles - 1 makes the outer tiles hit the corner colours exactly.
            const engine::Color fill = GradientAt(colourColumn / float(Tiles - 1), colourRow / float(Tiles - 1));
            rects.push_back({margin + column * cell, margin + row * cell, cell - gap, 0.025f, fill});
        }
    return rects;
}

std::string IconSvg()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    for (const IconRect& r : IconRects()) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "  <rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" fill=\"%s\"/>\n",
                      r.X * 256, r.Y * 256, r.Size * 256, r.Size * 256, r.Radius * 256,
                      r.Fill.ToHtml().substr(0, 7).c_str());
        svg += line;
    }
    return svg + "</svg>\n";
}

content::Image PaintIcon(int size)
{
    content::Image image(size, size);
    const std::vector<IconRect> rects = IconRects();
    constexpr int Samples = 4;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid, at 0.125, 0.375, 0.625 and 0.875
                    // of the pixel.
                    const float x = (px + (sx + 0.5f) / Samples) / size, y = (py + (sy + 0.5f) / Samples) / size;
                    // The last rectangle holding the sample is the one on top.
                    for (auto it = rects.rbegin(); it != rects.rend(); ++it)
                        if (Inside(*it, x, y)) {
                            r += it->Fill.r, g += it->Fill.g, b += it->Fill.b, a += 1;
                            break;
                        }
                }
            uint8_t* pixel = &image.Rgba[(size_t(py) * size + px) * 4];
            // Colour averaged over the covered samples, coverage as alpha (straight alpha, as PNG keeps it).
            if (a > 0) {
                pixel[0] = uint8_t(std::lround(r / a * 255));
                pixel[1] = uint8_t(std::lround(g / a * 255));
                pixel[2] = uint8_t(std::lround(b / a * 255));
            }
            // Eight covered samples of 16 give 127.5, rounded to 128.
            pixel[3] = uint8_t(std::lround(a / (Samples * Samples) * 255));
        }
    return image;
}

} // namespace vantor::icon

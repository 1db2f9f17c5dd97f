#include "tools/content/palette_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "lib/game/color_utils.h"

namespace vantor::content {

using spectrel::utils::ColorUtils;

namespace {

// Rows of the linear-RGB simulation matrices.
constexpr float kProtan[3][3] = {{0.152286f, 1.052583f, -0.204868f},
                                 {0.114503f, 0.786281f, 0.099216f},
                                 {-0.003882f, -0.048116f, 1.051998f}};
constexpr float kDeutan[3][3] = {{0.367322f, 0.860646f, -0.227968f},
                                 {0.280085f, 0.672501f, 0.047413f},
                                 {-0.011820f, 0.042940f, 0.968881f}};
constexpr float kTritan[3][3] = {{1.255528f, -0.076749f, -0.178779f},
                                 {-0.078411f, 0.930809f, 0.147602f},
                                 {0.004733f, 0.691367f, 0.303900f}};

ColorUtils::OKLabColor FromLCh(float l, float c, float hDegrees) {
    const float h = hDegrees * engine::Deg2Rad;
    return {l, c * std::cos(h), c * std::sin(h)};
}

// Lowers the chroma until the colour survives the round trip through sRGB unclipped.
engine::Color InGamut(float l, float c, float h) {
    for (; c > 0.005f; c *= 0.85f) {
        const ColorUtils::OKLabColor lab = FromLCh(l, c, h);
        const engine::Color rgb = ColorUtils::OKLabToSRGB(lab);
        const ColorUtils::OKLabColor back = ColorUtils::SRGBToOKLab(rgb);
        if (std::hypot(back.L - lab.L, back.A - lab.A, back.B - lab.B) < 0.004f) return rgb;
    }
    return ColorUtils::OKLabToSRGB(FromLCh(l, 0, h));
}

} // namespace

const char* VisionName(Vision vision) {
    switch (vision) {
    case Vision::Normal: return "normal";
    case Vision::Protanopia: return "protanopia";
    case Vision::Deuteranopia: return "deuteranopia";
    case Vision::Tritanopia: return "tritanopia";
    }
    return "normal";
}

engine::Color SimulateVision(engine::Color srgb, Vision vision) {
    if (vision == Vision::Normal) return srgb;
    const auto& m = vision == Vision::Protanopia ? kProtan : vision == Vision::Deuteranopia ? kDeutan : kTritan;
    const float lin[3] = {ColorUtils::SRGBChannelToLinear(srgb.r), ColorUtils::SRGBChannelToLinear(srgb.g),
                          ColorUtils::SRGBChannelToLinear(srgb.b)};
    float out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = ColorUtils::LinearChannelToSRGB(std::clamp(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2], 0.0f, 1.0f));
    return {std::clamp(out[0], 0.0f, 1.0f), std::clamp(out[1], 0.0f, 1.0f), std::clamp(out[2], 0.0f, 1.0f), srgb.a};
}

engine::Rect PivotRect(const Tiling& tiling) {
    if (tiling.Tiles.empty()) return {0, 0, 1, 1};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const PlacedTile& t : tiling.Tiles) {
        x0 = std::min(x0, t.Pos.x);
        y0 = std::min(y0, t.Pos.y);
        x1 = std::max(x1, t.Pos.x);
        y1 = std::max(y1, t.Pos.y);
    }
    const float x0f = static_cast<float>(x0), y0f = static_cast<float>(y0);
    return {x0f, y0f, std::max(static_cast<float>(x1) - x0f, 1e-3f), std::max(static_cast<float>(y1) - y0f, 1e-3f)};
}

engine::Color TileColor(const spectrel::data::Palette& palette, const engine::Rect& colorRect, P2 pos) {
    // Same sampling as the board palette: u from the left edge, v from the top edge.
    const float px = static_cast<float>(pos.x), py = static_cast<float>(pos.y);
    const float u = (px - colorRect.x) / colorRect.width;
    const float v = ((colorRect.y + colorRect.height) - py) / colorRect.height;
    const engine::Color c =
        ColorUtils::BiLerpRGB({u, v}, palette.Color1, palette.Color2, palette.Color3, palette.Color4);
    return ColorUtils::GradeInOKLab(c, 0.0f, 1.0f);
}

std::array<float, VisionCount> MinSameShapeDistances(const Tiling& tiling, const spectrel::data::Palette& palette,
                                                     const engine::Rect& colorRect, float stopBelow) {
    std::array<float, VisionCount> result;
    result.fill(std::numeric_limits<float>::infinity());
    std::map<int, std::vector<size_t>> byShape;
    for (size_t i = 0; i < tiling.Tiles.size(); ++i)
        if (!tiling.Tiles[i].Locked) byShape[tiling.Tiles[i].ShapeIndex].push_back(i);
    std::vector<engine::Color> colours(tiling.Tiles.size());
    for (size_t i = 0; i < tiling.Tiles.size(); ++i) colours[i] = TileColor(palette, colorRect, tiling.Tiles[i].Pos);
    std::vector<ColorUtils::OKLabColor> lab(tiling.Tiles.size());
    for (int v = 0; v < VisionCount; ++v) {
        for (size_t i = 0; i < colours.size(); ++i)
            lab[i] = ColorUtils::SRGBToOKLab(SimulateVision(colours[i], static_cast<Vision>(v)));
        float best = std::numeric_limits<float>::infinity();
        for (auto& [shape, members] : byShape) {
            // Sorted by lightness, a pair can only be closer than the best so far while its
            // lightness difference is.
            std::sort(members.begin(), members.end(), [&](size_t a, size_t b) { return lab[a].L < lab[b].L; });
            for (size_t a = 0; a < members.size() && best >= stopBelow; ++a) {
                const auto& p = lab[members[a]];
                for (size_t b = a + 1; b < members.size(); ++b) {
                    const auto& q = lab[members[b]];
                    const float dl = q.L - p.L;
                    if (dl >= best) break;
                    const float da = p.A - q.A, db = p.B - q.B;
                    best = std::min(best, std::sqrt(dl * dl + da * da + db * db));
                }
            }
        }
        result[static_cast<size_t>(v)] = best;
        if (best < stopBelow) break;
    }
    return result;
}

bool PassesThreshold(const std::array<float, VisionCount>& distances) {
    return std::all_of(distances.begin(), distances.end(), [](float d) { return d >= MinTileColorDistance; });
}

spectrel::data::Palette DrawPalette(Rng& rng) {
    // Lightness runs along one board axis and chroma along the other, in a direction that has both a
    // red-green and a blue-yellow part: each colour-vision deficiency keeps lightness and one of those
    // parts, so tiles stay apart for every viewer.
    const float dark = static_cast<float>(rng.Range(0.34, 0.48));
    const float bright = static_cast<float>(rng.Range(0.84, 0.95));
    const float centreHue = static_cast<float>(rng.Range(0.0, 360.0)) * engine::Deg2Rad;
    const float centreChroma = static_cast<float>(rng.Range(0.0, 0.08));
    // Half the palettes run their chroma along a diagonal of the a-b plane (safest for every viewer);
    // the others take any direction and rely on the check below.
    const float theta = (rng.Unit() < 0.5 ? 45.0f + 90.0f * static_cast<float>(rng.Range(0, 4)) +
                                                static_cast<float>(rng.Range(-22.0, 22.0))
                                          : static_cast<float>(rng.Range(0.0, 360.0))) *
                        engine::Deg2Rad;
    const float span = static_cast<float>(rng.Range(0.11, 0.19));
    const float ca = centreChroma * std::cos(centreHue), cb = centreChroma * std::sin(centreHue);
    const float da = span * std::cos(theta), db = span * std::sin(theta);
    // (lightness side, chroma side) per corner 1..4 = top-left, top-right, bottom-left, bottom-right.
    const bool lightnessAcross = rng.Unit() < 0.5;
    const bool flipL = rng.Unit() < 0.5;
    const int lside[4] = {0, lightnessAcross ? 1 : 0, lightnessAcross ? 0 : 1, 1};
    const int cside[4] = {0, lightnessAcross ? 0 : 1, lightnessAcross ? 1 : 0, 1};
    spectrel::data::Palette palette;
    engine::Color* corners[4] = {&palette.Color1, &palette.Color2, &palette.Color3, &palette.Color4};
    for (int i = 0; i < 4; ++i) {
        const float l = (lside[i] != flipL) ? bright : dark;
        const float sign = cside[i] ? 1.0f : -1.0f;
        const float a = ca + sign * da + static_cast<float>(rng.Range(-0.02, 0.02));
        const float b = cb + sign * db + static_cast<float>(rng.Range(-0.02, 0.02));
        *corners[i] = InGamut(l, std::hypot(a, b), std::atan2(b, a) * engine::Rad2Deg);
    }
    return palette;
}

} // namespace vantor::content

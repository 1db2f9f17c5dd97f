/*
 * Draws four-corner colour palettes from theme descriptions and measures how far apart the tiles
 * of a board end up in OKLab. A theme read from JSON goes into DrawThemePalette, which picks hue,
 * chroma and lightness and fits each corner into sRGB. MinSameShapeDistances then colours each
 * tile at its pivot through TileColor, passes the colours through each simulated vision and keeps
 * the smallest distance per vision, which PassesThreshold compares with the floors. The functions
 * share no mutable state; randomness comes only from the generator handed in by the caller.
 */
#include "tools/content/palette_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "lib/game/color_utils.h"

namespace vantor::content {

using spectrel::utils::ColorUtils;

namespace {

// Rows of the linear-RGB simulation matrices.
constexpr float kProtan[3][3] = {{0.152286f, 1.052583f, -0.204868f},
                                 {0.114503f, 0.786281f, 0.099216f},
                                 {-0.003882f, -0.048116f, 1.051998f}};
// Each row of the three matrices sums to 1 within rounding, so greys stay grey under simulation.
// Edited coefficients should keep that.
constexpr float kDeutan[3][3] = {{0.367322f, 0.860646f, -0.227968f},
                                 {0.280085f, 0.672501f, 0.047413f},
                                 {-0.011820f, 0.042940f, 0.968881f}};
constexpr float kTritan[3][3] = {{1.255528f, -0.076749f, -0.178779f},
                                 {-0.078411f, 0.930809f, 0.147602f},
                                 {0.004733f, 0.691367f, 0.303900f}};

// Turns polar chroma and hue into the A and B axes: hue 0 puts all chroma on A, hue 90 all on B.
// Hues below 0 or above 360 need no wrapping, which DrawThemePalette relies on when it reaches
// past a run's ends.
ColorUtils::OKLabColor FromLCh(float l, float c, float hDegrees) {
    const float h = hDegrees * engine::Deg2Rad;
    return {l, c * std::cos(h), c * std::sin(h)};
}

// Lowers the chroma until the colour survives the round trip through sRGB unclipped.
engine::Color InGamut(float l, float c, float h) {
    // Hue and lightness stay fixed while chroma shrinks by 15 percent a step, for example 0.22,
    // 0.187, 0.159. A colour that was clipped comes back at a different OKLab position, so a
    // round-trip error of 0.004 or more means another step. At 0.005 or less the loop gives up and
    // the grey of the same lightness is returned.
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
    // Reached only by a value outside the enumerators, such as a bad cast from int.
    return "normal";
}

engine::Color SimulateVision(engine::Color srgb, Vision vision) {
    if (vision == Vision::Normal) return srgb;
    const auto& m = vision == Vision::Protanopia ? kProtan : vision == Vision::Deuteranopia ? kDeutan : kTritan;
    const float lin[3] = {ColorUtils::SRGBChannelToLinear(srgb.r), ColorUtils::SRGBChannelToLinear(srgb.g),
                          ColorUtils::SRGBChannelToLinear(srgb.b)};
    float out[3];
    // The matrices have negative entries and entries above 1, so a product can leave 0 to 1: pure
    // green under kProtan gives red 1.053. It is clamped before the sRGB encoding, and the result
    // once more afterwards. Alpha passes through unchanged.
    for (int i = 0; i < 3; ++i)
        out[i] = ColorUtils::LinearChannelToSRGB(std::clamp(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2], 0.0f, 1.0f));
    return {std::clamp(out[0], 0.0f, 1.0f), std::clamp(out[1], 0.0f, 1.0f), std::clamp(out[2], 0.0f, 1.0f), srgb.a};
}

engine::Rect PivotRect(const Tiling& tiling) {
    // A board without tiles gets a unit square, so the infinite-looking start values below never
    // reach the caller.
    if (tiling.Tiles.empty()) return {0, 0, 1, 1};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const PlacedTile& t : tiling.Tiles) {
        x0 = std::min(x0, t.Pos.x);
        y0 = std::min(y0, t.Pos.y);
        x1 = std::max(x1, t.Pos.x);
        y1 = std::max(y1, t.Pos.y);
    }
    const float x0f = static_cast<float>(x0), y0f = static_cast<float>(y0);
    // The minimum extent of 0.001 keeps TileColor from dividing by zero when all pivots lie in one
    // row or column.
    return {x0f, y0f, std::max(static_cast<float>(x1) - x0f, 1e-3f), std::max(static_cast<float>(y1) - y0f, 1e-3f)};
}

engine::Color TileColor(const spectrel::data::Palette& palette, const engine::Rect& colorRect, P2 pos) {
    // Same sampling as the board palette: u from the left edge, v from the top edge.
    const float px = static_cast<float>(pos.x), py = static_cast<float>(pos.y);
    const float u = (px - colorRect.x) / colorRect.width;
    // The board's y axis points up, so v is flipped: with y 0 and height 10, a pivot at 10 gives v
    // = 0 and a pivot at 0 gives v = 1.
    const float v = ((colorRect.y + colorRect.height) - py) / colorRect.height;
    const engine::Color c =
        ColorUtils::BiLerpRGB({u, v}, palette.Color1, palette.Color2, palette.Color3, palette.Color4);
    return ColorUtils::GradeInOKLab(c, 0.0f, 1.0f);
}

// Groups the movable tiles by shape and searches each group for its closest pair, once per vision.
// A value below the stop limit proves failure but need not be the true minimum, because the search
// ends early. With stopBelow 0 nothing stops early and all four values are exact.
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
        // Normal vision stops at `stopBelow`, the simulated deficiencies at their own floor.
        const float stop = v == 0 ? stopBelow : std::min(stopBelow, MinTileColorDistanceDeficient);
        for (size_t i = 0; i < colours.size(); ++i)
            lab[i] = ColorUtils::SRGBToOKLab(SimulateVision(colours[i], static_cast<Vision>(v)));
        float best = std::numeric_limits<float>::infinity();
        // The groups hold tile indices and are sorted again for each vision, since lab is
        // overwritten and the lightness order may change.
        for (auto& [shape, members] : byShape) {
            // Sorted by lightness, a pair can only be closer than the best so far while its
            // lightness difference is.
            std::sort(members.begin(), members.end(), [&](size_t a, size_t b) { return lab[a].L < lab[b].L; });
            for (size_t a = 0; a < members.size() && best >= stop; ++a) {
                const auto& p = lab[members[a]];
                for (size_t b = a + 1; b < members.size(); ++b) {
                    const auto& q = lab[members[b]];
                    const float dl = q.L - p.L;
                    // Later members are at least as far away in lightness, so none can beat best.
                    // With best at 0.010, a tile 0.012 lighter ends the scan for p.
                    if (dl >= best) break;
                    const float da = p.A - q.A, db = p.B - q.B;
                    best = std::min(best, std::sqrt(dl * dl + da * da + db * db));
                }
            }
        }
        result[static_cast<size_t>(v)] = best;
        // The zeros lie below the deficiency floor, so PassesThreshold rejects a result that was
        // cut short here.
        if (best < stop) {
            // Failed already: the rest are not measured.
            for (int w = v + 1; w < VisionCount; ++w) result[static_cast<size_t>(w)] = 0;
            break;
        }
    }
    return result;
}

// Both floors are inclusive. Infinity passes, so a board where no shape has two movable tiles is
// accepted.
bool PassesThreshold(const std::array<float, VisionCount>& distances, float normalFloor) {
    if (distances[0] < normalFloor) return false;
    return std::all_of(distances.begin() + 1, distances.end(), [](float d) { return d >= MinTileColorDistanceDeficient; });
}

float ThemePalette::HueSpan() const {
    // Adding 720 keeps the remainder positive for runs that cross 0: from 330 to 30 gives 420,
    // hence 60. A run from 0 to 360 gives 0, which the next line reads as the whole wheel, as it
    // does any run under one degree.
    float span = std::fmod(Hue1 - Hue0 + 720.0f, 360.0f);
    return span < 1.0f ? 360.0f : span;
}

bool ThemePalette::HoldsHue(float degrees, float slack) const {
    const float span = HueSpan();
    if (span >= 359.0f) return true;
    // Shifting by slack moves the widened run's start to 0, so one comparison covers both ends.
    // For the run 330 to 30 with slack 10, hue 325 gives 5 and hue 35 gives 75, both within 80,
    // while hue 45 gives 85 and is out.
    const float from = std::fmod(degrees - Hue0 + 720.0f + slack, 360.0f);
    return from <= span + 2 * slack;
}

std::optional<std::vector<ThemePalette>> LoadThemePalettes(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    // With exceptions off, bad JSON yields a discarded value, which the check below turns into an
    // error message.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    const auto list = json.is_object() ? json.find("themePalettes") : json.end();
    if (json.is_discarded() || !json.is_object() || list == json.end() || !list->is_array()) {
        if (error) *error = path + " needs the array themePalettes";
        return std::nullopt;
    }
    std::vector<ThemePalette> themes;
    for (const auto& entry : *list) {
        ThemePalette t;
        try {
            t.Title = entry.at("title").get<std::string>();
            t.Hue0 = entry.at("hues").at(0).get<float>();
            t.Hue1 = entry.at("hues").at(1).get<float>();
            t.Lightness0 = entry.at("lightness").at(0).get<float>();
            t.Lightness1 = entry.at("lightness").at(1).get<float>();
            t.Chroma = entry.at("chroma").get<float>();
            t.Mood = entry.at("mood").get<std::string>();
        } catch (const nlohmann::json::exception&) {
            // Earlier entries were all stored, so themes.size() is the index of the bad one. One
            // bad entry rejects the whole file.
            if (error) *error = path + ": theme palette " + std::to_string(themes.size()) + " is malformed";
            return std::nullopt;
        }
        if (!(t.Lightness0 >= 0.1f && t.Lightness1 <= 1.0f && t.Lightness0 < t.Lightness1 && t.Chroma >= 0 && t.Chroma <= 0.3f)) {
            if (error) *error = path + ": theme palette " + t.Title + " is out of range";
            return std::nullopt;
        }
        themes.push_back(std::move(t));
    }
    return themes;
}

// Makes nine random draws in a fixed order, whatever the theme or stage. Adding, removing or
// reordering one changes the palettes that a given seed produces.
spectrel::data::Palette DrawThemePalette(const ThemePalette& theme, int stage, bool lightnessAlongHeight, Rng& rng) {
    stage = std::clamp(stage, 0, MaxPaletteStage);
    const float st = static_cast<float>(stage);
    // A window of the theme's hue run, so the boards of one pack differ from one another; stronger
    // stages reach a little past the run's ends for a longer colour axis.
    const float span = theme.HueSpan();
    // A run of 60 degrees gives a window of 36 to 60. The lower bound of 25 degrees, or the whole
    // run if shorter, keeps narrow themes from shrinking to almost one hue.
    const float window = span >= 359.0f ? static_cast<float>(rng.Range(90.0, 200.0))
                                        : std::max(span * static_cast<float>(rng.Range(0.6, 1.0)), std::min(span, 25.0f));
    const float start = theme.Hue0 + static_cast<float>(rng.Range(0.0, std::max(0.0, static_cast<double>(span - window))));
    const float reach = span >= 359.0f ? 0.0f : 5.0f * st;
    float hueA = start - reach, hueB = start + window + reach;
    if (rng.Unit() < 0.5) std::swap(hueA, hueB);
    // Pale themes cannot keep many columns apart on hue alone: their stronger stages gain colour.
    const float chroma = std::min(std::max(theme.Chroma * (1.0f + 0.2f * st), 0.03f * st), 0.22f);
    const float chromaA = chroma * static_cast<float>(rng.Range(0.85, 1.0));
    // The colour axis also runs from full towards grey along the theme's own hues, further at
    // stronger stages.
    const float chromaB = chroma * static_cast<float>(rng.Range(0.35, 0.7) - 0.06 * st);
    // Very dark and very bright colours hold little chroma: stronger stages draw the lightness run
    // towards the middle, where the colour axis can be longest.
    const float pull = st / static_cast<float>(MaxPaletteStage);
    // Stage 0 leaves the theme's limits alone and stage 5 moves them fully to 0.32 and 0.86. A
    // lower limit of 0.2 at stage 2 becomes 0.248.
    const float lo = theme.Lightness0 < 0.32f ? theme.Lightness0 + (0.32f - theme.Lightness0) * pull : theme.Lightness0;
    const float hi = theme.Lightness1 > 0.86f ? theme.Lightness1 - (theme.Lightness1 - 0.86f) * pull : theme.Lightness1;
    const float dark = lo + static_cast<float>(rng.Range(0.0, 0.04));
    const float bright = hi - static_cast<float>(rng.Range(0.0, 0.04));
    // A slight lightness tilt along the colour axis keeps rows apart for viewers who lose the hue
    // difference; steep, it would bring diagonal neighbours together.
    const float tilt = static_cast<float>(rng.Range(0.0, 0.05));
    // True puts the bright value on lightness side 0, false the dark one.
    const bool darkFirst = rng.Unit() < 0.5;
    // Corners 1..4 = top-left, top-right, bottom-left, bottom-right: (lightness side, colour side).
    const int lside[4] = {0, lightnessAlongHeight ? 0 : 1, lightnessAlongHeight ? 1 : 0, 1};
    const int cside[4] = {0, lightnessAlongHeight ? 1 : 0, lightnessAlongHeight ? 0 : 1, 1};
    spectrel::data::Palette palette;
    engine::Color* corners[4] = {&palette.Color1, &palette.Color2, &palette.Color3, &palette.Color4};
    for (int i = 0; i < 4; ++i) {
        const float base = (lside[i] != 0) != darkFirst ? bright : dark;
        // Half the tilt goes to each colour side, so the mean lightness of a side stays at its
        // base unless the clamp cuts in.
        const float l = std::clamp(base + (cside[i] ? tilt / 2 : -tilt / 2), 0.15f, 0.97f);
        *corners[i] = InGamut(l, cside[i] ? chromaA : chromaB, cside[i] ? hueA : hueB);
    }
    return palette;
}

} // namespace vantor::content

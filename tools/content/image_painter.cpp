/*
 * Draws pictures in memory as RGBA pixels and turns them into atlases and PNG bytes. Icons, hands
 * and cluster pictures are yes-or-no shape tests over a square from -1 to 1; RasteriseOnto samples
 * a test and hands each touched pixel to Image::Blend. Boards skip that path: PaintBoard maps tile
 * outlines straight to pixels and samples them itself, but ends in Blend too. Painting goes over
 * what is already there, so the order of passes decides what shows, and dark rims have to come
 * before white bodies. Nothing is kept between calls; the same arguments give the same picture.
 */
#include "tools/content/image_painter.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>
#include <zlib.h>

namespace vantor::content {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Three per axis makes nine samples in an edge pixel, so coverage moves in steps of 1/9.
constexpr int kSamples = 3; // supersampling per axis

// Highest byte first, the order PNG demands for its numbers: 13 becomes 0, 0, 0, 13.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// Appends one PNG chunk: length, four-letter type, data, checksum. The length counts the data
// alone while the CRC covers type and data, which is why `start` is taken after the length has
// been written. `type` must hold at least four characters.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

using Shape = std::function<bool(double x, double y)>; // coordinates in -1..1, y up

// Paints the shape (white unless told) with anti-aliased edges over what the image holds. Pixels
// whose four corners agree are taken as wholly in or out; only edge pixels are supersampled.
void RasteriseOnto(Image& image, const Shape& inside, engine::Color colour) {
    // Only the width is read, so the image is taken to be square.
    const int size = image.Width;
    // Pixel edges, not centres, map to the ends of the range: with 64 pixels, 0 gives -1, 32 gives
    // 0 and 64 gives 1. toY also turns the axis over, because rows count downwards and shapes have
    // y up.
    auto toX = [&](double px) { return px / size * 2 - 1; };
    auto toY = [&](double py) { return 1 - py / size * 2; };
    // One more corner than pixels each way. Neighbouring pixels share corners, so the shape is
    // asked about once per pixel instead of four times; at size 128 that is 129 * 129 = 16641
    // calls.
    std::vector<char> corner(static_cast<size_t>((size + 1) * (size + 1)));
    for (int y = 0; y <= size; ++y)
        for (int x = 0; x <= size; ++x) corner[static_cast<size_t>(y * (size + 1) + x)] = inside(toX(x), toY(y)) ? 1 : 0;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            const size_t c = static_cast<size_t>(py * (size + 1) + px);
            // Top left, top right, then the same two one row down; a row of corners is size + 1
            // long, hence the offsets.
            const int corners = corner[c] + corner[c + 1] + corner[c + static_cast<size_t>(size) + 1] +
                                corner[c + static_cast<size_t>(size) + 2];
            if (corners == 0) continue;
            if (corners == 4) {
                image.Blend(px, py, colour, 1);
                continue;
            }
            int hits = 0;
            // Samples sit at 1/6, 1/2 and 5/6 of the pixel on each axis. Five hits of nine give a
            // coverage of about 0.56.
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    hits += inside(toX(px + (sx + 0.5) / kSamples), toY(py + (sy + 0.5) / kSamples)) ? 1 : 0;
            if (hits) image.Blend(px, py, colour, static_cast<float>(hits) / (kSamples * kSamples));
        }
}

Image Rasterise(int size, const Shape& inside) {
    Image image(size, size);
    RasteriseOnto(image, inside, engine::Color::white());
    return image;
}

// Distance from p to the segment a-b.
double SegmentDistance(double px, double py, P2 a, P2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // `t` is the place of the nearest point along a-b, held to 0..1 so that points beyond an end
    // measure to that end. A segment of no length would divide by zero; it gets t = 0 and acts as
    // the point a.
    const double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// All points within `r` of the segment a-b: a bar with round ends, reaching `r` beyond both of
// them.
struct Capsule {
    P2 a, b;
    double r;
};

// A hand as capsules (fingers, thumb, wrist) over a rounded palm, in -1..1 with y up.
struct Hand {
    std::vector<Capsule> parts;
    P2 palmCentre{0, -0.45};
    double palmHalfW = 0.36, palmHalfH = 0.3, palmRound = 0.18;

    // True within `grow` of the hand. Palm and capsules are both tested by distance, so one number
    // widens the whole outline evenly, which is how the rim is made.
    bool Inside(double x, double y, double grow) const {
        const double qx = std::fabs(x - palmCentre.x) - (palmHalfW - palmRound);
        const double qy = std::fabs(y - palmCentre.y) - (palmHalfH - palmRound);
        // Signed distance to a rounded rectangle, negative inside. The first term measures outside
        // the inner box, the second inside it. At the palm's centre qx is -0.18 and qy -0.12, so
        // the result is 0 - 0.12 - 0.18 = -0.3, the way to the top or bottom edge.
        const double palm = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - palmRound;
        if (palm <= grow) return true;
        for (const Capsule& c : parts)
            if (SegmentDistance(x, y, c.a, c.b) <= c.r + grow) return true;
        return false;
    }
};

// A white hand with a dark rim, so it reads on light and dark boards alike.
Image PaintHandPicture(const Hand& hand, int size, const std::vector<Capsule>& marks = {}) {
    Image image(size, size);
    const double rim = 0.07;
    auto markInside = [&](double x, double y, double grow) {
        for (const Capsule& c : marks)
            if (SegmentDistance(x, y, c.a, c.b) <= c.r + grow) return true;
        return false;
    };
    // The widened shape goes down dark first and the true shape white over it, leaving 0.07 of
    // dark around the outside. Hand and marks are one test per pass, so no rim appears where
    // fingers meet the palm. At 128 pixels the rim is about 4.5 pixels wide.
    RasteriseOnto(image, [&](double x, double y) { return hand.Inside(x, y, rim) || markInside(x, y, rim); },
                  {0.12f, 0.12f, 0.14f, 0.9f});
    RasteriseOnto(image, [&](double x, double y) { return hand.Inside(x, y, 0) || markInside(x, y, 0); },
                  engine::Color::white());
    return image;
}

// The folded fingers: knuckles along the top of the palm, right of the extended ones.
void AddKnuckles(Hand& hand, double fromX, int count) {
    // Knuckles stand 0.15 apart but are 0.17 wide, so they merge into one bumpy edge. Their tops
    // reach y = -0.035, above the palm's top at -0.15.
    for (int i = 0; i < count; ++i) {
        const double x = fromX + 0.15 * i;
        hand.parts.push_back({{x, -0.3}, {x, -0.12}, 0.085});
    }
}

Hand WristAndPalm() {
    Hand hand;
    // Reaches from y = -0.94 up to -0.42, well into the palm, so the two join without a gap.
    hand.parts.push_back({{-0.05, -0.74}, {-0.05, -0.62}, 0.2}); // the wrist
    return hand;
}

// Corners alternate between the two radii, starting with an outer one at the top when `rotation`
// is 0. Five points give ten corners 36 degrees apart.
Poly Star(int points, double outer, double inner, double rotation) {
    Poly p;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = rotation + kPi * i / points + kPi / 2;
        const double r = (i % 2) ? inner : outer;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

// The first corner points straight up when `rotation` is 0, so four sides make a diamond; a turn
// of pi / sides puts a flat edge on top instead.
Poly Regular(int sides, double radius, double rotation) {
    Poly p;
    for (int i = 0; i < sides; ++i) {
        const double a = rotation + 2 * kPi * i / sides + kPi / 2;
        p.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return p;
}

bool InRing(double x, double y, double r0, double r1) {
    const double r = std::hypot(x, y);
    return r >= r0 && r <= r1;
}

} // namespace

// Lays a colour over the pixel with the usual "over" rule, on colours not multiplied by alpha.
// Pixels outside the image are dropped, so callers may run past its edges.
void Image::Blend(int x, int y, engine::Color c, float coverage) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    uint8_t* p = &Rgba[static_cast<size_t>((y * Width + x) * 4)];
    const float a = std::clamp(coverage * c.a, 0.0f, 1.0f);
    const float dstA = p[3] / 255.0f;
    const float outA = a + dstA * (1 - a);
    const float src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        const float dst = p[i] / 255.0f;
        // Dividing by the resulting alpha keeps soft edges in their full colour: white at half
        // coverage on a transparent pixel is stored as 255, 255, 255, 128, not as grey. The test
        // avoids dividing by zero when both alphas are 0.
        const float v = outA > 0 ? (src[i] * a + dst * dstA * (1 - a)) / outA : 0;
        p[i] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    }
    p[3] = static_cast<uint8_t>(std::lround(outA * 255));
}

// Replaces every pixel, alpha included, without blending. Nothing is clamped here, so the
// components have to lie in 0 to 1.
void Image::Fill(engine::Color c) {
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            uint8_t* p = &Rgba[static_cast<size_t>((y * Width + x) * 4)];
            p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
            p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
            p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
            p[3] = static_cast<uint8_t>(std::lround(c.a * 255));
        }
}

std::vector<uint8_t> EncodePng(const Image& image) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(image.Width));
    PutU32(header, static_cast<uint32_t>(image.Height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    Chunk(out, "IHDR", header);
    std::vector<uint8_t> raw;
    // Each row takes four bytes per pixel plus one in front that names its filter.
    raw.reserve(static_cast<size_t>(image.Height * (image.Width * 4 + 1)));
    for (int y = 0; y < image.Height; ++y) {
        raw.push_back(0); // no filter
        const auto row = image.Rgba.begin() + static_cast<long>(y) * image.Width * 4;
        raw.insert(raw.end(), row, row + image.Width * 4);
    }
    // zlib needs room for the worst case up front. compress2 then sets `size` to the length really
    // used, and the resize cuts the unused tail so that it does not end up in the chunk.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(size);
    Chunk(out, "IDAT", packed);
    // The closing chunk has no data: its length is 0 and its CRC covers the type alone.
    Chunk(out, "IEND", {});
    return out;
}

Image PaintPackIcon(int index, int size) {
    // Six side counts (3 to 8) times five styles give thirty icons before frame and dot vary them.
    // Index 37 has 3 + 1 = 4 sides, style 6 % 5 = 1 and round 1: a framed square with a ring cut
    // out. A negative index would break the side count.
    const int sides = 3 + index % 6;
    const int style = (index / 6) % 5;
    // Odd indices are the ones with 4, 6 or 8 sides, and half a step puts a flat edge on top of
    // them. After 120 icons all combinations are used up, so each further 120 adds a turn: 20
    // degrees for the triangle at index 120.
    const double turn = ((index % 2) ? kPi / sides : 0) + (index / 120) * kPi / (3 * sides);
    const Poly outer = Regular(sides, 0.86, turn);
    const Poly inner = Regular(sides, 0.62, turn);
    const Poly star = Star(sides + 2, 0.86, 0.42, turn);
    const Poly core = Regular(sides, 0.3, turn + kPi / sides);
    const Poly middle = Regular(sides, 0.5, turn);
    // Every thirty icons the set comes round again with a frame, a centre dot or both.
    const int round = (index / 30) % 4;
    // Framed icons shrink so that the widest style ends at 0.88 * 0.8 = 0.704, clear of the frame
    // starting at 0.9.
    const double shrink = (round & 1) ? 0.8 : 1.0;
    return Rasterise(size, [&](double x, double y) {
        // Frame and dot are tested before the coordinates are scaled, so they keep their size. The
        // third test clears a gap around the dot and has to follow the second, or the dot would
        // vanish too.
        if ((round & 1) && InRing(x, y, 0.9, 0.98)) return true;
        if ((round & 2) && std::hypot(x, y) < 0.1) return true;
        if ((round & 2) && std::hypot(x, y) < 0.2) return false;
        // Dividing the coordinates makes the shape smaller: the point 0.688 is looked up at 0.86.
        x /= shrink;
        y /= shrink;
        switch (style) {
        case 0: return PointInPolygon(outer, {x, y}) && !PointInPolygon(inner, {x, y});
        case 1: return PointInPolygon(outer, {x, y}) && !InRing(x, y, 0.28, 0.42);
        case 2: return PointInPolygon(star, {x, y}) && !PointInPolygon(core, {x, y});
        case 3: {
            bool dot = false;
            for (int i = 0; i < sides; ++i) {
                const double a = turn + 2 * kPi * i / sides + kPi / 2;
                dot = dot || std::hypot(x - 0.66 * std::cos(a), y - 0.66 * std::sin(a)) < 0.17;
            }
            return dot || PointInPolygon(core, {x, y});
        }
        default: return InRing(x, y, 0.7, 0.88) || PointInPolygon(middle, {x, y});
        }
    });
}

// Only the pinch reads `spread`; the other poses look the same for any value.
Image PaintHandIcon(HandPose pose, double spread, int size) {
    Hand hand = WristAndPalm();
    std::vector<Capsule> marks;
    switch (pose) {
    case HandPose::OneFinger:
        hand.parts.push_back({{-0.2, -0.2}, {-0.2, 0.78}, 0.12}); // the pointing finger
        AddKnuckles(hand, -0.02, 3);
        hand.parts.push_back({{-0.34, -0.45}, {-0.62, -0.18}, 0.11}); // the thumb
        break;
    case HandPose::Pinch: {
        // Thumb and finger in a V whose tips part as `spread` goes from 0 to 1.
        const double a = (4 + 34 * spread) * kPi / 180, b = (8 + 34 * spread) * kPi / 180;
        const P2 fingerBase{0.02, -0.22}, thumbBase{-0.3, -0.36};
        // Angles are measured from straight up, hence sine for x and cosine for y. The finger
        // leans from 4 to 38 degrees to the right, the thumb from 8 to 42 to the left, so the
        // distance between their tips across the picture grows from about 0.50 to 1.45.
        hand.parts.push_back({fingerBase, {fingerBase.x + 0.98 * std::sin(a), fingerBase.y + 0.98 * std::cos(a)}, 0.12});
        hand.parts.push_back({thumbBase, {thumbBase.x - 0.78 * std::sin(b), thumbBase.y + 0.78 * std::cos(b)}, 0.12});
        AddKnuckles(hand, 0.16, 2);
        break;
    }
    case HandPose::TwoFingerDrag:
        hand.parts.push_back({{-0.24, -0.2}, {-0.24, 0.74}, 0.115});
        hand.parts.push_back({{0.02, -0.2}, {0.02, 0.7}, 0.115});
        AddKnuckles(hand, 0.2, 2);
        hand.parts.push_back({{-0.36, -0.45}, {-0.6, -0.2}, 0.1});
        // A four-way arrow beside the fingertips: the board follows the fingers.
        marks = {{{0.38, 0.55}, {0.86, 0.55}, 0.035}, {{0.62, 0.31}, {0.62, 0.79}, 0.035},
                 {{0.86, 0.55}, {0.76, 0.65}, 0.035}, {{0.86, 0.55}, {0.76, 0.45}, 0.035},
                 {{0.38, 0.55}, {0.48, 0.65}, 0.035}, {{0.38, 0.55}, {0.48, 0.45}, 0.035},
                 {{0.62, 0.79}, {0.52, 0.69}, 0.035}, {{0.62, 0.79}, {0.72, 0.69}, 0.035},
                 {{0.62, 0.31}, {0.52, 0.41}, 0.035}, {{0.62, 0.31}, {0.72, 0.41}, 0.035}};
        break;
    }
    return PaintHandPicture(hand, size, marks);
}

// A mouse seen from above: white with a dark rim like the hands, the buttons' seam and wheel dark.
Image PaintMouseIcon(int size) {
    Image image(size, size);
    const Capsule body{{0, -0.22}, {0, 0.18}, 0.42};
    auto inBody = [&](double x, double y, double grow) { return SegmentDistance(x, y, body.a, body.b) <= body.r + grow; };
    const engine::Color dark{0.12f, 0.12f, 0.14f, 0.9f};
    RasteriseOnto(image, [&](double x, double y) { return inBody(x, y, 0.07); }, dark);
    RasteriseOnto(image, [&](double x, double y) { return inBody(x, y, 0); }, engine::Color::white());
    // All lines are painted in a single pass. The dark colour is slightly transparent, so separate
    // passes would come out darker where the wheel lies on the seam. The seam ends at 0.6, exactly
    // the body's top.
    const std::vector<Capsule> lines = {{{-0.42, 0.12}, {0.42, 0.12}, 0.025}, // the buttons' edge
                                        {{0, 0.12}, {0, 0.6}, 0.025},         // the seam between them
                                        {{0, 0.22}, {0, 0.4}, 0.07}};         // the wheel
    RasteriseOnto(image, [&](double x, double y) {
        for (const Capsule& c : lines)
            if (SegmentDistance(x, y, c.a, c.b) <= c.r) return true;
        return false;
    }, dark);
    return image;
}

std::vector<std::pair<std::string, Image>> PaintHandIcons(int size) {
    namespace hands = vantor::data;
    std::vector<std::pair<std::string, Image>> icons;
    icons.push_back({hands::HandOneFinger, PaintHandIcon(HandPose::OneFinger, 0, size)});
    icons.push_back({hands::HandZoomIn, PaintHandIcon(HandPose::Pinch, 0, size)});
    icons.push_back({hands::HandZoomOut, PaintHandIcon(HandPose::Pinch, 1, size)});
    icons.push_back({hands::HandTwoFingerDrag, PaintHandIcon(HandPose::TwoFingerDrag, 0, size)});
    icons.push_back({hands::MouseWithWheel, PaintMouseIcon(size)});
    // Spreads the frames evenly from closed to open, both ends included, so the first and last
    // match the two still pinches above. The division needs at least two frames; five would give
    // 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i < hands::HandPinchFrames; ++i)
        icons.push_back({hands::HandPinchFrame(i), PaintHandIcon(HandPose::Pinch, double(i) / (hands::HandPinchFrames - 1), size)});
    return icons;
}

Image PaintDefaultIcon(int size) {
    return Rasterise(size, [](double x, double y) { return InRing(x, y, 0.55, 0.8) || std::hypot(x, y) < 0.18; });
}

Image PaintClusterPicture(int index, int size) {
    // Each index adds a petal, while reach repeats every three and dots every two: index 4 has
    // nine petals, reach 0.35 and no dots.
    const int petals = 5 + index;
    const double reach = 0.3 + 0.05 * (index % 3);
    const bool dotted = index % 2 == 1;
    return Rasterise(size, [&](double x, double y) {
        const double r = std::hypot(x, y);
        const double a = std::atan2(y, x);
        if (InRing(x, y, 0.92, 0.97)) return true;
        // A ring of dots between the petals' tips on every other cluster.
        if (dotted) {
            // Dots sit half a step off the petals, and only the one nearest in angle needs
            // testing. With six petals a step is 60 degrees, so a point at 50 degrees rounds to
            // the dot at 30.
            const double step = 2 * kPi / petals;
            const double nearest = std::round((a - step / 2) / step) * step + step / 2;
            if (std::hypot(x - 0.8 * std::cos(nearest), y - 0.8 * std::sin(nearest)) < 0.05) return true;
        }
        // Petals: a radius that swells with the angle.
        const double petal = 0.45 + reach * std::pow(std::fabs(std::cos(a * petals / 2)), 1.5);
        // Between petals the radius falls to 0.45 and no lower, so the body is solid from 0.25 to
        // there, with a thin ring left open at 0.5. The fabs above matters: a negative base with
        // the power 1.5 gives NaN.
        if (r < petal && r > 0.25) return !InRing(x, y, 0.5, 0.53);
        return r < 0.16;
    });
}

// The first picture's width sets the cell for all of them. A larger picture is cropped and a
// smaller one sits at the top left, yet its frame still names the whole cell. An empty list gives
// a 0 by 0 sheet and an empty FrameList.
Atlas PackAtlas(const std::vector<std::pair<std::string, Image>>& pictures) {
    Atlas atlas;
    if (pictures.empty()) return atlas;
    const int cell = pictures.front().second.Width;
    // As near to square as fits: seven pictures give 3 columns and 3 rows, ten give 4 columns and
    // 3 rows.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(pictures.size()))));
    const int rows = static_cast<int>((pictures.size() + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns));
    atlas.Sheet = Image(columns * cell, rows * cell);
    nlohmann::ordered_json frames = nlohmann::ordered_json::array();
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int x0 = static_cast<int>(i % static_cast<size_t>(columns)) * cell;
        const int y0 = static_cast<int>(i / static_cast<size_t>(columns)) * cell;
        const Image& pic = pictures[i].second;
        for (int y = 0; y < pic.Height && y < cell; ++y)
            std::copy_n(pic.Rgba.begin() + static_cast<long>(y) * pic.Width * 4, std::min(pic.Width, cell) * 4,
                        atlas.Sheet.Rgba.begin() + (static_cast<long>(y0 + y) * atlas.Sheet.Width + x0) * 4);
        frames.push_back({{"name", pictures[i].first}, {"x", x0}, {"y", y0}, {"w", cell}, {"h", cell}});
    }
    atlas.FrameList = nlohmann::ordered_json{{"frames", frames}}.dump(1);
    return atlas;
}

// `tileColours` runs parallel to tiling.Tiles and needs an entry for every tile.
void PaintBoard(Image& image, int x0, int y0, int width, int height, const Tiling& tiling,
                const std::vector<engine::Color>& tileColours) {
    // The tighter side sets the scale, leaving at least 4 pixels around the board. A 10 by 10
    // board in a cell of 108 by 208 gets scale 10 and starts 4 pixels in and 54 down.
    const double scale = std::min((width - 8) / tiling.Width, (height - 8) / tiling.Height);
    const double ox = x0 + (width - tiling.Width * scale) / 2, oy = y0 + (height - tiling.Height * scale) / 2;
    for (size_t t = 0; t < tiling.Tiles.size(); ++t) {
        const PlacedTile& tile = tiling.Tiles[t];
        Poly outline = tiling.Outline(tile);
        // A slight inset leaves a hairline seam between tiles.
        for (P2& p : outline) {
            p.x = tile.Pos.x + (p.x - tile.Pos.x) * 0.96;
            p.y = tile.Pos.y + (p.y - tile.Pos.y) * 0.96;
        }
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const P2& p : outline) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const int px0 = static_cast<int>(std::floor(ox + minX * scale)), px1 = static_cast<int>(std::ceil(ox + maxX * scale));
        // Board y points up and rows run down, so the highest point gives the first row.
        const int py0 = static_cast<int>(std::floor(oy + (tiling.Height - maxY) * scale));
        const int py1 = static_cast<int>(std::ceil(oy + (tiling.Height - minY) * scale));
        for (int py = py0; py <= py1; ++py)
            for (int px = px0; px <= px1; ++px) {
                int hits = 0;
                // Four samples, at 1/4 and 3/4 on each axis, mapped back to board units; coverage
                // moves in quarters.
                for (int s = 0; s < 4; ++s) {
                    const double bx = ((px + 0.25 + 0.5 * (s % 2)) - ox) / scale;
                    const double by = tiling.Height - ((py + 0.25 + 0.5 * (s / 2)) - oy) / scale;
                    hits += PointInPolygon(outline, {bx, by}) ? 1 : 0;
                }
                if (hits) image.Blend(px, py, tileColours[t], hits / 4.0f);
            }
        if (tile.Locked) {
            // Painted after its own tile, or the tile would cover it. The radius is 0.12 board
            // units but at least 2 pixels, so it still shows on small boards: scale 10 gives 2,
            // scale 50 gives 6.
            const double cx = ox + tile.Pos.x * scale, cy = oy + (tiling.Height - tile.Pos.y) * scale;
            const double r = std::max(2.0, 0.12 * scale);
            for (int py = static_cast<int>(cy - r) - 1; py <= static_cast<int>(cy + r) + 1; ++py)
                for (int px = static_cast<int>(cx - r) - 1; px <= static_cast<int>(cx + r) + 1; ++px)
                    if (std::hypot(px + 0.5 - cx, py + 0.5 - cy) <= r) image.Blend(px, py, {0.1f, 0.1f, 0.1f, 0.8f}, 1);
        }
    }
}

} // namespace vantor::content

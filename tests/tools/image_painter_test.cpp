/*
 * Tests the painted pictures through their raw RGBA bytes, four per pixel with alpha last, so
 * pixel (x, y) starts at (y * width + x) * 4. The PNG test decodes the encoder's output with zlib
 * instead of trusting it. Icons and cluster pictures are compared by collecting their bytes in a
 * set, and the atlas test follows the frame list back into the sheet. The hand tests scan rows for
 * opaque pixels, so they check shapes and not exact drawings.
 */
#include "tools/content/image_painter.h"

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

namespace vantor::content {
namespace {

// Pictures are compared as strings: g++ 12 at -O3 warns falsely (stringop-overread) inside std::less<std::vector<uint8_t>>.
std::string Bytes(const std::vector<uint8_t>& pixels) { return std::string(pixels.begin(), pixels.end()); }

// Reads big-endian, as PNG stores its numbers: bytes 0, 0, 1, 2 give 258. The caller must make
// sure that four bytes exist from `at`.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

TEST(EncodePngTest, PixelsSurviveTheRoundTrip) {
    Image image(5, 3);
    image.Blend(0, 0, {1, 0, 0, 1}, 1);
    image.Blend(4, 2, {0, 0.5f, 1, 1}, 0.5f);
    const std::vector<uint8_t> png = EncodePng(image);
    // The signature takes 8 bytes and the header chunk 25, so past this check the fixed offsets
    // below can be read.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(U32(png, 16), 5u);
    EXPECT_EQ(U32(png, 20), 3u);
    // Walk the chunks, check every CRC and inflate the image data.
    std::vector<uint8_t> idat;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = U32(png, at);
        const std::string type(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8);
        // A chunk's CRC covers its type and data but not its length field, hence the start at +4
        // and the 4 extra bytes.
        const uLong crc = crc32(0L, png.data() + at + 4, length + 4);
        EXPECT_EQ(U32(png, at + 8 + length), static_cast<uint32_t>(crc)) << type;
        // Image data may be split over several chunks that form one zlib stream, so it is joined
        // before inflating.
        if (type == "IDAT") idat.insert(idat.end(), png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at + 8 + length));
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    // Each row is one filter byte plus 5 pixels of 4 bytes: 3 * 21 = 63 bytes.
    std::vector<uint8_t> raw(3 * (5 * 4 + 1));
    uLongf size = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &size, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
    ASSERT_EQ(size, raw.size());
    EXPECT_EQ(raw[0], 0);                                         // row filter
    EXPECT_EQ(std::vector<uint8_t>(raw.begin() + 1, raw.begin() + 5), (std::vector<uint8_t>{255, 0, 0, 255}));
    // Pixel (4, 2): two full rows, the filter byte and four pixels, 42 + 1 + 16 = 59.
    const size_t last = 2 * 21 + 1 + 4 * 4;
    EXPECT_EQ(raw[last + 3], 128);                                // half coverage
    // Blue stays at full strength under half alpha, so colour is not premultiplied.
    EXPECT_EQ(raw[last + 2], 255);
}

TEST(PackIconTest, EveryPackOfTheCampaignGetsItsOwnIcon) {
    std::set<std::string> seen;
    for (int i = 0; i < 124; ++i) {
        const Image icon = PaintPackIcon(i, 32);
        int opaque = 0;
        for (size_t p = 3; p < icon.Rgba.size(); p += 4) opaque += icon.Rgba[p] > 128;
        // 1024 / 20 is 51 in whole numbers, so at least 52 pixels must be mostly opaque.
        EXPECT_GT(opaque, 32 * 32 / 20) << i; // something is drawn
        EXPECT_TRUE(seen.insert(Bytes(icon.Rgba)).second) << "icon " << i << " repeats an earlier one";
    }
}

TEST(ClusterPictureTest, EveryClusterLooksDifferent) {
    std::set<std::string> seen;
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(seen.insert(Bytes(PaintClusterPicture(i, 64).Rgba)).second) << i;
}

TEST(PackAtlasTest, FramesPointAtTheirPictures) {
    Image a(8, 8), b(8, 8), c(8, 8);
    b.Fill({1, 1, 1, 1});
    c.Blend(3, 3, {1, 1, 1, 1}, 1);
    const Atlas atlas = PackAtlas({{"a", a}, {"b", b}, {"c", c}});
    EXPECT_EQ(atlas.Sheet.Width, 16);
    EXPECT_EQ(atlas.Sheet.Height, 16);
    const auto frames = nlohmann::json::parse(atlas.FrameList).at("frames");
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].at("name"), "b");
    const int bx = frames[1].at("x"), by = frames[1].at("y");
    EXPECT_EQ(atlas.Sheet.Rgba[static_cast<size_t>(((by + 5) * 16 + bx + 5) * 4 + 3)], 255);
    const int cx = frames[2].at("x"), cy = frames[2].at("y");
    // This pixel rules out the empty picture a, and the transparent one beside it rules out the
    // filled b.
    EXPECT_EQ(atlas.Sheet.Rgba[static_cast<size_t>(((cy + 3) * 16 + cx + 3) * 4 + 3)], 255);
    EXPECT_EQ(atlas.Sheet.Rgba[static_cast<size_t>(((cy + 4) * 16 + cx + 4) * 4 + 3)], 0);
}

// The fingers that stand up from the palm, counted as separate runs of the hand across one row.
int FingersAcross(const Image& image, int row) {
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < image.Width; ++x) {
        const bool opaque = image.Rgba[static_cast<size_t>((row * image.Width + x) * 4 + 3)] > 128;
        // Counts only the step from clear to opaque, so a finger many pixels wide is one run.
        if (opaque && !inside) ++runs;
        inside = opaque;
    }
    return runs;
}

// Leftmost to rightmost opaque pixel of one row.
int SpanAcross(const Image& image, int row) {
    int first = -1, last = -1;
    for (int x = 0; x < image.Width; ++x)
        if (image.Rgba[static_cast<size_t>((row * image.Width + x) * 4 + 3)] > 128) {
            if (first < 0) first = x;
            last = x;
        }
    // A distance, not a pixel count: columns 10 to 20 give 10, and a single pixel gives 0 like an
    // empty row.
    return first < 0 ? 0 : last - first;
}

TEST(HandIconTest, HandsShowTheirFingersWithAWhiteFillAndADarkRim) {
    const int size = 128, row = size * 3 / 10; // above the palm
    const Image one = PaintHandIcon(HandPose::OneFinger, 0, size);
    const Image open = PaintHandIcon(HandPose::Pinch, 1, size);
    const Image drag = PaintHandIcon(HandPose::TwoFingerDrag, 0, size);
    EXPECT_EQ(FingersAcross(one, row), 1);
    EXPECT_EQ(FingersAcross(open, row), 2);
    EXPECT_GE(FingersAcross(drag, row), 2);
    // The pinch opens frame by frame.
    int previous = -1;
    for (int i = 0; i < vantor::data::HandPinchFrames; ++i) {
        // Dividing by the count less one makes the last frame reach exactly 1.
        const Image frame = PaintHandIcon(HandPose::Pinch, double(i) / (vantor::data::HandPinchFrames - 1), size);
        int span = 0; // the widest row of the fingers, above the palm
        for (int y = 0; y < size / 2; ++y) span = std::max(span, SpanAcross(frame, y));
        EXPECT_GT(span, previous) << "frame " << i;
        previous = span;
    }
    // White inside, dark at the edge: along the middle row of the palm, from the left.
    const int palmRow = size * 72 / 100;
    bool sawRim = false, sawFill = false;
    for (int x = 0; x < size; ++x) {
        const uint8_t* p = &one.Rgba[static_cast<size_t>((palmRow * size + x) * 4)];
        // Skips the background and soft edge pixels, whose colour says little about rim or fill.
        if (p[3] < 200) continue;
        if (!sawFill && p[0] < 60) sawRim = true;
        // White counts only once a dark pixel has been met, which enforces the order rim, then
        // fill.
        if (p[0] > 245 && p[1] > 245 && p[2] > 245) sawFill = sawRim;
    }
    EXPECT_TRUE(sawRim && sawFill);
    // Every frame named in the atlas.
    std::set<std::string> names;
    for (const auto& [name, image] : PaintHandIcons(64)) names.insert(name);
    for (const char* name : {vantor::data::HandOneFinger, vantor::data::HandZoomIn, vantor::data::HandZoomOut,
                             vantor::data::HandTwoFingerDrag, vantor::data::MouseWithWheel})
        EXPECT_TRUE(names.count(name)) << name;
    // The set drops repeats, so the sum holds only if each pinch frame has its own name.
    EXPECT_EQ(names.size(), 5u + vantor::data::HandPinchFrames);
}

} // namespace
} // namespace vantor::content

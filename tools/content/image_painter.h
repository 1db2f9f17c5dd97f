#pragma once
// Procedural pictures of the generator: pack icons, cluster pictures, their atlases and the
// contact sheet of boards, written as PNG.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "game/data/tutorial_hands.h"
#include "tools/content/tiling.h"

namespace vantor::content {

struct Image {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba; // row-major from the top row, 4 bytes per pixel

    Image(int width, int height) : Width(width), Height(height), Rgba(static_cast<size_t>(width * height * 4), 0) {}
    void Blend(int x, int y, engine::Color c, float coverage);
    void Fill(engine::Color c);
};

// PNG bytes of the image (8-bit RGBA, zlib-compressed).
std::vector<uint8_t> EncodePng(const Image& image);

// A white icon on transparent ground (tinted by the game), different for every index.
Image PaintPackIcon(int index, int size);
// The tutorial's hands, white with a dark rim (drawn untinted): one finger for taps and drags,
// thumb and finger for pinches (`spread` 0 closed to 1 open), two fingers for panning.
enum class HandPose { OneFinger, Pinch, TwoFingerDrag };
Image PaintHandIcon(HandPose pose, double spread, int size);
// Every hand of the tutorial atlas under its frame name (game/data/tutorial_hands.h).
std::vector<std::pair<std::string, Image>> PaintHandIcons(int size);

// The default icon for packs whose icon is missing.
Image PaintDefaultIcon(int size);
// A round picture for a cluster, white on transparent.
Image PaintClusterPicture(int index, int size);

// Square pictures packed into one sheet with their frame list {"frames":[{"name","x","y","w","h"}]}
// (pixel rectangles, origin at the top-left corner).
struct Atlas {
    Image Sheet{0, 0};
    std::string FrameList;
};
Atlas PackAtlas(const std::vector<std::pair<std::string, Image>>& pictures);

// Draws a board's tiles with their colours into a cell of the image, locked tiles with a dot.
void PaintBoard(Image& image, int x0, int y0, int width, int height, const Tiling& tiling,
                const std::vector<engine::Color>& tileColours);

} // namespace vantor::content

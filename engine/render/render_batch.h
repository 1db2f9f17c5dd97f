#pragma once
// Triangles waiting to be drawn, in target pixels (SDL's y-down space), grouped by texture.
// The buffers are kept between frames so the draw path does not allocate once warmed up.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture;

// Folds `size` bytes into a running 64-bit digest, eight at a time.
uint64_t MixDigest(uint64_t digest, const void* data, size_t size);

// 0..1 float channel to a byte, rounded so that n/255 comes back as n.
inline uint8_t ColorByte(float v) { return uint8_t(Mathf::Clamp01(v) * 255.0f + 0.5f); }

struct BatchVertex {
    float x, y;          // target pixels, y down
    uint8_t r, g, b, a;
    float u, v;
};

struct RenderBatch {
    struct Run {
        Texture* texture; // nullptr: vertex colours only
        int firstIndex;
        int indexCount;
        Rect clip;        // target pixels, y down; width < 0 means no clip
    };
    std::vector<BatchVertex> vertices;
    std::vector<int> indices;
    std::vector<Run> runs;
    Rect clip{0, 0, -1, -1};
    int targetWidth = 0, targetHeight = 0;
    // Added to the soft shapes' vertices: the software rasteriser truncates positions to whole pixels,
    // which would shift a one-pixel soft edge by up to a pixel; half a pixel makes it round instead.
    float softShapeBias = 0;
    uint64_t pass = 0; // counts scene submissions: what was submitted in the latest one is what shows
    // When set, Flush folds everything it would draw into this value (to tell an unchanged frame).
    uint64_t* digest = nullptr;

    void Clear();
    // Whether a box in target pixels misses the clip (or, without one, the target): what lies
    // wholly off screen is left out of the frame.
    bool Misses(float minX, float minY, float maxX, float maxY) const
    {
        if (clip.width < 0 && (targetWidth <= 0 || targetHeight <= 0)) return false;
        const Rect r = clip.width >= 0 ? clip : Rect(0, 0, float(targetWidth), float(targetHeight));
        return maxX < r.x || maxY < r.y || minX > r.x + r.width || minY > r.y + r.height;
    }
    // Starts (or continues) the run for this texture and returns the index of the next vertex.
    int Begin(Texture* texture);
    void AddVertex(float x, float y, Color c, float u = 0, float v = 0)
    {
        vertices.push_back({x, y, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a), u, v});
    }
    // Colour already in bytes (renderers convert a constant colour once).
    void AddVertex(float x, float y, const uint8_t rgba[4], float u = 0, float v = 0)
    {
        vertices.push_back({x, y, rgba[0], rgba[1], rgba[2], rgba[3], u, v});
    }
    void AddTriangle(int a, int b, int c)
    {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
        runs.back().indexCount += 3;
    }
    // Whether an opaque, untextured, unclipped rectangle in the batch covers the whole target: then
    // nothing drawn before the batch can be seen.
    bool CoversTarget() const;
    // Sends every run to SDL_RenderGeometry and empties the batch.
    void Flush(SDL_Renderer* renderer);
};


} // namespace engine

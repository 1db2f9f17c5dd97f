#pragma once
// Triangles waiting to be drawn, in target pixels (SDL's y-down space), grouped by texture.
// The buffers are kept between frames so the draw path does not allocate once warmed up.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture;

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

    void Clear();
    // Starts (or continues) the run for this texture and returns the index of the next vertex.
    int Begin(Texture* texture);
    void AddVertex(float x, float y, Color c, float u = 0, float v = 0);
    void AddTriangle(int a, int b, int c);
    // Sends every run to SDL_RenderGeometry and empties the batch.
    void Flush(SDL_Renderer* renderer);
};

// 0..1 float channel to a byte, rounded so that n/255 comes back as n.
inline uint8_t ColorByte(float v) { return uint8_t(Mathf::Clamp01(v) * 255.0f + 0.5f); }

} // namespace engine

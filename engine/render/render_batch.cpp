/*
 * Collects triangles into runs that share a texture and a clip, then hands each run to SDL in the
 * order it was begun. Begin has to come before AddTriangle, which adds to the last run. Flush
 * first folds the batch into the digest if one is set, then draws if there is a renderer, and
 * empties the batch in either case, so CoversTarget has to be asked before it.
 */
#include "engine/render/render_batch.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/texture.h"

namespace engine {

// Flush passes the vertex array to SDL by a pointer cast, so size and field positions have to
// agree.
static_assert(sizeof(BatchVertex) == sizeof(SDL_Vertex), "BatchVertex must match SDL_Vertex");
static_assert(offsetof(BatchVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(BatchVertex, u) == offsetof(SDL_Vertex, tex_coord));

uint64_t MixDigest(uint64_t h, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    auto mix = [&h](uint64_t w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        // A multiplication carries changes only towards the high bits; the shift brings them back
        // down.
        h ^= h >> 29;
    };
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        mix(w);
    }
    // Starting from the size lets trailing zero bytes count: one zero byte and two give different
    // last words. For 11 bytes, one full word is mixed, then the last three bytes behind the 11.
    uint64_t tail = size;
    for (; i < size; ++i) tail = (tail << 8) | bytes[i];
    mix(tail);
    return h;
}

// The clip goes back to none as well, so it has to be set again after each Flush; target size,
// bias and digest pointer stay.
void RenderBatch::Clear()
{
    vertices.clear();
    indices.clear();
    runs.clear();
    clip = {0, 0, -1, -1};
}

int RenderBatch::Begin(Texture* texture)
{
    // Only the last run is continued, since joining an earlier one would change the drawing order.
    // The clip is copied here, so a new clip needs another Begin to take effect.
    if (runs.empty() || runs.back().texture != texture || !(runs.back().clip == clip))
        runs.push_back({texture, int(indices.size()), 0, clip});
    return int(vertices.size());
}

bool RenderBatch::CoversTarget() const
{
    if (targetWidth <= 0 || targetHeight <= 0) return false;
    const float w = float(targetWidth), h = float(targetHeight);
    for (const Run& run : runs) {
        if (run.texture) continue;
        // A clip that contains the whole target cuts nothing away and is accepted.
        if (run.clip.width >= 0 && (run.clip.x > 0 || run.clip.y > 0 || run.clip.x + run.clip.width < w ||
                                    run.clip.y + run.clip.height < h))
            continue;
        // Two triangles in a row that make one rectangle: four corners, the shared edge a diagonal.
        for (int i = run.firstIndex; i + 6 <= run.firstIndex + run.indexCount; i += 3) {
            // Indices 0 1 2, 0 2 3 give corners 0, 1, 2, 3 and the shared pair 0, 2. Stepping by
            // one triangle finds a pair that starts anywhere in the run.
            const int* t = indices.data() + i;
            int corners[4], n = 0, shared = 0, sharedPair[2] = {0, 0};
            bool opaque = true;
            for (int k = 0; k < 6 && opaque; ++k) {
                bool seen = false;
                for (int j = 0; j < n; ++j) seen = seen || corners[j] == t[k];
                if (seen && k >= 3) {
                    if (shared < 2) sharedPair[shared] = t[k];
                    ++shared;
                }
                if (seen) continue;
                if (n == 4) {
                    // Also serves to reject a fifth corner, which two triangles of one rectangle
                    // cannot have.
                    opaque = false;
                    break;
                }
                corners[n++] = t[k];
                opaque = vertices[size_t(t[k])].a == 255;
            }
            if (!opaque || n != 4 || shared != 2) continue;
            // The shared pair spans the box. If it were an upright or level side, the box would
            // have no width or height and fail the cover test.
            const BatchVertex &a = vertices[size_t(sharedPair[0])], &b = vertices[size_t(sharedPair[1])];
            const float minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
            const float minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
            if (minX > 0 || minY > 0 || maxX < w || maxY < h) continue;
            bool rectangle = true;
            for (int c : corners) {
                const BatchVertex& v = vertices[size_t(c)];
                rectangle = rectangle && (v.x == minX || v.x == maxX) && (v.y == minY || v.y == maxY);
            }
            if (rectangle) return true;
        }
    }
    return false;
}

void RenderBatch::Flush(SDL_Renderer* renderer)
{
    if (digest && !vertices.empty()) {
        // Positions count in 1/64 pixel: an easing that creeps by a millionth of a pixel per frame
        // changes nothing anyone can see, and must not keep the window drawing.
        uint64_t h = *digest;
        for (const BatchVertex& v : vertices) {
            // An x of 10.001 gives 640, the same as 10, while 10.01 gives 641. The 32-bit casts
            // keep a negative y from spilling into the half that holds x.
            const uint64_t position = (uint64_t(uint32_t(std::lround(v.x * 64.0f))) << 32) |
                                      uint32_t(std::lround(v.y * 64.0f));
            uint64_t rest[2];
            std::memcpy(&rest[0], &v.r, 4);
            std::memcpy(reinterpret_cast<char*>(&rest[0]) + 4, &v.u, 4);
            std::memcpy(&rest[1], &v.v, 4);
            // Only four bytes of the second word were filled; on a little-endian machine the mask
            // drops the unset half.
            const uint64_t words[3] = {position, rest[0], rest[1] & 0xFFFFFFFFull};
            h = MixDigest(h, words, sizeof words);
        }
        h = MixDigest(h, indices.data(), indices.size() * sizeof(int));
        for (const Run& run : runs) {
            const uint64_t serial = run.texture ? run.texture->Serial() : 0;
            h = MixDigest(h, &serial, sizeof serial);
            const int range[2] = {run.firstIndex, run.indexCount};
            h = MixDigest(h, range, sizeof range);
            h = MixDigest(h, &run.clip, sizeof run.clip);
        }
        *digest = h;
    }
    if (renderer && !vertices.empty()) {
        const auto* sdlVertices = reinterpret_cast<const SDL_Vertex*>(vertices.data());
        for (const Run& run : runs) {
            if (run.indexCount == 0) continue;
            if (run.clip.width >= 0) {
                SDL_Rect r{int(run.clip.x), int(run.clip.y), int(run.clip.width), int(run.clip.height)};
                SDL_RenderSetClipRect(renderer, &r);
            } else {
                // SDL keeps a clip until it is changed, so a run without one has to lift the
                // previous run's.
                SDL_RenderSetClipRect(renderer, nullptr);
            }
            SDL_Texture* tex = run.texture ? run.texture->Native(renderer) : nullptr;
            // Indices count from the start of the batch, so each run gets the whole vertex array
            // and only its own slice of indices.
            SDL_RenderGeometry(renderer, tex, sdlVertices, int(vertices.size()), indices.data() + run.firstIndex,
                               run.indexCount);
        }
        SDL_RenderSetClipRect(renderer, nullptr);
    }
    Clear();
}

} // namespace engine

#include "engine/render/render_batch.h"

#include <SDL2/SDL.h>

#include "engine/render/texture.h"

namespace engine {

static_assert(sizeof(BatchVertex) == sizeof(SDL_Vertex), "BatchVertex must match SDL_Vertex");
static_assert(offsetof(BatchVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(BatchVertex, u) == offsetof(SDL_Vertex, tex_coord));

void RenderBatch::Clear()
{
    vertices.clear();
    indices.clear();
    runs.clear();
    clip = {0, 0, -1, -1};
}

int RenderBatch::Begin(Texture* texture)
{
    if (runs.empty() || runs.back().texture != texture || !(runs.back().clip == clip))
        runs.push_back({texture, int(indices.size()), 0, clip});
    return int(vertices.size());
}

void RenderBatch::Flush(SDL_Renderer* renderer)
{
    if (renderer && !vertices.empty()) {
        const auto* sdlVertices = reinterpret_cast<const SDL_Vertex*>(vertices.data());
        for (const Run& run : runs) {
            if (run.indexCount == 0) continue;
            if (run.clip.width >= 0) {
                SDL_Rect r{int(run.clip.x), int(run.clip.y), int(run.clip.width), int(run.clip.height)};
                SDL_RenderSetClipRect(renderer, &r);
            } else {
                SDL_RenderSetClipRect(renderer, nullptr);
            }
            SDL_Texture* tex = run.texture ? run.texture->Native(renderer) : nullptr;
            SDL_RenderGeometry(renderer, tex, sdlVertices, int(vertices.size()), indices.data() + run.firstIndex,
                               run.indexCount);
        }
        SDL_RenderSetClipRect(renderer, nullptr);
    }
    Clear();
}

} // namespace engine

#include "engine/render/renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/draw_math.h"
#include "engine/render/render_batch.h"
#include "engine/render/renderer_component.h"
#include "engine/scene/node.h"

namespace engine {

namespace {
struct State {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Surface* surface = nullptr; // headless target
    int width = 540, height = 960;
    int generation = 0;
    std::vector<RendererComponent*> registry;
    uint64_t nextOrder = 0;
    struct Item {
        float depth;
        int sortingOrder;
        uint64_t order;
        RendererComponent* r;
    };
    std::vector<Item> items;      // reused every frame
    std::vector<Camera*> cameras; // reused every frame
    RenderBatch batch;
    ScreenLayerSource screenLayers = nullptr;
    // A window shows the last presented frame until told otherwise: an unchanged frame is not redrawn.
    uint64_t presentedDigest = 0;
    bool presentedValid = false;
    bool lastSame = false; // headless: the last frame drawn came out as the one before it
    uint64_t framesDrawn = 0, framesUnchanged = 0;
    // The last flush of the digest pass that covered the whole target: flushes before it are hidden.
    int coveringFlush = -1;
};
State& S()
{
    static State s;
    return s;
}

constexpr uint64_t DigestSeed = 0x51ED270B27A1F3C5ull;

// With a digest, everything the frame would put on screen is folded into it, and the flush that
// covers the whole target is noted. Drawing then skips the flushes before `hiddenBefore`.
void DrawScene(bool rasterise = true, uint64_t* digest = nullptr, int hiddenBefore = -1)
{
    State& s = S();
    // Without rasterising, the batches are built and dropped (Flush with no renderer only clears).
    SDL_Renderer* sdl = rasterise ? s.sdl : nullptr;
    s.batch.digest = digest;
    ++s.batch.pass;
    const int size[2] = {s.width, s.height};
    if (digest) {
        *digest = MixDigest(DigestSeed, size, sizeof size);
        s.coveringFlush = -1;
    }
    int flushes = 0;
    // A screen drawn over everything hides what moves behind it (the title under the options): it
    // neither keeps the window drawing nor costs rasterising.
    auto flush = [&](RenderBatch& batch) {
        const int index = flushes++;
        if (digest && batch.CoversTarget()) {
            *digest = MixDigest(DigestSeed, size, sizeof size);
            s.coveringFlush = index;
        }
        if (index < hiddenBefore) batch.Clear();
        else batch.Flush(sdl);
    };

    s.cameras.clear();
    for (Camera* c : Camera::AllCameras())
        if (c->IsActiveAndEnabled()) s.cameras.push_back(c);
    std::stable_sort(s.cameras.begin(), s.cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    auto areaOf = [&](const Camera& cam) {
        const Rect vp = cam.viewportRect;
        return SDL_Rect{int(vp.x * s.width), int(s.height - (vp.y + vp.height) * s.height), int(vp.width * s.width),
                        int(vp.height * s.height)};
    };
    // A first camera over the whole target clears it to its own background: a clear costs a GL
    // rasteriser far less than filling the same pixels again.
    const SDL_Rect firstArea = s.cameras.empty() ? SDL_Rect{} : areaOf(*s.cameras[0]);
    const bool firstCovers = !s.cameras.empty() && firstArea.x <= 0 && firstArea.y <= 0 &&
                             firstArea.x + firstArea.w >= s.width && firstArea.y + firstArea.h >= s.height;
    if (sdl) {
        const Color bg = firstCovers ? s.cameras[0]->backgroundColor : Color::black();
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, ColorByte(bg.r), ColorByte(bg.g), ColorByte(bg.b), ColorByte(bg.a));
        SDL_RenderClear(sdl);
    }
    RenderBatch& batch = s.batch;
    batch.targetWidth = s.width;
    batch.targetHeight = s.height;
    batch.softShapeBias = s.surface ? 0.5f : 0.0f;

    const std::vector<ScreenLayer*> canvases = s.screenLayers ? s.screenLayers() : std::vector<ScreenLayer*>();
    auto drawCanvases = [&](bool behind) {
        if (sdl) SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        for (ScreenLayer* canvas : canvases) {
            if ((canvas->ScreenSortingOrder() < 0) != behind) continue;
            batch.targetWidth = s.width;
            batch.targetHeight = s.height;
            canvas->SubmitScreen(batch);
            flush(batch);
        }
    };

    for (size_t ci = 0; ci < s.cameras.size(); ++ci) {
        Camera& cam = *s.cameras[ci];
        const SDL_Rect area = areaOf(cam);
        if (digest && (cam.clearToBackground || ci == 0)) {
            *digest = MixDigest(*digest, &area, sizeof area);
            *digest = MixDigest(*digest, &cam.backgroundColor, sizeof cam.backgroundColor);
        }
        if (sdl && (cam.clearToBackground || ci == 0) && !(ci == 0 && firstCovers)) {
            Color bg = cam.backgroundColor;
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl, ColorByte(bg.r), ColorByte(bg.g), ColorByte(bg.b), ColorByte(bg.a));
            SDL_RenderFillRect(sdl, &area);
        }
        if (sdl) SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        if (ci == 0) drawCanvases(true);
        TargetTransform view = TargetTransform::ForCamera(cam, s.width, s.height);
        s.items.clear();
        // Registered means enabled on an active node: OnDisable unregisters.
        for (RendererComponent* r : s.registry) {
            if (r->IsDestroyed() || !r->node()) continue;
            int layer = r->node()->layer;
            if (layer >= 0 && layer < 32 && !(cam.cullingMask & (1u << layer))) continue;
            float depth = r->SortDepth();
            if (!std::isfinite(depth)) continue; // a broken transform would also break the sort
            s.items.push_back({depth, r->sortingOrder, r->registrationOrder, r});
        }
        // Far to near: larger z first, so smaller z (nearer) is drawn last and ends on top.
        std::sort(s.items.begin(), s.items.end(), [](const State::Item& a, const State::Item& b) {
            if (a.depth != b.depth) return a.depth > b.depth;
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            return a.order < b.order;
        });
        batch.clip = {float(area.x), float(area.y), float(area.w), float(area.h)};
        for (const auto& item : s.items) item.r->Submit(batch, view);
        flush(batch);
    }

    if (s.cameras.empty()) drawCanvases(true);
    drawCanvases(false);
    s.batch.digest = nullptr;
}

bool CreateTargetRenderer(SDL_Renderer* r, const char* what)
{
    if (!r) {
        Log::Error(std::string("Renderer: cannot create the ") + what + " renderer: " + SDL_GetError());
        return false;
    }
    State& s = S();
    s.sdl = r;
    s.presentedValid = false;
    ++s.generation;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return true;
}
} // namespace

bool Renderer::InitHeadless(int width, int height)
{
    Shutdown();
    if (width <= 0 || height <= 0) {
        Log::Error("Renderer: headless size must be positive");
        return false;
    }
    State& s = S();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    s.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s.surface) {
        Log::Error(std::string("Renderer: cannot create the off-screen surface: ") + SDL_GetError());
        return false;
    }
    if (!CreateTargetRenderer(SDL_CreateSoftwareRenderer(s.surface), "software")) {
        SDL_FreeSurface(s.surface);
        s.surface = nullptr;
        return false;
    }
    s.width = width;
    s.height = height;
    return true;
}

bool Renderer::InitWindow(SDL_Window* window)
{
    Shutdown();
    if (!window) return false;
    State& s = S();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Without a GPU, Mesa's llvmpipe rasterises on one thread per core: for a frame this small,
    // waking them all costs more CPU than the drawing (a changing board frame took about 40 %
    // more with 15 than with 2). The player's own setting wins; GPU drivers ignore it.
    setenv("LP_NUM_THREADS", "2", 0);
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!CreateTargetRenderer(r, "window")) return false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0)
        Log::Info(std::string("Renderer: window drawn by SDL's ") + info.name + " renderer" +
                  ((info.flags & SDL_RENDERER_SOFTWARE) ? " (software)" : ""));
    s.window = window;
    RefreshSize();
    return true;
}

void Renderer::Shutdown()
{
    State& s = S();
    if (s.sdl) {
        SDL_DestroyRenderer(s.sdl);
        ++s.generation;
    }
    s.sdl = nullptr;
    if (s.surface) SDL_FreeSurface(s.surface);
    s.surface = nullptr;
    s.window = nullptr;
}

bool Renderer::IsReady() { return S().sdl != nullptr; }
bool Renderer::IsHeadless() { return S().surface != nullptr; }
int Renderer::ScreenWidth() { return S().width; }
int Renderer::ScreenHeight() { return S().height; }
int Renderer::Generation() { return S().generation; }
SDL_Renderer* Renderer::NativeRenderer() { return S().sdl; }

void Renderer::SetScreenSize(int width, int height)
{
    if (width > 0 && height > 0 && (width != S().width || height != S().height)) {
        Node::MarkChanged();
        S().width = width;
        S().height = height;
    }
}

void Renderer::RefreshSize()
{
    State& s = S();
    if (!s.sdl || !s.window) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(s.sdl, &w, &h) == 0) SetScreenSize(w, h);
}

bool Renderer::ResizeHeadless(int width, int height)
{
    if (!IsHeadless()) return false;
    if (width == S().width && height == S().height) return true;
    return InitHeadless(width, height);
}

void Renderer::SubmitFrameOnly() { DrawScene(false); }

bool Renderer::DrawFrame()
{
    State& s = S();
    if (!s.sdl) return false;
    uint64_t digest = DigestSeed;
    if (!s.window) {
        // Headless, a frame like the last one is left undrawn: the off-screen surface still holds its
        // picture for pixels and screenshots. While things move, each frame is drawn in one pass that
        // also takes its digest; only once a frame came out the same is the next one built first to see.
        if (s.presentedValid && s.lastSame) {
            DrawScene(false, &digest);
            if (digest == s.presentedDigest) {
                ++s.framesUnchanged;
                return false;
            }
        }
        DrawScene(true, &digest);
        SDL_RenderFlush(s.sdl);
        s.lastSame = s.presentedValid && digest == s.presentedDigest;
        s.presentedDigest = digest;
        s.presentedValid = true;
        ++s.framesDrawn;
        return true;
    }
    // Building the frame's geometry is cheap next to rasterising and presenting it: build it once
    // to see whether anything on screen changed, and leave the window alone when nothing did.
    DrawScene(false, &digest);
    if (s.presentedValid && digest == s.presentedDigest) {
        ++s.framesUnchanged;
        return false;
    }
    DrawScene(true, nullptr, s.coveringFlush);
    SDL_RenderPresent(s.sdl);
    s.presentedDigest = digest;
    s.presentedValid = true;
    ++s.framesDrawn;
    return true;
}

void Renderer::RedrawNextFrame() { S().presentedValid = false; }
uint64_t Renderer::FramesDrawn() { return S().framesDrawn; }
uint64_t Renderer::FramesUnchanged() { return S().framesUnchanged; }
uint64_t Renderer::ScenePass() { return S().batch.pass; }

bool Renderer::SaveScreenshot(const std::string& path)
{
    State& s = S();
    if (!s.sdl) {
        Log::Error("Renderer: no frame to save to \"" + path + "\"");
        return false;
    }
    SDL_Surface* shot = nullptr;
    if (s.surface) {
        SDL_RenderFlush(s.sdl);
        shot = s.surface;
    } else {
        // The back buffer is undefined after a present: draw the frame again and read it back.
        DrawScene();
        shot = SDL_CreateRGBSurfaceWithFormat(0, s.width, s.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (shot && SDL_RenderReadPixels(s.sdl, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
            SDL_FreeSurface(shot);
            shot = nullptr;
        }
    }
    // A .bmp path skips the PNG encoder, which costs more than the frame itself at large sizes.
    const bool bmp = path.size() > 4 && path.compare(path.size() - 4, 4, ".bmp") == 0;
    bool ok = shot && (bmp ? SDL_SaveBMP(shot, path.c_str()) : IMG_SavePNG(shot, path.c_str())) == 0;
    if (!ok) Log::Error("Renderer: cannot write screenshot \"" + path + "\": " + SDL_GetError());
    if (shot && shot != s.surface) SDL_FreeSurface(shot);
    return ok;
}

Color Renderer::ReadPixelTopDown(int x, int y)
{
    State& s = S();
    if (!s.sdl || x < 0 || y < 0 || x >= s.width || y >= s.height) return Color::clear();
    uint8_t px[4] = {0, 0, 0, 0};
    if (s.surface) {
        SDL_RenderFlush(s.sdl);
        const uint8_t* p = static_cast<const uint8_t*>(s.surface->pixels) + size_t(y) * s.surface->pitch + size_t(x) * 4;
        std::copy(p, p + 4, px);
    } else {
        SDL_Rect r{x, y, 1, 1};
        if (SDL_RenderReadPixels(s.sdl, &r, SDL_PIXELFORMAT_RGBA32, px, 4) != 0) return Color::clear();
    }
    return Color::FromBytes(px[0], px[1], px[2], px[3]);
}

Color Renderer::ReadPixel(int x, int y) { return ReadPixelTopDown(x, S().height - 1 - y); }

void Renderer::Register(RendererComponent* r)
{
    if (!r || r->registered) return;
    State& s = S();
    r->registered = true;
    Node::MarkChanged();
    r->registrationOrder = s.nextOrder++;
    r->registrySlot = s.registry.size();
    s.registry.push_back(r);
}

void Renderer::Unregister(RendererComponent* r)
{
    if (!r || !r->registered) return;
    Node::MarkChanged();
    // The list is unordered (drawing sorts): the last one fills the gap.
    auto& reg = S().registry;
    if (r->registrySlot >= reg.size() || reg[r->registrySlot] != r) {
        r->registered = false;
        return;
    }
    RendererComponent* last = reg.back();
    reg[r->registrySlot] = last;
    last->registrySlot = r->registrySlot;
    reg.pop_back();
    r->registered = false;
}

int Renderer::RegisteredCount() { return int(S().registry.size()); }

void Renderer::SetScreenLayerSource(ScreenLayerSource source) { S().screenLayers = source; }

} // namespace engine

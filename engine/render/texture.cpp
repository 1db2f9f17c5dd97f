/*
 * Loads or builds RGBA images in memory and uploads them to the renderer on demand. The loading
 * paths all end in a surface that the Texture owns and frees. The surface outlives any GPU copy,
 * so Native can rebuild that copy after the renderer's generation changes, and pixel reads never
 * need the GPU.
 */
#include "engine/render/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {
// Takes ownership of the loaded surface and frees it even when the conversion fails; null passes
// through so callers test once.
SDL_Surface* ToRgba(SDL_Surface* loaded)
{
    if (!loaded) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return s;
}
} // namespace

// The surface must not be null, as its size is read here; the texture owns it from now on.
Texture::Texture(SDL_Surface* s) : surface(s), w(s->w), h(s->h)
{
    static uint64_t made = 0;
    serial = ++made;
}

Texture::~Texture()
{
    // Destroying a renderer frees its textures, so a copy from an older generation must not be
    // destroyed again.
    if (native && nativeGeneration == Renderer::Generation()) SDL_DestroyTexture(native);
    if (surface) SDL_FreeSurface(surface);
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& path)
{
    SDL_Surface* s = ToRgba(IMG_Load(path.c_str()));
    if (!s) {
        Log::Error("Texture: cannot read image \"" + path + "\": " + IMG_GetError());
        return nullptr;
    }
    auto t = std::shared_ptr<Texture>(new Texture(s));
    t->name = path;
    return t;
}

std::shared_ptr<Texture> Texture::FromPngBytes(const void* data, size_t size)
{
    if (!data || size == 0) {
        Log::Error("Texture: no image bytes");
        return nullptr;
    }
    // SDL takes the length as an int, so a larger size would not survive the cast below.
    if (size > size_t(INT32_MAX)) {
        Log::Error("Texture: image bytes too large");
        return nullptr;
    }
    // The header's size is checked before decoding: a huge image would take its whole size in memory.
    if (size >= 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        const auto* b = static_cast<const uint8_t*>(data);
        // PNG stores numbers high byte first, with width at byte 16 and height at 20; bytes 0, 0,
        // 16, 0 give 4096, which still passes.
        auto be32 = [b](size_t at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]; };
        const uint32_t w = be32(16), h = be32(20);
        if (w > uint32_t(MaxSide) || h > uint32_t(MaxSide)) {
            Log::Error("Texture: the image is " + std::to_string(w) + " x " + std::to_string(h) + ", larger than the limit of " +
                       std::to_string(MaxSide) + " x " + std::to_string(MaxSide));
            return nullptr;
        }
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    SDL_Surface* s = nullptr;
    // Only PNG: the other decoders SDL_image offers are needless attack surface for asset bytes.
    if (rw && IMG_isPNG(rw)) s = ToRgba(IMG_LoadPNG_RW(rw));
    // The PNG loader leaves the stream open, so it is closed here whether or not decoding worked.
    if (rw) SDL_RWclose(rw);
    if (!s) {
        Log::Error(std::string("Texture: cannot decode image bytes: ") + IMG_GetError());
        return nullptr;
    }
    return std::shared_ptr<Texture>(new Texture(s));
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const std::vector<uint8_t>& rgba)
{
    // Widening before multiplying keeps large sizes from overflowing int; a longer buffer is
    // accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        Log::Error("Texture: pixel buffer does not match " + std::to_string(width) + " x " + std::to_string(height));
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Error(std::string("Texture: cannot create surface: ") + SDL_GetError());
        return nullptr;
    }
    // Copied row by row because the surface's pitch may exceed width * 4.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch, rgba.data() + size_t(y) * width * 4,
                    size_t(width) * 4);
    return std::shared_ptr<Texture>(new Texture(s));
}

const uint8_t* Texture::Pixels() const { return surface ? static_cast<const uint8_t*>(surface->pixels) : nullptr; }

uint32_t Texture::GetPixelRGBA(int x, int y) const
{
    if (!surface || x < 0 || y < 0 || x >= w || y >= h) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * surface->pitch + size_t(x) * 4;
    // Red ends up in the top byte: 255, 128, 0, 255 packs to 0xFF8000FF.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

SDL_Texture* Texture::Native(SDL_Renderer* renderer)
{
    if (!renderer || !surface) return nullptr;
    if (native && nativeGeneration == Renderer::Generation()) return native;
    // A texture of an older renderer died with it.
    native = SDL_CreateTextureFromSurface(renderer, surface);
    // Recorded even if the upload failed; native is null then, so the next call tries again.
    nativeGeneration = Renderer::Generation();
    if (!native) {
        Log::Error(std::string("Texture: cannot upload \"") + name + "\": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
    return native;
}

} // namespace engine

#pragma once
// An RGBA image kept in memory; uploaded to the active SDL renderer when first drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

class Texture {
public:
    // nullptr (and one logged line) when the file or bytes are not a readable image.
    static std::shared_ptr<Texture> FromFile(const std::string& path);
    // Images larger than MaxSide on either side are refused before decoding.
    static constexpr int MaxSide = 4096;
    static std::shared_ptr<Texture> FromPngBytes(const void* data, size_t size);
    // `rgba` holds width*height*4 bytes, rows top to bottom (procedural art).
    static std::shared_ptr<Texture> FromPixels(int width, int height, const std::vector<uint8_t>& rgba);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return w; }
    int height() const { return h; }
    // Pixel colour at (x, y) with y from the top row, 0..255 per channel packed RGBA; 0 outside.
    uint32_t GetPixelRGBA(int x, int y) const;
    std::string name;

    // The GPU copy for `renderer` (made on first use, remade when the renderer changes).
    SDL_Texture* Native(SDL_Renderer* renderer);
    // Raw RGBA bytes, rows top to bottom (pitch = width * 4).
    const uint8_t* Pixels() const;
    // Never repeats in a run, unlike the address of a texture freed and made again (label text).
    uint64_t Serial() const { return serial; }

private:
    explicit Texture(SDL_Surface* s);
    SDL_Surface* surface = nullptr; // ABGR8888 (bytes R, G, B, A)
    SDL_Texture* native = nullptr;
    int nativeGeneration = -1; // renderer generation the GPU copy belongs to
    int w = 0, h = 0;
    uint64_t serial;
};

} // namespace engine

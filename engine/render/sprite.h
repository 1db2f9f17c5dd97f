#pragma once
// A region of a texture with a pivot, and named collections of them (atlases).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ordered_map.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite {
public:
    std::shared_ptr<Texture> texture;
    std::string name;
    Rect rect;                      // pixels in the texture, y measured from the top row
    Vector2 pivot{0.5f, 0.5f};      // fraction of the rect, (0, 0) bottom-left
    float pixelsPerUnit = 100;

    // Whole texture, centred pivot.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100);
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit = 100);
    // Size in world units (rect / pixelsPerUnit).
    Vector2 worldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
};

class SpriteAtlas {
public:
    // `frameJson` is {"frames":[{"name","x","y","w","h"}, ...]}; frames outside the texture or
    // malformed entries are logged and skipped. nullptr when the texture is missing or the JSON unreadable.
    static std::shared_ptr<SpriteAtlas> Load(std::shared_ptr<Texture> texture, const std::string& frameJson,
                                             float pixelsPerUnit = 100);
    static std::shared_ptr<SpriteAtlas> LoadFiles(const std::string& pngPath, const std::string& jsonPath,
                                                  float pixelsPerUnit = 100);

    std::string name;
    // nullptr for an unknown name.
    std::shared_ptr<Sprite> GetSprite(const std::string& spriteName) const;
    int spriteCount() const { return int(sprites.size()); }
    // Sprites in frame-list order.
    std::vector<std::shared_ptr<Sprite>> GetSprites() const;
    void Add(std::shared_ptr<Sprite> sprite);

private:
    OrderedMap<std::string, std::shared_ptr<Sprite>> sprites;
};

} // namespace engine

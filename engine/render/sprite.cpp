/*
 * Wraps regions of a texture as sprites and builds a name-to-sprite atlas from a JSON frame list.
 * LoadFiles reads the list and the image and hands both to Load, which checks each frame, turns it
 * into a sprite through Sprite::Create and stores it with Add. Sprites of one atlas share
 * ownership of a single texture. A bad document yields no atlas, while a bad frame is only logged
 * and skipped.
 */
#include "engine/render/sprite.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/json_depth.h"
#include "engine/core/log.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit)
{
    // The size is read here because the next statement moves the texture away.
    Rect r = texture ? Rect(0, 0, float(texture->width()), float(texture->height())) : Rect();
    return Create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
{
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    // Zero, negative and NaN all fail this test and fall back to 100.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return s;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Load(std::shared_ptr<Texture> texture, const std::string& frameJson,
                                               float pixelsPerUnit)
{
    if (!texture) {
        Log::Error("SpriteAtlas: no texture");
        return nullptr;
    }
    const bool tooDeep = JsonNestingDepth(frameJson) > MaxJsonDepth;
    // Parsing without exceptions gives a discarded value on bad syntax; text nested too deep is
    // not parsed and becomes null, so both end in the error below.
    nlohmann::json doc = tooDeep ? nlohmann::json(nullptr) : nlohmann::json::parse(frameJson, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("frames") || !doc["frames"].is_array()) {
        Log::Error("SpriteAtlas: frame list is not {\"frames\":[...]}");
        return nullptr;
    }
    auto atlas = std::make_shared<SpriteAtlas>();
    for (const auto& f : doc["frames"]) {
        // Type checks come before the get calls, which would throw on a mismatch.
        auto num = [&](const char* k) { return f.is_object() && f.contains(k) && f[k].is_number(); };
        if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !num("x") || !num("y") || !num("w") ||
            !num("h")) {
            Log::Warning("SpriteAtlas: skipping a malformed frame");
            continue;
        }
        std::string name = f["name"].get<std::string>();
        float x = f["x"].get<float>(), y = f["y"].get<float>(), w = f["w"].get<float>(), h = f["h"].get<float>();
        // Touching the edge is allowed: in a texture 64 wide, x 56 with w 8 passes, x 60 with w 8
        // does not.
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > texture->width() || y + h > texture->height()) {
            Log::Warning("SpriteAtlas: frame \"" + name + "\" lies outside the texture; skipped");
            continue;
        }
        auto s = Sprite::Create(texture, Rect(x, y, w, h), {0.5f, 0.5f}, pixelsPerUnit);
        // The name must be set before Add, which uses it as the key.
        s->name = name;
        atlas->Add(s);
    }
    return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFiles(const std::string& pngPath, const std::string& jsonPath,
                                                    float pixelsPerUnit)
{
    std::ifstream in(jsonPath, std::ios::binary);
    if (!in) {
        Log::Error("SpriteAtlas: cannot read \"" + jsonPath + "\"");
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Load(Texture::FromFile(pngPath), ss.str(), pixelsPerUnit);
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& spriteName) const
{
    auto it = sprites.find(spriteName);
    return it == sprites.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Sprite>> SpriteAtlas::GetSprites() const
{
    std::vector<std::shared_ptr<Sprite>> out;
    for (auto& [k, v] : sprites) out.push_back(v);
    return out;
}

void SpriteAtlas::Add(std::shared_ptr<Sprite> sprite)
{
    // A repeated name replaces the earlier sprite.
    if (sprite) sprites[sprite->name] = sprite;
}

} // namespace engine

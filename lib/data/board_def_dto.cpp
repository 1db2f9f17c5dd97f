#include "lib/data/board_def_dto.h"

namespace spectrel::data {
namespace {

float At(const std::vector<float>& v, size_t i, float fallback = 0) { return i < v.size() ? v[i] : fallback; }

std::vector<float> Arr(engine::Vector3 v) { return {v.x, v.y, v.z}; }
std::vector<float> Arr(engine::Vector2 v) { return {v.x, v.y}; }
std::vector<float> Arr(engine::Color c) { return {c.r, c.g, c.b, c.a}; }
std::vector<float> Arr(engine::Rect r) { return {r.x, r.y, r.width, r.height}; }

engine::Vector3 Vec3(const std::vector<float>& v) { return {At(v, 0), At(v, 1), At(v, 2)}; }
engine::Vector2 Vec2(const std::vector<float>& v) { return {At(v, 0), At(v, 1)}; }
engine::Color Col(const std::vector<float>& v) { return {At(v, 0), At(v, 1), At(v, 2), At(v, 3, 1)}; }
engine::Rect Rct(const std::vector<float>& v) { return {At(v, 0), At(v, 1), At(v, 2), At(v, 3)}; }

} // namespace

BoardDefDto ToDto(const BoardDef& def)
{
    BoardDefDto dto;
    dto.Name = def.Name;
    dto.Position = Arr(def.Position);
    for (const ShapeDef& s : def.Shapes) {
        ShapeDefDto sd;
        sd.Type = s.Type;
        sd.Offset = Arr(s.Offset);
        for (engine::Vector2 p : s.Vertices) sd.Vertices.push_back(Arr(p));
        sd.RotationaSymmetry = s.RotationaSymmetry;
        dto.Shapes.push_back(std::move(sd));
    }
    for (const TileDef& t : def.Tiles) dto.Tiles.push_back({t.Shape, Arr(t.Pos), t.Rot, t.Locked});
    dto.BoundsCenter = Arr(def.Bounds.center);
    dto.BoundsSize = Arr(def.Bounds.size());
    dto.IsSecret = def.IsSecret;
    if (def.Palette)
        dto.Palette = PaletteDto{Arr(def.Palette->Color1), Arr(def.Palette->Color2), Arr(def.Palette->Color3),
                                 Arr(def.Palette->Color4)};
    dto.ColorRect = Arr(def.ColorRect);
    dto.VoronoiNoise = def.VoronoiNoise;
    dto.Tags = def.Tags;
    return dto;
}

BoardDef FromDto(const BoardDefDto& dto)
{
    BoardDef def;
    def.Name = dto.Name;
    def.Position = Vec3(dto.Position);
    for (const ShapeDefDto& sd : dto.Shapes) {
        ShapeDef s;
        s.Type = sd.Type;
        s.Offset = Vec3(sd.Offset);
        for (const auto& p : sd.Vertices) s.Vertices.push_back(Vec2(p));
        s.RotationaSymmetry = sd.RotationaSymmetry;
        def.Shapes.push_back(std::move(s));
    }
    for (const TileDefDto& t : dto.Tiles) def.Tiles.push_back({t.Shape, Vec2(t.Pos), t.Rot, t.Locked});
    def.Bounds = engine::Bounds(Vec3(dto.BoundsCenter), Vec3(dto.BoundsSize));
    def.IsSecret = dto.IsSecret;
    if (dto.Palette)
        def.Palette = data::Palette{Col(dto.Palette->Color1), Col(dto.Palette->Color2), Col(dto.Palette->Color3),
                                    Col(dto.Palette->Color4)};
    def.ColorRect = Rct(dto.ColorRect);
    def.VoronoiNoise = dto.VoronoiNoise;
    def.Tags = dto.Tags;
    return def;
}

} // namespace spectrel::data

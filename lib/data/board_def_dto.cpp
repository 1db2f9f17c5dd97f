/*
 * Converts board definitions to and from records of plain float arrays, with one field list per
 * record serving both directions. ToDto and FromDto call Convert, which picks a visitor for a
 * record and passes it to VisitFields; the visitor calls Convert again on each pair of members, so
 * the recursion runs down through lists, optionals and nested records to single values. No state
 * is kept and no data is checked, so short arrays are filled in silently. A new member travels
 * both ways once it is added to its list.
 */
#include "lib/data/board_def_dto.h"

#include <concepts>
#include <type_traits>

namespace spectrel::data {
namespace {

float At(const std::vector<float>& v, size_t i, float fallback = 0) { return i < v.size() ? v[i] : fallback; }

std::vector<float> Arr(engine::Vector3 v) { return {v.x, v.y, v.z}; }
std::vector<float> Arr(engine::Vector2 v) { return {v.x, v.y}; }
std::vector<float> Arr(engine::Color c) { return {c.r, c.g, c.b, c.a}; }
std::vector<float> Arr(engine::Rect r) { return {r.x, r.y, r.width, r.height}; }

engine::Vector3 Vec3(const std::vector<float>& v) { return {At(v, 0), At(v, 1), At(v, 2)}; }
engine::Vector2 Vec2(const std::vector<float>& v) { return {At(v, 0), At(v, 1)}; }
// A colour of three numbers is opaque: {0.2, 0.4, 0.6} gets alpha 1, and an empty array becomes 0,
// 0, 0, 1.
engine::Color Col(const std::vector<float>& v) { return {At(v, 0), At(v, 1), At(v, 2), At(v, 3, 1)}; }
engine::Rect Rct(const std::vector<float>& v) { return {At(v, 0), At(v, 1), At(v, 2), At(v, 3)}; }

// Each member beside its plain-array form, in one list per record that both directions walk.
template <class T, class Record>
concept RecordIs = std::same_as<std::remove_const_t<T>, Record>;

// RecordIs ignores const, so one list accepts a const definition with a writable record or the
// reverse. The definition always comes before the array record, and Convert relies on that order
// to find its direction.
template <class V, RecordIs<ShapeDef> S, RecordIs<ShapeDefDto> D>
void VisitFields(V& v, S& s, D& d)
{
    v(s.Type, d.Type);
    v(s.Offset, d.Offset);
    v(s.Vertices, d.Vertices);
    v(s.RotationaSymmetry, d.RotationaSymmetry);
}

template <class V, RecordIs<TileDef> T, RecordIs<TileDefDto> D>
void VisitFields(V& v, T& t, D& d)
{
    v(t.Shape, d.Shape);
    v(t.Pos, d.Pos);
    v(t.Rot, d.Rot);
    v(t.Locked, d.Locked);
}

template <class V, RecordIs<Palette> P, RecordIs<PaletteDto> D>
void VisitFields(V& v, P& p, D& d)
{
    v(p.Color1, d.Color1);
    v(p.Color2, d.Color2);
    v(p.Color3, d.Color3);
    v(p.Color4, d.Color4);
}

// The asset's own name (`name`) is not carried.
template <class V, RecordIs<BoardDef> B, RecordIs<BoardDefDto> D>
void VisitFields(V& v, B& b, D& d)
{
    v(b.Name, d.Name);
    v(b.Position, d.Position);
    v(b.Shapes, d.Shapes);
    v(b.Tiles, d.Tiles);
    // One member maps to two arrays, which the pairwise call cannot express, so each visitor
    // supplies its own Bounds.
    v.Bounds(b.Bounds, d.BoundsCenter, d.BoundsSize);
    v(b.IsSecret, d.IsSecret);
    v(b.Palette, d.Palette);
    v(b.ColorRect, d.ColorRect);
    v(b.VoronoiNoise, d.VoronoiNoise);
    v(b.Tags, d.Tags);
}

// Value conversions either way: out, in.
template <class T>
void Convert(T& out, const T& in)
{
    out = in;
}
template <class V>
    requires requires(V v) { Arr(v); }
void Convert(std::vector<float>& out, const V& in)
{
    out = Arr(in);
}
void Convert(engine::Vector3& out, const std::vector<float>& in) { out = Vec3(in); }
void Convert(engine::Vector2& out, const std::vector<float>& in) { out = Vec2(in); }
void Convert(engine::Color& out, const std::vector<float>& in) { out = Col(in); }
void Convert(engine::Rect& out, const std::vector<float>& in) { out = Rct(in); }
// Declared ahead of the visitors because they and these templates call each other, and overloads
// in an unnamed namespace must be visible before the call.
template <class A, class B>
    requires(!std::same_as<A, B>)
void Convert(std::vector<A>& out, const std::vector<B>& in);
template <class A, class B>
    requires(!std::same_as<A, B>)
void Convert(std::optional<A>& out, const std::optional<B>& in);
// Float arrays are excluded as a target, which leaves them to the Arr conversion.
template <class A, class B>
    requires(!std::same_as<A, B> && !std::same_as<A, std::vector<float>>)
void Convert(A& out, const B& in);

struct ToDtoVisitor {
    template <class Def, class Dto>
    void operator()(const Def& def, Dto& dto) { Convert(dto, def); }
    void Bounds(const engine::Bounds& bounds, std::vector<float>& center, std::vector<float>& size)
    {
        center = Arr(bounds.center);
        size = Arr(bounds.size()); // full size, not extents
    }
};

struct FromDtoVisitor {
    template <class Def, class Dto>
    void operator()(Def& def, const Dto& dto) { Convert(def, dto); }
    void Bounds(engine::Bounds& bounds, const std::vector<float>& center, const std::vector<float>& size)
    {
        bounds = engine::Bounds(Vec3(center), Vec3(size));
    }
};

template <class A, class B>
    requires(!std::same_as<A, B>)
void Convert(std::vector<A>& out, const std::vector<B>& in)
{
    // Old content is dropped first, so the result matches the input in length and order: vertices
    // (0,0), (1,0) become {{0,0}, {1,0}}.
    out.clear();
    for (const B& item : in) Convert(out.emplace_back(), item);
}

template <class A, class B>
    requires(!std::same_as<A, B>)
void Convert(std::optional<A>& out, const std::optional<B>& in)
{
    // An absent value stays absent; it must not turn into a default palette.
    out.reset();
    if (in) Convert(out.emplace(), *in);
}

// Records: a definition into its plain form, or back.
template <class A, class B>
    requires(!std::same_as<A, B> && !std::same_as<A, std::vector<float>>)
void Convert(A& out, const B& in)
{
    // The direction is settled at compile time: if VisitFields accepts the input in the
    // definition's place, this is a write to arrays; otherwise the output is the definition and
    // takes the first place.
    if constexpr (requires(ToDtoVisitor v) { VisitFields(v, in, out); }) {
        ToDtoVisitor v;
        VisitFields(v, in, out);
    } else {
        FromDtoVisitor v;
        VisitFields(v, out, in);
    }
}

} // namespace

BoardDefDto ToDto(const BoardDef& def)
{
    BoardDefDto dto;
    Convert(dto, def);
    return dto;
}

BoardDef FromDto(const BoardDefDto& dto)
{
    BoardDef def;
    Convert(def, dto);
    return def;
}

} // namespace spectrel::data

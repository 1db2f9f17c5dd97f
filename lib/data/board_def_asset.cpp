/*
 * Turns board definitions into JSON text and back, and refuses input that could not be built.
 * Reading goes from text to a JSON tree, then to plain DTO records, then to a BoardDef, which must
 * pass validation before a caller sees it; writing runs the same way in reverse but does not
 * validate. One set of member lists drives both directions, so the key names and their order are
 * stated once. Inside the reader a bad value is thrown as BadAsset with its place in the document,
 * and the public reading functions turn that into one log line and an empty result.
 */
#include "lib/data/board_def_asset.h"

#include <cmath>
#include <concepts>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/file_io.h"
#include "engine/core/json_depth.h"
#include "engine/core/log.h"
#include "lib/data/board_def_dto.h"

namespace spectrel::data {

using Json = nlohmann::ordered_json;

namespace {

// Thrown while reading; the message is the reason shown in the log.
struct BadAsset : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The range is tested on the double, before narrowing, because converting a double beyond float's
// range is undefined. 1e39 is a good double but exceeds float's maximum of about 3.4e38, so it is
// refused; 0.1 passes and is rounded to the nearest float.
float ReadFloat(const Json& j, const std::string& what)
{
    if (!j.is_number()) throw BadAsset(what + " is not a number");
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        throw BadAsset(what + " is not a finite number");
    return float(d);
}

std::vector<float> ReadFloats(const Json& j, const std::string& what, size_t minCount, size_t maxCount)
{
    if (!j.is_array()) throw BadAsset(what + " is not an array");
    // The length is settled before any element is read, so a wrong count is reported ahead of a
    // wrong element. With limits 2 and 3, four numbers give "needs 2 to 3 numbers, has 4"; with
    // equal limits only the one count is named.
    if (j.size() < minCount || j.size() > maxCount) {
        std::string count = minCount == maxCount ? std::to_string(minCount)
                                                 : std::to_string(minCount) + " to " + std::to_string(maxCount);
        throw BadAsset(what + " needs " + count + " numbers, has " + std::to_string(j.size()));
    }
    std::vector<float> out;
    for (size_t i = 0; i < j.size(); ++i) out.push_back(ReadFloat(j[i], what + "[" + std::to_string(i) + "]"));
    return out;
}

std::string ReadString(const Json& j, const std::string& what)
{
    if (!j.is_string()) throw BadAsset(what + " is not text");
    return j.get<std::string>();
}

bool ReadBool(const Json& j, const std::string& what)
{
    if (!j.is_boolean()) throw BadAsset(what + " is not true or false");
    return j.get<bool>();
}

int32_t ReadInt(const Json& j, const std::string& what)
{
    // A number written with a fraction, such as 3.0, is parsed as floating point and refused,
    // though its value is whole. 3000000000 is an integer but above 2147483647, so it falls
    // through to the same error.
    if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) return int32_t(v);
    }
    throw BadAsset(what + " is not a 32-bit whole number");
}

// An explicit null counts as absent, which is how an optional member written as null reads back as
// none. The pointer refers into `object` and is good only while that lives.
const Json* Member(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

constexpr bool Required = true;

// The members of each record in file order, once: the reader and the writer both walk these lists.
template <class T, class Record>
concept Is = std::same_as<std::remove_const_t<T>, Record>;

// V is either MemberReader or MemberWriter, and S is const when writing; the Is concept strips
// that const so one overload serves both. A member added here must have the same call shape in
// both visitors.
template <class V, Is<ShapeDefDto> S>
void VisitMembers(V& v, S& s)
{
    v.Text("Type", s.Type, Required);
    v.Floats("Offset", s.Offset, 2, 3);
    v.FloatsList("Vertices", s.Vertices, "vertex ", 2, 2);
    // The key is part of the file format, spelling included. The reader ignores keys it does not
    // know, so renaming it would silently give existing files the default symmetry.
    v.Int("RotationaSymmetry", s.RotationaSymmetry);
}

template <class V, Is<TileDefDto> T>
void VisitMembers(V& v, T& t)
{
    v.Text("Shape", t.Shape, Required);
    v.Floats("Pos", t.Pos, 2, 2, Required);
    v.Float("Rot", t.Rot);
    v.Bool("Locked", t.Locked);
}

template <class V, Is<PaletteDto> P>
void VisitMembers(V& v, P& p)
{
    v.Floats("Color1", p.Color1, 3, 4, Required);
    v.Floats("Color2", p.Color2, 3, 4, Required);
    v.Floats("Color3", p.Color3, 3, 4, Required);
    v.Floats("Color4", p.Color4, 3, 4, Required);
}

template <class V, Is<BoardDefDto> B>
void VisitMembers(V& v, B& b)
{
    v.Text("Name", b.Name);
    v.Floats("Position", b.Position, 2, 3);
    // Records calls VisitMembers again for each element, so the shape and tile lists above are
    // reached from here, and the palette's through Optional below.
    v.Records("Shapes", b.Shapes, "shape ");
    v.Records("Tiles", b.Tiles, "tile ");
    v.Floats("BoundsCenter", b.BoundsCenter, 3, 3);
    v.Floats("BoundsSize", b.BoundsSize, 3, 3);
    v.Bool("IsSecret", b.IsSecret);
    v.Optional("Palette", b.Palette); // written as null when there is none
    v.Floats("ColorRect", b.ColorRect, 4, 4);
    v.Float("VoronoiNoise", b.VoronoiNoise);
    v.Texts("Tags", b.Tags, "tag ");
}

// Reads one object; `where` starts every reason ("shape 2 ", "Palette ", "" at the top).
// A missing or null member keeps the default unless it is required.
class MemberReader {
public:
    // Only a reference to the object is kept, so the JSON tree must outlive the reader.
    MemberReader(const Json& object, std::string where) : in(object), where(std::move(where)) {}

    void Text(const char* key, std::string& field, bool required = false) const
    {
        if (const Json* j = Find(key, required)) field = ReadString(*j, where + key);
    }
    void Floats(const char* key, std::vector<float>& field, size_t minCount, size_t maxCount,
                bool required = false) const
    {
        if (const Json* j = Find(key, required)) field = ReadFloats(*j, where + key, minCount, maxCount);
    }
    void Float(const char* key, float& field) const
    {
        if (const Json* j = Find(key, false)) field = ReadFloat(*j, where + key);
    }
    void Int(const char* key, int32_t& field) const
    {
        if (const Json* j = Find(key, false)) field = ReadInt(*j, where + key);
    }
    void Bool(const char* key, bool& field) const
    {
        if (const Json* j = Find(key, false)) field = ReadBool(*j, where + key);
    }
    // Each inner array is held to the count limits by itself, and the reason names its index: a
    // third number in vertex 5 of shape 2 gives "shape 2 vertex 5 needs 2 numbers, has 3".
    void FloatsList(const char* key, std::vector<std::vector<float>>& field, const char* item, size_t minCount,
                    size_t maxCount) const
    {
        const Json& list = Array(key);
        for (size_t i = 0; i < list.size(); ++i)
            field.push_back(ReadFloats(list[i], where + item + std::to_string(i), minCount, maxCount));
    }
    void Texts(const char* key, std::vector<std::string>& field, const char* item) const
    {
        const Json& list = Array(key);
        for (size_t i = 0; i < list.size(); ++i) field.push_back(ReadString(list[i], where + item + std::to_string(i)));
    }
    template <class T>
    void Records(const char* key, std::vector<T>& field, const char* item) const
    {
        const Json& list = Array(key);
        for (size_t i = 0; i < list.size(); ++i) {
            // The nested reader gets the path so far, so reasons build up by themselves. Text in
            // the second coordinate of tile 4 passes through "tile 4 ", "tile 4 Pos" and "tile 4
            // Pos[1]" to become "tile 4 Pos[1] is not a number".
            const std::string at = where + item + std::to_string(i) + " ";
            if (!list[i].is_object()) throw BadAsset(at + "is not an object");
            T record;
            MemberReader reader(list[i], at);
            VisitMembers(reader, record);
            field.push_back(std::move(record));
        }
    }
    template <class T>
    void Optional(const char* key, std::optional<T>& field) const
    {
        const Json* j = Find(key, false);
        if (!j) return;
        if (!j->is_object()) throw BadAsset(where + key + " is not an object");
        T record;
        MemberReader reader(*j, where + key + " ");
        VisitMembers(reader, record);
        // The field is set only once the whole record has been read; a missing or null member
        // returned earlier and left it as it was.
        field = std::move(record);
    }

private:
    const Json* Find(const char* key, bool required) const
    {
        const Json* j = Member(in, key);
        if (!j && required) throw BadAsset(where + "has no " + key);
        return j;
    }
    // A missing or null list reads as an empty one. The empty array is static because a reference
    // is returned, and a local would be gone by the time the caller looped over it.
    const Json& Array(const char* key) const
    {
        static const Json empty = Json::array();
        const Json* j = Member(in, key);
        if (!j) return empty;
        if (!j->is_array()) throw BadAsset(where + key + " is not an array");
        return *j;
    }

    const Json& in;
    std::string where;
};

// Starting from Json::array() makes an empty vector come out as [] and not null. Each float is
// widened to double, so 0.1f is written as 0.10000000149011612, and reads back as exactly the same
// float.
Json FloatArray(const std::vector<float>& v)
{
    Json a = Json::array();
    for (float f : v) a.push_back(f);
    return a;
}

// Writes every member, defaults included, in list order.
struct MemberWriter {
    Json& out;

    // The unnamed parameters are the reader's limits and required flag. They are ignored here, but
    // must stay so that the member lists compile against both visitors.
    void Text(const char* key, const std::string& field, bool = false) { out[key] = field; }
    void Floats(const char* key, const std::vector<float>& field, size_t, size_t, bool = false)
    {
        out[key] = FloatArray(field);
    }
    void Float(const char* key, float field) { out[key] = field; }
    void Int(const char* key, int32_t field) { out[key] = field; }
    void Bool(const char* key, bool field) { out[key] = field; }
    void FloatsList(const char* key, const std::vector<std::vector<float>>& field, const char*, size_t, size_t)
    {
        Json list = Json::array();
        for (const auto& v : field) list.push_back(FloatArray(v));
        out[key] = std::move(list);
    }
    void Texts(const char* key, const std::vector<std::string>& field, const char*) { out[key] = field; }
    template <class T>
    void Records(const char* key, const std::vector<T>& field, const char*)
    {
        Json list = Json::array();
        for (const T& record : field) list.push_back(Write(record));
        out[key] = std::move(list);
    }
    template <class T>
    void Optional(const char* key, const std::optional<T>& field)
    {
        // The key is written even without a value, as null, which the reader treats as absent.
        out[key] = field ? Write(*field) : Json(nullptr);
    }

    // Recurses through Records and Optional, one object per record. Members keep their list order
    // because Json is the ordered variant; the plain nlohmann::json would sort the keys.
    template <class T>
    static Json Write(const T& record)
    {
        Json object = Json::object();
        MemberWriter writer{object};
        VisitMembers(writer, record);
        return object;
    }
};

BoardDefDto ReadDto(const Json& root)
{
    if (!root.is_object()) throw BadAsset("the document is not an object");
    BoardDefDto dto;
    MemberReader reader(root, "");
    VisitMembers(reader, dto);
    return dto;
}

// Twice the signed area of triangle a, b, c: positive when c lies to the left of a to b with y up,
// zero when the three are in line. (0,0), (1,0), (0,1) gives 1. Widening to double before
// subtracting keeps rounding from blurring the zero test.
double Cross(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Tests only the bounding box of a and b, so it answers correctly only when p is already known to
// lie on their line, that is, when Cross was 0.
bool OnSegment(engine::Vector2 a, engine::Vector2 b, engine::Vector2 p)
{
    return std::fmin(a.x, b.x) <= p.x && p.x <= std::fmax(a.x, b.x) && std::fmin(a.y, b.y) <= p.y &&
           p.y <= std::fmax(a.y, b.y);
}

// Closed segments [a, b] and [c, d] share a point.
bool SegmentsTouch(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Vector2 d)
{
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    // A true crossing: each segment's ends lie strictly on opposite sides of the other. For
    // (0,0)-(2,2) and (0,2)-(2,0) the four values are -4, 4, 4, -4. The return below handles what
    // this misses, an end lying on the other segment, including overlap along one line.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) || (d3 == 0 && OnSegment(a, b, c)) ||
           (d4 == 0 && OnSegment(a, b, d));
}

} // namespace

bool BoardDefAsset::IsSelfIntersecting(const std::vector<engine::Vector2>& outline)
{
    // Repeated consecutive points are harmless; compare the distinct corners.
    std::vector<engine::Vector2> v;
    for (const auto& p : outline)
        if (v.empty() || !(p == v.back())) v.push_back(p);
    while (v.size() > 1 && v.front() == v.back()) v.pop_back();
    const size_t n = v.size();
    // Fewer than three distinct corners is not called self-intersecting; Validate refuses such an
    // outline afterwards because its area is 0.
    if (n < 3) return false;
    for (size_t i = 0; i < n; ++i) {
        // Adjacent edges are left out of the pair test below, so folding back is caught here, and
        // for a triangle this is the only test. With (0,0), (2,0), (1,0) the cross product is 0
        // and the dot product of the two edges is -2, so it is a spike. A straight run onward has
        // a positive dot product and is allowed.
        const engine::Vector2 a = v[i], b = v[(i + 1) % n], c = v[(i + 2) % n];
        // A spike: the next edge runs back along this one.
        if (Cross(a, b, c) == 0 && (double(b.x) - a.x) * (double(c.x) - b.x) + (double(b.y) - a.y) * (double(c.y) - b.y) < 0)
            return true;
        // Starting at i + 2 skips the next edge, which shares a corner and would always count as
        // touching. Each remaining pair is tested once.
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // neighbours across the closing edge
            if (SegmentsTouch(a, b, v[j], v[(j + 1) % n])) return true;
        }
    }
    return false;
}

// Returns the first problem found, or an empty string when the board is acceptable. The order
// matters: the size limits come before the outline test, whose cost grows with the square of the
// vertex count, and the finite checks come before geometry, since comparisons with NaN are false
// and would hide a fault.
std::string BoardDefAsset::Validate(const BoardDef& def)
{
    auto finite2 = [](engine::Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    auto finite3 = [](engine::Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    if (!finite3(def.Position)) return "Position is not finite";
    if (!std::isfinite(def.VoronoiNoise)) return "VoronoiNoise is not finite";
    if (!std::isfinite(def.ColorRect.x) || !std::isfinite(def.ColorRect.y) || !std::isfinite(def.ColorRect.width) ||
        !std::isfinite(def.ColorRect.height))
        return "ColorRect is not finite";
    // Far above any authored board; beyond them building would take minutes and gigabytes.
    if (def.Tiles.size() > MaxTiles)
        return "has " + std::to_string(def.Tiles.size()) + " tiles, more than the limit of " + std::to_string(MaxTiles);
    if (def.Shapes.size() > MaxShapes)
        return "has " + std::to_string(def.Shapes.size()) + " shapes, more than the limit of " + std::to_string(MaxShapes);
    for (size_t i = 0; i < def.Shapes.size(); ++i)
        if (def.Shapes[i].Vertices.size() > MaxVerticesPerShape)
            return "shape " + std::to_string(i) + " \"" + def.Shapes[i].Type + "\" has " +
                   std::to_string(def.Shapes[i].Vertices.size()) + " vertices, more than the limit of " +
                   std::to_string(MaxVerticesPerShape);
    // Filled by the shape loop and read by the tile loop, so shapes must be checked first.
    // Repeated Types collapse into one entry and are not an error, though each such shape is still
    // checked.
    std::set<std::string> types;
    for (size_t i = 0; i < def.Shapes.size(); ++i) {
        const ShapeDef& s = def.Shapes[i];
        const std::string where = "shape " + std::to_string(i) + " \"" + s.Type + "\" ";
        if (s.Vertices.size() < 3)
            return where + "has " + std::to_string(s.Vertices.size()) + " vertices, needs at least 3";
        if (!finite3(s.Offset)) return where + "has an offset that is not finite";
        for (const auto& p : s.Vertices)
            if (!finite2(p)) return where + "has a vertex that is not finite";
        if (IsSelfIntersecting(s.Vertices)) return where + "has a self-intersecting outline";
        // The shoelace sum, twice the signed area: the unit square gives 2, or -2 when wound the
        // other way. Only zero is refused, so either winding is accepted.
        double area = 0;
        for (size_t k = 0; k < s.Vertices.size(); ++k) {
            const auto a = s.Vertices[k], b = s.Vertices[(k + 1) % s.Vertices.size()];
            area += double(a.x) * b.y - double(b.x) * a.y;
        }
        if (area == 0) return where + "has no area";
        types.insert(s.Type);
    }
    for (size_t i = 0; i < def.Tiles.size(); ++i) {
        const TileDef& t = def.Tiles[i];
        const std::string where = "tile " + std::to_string(i) + " ";
        if (!types.count(t.Shape)) return where + "names unknown shape \"" + t.Shape + "\"";
        if (!finite2(t.Pos) || !std::isfinite(t.Rot)) return where + "has a position or rotation that is not finite";
    }
    if (def.Palette) {
        for (const engine::Color& c : {def.Palette->Color1, def.Palette->Color2, def.Palette->Color3, def.Palette->Color4})
            if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a))
                return "Palette has a colour that is not finite";
    }
    return {};
}

// Logs one error and returns nothing at the first stage that fails: size, nesting, parsing, member
// reading, then validation.
std::optional<BoardDef> BoardDefAsset::Read(const std::string& json, const std::string& assetName)
{
    const std::string prefix = "BoardDefAsset: " + assetName + ": ";
    if (json.size() > MaxDefinitionBytes) {
        engine::Log::Error(prefix + "the definition is " + std::to_string(json.size()) + " bytes, more than the limit of " +
                           std::to_string(MaxDefinitionBytes));
        return std::nullopt;
    }
    // Measured on the raw text, before the parser builds a tree of that depth.
    if (engine::JsonNestingDepth(json) > engine::MaxJsonDepth) {
        engine::Log::Error(prefix + "bad JSON: nested deeper than " + std::to_string(engine::MaxJsonDepth) + " levels");
        return std::nullopt;
    }
    Json root;
    try {
        root = Json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        // The parser's text says where and why (it also rejects numbers beyond double range).
        std::string why = e.what();
        // The library's messages open with a tag such as "[json.exception.parse_error.101] "; the
        // cut keeps what follows it. A message without "] " is logged whole.
        if (size_t cut = why.find("] "); cut != std::string::npos) why = why.substr(cut + 2);
        engine::Log::Error(prefix + "bad JSON: " + why);
        return std::nullopt;
    }
    BoardDef def;
    try {
        def = FromDto(ReadDto(root));
    } catch (const BadAsset& e) {
        engine::Log::Error(prefix + e.what());
        return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
        engine::Log::Error(prefix + e.what());
        return std::nullopt;
    }
    const std::string problem = Validate(def);
    if (!problem.empty()) {
        engine::Log::Error(prefix + problem);
        return std::nullopt;
    }
    // The member list has no key for this lower-case name, so it is taken from the caller and is
    // not written back by Write.
    def.name = assetName;
    return def;
}

std::string BoardDefAsset::Write(const BoardDef& def)
{
    return MemberWriter::Write(ToDto(def)).dump(1, '\t');
}

std::optional<BoardDef> BoardDefAsset::Load(const std::string& path)
{
    std::string text, error;
    // The limit is passed on to the file reader here, and Read checks the text against it again
    // for callers that bring their own.
    if (engine::files::ReadChosenFile(path, text, error, MaxDefinitionBytes) != engine::files::ReadStatus::Ok) {
        engine::Log::Error("BoardDefAsset: cannot open " + path + (error.empty() ? "" : " (" + error + ")"));
        return std::nullopt;
    }
    std::string stem = path;
    if (size_t slash = stem.find_last_of("/\\"); slash != std::string::npos) stem = stem.substr(slash + 1);
    // Only the last extension goes: "boards/level.01.json" becomes "level.01". A name whose only
    // dot comes first, such as ".board", is kept whole rather than cut to nothing.
    if (size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem = stem.substr(0, dot);
    return Read(text, stem);
}

bool BoardDefAsset::Save(const BoardDef& def, const std::string& path)
{
    // The text goes to a neighbouring file first, so a failed write leaves the existing board
    // untouched. Being in the same folder lets the rename replace it without copying between file
    // systems.
    const std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << Write(def);
        // Flushing pushes buffered text out so that a late write error shows in the check below. A
        // failed open is caught there too, as output to a failed stream does nothing and leaves it
        // failed.
        out.flush();
        if (!out) {
            engine::Log::Error("BoardDefAsset: cannot write " + tmp);
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        engine::Log::Error("BoardDefAsset: cannot replace " + path);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace spectrel::data

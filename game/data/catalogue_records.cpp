/*
 * Turns levels, packs, clusters and level palettes into JSON and back. Each to_json calls Write,
 * which starts an empty object and walks the record's VisitFields list with a JsonOut; each
 * from_json calls Read, which resets the record and walks the same list with a JsonIn. A cluster
 * reaches its packs, and a pack its levels, because the JSON library calls these same functions
 * for each list element. A new stored field needs just one line in its list.
 */
#include "game/data/cluster.h"
#include "game/data/level_palette.h"

#include <concepts>
#include <type_traits>

namespace vantor::data {
namespace {

using Json = nlohmann::ordered_json;

// Ignores const, so one VisitFields overload takes both the const record that Write passes and the
// mutable one that Read fills.
template <class T, class Record>
concept Is = std::same_as<std::remove_const_t<T>, Record>;

// One field list per record, walked by the writer and the reader alike, so the two cannot drift.
// Members are written in list order; a missing or null member leaves the field's default.

template <class V, Is<Level> L>
void VisitFields(V& v, L& level)
{
    v("Id", level.Id);
    v("IsSecret", level.IsSecret);
    v("PerfectScore", level.PerfectScore);
    v("BaseBoardId", level.BaseBoardId);
    v("BoardAssetName", level.BoardAssetName);
    v("BoardPaletteName", level.BoardPaletteName);
    v("PaletteComplexity", level.PaletteComplexity);
    v("PaletteIndex", level.PaletteIndex);
}

template <class V, Is<Pack> P>
void VisitFields(V& v, P& pack)
{
    v("Levels", pack.Levels);
    v("Id", pack.Id);
    v("ClusterId", pack.ClusterId);
    v("Name", pack.Name);
    v("IconId", pack.IconId);
    v("IsTutorial", pack.IsTutorial);
    v("UseScores", pack.UseScores);
    v("IsBoss", pack.IsBoss);
}

template <class V, Is<Cluster> C>
void VisitFields(V& v, C& cluster)
{
    v("Index", cluster.Index);
    v("Id", cluster.Id);
    v("XpRequired", cluster.XpRequired);
    v("Packs", cluster.Packs);
    v("IsAvailable", cluster.IsAvailable);
    v("ImageId", cluster.ImageId);
    v("IsAvailableForDivination", cluster.IsAvailableForDivination);
    v("MusicIndex", cluster.MusicIndex);
}

template <class V, Is<LevelPalette> P>
void VisitFields(V& v, P& palette)
{
    v("Id", palette.Id);
    v("Palette", palette.Palette);
}

template <class V, Is<spectrel::data::Palette> P>
void VisitFields(V& v, P& palette)
{
    v("Color1", palette.Color1);
    v("Color2", palette.Color2);
    v("Color3", palette.Color3);
    v("Color4", palette.Color4);
}

template <class V, Is<engine::Color> C>
void VisitFields(V& v, C& c)
{
    v("r", c.r);
    v("g", c.g);
    v("b", c.b);
    v("a", c.a);
}

// Colours and palettes are nested objects; records in lists go through their own to_json/from_json.
template <class T>
concept Nested = std::same_as<T, engine::Color> || std::same_as<T, spectrel::data::Palette>;

struct JsonOut {
    // An ordered_json keeps insertion order, which is what makes the keys come out in visiting
    // order.
    Json& j;
    template <class T>
    void operator()(const char* key, const T& field)
    {
        if constexpr (Nested<T>) {
            Json sub = Json::object();
            JsonOut out{sub};
            VisitFields(out, field);
            j[key] = std::move(sub);
        } else if constexpr (std::is_enum_v<T>) {
            // Stored as the number: PaletteComplexity::Hi is written as 1.
            j[key] = int(field);
        } else {
            j[key] = field;
        }
    }
};

struct JsonIn {
    const Json& j;
    template <class T>
    void operator()(const char* key, T& field) const
    {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return;
        if constexpr (Nested<T>) {
            // Not an object: nothing in it is found, the defaults stay.
            if (!it->is_object()) return;
            JsonIn in{*it};
            VisitFields(in, field);
        } else if constexpr (std::is_same_v<T, PaletteComplexity>) {
            // Only 1 means Hi; another number, such as 7, reads as Lo instead of becoming an enum
            // value with no name.
            field = it->template get<int>() == 1 ? PaletteComplexity::Hi : PaletteComplexity::Lo;
        } else {
            // A value of the wrong kind, such as text for a number, makes the library throw, and
            // the exception leaves through from_json.
            it->get_to(field);
        }
    }
};

template <class T>
void Write(Json& j, const T& record)
{
    j = Json::object();
    JsonOut out{j};
    VisitFields(out, record);
}

template <class T>
void Read(const Json& j, T& record)
{
    // Clears what a reused record held, load-time links included, so that a missing member really
    // ends at its default. JSON that is not an object has no members to find and gives a default
    // record.
    record = T{};
    JsonIn in{j};
    VisitFields(in, record);
}

} // namespace

// A tutorial pack with Id "t1" and Name "Basics" gives "pack_t1_title"; without the tutorial flag
// it gives "pack_Basics_title".
std::string Pack::TitleKey() const { return "pack_" + (IsTutorial ? Id : Name) + "_title"; }
std::string Pack::BodyKey() const { return "pack_" + Name + "_body"; }

void to_json(Json& j, const Level& level) { Write(j, level); }
void from_json(const Json& j, Level& level) { Read(j, level); }
void to_json(Json& j, const Pack& pack) { Write(j, pack); }
void from_json(const Json& j, Pack& pack) { Read(j, pack); }
void to_json(Json& j, const Cluster& cluster) { Write(j, cluster); }
void from_json(const Json& j, Cluster& cluster) { Read(j, cluster); }
void to_json(Json& j, const LevelPalette& palette) { Write(j, palette); }
void from_json(const Json& j, LevelPalette& palette) { Read(j, palette); }

} // namespace vantor::data

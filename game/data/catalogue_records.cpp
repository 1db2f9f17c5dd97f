#include "game/data/cluster.h"
#include "game/data/level_palette.h"

namespace vantor::data {
namespace {

using Json = nlohmann::ordered_json;

template <typename T>
void Read(const Json& j, const char* key, T& field)
{
    auto it = j.find(key);
    if (it != j.end() && !it->is_null()) it->get_to(field);
}

Json ColorToJson(const engine::Color& c)
{
    return Json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
}

void ColorFromJson(const Json& j, const char* key, engine::Color& c)
{
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    Read(*it, "r", c.r);
    Read(*it, "g", c.g);
    Read(*it, "b", c.b);
    Read(*it, "a", c.a);
}

} // namespace

std::string Pack::TitleKey() const { return "pack_" + (IsTutorial ? Id : Name) + "_title"; }
std::string Pack::BodyKey() const { return "pack_" + Name + "_body"; }

void to_json(Json& j, const Level& level)
{
    j = Json{{"Id", level.Id},
             {"IsSecret", level.IsSecret},
             {"PerfectScore", level.PerfectScore},
             {"BaseBoardId", level.BaseBoardId},
             {"BoardAssetName", level.BoardAssetName},
             {"BoardPaletteName", level.BoardPaletteName},
             {"PaletteComplexity", int(level.PaletteComplexity)},
             {"PaletteIndex", level.PaletteIndex}};
}

void from_json(const Json& j, Level& level)
{
    level = Level{};
    Read(j, "Id", level.Id);
    Read(j, "IsSecret", level.IsSecret);
    Read(j, "PerfectScore", level.PerfectScore);
    Read(j, "BaseBoardId", level.BaseBoardId);
    Read(j, "BoardAssetName", level.BoardAssetName);
    Read(j, "BoardPaletteName", level.BoardPaletteName);
    int complexity = 0;
    Read(j, "PaletteComplexity", complexity);
    level.PaletteComplexity = complexity == 1 ? PaletteComplexity::Hi : PaletteComplexity::Lo;
    Read(j, "PaletteIndex", level.PaletteIndex);
}

void to_json(Json& j, const Pack& pack)
{
    j = Json{{"Levels", pack.Levels},
             {"Id", pack.Id},
             {"ClusterId", pack.ClusterId},
             {"Name", pack.Name},
             {"IconId", pack.IconId},
             {"IsTutorial", pack.IsTutorial},
             {"UseScores", pack.UseScores},
             {"IsBoss", pack.IsBoss}};
}

void from_json(const Json& j, Pack& pack)
{
    pack = Pack{};
    Read(j, "Levels", pack.Levels);
    Read(j, "Id", pack.Id);
    Read(j, "ClusterId", pack.ClusterId);
    Read(j, "Name", pack.Name);
    Read(j, "IconId", pack.IconId);
    Read(j, "IsTutorial", pack.IsTutorial);
    Read(j, "UseScores", pack.UseScores);
    Read(j, "IsBoss", pack.IsBoss);
}

void to_json(Json& j, const Cluster& cluster)
{
    j = Json{{"Index", cluster.Index},
             {"Id", cluster.Id},
             {"XpRequired", cluster.XpRequired},
             {"Packs", cluster.Packs},
             {"IsAvailable", cluster.IsAvailable},
             {"ImageId", cluster.ImageId},
             {"IsAvailableForDivination", cluster.IsAvailableForDivination},
             {"MusicIndex", cluster.MusicIndex}};
}

void from_json(const Json& j, Cluster& cluster)
{
    cluster = Cluster{};
    Read(j, "Index", cluster.Index);
    Read(j, "Id", cluster.Id);
    Read(j, "XpRequired", cluster.XpRequired);
    Read(j, "Packs", cluster.Packs);
    Read(j, "IsAvailable", cluster.IsAvailable);
    Read(j, "ImageId", cluster.ImageId);
    Read(j, "IsAvailableForDivination", cluster.IsAvailableForDivination);
    Read(j, "MusicIndex", cluster.MusicIndex);
}

void to_json(Json& j, const LevelPalette& palette)
{
    j = Json{{"Id", palette.Id},
             {"Palette",
              Json{{"Color1", ColorToJson(palette.Palette.Color1)},
                   {"Color2", ColorToJson(palette.Palette.Color2)},
                   {"Color3", ColorToJson(palette.Palette.Color3)},
                   {"Color4", ColorToJson(palette.Palette.Color4)}}}};
}

void from_json(const Json& j, LevelPalette& palette)
{
    palette = LevelPalette{};
    Read(j, "Id", palette.Id);
    auto it = j.find("Palette");
    if (it == j.end() || !it->is_object()) return;
    ColorFromJson(*it, "Color1", palette.Palette.Color1);
    ColorFromJson(*it, "Color2", palette.Palette.Color2);
    ColorFromJson(*it, "Color3", palette.Palette.Color3);
    ColorFromJson(*it, "Color4", palette.Palette.Color4);
}

} // namespace vantor::data

/*
 * Turns a seed and a folder of texts into the game's content archives and returns either a list of
 * problems or a summary. GenerateContent drives it in stages: it loads and cross-checks the source
 * texts, generates and checks the campaign, then writes the archives and any optional font and
 * picture outputs. The helpers read one finished Campaign, and packs, clusters, themes and icons
 * are matched purely by campaign order, so reordering one list shifts the others' pairing. Nothing
 * is written to disk until every check has passed.
 */
#include "tools/content/content_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/content/archive_writer.h"
#include "engine/core/utf8.h"
#include "game/data/credits.h"
#include "lib/application/content_assets.h"
#include "lib/data/board_def_asset.h"
#include "tools/content/campaign.h"
#include "tools/content/image_painter.h"
#include "tools/content/texts/texts.h"

namespace vantor::content {

namespace {

using Json = nlohmann::ordered_json;

// Passed to the painters for pack icons, cluster pictures and tutorial hands; each atlas is packed
// from images of its one size.
constexpr int kIconSize = 128;
constexpr int kClusterPictureSize = 256;
constexpr int kHandSize = 192;

// Every argument travels as a double, so the format string may only use floating conversions, with
// %02.0f for whole numbers. Arguments the format does not use are ignored, and text beyond 255
// characters is cut off.
std::string Format(const char* fmt, double a, double b = 0, double c = 0) {
    char line[256];
    std::snprintf(line, sizeof line, fmt, a, b, c);
    return line;
}

// Pack i takes theme i and cluster j flavour j, in campaign order.
void AddCampaignTexts(TextSources& texts, const Campaign& campaign, std::vector<std::string>& problems) {
    // Runs on across clusters and is not reset, so with clusters of 3 and 4 packs the second
    // cluster starts at theme 3. It also advances past a pack without a theme, so that each such
    // pack is reported by its own id.
    size_t pack = 0;
    for (size_t c = 0; c < campaign.Clusters.size(); ++c) {
        const auto& cluster = campaign.Clusters[c];
        // The key is built from the cluster id while the text is found by position, so texts
        // follow the order and keys follow the ids.
        if (c < texts.ClusterFlavours.size()) AddKey(texts, "cluster_flavor_" + cluster.Id, texts.ClusterFlavours[c]);
        else problems.push_back("no cluster flavour text for cluster " + cluster.Id);
        for (const auto& p : cluster.Packs) {
            if (pack < texts.PackThemes.size()) {
                AddKey(texts, p.TitleKey(), texts.PackThemes[pack].Title);
                AddKey(texts, p.BodyKey(), texts.PackThemes[pack].Body);
            } else {
                problems.push_back("no pack theme for pack " + p.Id);
            }
            ++pack;
        }
    }
}

// Parses the written board back into JSON so that it can be nested as an object inside another
// document instead of as a quoted string.
Json BoardJson(const spectrel::data::BoardDef& board) {
    return Json::parse(spectrel::data::BoardDefAsset::Write(board));
}

// The picture and its frame list share one name and differ only in extension; both come from the
// same packed atlas, so they must be replaced together.
void AddPng(engine::ArchiveWriter& archive, const std::string& name, const Atlas& atlas) {
    archive.Add("SpriteAtlas/" + name + ".png", EncodePng(atlas.Sheet));
    archive.AddText("SpriteAtlas/" + name + ".json", atlas.FrameList);
}

// Collects the entries in memory; the caller adds the credits and writes the file. Each entry's
// folder prefix names its kind of asset, and its file name is the asset's own id or name.
engine::ArchiveWriter GameContentArchive(const Campaign& campaign) {
    engine::ArchiveWriter archive;
    for (const auto& cluster : campaign.Clusters) archive.AddText("Cluster/" + cluster.Id + ".json", Json(cluster).dump(1));
    for (const auto& level : campaign.Levels) {
        archive.AddText("BoardDef/" + level.Board.name + ".json", spectrel::data::BoardDefAsset::Write(level.Board));
        // Tutorials and forced palettes are separate entries under their own names, not the
        // level's, and a level without one adds no entry.
        if (level.Tutorial)
            archive.AddText("TutorialDef/" + level.Tutorial->name + ".json",
                            spectrel::application::TutorialDefToJson(*level.Tutorial).dump(1));
        if (level.ForcedPalette)
            archive.AddText("LevelPalette/" + level.ForcedPalette->Id + ".json", Json(*level.ForcedPalette).dump(1));
    }
    // Title boards are embedded whole in this single entry and get no BoardDef entries of their
    // own here.
    Json title{{"TitleAnimationBoardDefs", Json::array()}};
    for (const auto& board : campaign.TitleBoards) title["TitleAnimationBoardDefs"].push_back(BoardJson(board));
    archive.AddText(std::string("TitleAnimationDef/") + TitleAnimationAssetName + ".json", title.dump());
    archive.AddText(TitleTriggersEntry, TitleTriggerMarkup());

    // An array of id and score objects keeps the campaign's order of levels.
    Json entries = Json::array();
    for (const auto& [id, score] : campaign.AverageScores) entries.push_back({{"id", id}, {"score", score}});
    archive.AddText(AverageScoresEntry, Json{{"entries", entries}}.dump());

    std::vector<std::pair<std::string, Image>> icons;
    icons.push_back({"pk-default", PaintDefaultIcon(kIconSize)});
    // Counts packs over the whole campaign, so the painter gets a different index for each pack
    // even in different clusters. The default icon stands outside this count.
    int packIndex = 0;
    for (const auto& cluster : campaign.Clusters)
        for (const auto& pack : cluster.Packs) icons.push_back({pack.IconId, PaintPackIcon(packIndex++, kIconSize)});
    AddPng(archive, "PackIconAtlas", PackAtlas(icons));
    std::vector<std::pair<std::string, Image>> pictures;
    for (size_t c = 0; c < campaign.Clusters.size(); ++c)
        pictures.push_back({campaign.Clusters[c].ImageId, PaintClusterPicture(static_cast<int>(c), kClusterPictureSize)});
    AddPng(archive, "ClusterAtlas", PackAtlas(pictures));
    AddPng(archive, vantor::data::TutorialAtlasName, PackAtlas(PaintHandIcons(kHandSize)));
    return archive;
}

// One board of every tiling family: the first campaign level built from it.
bool WriteContactSheet(const Campaign& campaign, const std::string& path) {
    const int cellW = 360, cellH = 480, columns = 4;
    // Rounds up so that a partly filled last row still gets its space: 9 families in 4 columns
    // would need (9 + 3) / 4 = 3 rows.
    const int rows = (FamilyCount + columns - 1) / columns;
    Image sheet(cellW * columns, cellH * rows);
    sheet.Fill({0.08f, 0.08f, 0.1f, 1});
    int slot = 0;
    for (Family family : AllFamilies()) {
        // Boards under 30 tiles and tutorial boards are passed over, even when they are the first
        // of their family.
        const auto it = std::find_if(campaign.Levels.begin(), campaign.Levels.end(), [&](const LevelContent& l) {
            return l.Tiles.Kind == family && l.Tiles.Tiles.size() >= 30 && !l.Tutorial;
        });
        // A family with no fitting level takes no cell: slot moves on only after a board is
        // painted, so the boards close up and spare cells at the end keep the background.
        if (it == campaign.Levels.end()) continue;
        std::vector<engine::Color> colours;
        for (const PlacedTile& tile : it->Tiles.Tiles)
            colours.push_back(TileColor(*it->Board.Palette, it->Board.ColorRect, tile.Pos));
        PaintBoard(sheet, (slot % columns) * cellW, (slot / columns) * cellH, cellW, cellH, it->Tiles, colours);
        ++slot;
    }
    const auto bytes = EncodePng(sheet);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed first, so it is closed even after a short write, and a failure while
    // flushing the last buffered bytes also counts as failure.
    return std::fclose(file) == 0 && ok;
}

// One level of every pack theme, in campaign order, 12 to a row; the legend names each cell's theme
// and the mood its colours should have.
bool WriteThemeSheet(const Campaign& campaign, const std::vector<ThemePalette>& themes, const std::string& path,
                     const std::string& legendPath) {
    std::vector<const LevelContent*> picks;
    // The number of picks so far is the next theme wanted. Theme indices 0, 0, 1, 1, 2 pick the
    // first, third and fifth levels; this relies on indices that start at 0 and rise by one. The
    // cast keeps the comparison signed, so a level with theme -1 is skipped instead of turning
    // into a huge unsigned value.
    for (const LevelContent& level : campaign.Levels)
        if (level.ThemeIndex >= static_cast<int>(picks.size())) picks.push_back(&level);
    const int cellW = 150, cellH = 190, columns = 12;
    const int rows = static_cast<int>((picks.size() + columns - 1) / columns);
    Image sheet(cellW * columns, cellH * rows);
    sheet.Fill({0.08f, 0.08f, 0.1f, 1});
    std::string legend;
    for (size_t i = 0; i < picks.size(); ++i) {
        const LevelContent& level = *picks[i];
        std::vector<engine::Color> colours;
        for (const PlacedTile& tile : level.Tiles.Tiles)
            colours.push_back(TileColor(*level.Board.Palette, level.Board.ColorRect, tile.Pos));
        PaintBoard(sheet, static_cast<int>(i % columns) * cellW, static_cast<int>(i / columns) * cellH, cellW, cellH,
                   level.Tiles, colours);
        // Picked levels have an index of 0 or more, so the cast is exact. An index past the end of
        // the themes gets "?" in the legend.
        const size_t t = static_cast<size_t>(level.ThemeIndex);
        // Rows and columns count from 1 for the reader: pick 13 is at row 2 column 2.
        legend += "row " + std::to_string(i / columns + 1) + " column " + std::to_string(i % columns + 1) + ": " +
                  level.LevelId + " - " + (t < themes.size() ? themes[t].Title + " (" + themes[t].Mood + ")" : "?") + "\n";
    }
    // The legend is written before the picture, so if it fails no picture is written.
    std::FILE* text = std::fopen(legendPath.c_str(), "w");
    if (!text) return false;
    const bool wrote = std::fputs(legend.c_str(), text) >= 0;
    if (std::fclose(text) != 0 || !wrote) return false;
    const auto bytes = EncodePng(sheet);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::string Summary(const Campaign& campaign) {
    size_t packs = 0, nonTutorialPacks = 0, bosses = 0, secrets = 0, palettes = 0, tutorials = 0, tiles = 0;
    // The minimums start high so that the first level replaces them.
    size_t minTiles = SIZE_MAX, maxTiles = 0;
    std::map<std::string, int> families;
    float worst = 1e9f, worstDeficient = 1e9f;
    for (const auto& cluster : campaign.Clusters)
        for (const auto& pack : cluster.Packs) {
            ++packs;
            nonTutorialPacks += pack.IsTutorial ? 0 : 1;
            bosses += pack.IsBoss ? 1 : 0;
            for (const auto& level : pack.Levels) secrets += level.IsSecret ? 1 : 0;
        }
    for (const auto& level : campaign.Levels) {
        palettes += level.ForcedPalette ? 1 : 0;
        tutorials += level.Tutorial ? 1 : 0;
        tiles += level.Board.Tiles.size();
        minTiles = std::min(minTiles, level.Board.Tiles.size());
        maxTiles = std::max(maxTiles, level.Board.Tiles.size());
        // A missing name starts at zero, and the map sorts by name, so the report lists families
        // in the same order on every run.
        ++families[FamilyName(level.Tiles.Kind)];
        // Entry 0 is the distance in ordinary vision and the later entries are simulated
        // deficiencies; they are kept apart because each has its own floor in the report.
        worst = std::min(worst, level.Distances[0]);
        for (size_t v = 1; v < level.Distances.size(); ++v) worstDeficient = std::min(worstDeficient, level.Distances[v]);
    }
    std::string out = "vantor-content: " + std::to_string(campaign.Clusters.size()) + " clusters, " + std::to_string(packs) +
                      " packs (" + std::to_string(nonTutorialPacks) + " non-tutorial, " + std::to_string(bosses) +
                      " boss), " + std::to_string(campaign.Levels.size()) + " levels (" + std::to_string(secrets) +
                      " secret, " + std::to_string(tutorials) + " tutorials, " + std::to_string(palettes) +
                      " level palettes)\n";
    out += "vantor-content: tiles per board " + std::to_string(minTiles) + ".." + std::to_string(maxTiles) + ", " +
           std::to_string(tiles) + " in all; " + std::to_string(families.size()) + " tiling families:";
    for (const auto& [name, count] : families) out += " " + name + "=" + std::to_string(count);
    out += "\n" + Format("vantor-content: closest movable tiles of one shape %.4f apart (floors %.3f early, %.3f later)",
                         worst, MinTileColorDistanceEarly, MinTileColorDistance);
    out += Format(", %.4f under a simulated deficiency (floor %.3f)\n", worstDeficient, MinTileColorDistanceDeficient);
    return out;
}

} // namespace

// Writes one "Beat:mm:ss.mmm" line for every second bar of the title music, starting at bar 2, so
// there is no trigger at time zero.
std::string TitleTriggerMarkup() {
    // Seconds in a bar of four beats: a tempo of 120 would give 4 * 60 / 120 = 2, and so triggers
    // at 4, 8, 12 seconds and on.
    const double bar = 4 * 60.0 / TitleMusicTempo;
    std::string markup;
    // The small allowance keeps a trigger that falls on 90 seconds exactly from being lost to
    // floating-point rounding.
    for (int b = 2; b * bar <= 90.0 + 1e-9; b += 2) {
        const double t = b * bar;
        const int minutes = static_cast<int>(t / 60);
        // A time of 64 seconds becomes minute 1 and 4 seconds, written as 01:04.000; the width of
        // 6 counts the point and the three decimals.
        markup += "Beat:" + Format("%02.0f:%06.3f", minutes, t - minutes * 60.0) + "\n";
    }
    return markup;
}

// Problems are gathered within a stage and returned together at its end, so one run shows as many
// as possible, while later stages can rely on the earlier ones having passed. The summary is
// filled only on success.
GeneratorReport GenerateContent(const GeneratorOptions& options) {
    GeneratorReport report;
    std::string error;
    std::optional<TextSources> texts = LoadTextSources(options.TextsFolder, &error);
    if (!texts) {
        report.Problems.push_back("texts: " + error);
        return report;
    }
    std::optional<std::vector<ThemePalette>> themes = LoadThemePalettes(options.TextsFolder + "/theme_palettes.json", &error);
    if (!themes) {
        report.Problems.push_back("texts: " + error);
        return report;
    }
    if (themes->size() != texts->PackThemes.size())
        report.Problems.push_back("texts: " + std::to_string(themes->size()) + " theme palettes for " +
                                  std::to_string(texts->PackThemes.size()) + " pack themes");
    // Themes and palettes are joined by position, so the titles are compared to catch a list that
    // was reordered or had an entry inserted. Stopping at the shorter list lets this run even when
    // the lengths differ.
    for (size_t i = 0; i < std::min(themes->size(), texts->PackThemes.size()); ++i)
        if ((*themes)[i].Title != texts->PackThemes[i].Title[CountryCode::enUK])
            report.Problems.push_back("texts: theme palette " + std::to_string(i) + " is for \"" + (*themes)[i].Title +
                                      "\", not \"" + texts->PackThemes[i].Title[CountryCode::enUK] + "\"");
    if (!report.Problems.empty()) return report;
    // The credits are one list; a fault in it stops the build like any other content fault.
    std::string credits;
    {
        // A file that cannot be opened yields an empty string, which goes through the same parse
        // as any other content.
        std::ifstream in(options.TextsFolder + "/credits.json", std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        credits = buffer.str();
        if (!vantor::data::ParseCredits(credits, &error)) report.Problems.push_back("texts: credits.json: " + error);
    }
    if (!report.Problems.empty()) return report;
    const Campaign campaign = GenerateCampaign(options.Seed, *themes);
    // This assignment replaces the list, which the return above has left empty; the steps after it
    // append.
    report.Problems = CheckCampaign(campaign);
    // Must come before the text check, the localised texts and the font characters, because it
    // adds the cluster and pack keys that those then read from the same sources.
    AddCampaignTexts(*texts, campaign, report.Problems);
    for (const std::string& problem : CheckTextSources(*texts)) report.Problems.push_back("texts: " + problem);
    if (!report.Problems.empty()) return report;

    std::error_code ec;
    // With an error code the call does not throw; if the folder cannot be made, the run carries on
    // to the writes below.
    std::filesystem::create_directories(options.OutFolder, ec);
    const std::string gamePath = (std::filesystem::path(options.OutFolder) / "gamecontent.zip").string();
    const std::string textPath = (std::filesystem::path(options.OutFolder) / "localisation.zip").string();

    engine::ArchiveWriter game = GameContentArchive(campaign);
    // The credits go in exactly as read, now that they are known to parse.
    game.AddText(vantor::data::CreditsEntry, credits);
    engine::ArchiveWriter localisation;
    for (CountryCode code : spectrel::localisation::AllCountryCodes())
        localisation.AddText("LocalisedText/" + spectrel::localisation::ToString(code) + ".json",
                             Json(BuildLocalisedText(*texts, code)).dump(1));
    if (!options.FontText.empty()) {
        std::ofstream out(options.FontText, std::ios::binary | std::ios::trunc);
        out << engine::EncodeUtf8(FontCharacters(*texts));
        // Flushing here brings buffered write errors to light before the stream is tested; the
        // destructor would drop them silently.
        if (!out.flush()) report.Problems.push_back("cannot write " + options.FontText);
    }
    // A failed write does not stop the others, so each output that fails is reported. Outputs
    // already written stay on disk.
    if (!game.Write(gamePath)) report.Problems.push_back("cannot write " + gamePath);
    if (!localisation.Write(textPath)) report.Problems.push_back("cannot write " + textPath);
    if (!options.ContactSheet.empty()) {
        if (!WriteContactSheet(campaign, options.ContactSheet))
            report.Problems.push_back("cannot write contact sheet " + options.ContactSheet);
        // Beside it: one level per pack theme, with its legend.
        const std::string stem = std::filesystem::path(options.ContactSheet).replace_extension().string();
        // Both names come from the contact sheet's path without its extension: out/sheet.png gives
        // out/sheet_themes.png and out/sheet_themes.txt.
        if (!WriteThemeSheet(campaign, *themes, stem + "_themes.png", stem + "_themes.txt"))
            report.Problems.push_back("cannot write the theme sheet beside " + options.ContactSheet);
    }
    if (!report.Problems.empty()) return report;

    report.Summary = Summary(campaign);
    // Sizes are read back from the written files, so this has to follow the writes; the division
    // rounds down, and 2047 bytes show as 1 KiB.
    report.Summary += "vantor-content: " + gamePath + " " + std::to_string(std::filesystem::file_size(gamePath, ec) / 1024) +
                      " KiB (" + std::to_string(game.Count()) + " entries), " + textPath + " " +
                      std::to_string(std::filesystem::file_size(textPath, ec) / 1024) + " KiB\n";
    return report;
}

} // namespace vantor::content

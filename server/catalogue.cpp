/*
 * Fills a table from level Id to perfect score with the records listed under Cluster in the
 * content archive, for later lookups. One record with bad JSON discards the whole table and
 * reports why.
 */
#include "server/catalogue.h"

#include <nlohmann/json.hpp>

#include "engine/content/archive.h"

namespace vantor::scores_server {

std::optional<Catalogue> Catalogue::Load(const std::string& archivePath, std::string& error)
{
    auto archive = engine::Archive::Open(archivePath);
    if (!archive) {
        error = "cannot read the content archive " + archivePath;
        return std::nullopt;
    }
    Catalogue catalogue;
    for (const std::string& entry : archive->List("Cluster")) {
        auto text = archive->ReadText(entry);
        // An entry that gives no text is passed over; if that leaves no levels at all, the size
        // check below fails the load.
        if (!text) continue;
        try {
            catalogue.AddClusterJson(*text);
        } catch (const nlohmann::json::exception& e) {
            error = entry + " in " + archivePath + " does not read: " + e.what();
            return std::nullopt;
        }
    }
    if (catalogue.size() == 0) {
        error = "the content archive " + archivePath + " holds no levels";
        return std::nullopt;
    }
    return catalogue;
}

void Catalogue::AddClusterJson(const std::string& text)
{
    auto tree = nlohmann::json::parse(text);
    // A missing field or a wrong type throws, which Load catches; an Id met twice keeps the later
    // score.
    for (const auto& pack : tree.at("Packs"))
        for (const auto& level : pack.at("Levels"))
            Add(level.at("Id").get<std::string>(), level.at("PerfectScore").get<int32_t>());
}

std::optional<int32_t> Catalogue::PerfectScore(std::string_view levelId) const
{
    auto it = perfectScores.find(levelId);
    if (it == perfectScores.end()) return std::nullopt;
    return it->second;
}

} // namespace vantor::scores_server

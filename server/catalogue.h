#pragma once
// The levels the server accepts scores for, with their perfect scores, read from gamecontent.zip.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/score_store.h"

namespace vantor::scores_server {

class Catalogue {
public:
    // None (with the reason in `error`) when the archive cannot be read or holds no level.
    static std::optional<Catalogue> Load(const std::string& archivePath, std::string& error);
    // From the text of the archive's cluster records (tests and fuzzing).
    void AddClusterJson(const std::string& text);
    void Add(const std::string& levelId, int32_t perfectScore) { perfectScores[levelId] = perfectScore; }

    // The fewest moves that solve the level; none for a level not in the game.
    std::optional<int32_t> PerfectScore(std::string_view levelId) const;
    size_t size() const { return perfectScores.size(); }

private:
    TextMap<int32_t> perfectScores;
};

} // namespace vantor::scores_server

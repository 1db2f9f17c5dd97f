#pragma once
// Picks the three daily puzzles from the campaign by weights.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ordered_map.h"
#include "game/game/daily_puzzle_state.h"

namespace vantor::game {

using session::DailyPuzzleType;

struct WeightedItem {
    std::string Id; // a level id
    int32_t Weight = 0;
    bool operator==(const WeightedItem&) const = default;
};

class IDailyPuzzlePicker {
public:
    virtual ~IDailyPuzzlePicker() = default;
    virtual void Pick() = 0;
    virtual std::optional<std::string> GetLevelForType(DailyPuzzleType type) const = 0;
    virtual std::optional<std::string> GetPackForType(DailyPuzzleType type) const = 0;
};

// Fixed choices from the fourth cluster, for players who have not solved enough yet.
class BadDailyPuzzlePicker : public IDailyPuzzlePicker {
public:
    void Pick() override {}
    std::optional<std::string> GetLevelForType(DailyPuzzleType type) const override;
    std::optional<std::string> GetPackForType(DailyPuzzleType type) const override;
};

class DailyPuzzlePicker : public IDailyPuzzlePicker {
public:
    engine::OrderedMap<DailyPuzzleType, std::optional<std::string>> PickedLevels;
    engine::OrderedMap<DailyPuzzleType, std::optional<std::string>> PickedPacks;

    void Pick() override;
    std::optional<std::string> GetLevelForType(DailyPuzzleType type) const override;
    std::optional<std::string> GetPackForType(DailyPuzzleType type) const override;

    // A uniformly random choice among the items with the highest weight; none for an empty list.
    static std::optional<std::string> PickBest(std::vector<WeightedItem> list);
    // Ascending by weight, as a three-way comparison.
    static int SortByWeight(const WeightedItem& a, const WeightedItem& b);

    // The candidate lists of the last Pick, for checking the weights.
    std::vector<WeightedItem> PastCandidates, PresentCandidates, FutureCandidates;
};

} // namespace vantor::game

/*
 * Chooses a level and a pack for each daily puzzle type. Pick surveys the catalogue against the
 * player's progress, gives each candidate a weight and draws at random among the heaviest. The
 * results go into PickedLevels and PickedPacks, which the getters read, so Pick has to run before
 * they have anything to give. A player without enough solved levels in one cluster gets the fixed
 * choices of BadDailyPuzzlePicker instead.
 */
#include "game/game/daily_puzzle_picker.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/data/data_manager.h"
#include "game/session/session_manager.h"
#include "lib/utils/ilist_extensions.h"

namespace vantor::game {

namespace {

// Solved levels a cluster needs before Pick can treat it as the player's current one.
constexpr int minSolvedForCurrentCluster = 5;

std::optional<std::string> Lookup(const engine::OrderedMap<DailyPuzzleType, std::optional<std::string>>& map, DailyPuzzleType type)
{
    // A type that was never picked and a type picked as none look the same to the caller.
    auto it = map.find(type);
    return it != map.end() ? it->second : std::nullopt;
}

// The fourth cluster of the catalogue, none with fewer.
const data::Cluster* FallbackCluster()
{
    auto* data = data::DataManager::Instance();
    if (data == nullptr || data->GetClusters().size() < 4) return nullptr;
    return data->GetClusters()[3].get();
}

} // namespace

std::optional<std::string> BadDailyPuzzlePicker::GetPackForType(DailyPuzzleType type) const
{
    const auto* cluster = FallbackCluster();
    // The type's numeric value serves as the index, so each type gets a different pack, and none
    // where the cluster has too few.
    const size_t index = size_t(type);
    if (cluster == nullptr || index >= cluster->Packs.size()) return std::nullopt;
    return cluster->Packs[index].Id;
}

std::optional<std::string> BadDailyPuzzlePicker::GetLevelForType(DailyPuzzleType type) const
{
    const auto* cluster = FallbackCluster();
    const size_t index = size_t(type);
    // The order of these tests matters: front() may be called just after the pack list is known
    // not to be empty.
    if (cluster == nullptr || cluster->Packs.empty() || index >= cluster->Packs.front().Levels.size()) return std::nullopt;
    return cluster->Packs.front().Levels[index].Id;
}

std::optional<std::string> DailyPuzzlePicker::GetLevelForType(DailyPuzzleType type) const { return Lookup(PickedLevels, type); }
std::optional<std::string> DailyPuzzlePicker::GetPackForType(DailyPuzzleType type) const { return Lookup(PickedPacks, type); }

int DailyPuzzlePicker::SortByWeight(const WeightedItem& a, const WeightedItem& b)
{
    return a.Weight < b.Weight ? -1 : (a.Weight > b.Weight ? 1 : 0);
}

std::optional<std::string> DailyPuzzlePicker::PickBest(std::vector<WeightedItem> list)
{
    if (list.empty()) return std::nullopt;
    // Sorting upwards and reversing puts the heaviest first. The ties at the top are then
    // shuffled, so weights 10, 30, 30 and 0 give either of the two at 30 with the same list each
    // day.
    std::stable_sort(list.begin(), list.end(), [](const WeightedItem& a, const WeightedItem& b) { return SortByWeight(a, b) < 0; });
    std::reverse(list.begin(), list.end());
    const int32_t best = list.front().Weight;
    std::vector<WeightedItem> top;
    for (const auto& item : list)
        if (item.Weight == best) top.push_back(item);
    spectrel::utils::IListExtensions::Shuffle(top);
    return top.front().Id;
}

void DailyPuzzlePicker::Pick()
{
    PastCandidates.clear();
    PresentCandidates.clear();
    FutureCandidates.clear();
    auto* data = data::DataManager::Instance();
    auto* sessions = session::SessionManager::Instance();
    // Leaving here empties the candidate lists but keeps the picks of an earlier run.
    if (data == nullptr || sessions == nullptr || sessions->PlayerSession == nullptr) return;
    const auto& previous = sessions->PlayerSession->DailyPuzzleState.PreviousDailyLevels;
    auto wasDaily = [&](const std::string& id) { return std::find(previous.begin(), previous.end(), id) != previous.end(); };

    // Survey: candidate clusters, the pack pool, solved levels and the current cluster.
    std::vector<const data::Cluster*> candidates;
    std::vector<const data::Pack*> packPool;
    std::vector<const data::Level*> solved;
    const data::Cluster* current = nullptr;
    for (const auto& cluster : data->GetClusters()) {
        // Tutorial clusters are left out of the whole survey, so their solved levels never become
        // Past puzzles and their packs never enter the pool.
        if (cluster->IsTutorial()) continue;
        candidates.push_back(cluster.get());
        int completed = 0;
        for (const auto& pack : cluster->Packs) {
            if (cluster->IsAvailableForDivination) packPool.push_back(&pack);
            for (const auto& level : pack.Levels)
                if (sessions->IsLevelComplete(level.Id)) {
                    ++completed;
                    solved.push_back(&level);
                }
        }
        // Later clusters overwrite earlier ones, so the last one with enough solves wins. Counts
        // of 8, 5 and 4 make the second cluster current.
        if (completed >= minSolvedForCurrentCluster) current = cluster.get();
    }

    if (current == nullptr) {
        engine::Log::Info("ATTN: No current pack. Have you opened the DD by just increasing XP? Using defaults.");
        BadDailyPuzzlePicker fallback;
        for (auto type : session::AllDailyPuzzleTypes) {
            PickedLevels[type] = fallback.GetLevelForType(type);
            PickedPacks[type] = fallback.GetPackForType(type);
        }
        return;
    }
    engine::Log::Info("Current cluster = " + current->Id);

    // Past goes round the solved levels: every level not yet a Past puzzle comes before any that was,
    // and among those the least recently picked comes first. (Weighting by best score alone picked the
    // same perfectly solved level every day.) Ahead of that, levels the player can still improve on,
    // then levels no daily has used yet.
    const auto& pastOrder = sessions->PlayerSession->DailyPuzzleState.PreviousPastLevels;
    for (const auto* level : solved) {
        auto it = std::find(pastOrder.begin(), pastOrder.end(), level->Id);
        int32_t weight;
        if (it == pastOrder.end()) {
            // A level never used for Past weighs 0 if its score can be improved and -2 if it is
            // perfect, less 1 if another daily has used it. The lowest of these, -3, still beats
            // the -4 at which former Past levels begin.
            weight = sessions->GetLevelScore(level->Id) > level->PerfectScore ? 0 : -2;
            if (wasDaily(level->Id)) weight -= 1;
        } else {
            // The front of the list is preferred: position 0 weighs -4 and position 3 weighs -7.
            // This relies on the least recent pick standing first.
            weight = -4 - int32_t(it - pastOrder.begin());
        }
        PastCandidates.push_back({level->Id, weight});
    }

    for (const auto& pack : current->Packs)
        for (const auto& level : pack.Levels) {
            // Four weights result: 10 for solved and new to the dailies, 0 for unsolved and new,
            // -10 for solved and used, -20 for unsolved and used. A used level thus wins just when
            // no new one is left.
            int32_t weight = wasDaily(level.Id) ? -20 : 0;
            if (sessions->IsLevelComplete(level.Id)) weight += 10;
            PresentCandidates.push_back({level.Id, weight});
        }

    const int target = current->Index + 2;
    for (const auto* cluster : candidates) {
        if (cluster->Index < current->Index) continue;
        const bool opened = sessions->IsClusterOpened(*cluster);
        for (const auto& pack : cluster->Packs) {
            const int n = int(pack.Levels.size());
            for (int p = 0; p < n; ++p) {
                // Clusters near the target, two past the current one, are favoured. With the
                // current index at 3, cluster 5 gets 30, clusters 4 and 6 get 10, and cluster 3
                // gets 0.
                int32_t weight = cluster->Index == target ? 30 : (std::abs(cluster->Index - target) == 1 ? 10 : 0);
                if (pack.IsBoss) weight -= 10;
                // Integer division decides where the later part of a pack begins: with 10 levels,
                // positions 6 to 9 get the bonus, and with 5 levels, positions 3 and 4.
                if (p > n / 2) weight += 10;
                if (opened) weight += 10;
                FutureCandidates.push_back({pack.Levels[size_t(p)].Id, weight});
            }
        }
    }

    spectrel::utils::IListExtensions::Shuffle(packPool);
    // A pool with too few packs stores none for the remaining types, which also clears what an
    // earlier run had left there.
    for (size_t i = 0; i < session::AllDailyPuzzleTypes.size(); ++i)
        PickedPacks[session::AllDailyPuzzleTypes[i]] = i < packPool.size() ? std::optional<std::string>(packPool[i]->Id) : std::nullopt;

    // One level per type a day: each pick leaves out the levels already picked today.
    std::vector<std::string> today;
    // The list is taken by value, so filtering leaves the candidate lists whole. If nothing
    // remains, the pick is none and today is unchanged.
    auto pickNew = [&today](std::vector<WeightedItem> list) {
        std::erase_if(list, [&today](const WeightedItem& item) { return std::find(today.begin(), today.end(), item.Id) != today.end(); });
        auto id = PickBest(std::move(list));
        if (id) today.push_back(*id);
        return id;
    };
    // The order gives Past first choice. If one level leads both the Past and Present lists, Past
    // takes it and Present moves to its next best.
    PickedLevels[DailyPuzzleType::Past] = pickNew(PastCandidates);
    PickedLevels[DailyPuzzleType::Present] = pickNew(PresentCandidates);
    PickedLevels[DailyPuzzleType::Future] = pickNew(FutureCandidates);
}

} // namespace vantor::game

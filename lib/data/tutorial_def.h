#pragma once
// A tutorial level's fixed start and the swap its hand demonstrates.
#include <cstdint>
#include <string>
#include <vector>

namespace spectrel::data {

enum class TutorialType : int32_t { DragSwap = 0, TapSwap = 1, PinchZoom = 2 };

struct TutorialTileSwap {
    std::string ShapeGroup; // a tile type
    int32_t TileIndex = 0;  // index within the type's tile list (the tile's solved index)
    bool operator==(const TutorialTileSwap&) const = default;
};

// One tile type's starting arrangement: Ordering[k] is the place where the type's k-th tile starts.
struct OrderWrapper {
    std::string ShapeGroup;
    std::vector<int32_t> Ordering;

    int32_t operator[](size_t i) const { return Ordering[i]; }
    int32_t& operator[](size_t i) { return Ordering[i]; }
    bool operator==(const OrderWrapper&) const = default;
};

struct TutorialDef {
    std::string name; // the asset's own name

    std::string LevelId;
    data::TutorialType TutorialType = data::TutorialType::DragSwap;
    std::vector<OrderWrapper> TileOrders;
    TutorialTileSwap TutorialTileSwapFirst;
    TutorialTileSwap TutorialTileSwapSecond; // looked up in the first swap's ShapeGroup
    bool ExplainsLockedTiles = false;        // the first pinned tiles a player meets: say what the pin means
};

// Swaps the hand performs for the player: the level's perfect score leaves them out, and they are
// not counted as the player's moves.
inline int32_t DemonstratedSwaps(TutorialType type) { return type == TutorialType::PinchZoom ? 0 : 1; }

} // namespace spectrel::data

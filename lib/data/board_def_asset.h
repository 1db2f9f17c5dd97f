#pragma once
// The file form of board definitions: the interchange records as JSON, read with full validation.
#include <optional>
#include <string>

#include "lib/data/board_def.h"

namespace spectrel::data {

class BoardDefAsset {
public:
    // Scale limits, far above any authored board (the largest shipped one has a few hundred tiles).
    static constexpr size_t MaxDefinitionBytes = size_t(16) << 20;
    static constexpr size_t MaxTiles = 20000;
    static constexpr size_t MaxShapes = 1000;
    static constexpr size_t MaxVerticesPerShape = 1000;

    // Parses and validates a definition; `assetName` becomes the definition's asset name and labels
    // the error. Any fault (bad JSON, wrong types, numbers that are not finite floats, shapes with
    // fewer than three vertices or a self-intersecting outline, tiles naming an unknown shape, a
    // definition beyond the scale limits)
    // logs one error "BoardDefAsset: <asset>: <reason>" and gives none.
    static std::optional<BoardDef> Read(const std::string& json, const std::string& assetName);
    // The asset form of a definition (member order as in the interchange records).
    static std::string Write(const BoardDef& def);

    // Reads a definition file; the asset name is the file name without its extension.
    static std::optional<BoardDef> Load(const std::string& path);
    // Writes atomically (temporary file, then rename); false, logged, when it cannot.
    static bool Save(const BoardDef& def, const std::string& path);

    // The checks of Read on a definition built in memory; empty when it is sound, else the reason.
    static std::string Validate(const BoardDef& def);
    // True when two edges of the closed outline that are not neighbours touch or cross,
    // or neighbouring edges fold back over each other.
    static bool IsSelfIntersecting(const std::vector<engine::Vector2>& outline);
};

} // namespace spectrel::data

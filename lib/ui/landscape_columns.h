#pragma once
// Landscape layouts: while the window is wider than high, a tall page of rows shows as two columns
// side by side, and a panel may take another place, so a desktop or a turned tablet uses its width
// instead of showing a phone's column.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class Node;
class RectTransform;
} // namespace engine

namespace spectrel::ui {

// Whether the canvas the node is on is wider than high; false while it is not laid out yet.
bool OnLandscapeCanvas(const engine::Node* node);

// Moves an element to another anchor and position (its pivot the anchor), and size, in landscape, and back.
class LandscapePlace : public engine::CloneableComponent<LandscapePlace> {
public:
    engine::Vector2 Anchor{0.5f, 0.5f};
    engine::Vector2 Position;
    engine::Vector2 Size; // zero keeps the portrait size

    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    bool landscape = false;
    engine::Vector2 portraitMin, portraitMax, portraitPivot, portraitPosition, portraitSize;
};

// A page whose rows from SplitAt down form a second column beside the first in landscape.
class LandscapeColumns : public engine::CloneableComponent<LandscapeColumns> {
public:
    float SplitAt = 900;    // rows whose top is this far down the page or further form the second column
    float SecondTop = 0;    // how far down the second column's first row then sits
    float Gap = 100;        // between the columns
    float Zoom = 1.3f;      // the page's largest scale in landscape (its FitScale grows to it)

    bool Landscape() const { return landscape; }
    // Moves the rows for the canvas's shape now.
    void Apply();
    // Runs `move`, which places rows as they stand in portrait, and then lays them out again for the
    // canvas's shape (rows that show or hide close up in both shapes).
    void Rearrange(const std::function<void()>& move);

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    void Lay(bool toLandscape);

    bool landscape = false;
    engine::Vector2 portraitSize;
    float portraitFitWidth = 0, portraitMaxScale = 1;
    std::vector<std::pair<engine::RectTransform*, engine::Vector2>> portraitPlaces; // each child's own
};

} // namespace spectrel::ui

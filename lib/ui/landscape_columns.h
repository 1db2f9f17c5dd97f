#pragma once
// Lays a tall page of rows out in two columns side by side while the window is wider than high,
// so a desktop or a turned tablet uses its width instead of showing a phone's column.
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class RectTransform;
}

namespace spectrel::ui {

class LandscapeColumns : public engine::CloneableComponent<LandscapeColumns> {
public:
    float SplitAt = 900;    // rows whose top is this far down the page or further form the second column
    float SecondTop = 0;    // how far down the second column's first row then sits
    float Gap = 100;        // between the columns
    float Zoom = 1.3f;      // the page's largest scale in landscape (its FitScale grows to it)

    bool Landscape() const { return landscape; }
    // Moves the rows for the canvas's shape now.
    void Apply();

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

#pragma once
// The pager of the daily select screen.
#include <functional>

#include "engine/scene/component.h"

namespace engine {
class Node;
} // namespace engine

namespace vantor::menu::daily {

// Three pages, snapped by the buttons or a horizontal drag of more than 30 pixels.
class DailyPuzzleScrollSnap : public engine::Component {
public:
    static constexpr float DragThreshold = 30;
    static constexpr float Speed = 4.5f;

    int CurrentPage() const { return currentPage; }
    float NormalizedPosition() const { return normalizedPosition; } // 0, 0.5, 1 at the three pages
    void SetInteractable(bool interactable);
    void ScrollTo(int page);
    // Jumps to the page; with notify false the page change is not announced (its caller applies it).
    void SnapTo(int page, bool notify = true);
    void OnBeginDrag(float x);
    void OnEndDrag(float x);

    // Makes the pager on a stretched node under `parent`, with the blocker that takes its drags while
    // it is not interactable. changed(animate) follows every page change: animated for a scroll,
    // at once for a snap.
    static DailyPuzzleScrollSnap* Build(engine::Node* parent, std::function<void(bool animate)> changed);

protected:
    void Update() override;

private:
    engine::Node* inputBlocker = nullptr;
    float normalizedPosition = 0;
    std::function<void(bool animate)> onChange;
    int currentPage = 0;
    bool interactable = true;
    bool isDragged = false;
    float startDragPosition = 0;
};

} // namespace vantor::menu::daily

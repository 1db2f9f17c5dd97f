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
    float Speed = 4.5f;
    engine::Node* InputBlocker = nullptr;
    float NormalizedPosition = 0; // 0, 0.5, 1 at the three pages
    std::function<void()> OnScroll;
    std::function<void()> OnSnap;

    int CurrentPage() const { return currentPage; }
    void SetInteractable(bool interactable);
    void ScrollTo(int page);
    void SnapTo(int page);
    void OnBeginDrag(float x);
    void OnEndDrag(float x);

protected:
    void Update() override;

private:
    int currentPage = 0;
    bool interactable = true;
    bool isDragged = false;
    float startDragPosition = 0;
};

} // namespace vantor::menu::daily

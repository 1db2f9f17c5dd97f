#pragma once
// A horizontal scroller that snaps to whole pages (the children of its content) and keeps a row of
// page toggles in step.
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/event_system.h"

namespace engine {
class ScrollRect;
class Toggle;
} // namespace engine

namespace spectrel::ui {

class SimpleScrollSnap : public engine::Component {
public:
    float Speed = 4.5f;
    engine::ScrollRect* ScrollRect = nullptr;
    std::vector<engine::Toggle*> Toggles;

    int CurrentPage() const { return currentPage; }
    bool IsDragged() const { return isDragged; }
    int PageCount() const;

    void ScrollTo(int page, bool updateToggle);
    void SnapTo(int page, bool updateToggle);
    void Next();
    void Previous();
    void Clear() { Toggles.clear(); }
    void UpdateToggles();

    // The scroll view's drag start and end (wired on enable; callable directly).
    void OnBeginDrag(const engine::PointerEventData& e);
    void OnEndDrag(const engine::PointerEventData& e);

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;

private:
    // Normalised horizontal position of a page; with one page there is only 0.
    float PagePosition(int page) const;
    void SwitchOnToggle(int page);
    void Subscribe();

    bool isDragged = false;
    float startDragPosition = 0;
    int currentPage = 0;
    engine::ScrollRect* subscribed = nullptr;
    int beginId = 0, endId = 0;
};

} // namespace spectrel::ui

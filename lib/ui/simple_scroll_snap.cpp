/*
 * Turns a free horizontal drag into a move to a whole page. The drag handlers and page methods
 * choose currentPage; while no drag is on, Update eases the scroller towards that page frame by
 * frame, whereas SnapTo jumps there at once. Subscribe remembers which scroller it connected to,
 * so that OnDisable takes the handlers off that same object.
 */
#include "lib/ui/simple_scroll_snap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/toggle.h"
#include "lib/ui/list_toggle.h"

namespace spectrel::ui {

int SimpleScrollSnap::PageCount() const
{
    if (!ScrollRect || !ScrollRect->content) return 0;
    return ScrollRect->content->node()->childCount();
}

float SimpleScrollSnap::PagePosition(int page) const
{
    // Pages are spread evenly over 0 to 1: with 5 pages, page 2 sits at 2 / 4 = 0.5. The n > 1
    // test also avoids a division by zero.
    const int n = PageCount();
    return n > 1 ? float(page) / float(n - 1) : 0.0f;
}

void SimpleScrollSnap::SwitchOnToggle(int page)
{
    if (page >= 0 && page < int(Toggles.size()) && Toggles[page]) Toggles[page]->SetIsOn(true);
}

void SimpleScrollSnap::ScrollTo(int page, bool updateToggle)
{
    currentPage = page;
    if (updateToggle) SwitchOnToggle(page);
}

void SimpleScrollSnap::SnapTo(int page, bool updateToggle)
{
    currentPage = page;
    if (ScrollRect) ScrollRect->SetHorizontalNormalizedPosition(PagePosition(page));
    if (updateToggle) SwitchOnToggle(page);
}

void SimpleScrollSnap::Next()
{
    if (currentPage < PageCount() - 1) ScrollTo(currentPage + 1, true);
}

void SimpleScrollSnap::Previous()
{
    if (currentPage > 0) ScrollTo(currentPage - 1, true);
}

void SimpleScrollSnap::UpdateToggles()
{
    for (engine::Toggle* toggle : Toggles)
        if (toggle)
            if (auto* pageToggle = toggle->node()->GetComponent<ListToggle>())
                pageToggle->UpdateFormat(currentPage == pageToggle->Page);
}

void SimpleScrollSnap::OnBeginDrag(const engine::PointerEventData& e)
{
    isDragged = true;
    startDragPosition = e.position.x;
}

void SimpleScrollSnap::OnEndDrag(const engine::PointerEventData& e)
{
    const int n = PageCount();
    const float d = e.position.x - startDragPosition;
    int page = currentPage;
    // A drag of more than 30 units moves one page however far it went: rightwards goes back,
    // leftwards goes on. A shorter one settles on the nearest page: with 3 pages at 0, 0.5 and 1,
    // x = 0.3 gives distances 0.3, 0.2 and 0.7, so page 1.
    if (std::fabs(d) > 30) {
        page = d >= 0 ? currentPage - 1 : currentPage + 1;
        page = std::clamp(page, 0, std::max(0, n - 1));
    } else if (ScrollRect) {
        const float x = ScrollRect->horizontalNormalizedPosition();
        float best = 0;
        for (int p = 0; p < std::max(1, n); ++p) {
            const float distance = std::fabs(PagePosition(p) - x);
            if (p == 0 || distance < best) {
                best = distance;
                page = p;
            }
        }
    }
    ScrollTo(page, true);
    isDragged = false;
}

void SimpleScrollSnap::OnEnable() { Subscribe(); }

// Also on the first frame: builders set ScrollRect after adding the component.
void SimpleScrollSnap::Start() { Subscribe(); }

void SimpleScrollSnap::Subscribe()
{
    // Runs from both OnEnable and Start, so a repeat for the same scroller must do nothing, or
    // each drag would be handled twice.
    if (!ScrollRect || subscribed == ScrollRect) return;
    OnDisable();
    subscribed = ScrollRect;
    beginId = ScrollRect->onBeginDrag.Add([this](engine::PointerEventData& e) { OnBeginDrag(e); });
    endId = ScrollRect->onEndDrag.Add([this](engine::PointerEventData& e) { OnEndDrag(e); });
}

void SimpleScrollSnap::OnDisable()
{
    if (!subscribed) return;
    subscribed->onBeginDrag.Remove(beginId);
    subscribed->onEndDrag.Remove(endId);
    subscribed = nullptr;
}

void SimpleScrollSnap::Update()
{
    if (isDragged || !ScrollRect) return;
    const float x = ScrollRect->horizontalNormalizedPosition();
    const float t = PagePosition(currentPage);
    // Each frame covers a share of the remaining distance: at Speed 4.5 and 60 frames a second,
    // 4.5 / 60 = 0.075 of it. The clamp to 1 keeps a long frame from overshooting the page.
    if (std::fabs(x - t) < 0.0001f)
        ScrollRect->SetHorizontalNormalizedPosition(t);
    else
        ScrollRect->SetHorizontalNormalizedPosition(x + (t - x) * std::clamp(engine::Time::deltaTime * Speed, 0.0f, 1.0f));
}

} // namespace spectrel::ui

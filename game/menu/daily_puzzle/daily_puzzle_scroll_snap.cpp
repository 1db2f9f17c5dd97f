/*
 * Holds a page index from 0 to 2 and eases a normalised position towards it frame by frame.
 * Buttons and drags end in ScrollTo, which changes the index and leaves the movement to Update,
 * while SnapTo sets index and position together. The owner hears of a change through the callback
 * given to Build, but has to read the position for itself.
 */
#include "game/menu/daily_puzzle/daily_puzzle_scroll_snap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::daily {

void DailyPuzzleScrollSnap::SetInteractable(bool value)
{
    interactable = value;
    inputBlocker->SetActive(!value);
}

void DailyPuzzleScrollSnap::ScrollTo(int page)
{
    page = std::clamp(page, 0, 2);
    if (page == currentPage) return;
    currentPage = page;
    onChange(true);
}

void DailyPuzzleScrollSnap::SnapTo(int page, bool notify)
{
    page = std::clamp(page, 0, 2);
    normalizedPosition = float(page) * 0.5f;
    const bool changed = page != currentPage;
    currentPage = page;
    if (changed && notify) onChange(false);
}

DailyPuzzleScrollSnap* DailyPuzzleScrollSnap::Build(engine::Node* parent, std::function<void(bool animate)> changed)
{
    engine::Node* pagerNode = spectrel::ui::UiFactory::Stretch("ScrollSnap", parent);
    auto* snap = pagerNode->AddComponent<DailyPuzzleScrollSnap>();
    snap->onChange = std::move(changed);
    snap->inputBlocker = spectrel::ui::UiFactory::Stretch("PagerInputBlocker", pagerNode);
    snap->inputBlocker->SetActive(false);
    return snap;
}

void DailyPuzzleScrollSnap::OnBeginDrag(float x)
{
    // Locked until the three cards are turned: a drag would leave the cards unturnable.
    if (!interactable) return;
    isDragged = true;
    startDragPosition = x;
}

void DailyPuzzleScrollSnap::OnEndDrag(float x)
{
    if (!isDragged) return;
    isDragged = false;
    const float moved = x - startDragPosition;
    if (std::abs(moved) <= DragThreshold) return;
    // A drag to the right goes back: from page 1, 45 pixels right gives page 0 and 45 left gives
    // page 2. ScrollTo clamps the result, so a drag past either end changes nothing.
    ScrollTo(currentPage + (moved > 0 ? -1 : 1));
}

void DailyPuzzleScrollSnap::Update()
{
    if (isDragged) return;
    const float target = float(currentPage) * 0.5f;
    // The share of the remaining way covered in this frame, 0.09 at 0.02 s; the clamp keeps a long
    // frame from overshooting.
    const float step = std::clamp(engine::Time::deltaTime * Speed, 0.0f, 1.0f);
    normalizedPosition += (target - normalizedPosition) * step;
    if (std::abs(target - normalizedPosition) < 1e-4f) normalizedPosition = target;
}

} // namespace vantor::menu::daily

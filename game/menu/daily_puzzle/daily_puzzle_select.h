#pragma once
// The daily select screen: three cards on three pages, turned one by one.
#include <array>

#include "engine/routine/routine.h"
#include "game/menu/daily_puzzle/daily_puzzle_item.h"
#include "game/menu/daily_puzzle/daily_puzzle_scroll_snap.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class CanvasGroup;
class Node;
} // namespace engine
namespace spectrel::ui {
class PulseButton;
}

namespace vantor::menu::daily {

class DailyPuzzleSelect : public spectrel::ui::BaseScreen {
public:
    void Show() override;
    void UpdateButtonsAndState(bool animate);
    void TurnCard(DailyPuzzleItem* item);
    void OnNext();
    void OnPrev();
    bool IsTurning() const { return turning; }
    // A card turning holds the screen's input, the back key's too, until it has turned.
    bool IsBusy() const override;
    bool HandleBack() override { return IsBusy(); }
    // "daily"."cards" and "turning", while showing: each card as the player sees it.
    void Describe(nlohmann::ordered_json& dump) const override;
    // The daily menus' track.
    spectrel::ui::ScreenMusic Music() const override;

    // Makes every widget below; none is ever missing afterwards.
    static DailyPuzzleSelect* Build(engine::Node* parent);

protected:
    void Update() override;

private:
    DailyPuzzleItem* PastItem = nullptr;
    DailyPuzzleItem* PresentItem = nullptr;
    DailyPuzzleItem* FutureItem = nullptr;
    engine::CanvasGroup* ButtonPanel = nullptr;
    engine::Button* PrevButton = nullptr;
    engine::Button* NextButton = nullptr;
    engine::Button* ShareButton = nullptr;
    spectrel::ui::PulseButton* NextPulse = nullptr;
    DailyPuzzleScrollSnap* ScrollSnap = nullptr;
    std::array<DailyPuzzleItem*, 3> AllItems{};
    DailyPuzzleItem* currentItem = nullptr;
    engine::Routine turnCard(DailyPuzzleItem* item);
    void afterPageChange();
    void pulseNext(bool on);
    bool turning = false;
};

} // namespace vantor::menu::daily

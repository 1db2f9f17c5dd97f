#pragma once
// Announces that the daily puzzles opened; go now or later.
#include <functional>

#include "lib/ui/base_screen.h"

namespace engine {
class Node;
} // namespace engine

namespace vantor::menu::daily {

class DailyPuzzleUnlockedScreen : public spectrel::ui::BaseScreen {
public:
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
    static DailyPuzzleUnlockedScreen* Build(engine::Node* parent);
};

} // namespace vantor::menu::daily

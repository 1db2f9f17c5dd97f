#pragma once
// "Leave Vantor?" before the game closes.
#include "engine/core/browser.h"
#include "engine/scene/component.h"

namespace vantor::menu::options {

// Desktop: back on the title asks before the game closes.
class QuitPopup : public engine::Component {
public:
    bool CanQuit = !engine::browser::InBrowser;
    void Show();
    void Confirm();
    void Cancel();
};

} // namespace vantor::menu::options

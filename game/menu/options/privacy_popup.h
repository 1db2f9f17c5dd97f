#pragma once
// The privacy popup: the policy and terms links and the consent form.
#include <functional>

#include "lib/ui/base_screen.h"

namespace engine {
class Node;
} // namespace engine

namespace vantor::menu::options {

class PrivacyPopup : public spectrel::ui::Popup {
public:
    engine::Node* PolicyButton = nullptr; // shown when a privacy policy address is set
    engine::Node* TermsButton = nullptr;  // shown when a terms address is set
    engine::Node* ConsentButton = nullptr;
    engine::Node* ConsentDivider = nullptr;
    void Init(std::function<void()> callback);
    void ClickPolicy();
    void ClickConsent();
    void ClickTOS();
    void ClickClose();
    void OnAndroidBack() override { ClickClose(); }
    static PrivacyPopup* Build(engine::Node* parent);

private:
    std::function<void()> callback;
};

} // namespace vantor::menu::options

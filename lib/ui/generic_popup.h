#pragma once
// The popup most of the game uses: a title, a body and either confirm and cancel or one continue button.
#include <functional>
#include <string>

#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class Label;
class Node;
} // namespace engine

namespace spectrel::ui {

class GenericPopup : public Popup {
public:
    using Action = std::function<void()>;

    engine::Label* Title = nullptr;
    engine::Label* Body = nullptr;
    Action ConfirmAction; // run after closing through the confirm button
    Action CancelAction;
    Action ContinueAction;
    engine::Button* ConfirmButton = nullptr;
    engine::Button* CancelButton = nullptr;
    engine::Button* ContinueButton = nullptr;

    void Init(const std::string& titleId, const std::string& bodyId, Action confirmAction, Action cancelAction);
    void Init(const std::string& titleId, const std::string& bodyId, Action continueAction);
    void Init(const std::string& titleId, const std::string& bodyId);

    void ConfirmClicked();
    void CancelClicked();
    void ContinueClicked();
    void OnAndroidBack() override;
    // dump's "popup": the text key of the title showing, which tells the popups apart in any language.
    void Describe(nlohmann::ordered_json& dump) const override;

    // Builds the standard popup (a centred card) under parent, inactive until shown.
    static GenericPopup* Build(engine::Node* parent);

private:
    void SetTexts(const std::string& titleId, const std::string& bodyId);
    void ShowButtons(bool confirmAndCancel);

    std::string titleId;
};

// The localised text of a key; the key itself when no text set is loaded in this run.
std::string LocalisedValue(const std::string& key);

} // namespace spectrel::ui

#pragma once
// One popup at a time over the screens, with a dimming layer behind it and fades in and out.
#include <functional>
#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/singleton_component.h"
#include "engine/tween/tween.h"

namespace engine {
class CanvasGroup;
class Node;
class RectTransform;
} // namespace engine

namespace spectrel::ui {

class Popup;
class GenericPopup;

class PopupManager : public engine::SingletonComponent<PopupManager> {
public:
    using Action = std::function<void()>;

    // Makes a fresh generic popup under the given parent (the template of every generic popup).
    std::function<GenericPopup*(engine::Node* parent)> GenericPopupPrefab;
    engine::CanvasGroup* PopupMasterFade = nullptr;    // full-screen dimming behind popups
    engine::RectTransform* PopupContainer = nullptr;   // parent of the current popup
    engine::CanvasGroup* PopupContainerFade = nullptr;
    engine::Node* InputBlocker = nullptr;              // the popup layer's own touch blocker

    Popup* CurrentPopup() const { return currentPopup; }
    bool IsPopupActive() const { return popupActive; }
    float FadeDuration() const { return fadeDuration; }

    void Show(Popup* popup);
    void Show(const std::string& titleId, const std::string& bodyId, Action confirmAction, Action cancelAction);
    void Show(const std::string& titleId, const std::string& bodyId, Action continueAction);
    void Show(const std::string& titleId, const std::string& bodyId);
    // A continue popup whose body is already written out (localised, with its numbers filled in).
    void ShowWithBodyText(const std::string& titleId, const std::string& bodyText);
    void Close(Action callback);
    // Ends in the first frame with no popup shown.
    engine::Routine WaitForClose();

    engine::Routine DoShow(Popup* popup);
    engine::Routine DoClose(Action callback);

protected:
    void Start() override;

private:
    GenericPopup* MakeGenericPopup();
    void SetInputBlocker(bool active);

    Popup* currentPopup = nullptr;
    Popup* closingPopup = nullptr; // a second close of the same popup (a double back press) is ignored
    bool popupActive = false;
    float fadeDuration = 0.2f;
    engine::Tween masterFadeTween;
    engine::Tween containerFadeTween;
};

} // namespace spectrel::ui

/*
 * Shows one popup at a time over a dimming layer and closes it again with fades. Show marks a
 * popup active and starts DoShow, which places it and fades it in; Close starts DoClose, which
 * fades it out, destroys it, runs the callback and then drops the dimming unless another popup has
 * come up. The routines share currentPopup, closingPopup and popupActive, and since they pause
 * during fades, DoClose checks these again after its wait.
 */
#include "lib/ui/popup_manager.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/scene/node.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "lib/ui/base_screen.h"
#include "lib/ui/generic_popup.h"

namespace spectrel::ui {

using engine::CanvasGroup;
using engine::Ease;
using engine::Tween;

void PopupManager::Start()
{
    if (PopupContainer) {
        // Collected first and destroyed after, so the child list is not changed while it is
        // walked.
        std::vector<engine::Node*> leftovers;
        // Authored leftovers go; a popup shown before this first frame stays.
        for (const auto& child : PopupContainer->node()->children())
            if (!currentPopup || child.get() != currentPopup->node()) leftovers.push_back(child.get());
        for (engine::Node* child : leftovers) engine::Node::Destroy(child);
    }
    if (PopupMasterFade) {
        if (!popupActive) {
            PopupMasterFade->node()->SetActive(false);
            PopupMasterFade->alpha = 0;
        }
    }
    if (!currentPopup) popupActive = false;
}

void PopupManager::SetInputBlocker(bool active)
{
    if (InputBlocker) InputBlocker->SetActive(active);
}

void PopupManager::Show(Popup* popup)
{
    if (popup == nullptr) {
        engine::Log::Warning("PopupManager.Show: no popup");
        return;
    }
    engine::Log::Info("PoupManager showing popup " + popup->node()->name);
    // Set before the routine starts, so that WaitForClose, and a DoClose whose callback called
    // Show, see the new popup at once.
    popupActive = true;
    StartRoutine(DoShow(popup));
}

GenericPopup* PopupManager::MakeGenericPopup()
{
    engine::Node* parent = PopupContainer ? PopupContainer->node() : node();
    GenericPopup* popup = GenericPopupPrefab ? GenericPopupPrefab(parent) : GenericPopup::Build(parent);
    if (popup == nullptr) engine::Log::Error("PopupManager: the generic popup template made no GenericPopup");
    return popup;
}

void PopupManager::Show(const std::string& titleId, const std::string& bodyId, Action confirmAction,
                        Action cancelAction)
{
    // The template hook may give null; then nothing is shown and the actions are dropped.
    if (GenericPopup* popup = MakeGenericPopup()) {
        popup->Init(titleId, bodyId, std::move(confirmAction), std::move(cancelAction));
        Show(popup);
    }
}

void PopupManager::Show(const std::string& titleId, const std::string& bodyId, Action continueAction)
{
    if (GenericPopup* popup = MakeGenericPopup()) {
        popup->Init(titleId, bodyId, std::move(continueAction));
        Show(popup);
    }
}

void PopupManager::Show(const std::string& titleId, const std::string& bodyId)
{
    if (GenericPopup* popup = MakeGenericPopup()) {
        popup->Init(titleId, bodyId);
        Show(popup);
    }
}

void PopupManager::ShowWithBodyText(const std::string& titleId, const std::string& bodyText)
{
    if (GenericPopup* popup = MakeGenericPopup()) {
        popup->Init(titleId, std::string());
        // Must follow Init, which writes the body from a key and would overwrite this text.
        if (popup->Body) popup->Body->SetText(bodyText);
        Show(popup);
    }
}

void PopupManager::Close(Action callback) { StartRoutine(DoClose(std::move(callback))); }

engine::Routine PopupManager::WaitForClose()
{
    // Ends when popupActive falls, which is before the dimming has faded. A popup opened directly
    // by the close callback keeps the wait going, as DoClose does not pause between clearing the
    // flag and running the callback.
    co_await engine::Wait::Until([this] { return !popupActive; });
}

engine::Routine PopupManager::DoShow(Popup* popup)
{
    // An earlier close turned this off at the end of its fade.
    if (PopupMasterFade) PopupMasterFade->blocksRaycasts = true;
    SetInputBlocker(true);

    currentPopup = popup;
    engine::Node* popupNode = popup->node();
    popupNode->SetActive(true);
    if (PopupContainer) popupNode->SetParent(PopupContainer->node(), false);
    popupNode->SetLocalScale({1, 1, 1});
    engine::RectTransform* rect = popupNode->GetComponent<engine::RectTransform>();
    if (!rect) rect = popupNode->AddComponent<engine::RectTransform>();
    // Stretched over the whole container, whatever rect the popup came with.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    rect->SetAnchoredPosition({0, 0});

    masterFadeTween.Kill();
    containerFadeTween.Kill();
    Tween fade;
    if (PopupMasterFade && PopupMasterFade->node()->activeSelf()) {
        // The dimming is already up (a popup was just closed or replaced): only the popup fades in.
        if (PopupContainerFade) {
            PopupContainerFade->alpha = 0;
            containerFadeTween = fade = PopupContainerFade->Fade(1, fadeDuration).SetEase(Ease::InSine);
        }
    } else if (PopupMasterFade) {
        // DoClose leaves the container at 0. Here the dimming's fade brings both in, so the
        // container itself must be at full.
        if (PopupContainerFade) PopupContainerFade->alpha = 1;
        PopupMasterFade->alpha = 0;
        PopupMasterFade->node()->SetActive(true);
        masterFadeTween = fade = PopupMasterFade->Fade(1, fadeDuration).SetEase(Ease::InSine);
    }
    // With no group to fade there is no tween to wait for.
    if (fade.Valid()) co_await fade;
    SetInputBlocker(false);
}

engine::Routine PopupManager::DoClose(Action callback)
{
    // A second tap during the fade stops here and its callback is dropped, so the action does not
    // run twice.
    if (currentPopup && currentPopup == closingPopup) {
        engine::Log::Info("PopupManager: popup " + currentPopup->node()->name + " is already closing");
        co_return;
    }
    // The popup being closed; another one shown meanwhile is left alone.
    Popup* closing = currentPopup;
    // The popup may be destroyed elsewhere during the fade, so this is tested before the pointer
    // is followed again.
    std::weak_ptr<void> closingAlive = closing ? closing->node()->Lifetime() : std::weak_ptr<void>();
    closingPopup = closing;
    SetInputBlocker(true);
    if (PopupContainerFade) {
        containerFadeTween.Kill();
        containerFadeTween = PopupContainerFade->Fade(0, fadeDuration).SetEase(Ease::OutSine);
        co_await containerFadeTween;
    }
    SetInputBlocker(false);
    if (closing && !closingAlive.expired()) engine::Node::Destroy(closing->node());
    if (closingPopup == closing) closingPopup = nullptr;
    // False when another popup was shown during the fade: popupActive then stays true and the
    // dimming is kept.
    if (currentPopup == closing) {
        currentPopup = nullptr;
        popupActive = false;
    }

    // Runs once the old popup is cleared, so a Show inside it is not undone by this close.
    if (callback) callback();
    // The callback opened the next popup: keep the dimming up for it.
    if (popupActive) co_return;

    if (!PopupMasterFade) co_return;
    SetInputBlocker(true);
    engine::Log::Info("PopupMasterFade fading out");
    masterFadeTween.Kill();
    CanvasGroup* master = PopupMasterFade;
    // Not awaited: the routine ends here, and the handler lifts the blocker and switches the
    // dimming off when the fade completes.
    masterFadeTween = master->Fade(0, fadeDuration).SetEase(Ease::OutSine).OnComplete([this, master] {
        engine::Log::Info("PopupMasterFade faded out");
        SetInputBlocker(false);
        master->blocksRaycasts = false;
        master->node()->SetActive(false);
    });
}

} // namespace spectrel::ui

#pragma once
// The options screen: switches, links, credits and help pages, cloud folder, reset.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/node.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Label;
class Node;
class ScrollRect;
} // namespace engine

namespace vantor::menu::options {

class AudioControls;
class FullScreenToggle;
class GraphicSwapToggle;
class ReadingPage;

class OptionsScreen : public spectrel::ui::BaseScreen {
public:
    // Its opening or switching animation holds the input.
    bool IsBusy() const override { return InputBlocker->activeInHierarchy(); }
    bool IsOpen() const { return open; }
    // Open, it closes; closing, it lets the screen under it answer.
    bool HandleBack() override;
    // "options": open or not, the page showing and its lines, the texts and switches as shown.
    void Describe(nlohmann::ordered_json& dump) const override;

    void Show() override;
    void Close();
    void OpenCredits();
    void CloseCredits();
    void OnCreditsScroll();
    void OpenFAQ();
    void OpenHelp();
    void CloseHelp();
    // Whether the help page is showing.
    bool HelpShown() const;
    void OpenSocial(const std::string& network);
    void OpenPrivacy();
    void ResetProgress();
    void SignInToGPGS();
    void ToggleScores();
    void Quit();
    // "Leave Vantor?", wired by the menus.
    std::function<void()> QuitAction;
    // The cloud folder in use, or empty.
    static std::string CloudFolder();

    // Makes every widget below; none is ever missing afterwards.
    static OptionsScreen* Build(engine::Node* parent);

private:
    engine::CanvasGroup* MainCanvasGroup = nullptr;
    engine::CanvasGroup* OptionsCanvasGroup = nullptr;
    engine::CanvasGroup* CreditsCanvasGroup = nullptr;
    engine::Node* InputBlocker = nullptr;
    engine::Node* OptionsContent = nullptr;
    engine::Node* CreditsContent = nullptr;
    engine::Node* PrivacyPolicyButton = nullptr;
    engine::Node* HelpButton = nullptr;
    engine::Node* QuitButton = nullptr;
    engine::Node* SignInToGpgsButton = nullptr;
    GraphicSwapToggle* ShowScoresToggle = nullptr;
    engine::Label* VersionInfo = nullptr;
    engine::Label* CloudInfo = nullptr;
    engine::ScrollRect* CreditsScrollRect = nullptr;
    engine::Node* CreditsParallaxBg = nullptr;
    ReadingPage* CreditsPage = nullptr;
    ReadingPage* HelpPage = nullptr; // how to play, in the player's language
    engine::Node* FollowLabel = nullptr;
    std::vector<std::pair<std::string, engine::Node*>> SocialButtons; // by network; shown when its address is set
    AudioControls* Audio = nullptr;
    FullScreenToggle* FullScreen = nullptr;
    engine::Routine fadeIn();
    engine::Routine fadeOut();
    engine::Routine openPage(ReadingPage* page);
    engine::Routine closePage(ReadingPage* page);
    void showLinks();
    void stackLowerRows();
    bool open = false;
};

} // namespace vantor::menu::options

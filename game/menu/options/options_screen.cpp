/*
 * Builds the options screen and runs it, with its credits and help pages. Build makes the whole
 * node tree once, inactive, and wires the buttons; Show then brings switches, links, rows and
 * texts up to date with the session and settings before fading in. Credits and help are reading
 * pages that trade places with the options content through openPage and closePage. Each fade holds
 * the input blocker for its whole length, so no touch lands on a page half shown. The open flag
 * follows the player's intent, not the nodes: it drops as soon as closing begins.
 */
#include "game/menu/options/options_screen.h"

#include <nlohmann/json.hpp>

#include "engine/core/browser.h"
#include "engine/core/log.h"
#include "engine/core/project_version.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/application/application_manager.h"
#include "game/data/credits.h"
#include "game/menu/menu_text.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/options/options_switches.h"
#include "game/menu/options/options_widgets.h"
#include "game/menu/options/privacy_popup.h"
#include "game/menu/options/reading_page.h"
#include "game/session/session_manager.h"
#include "game/settings/vantor_game_settings.h"
#include "lib/audio/audio_manager.h"
#include "lib/privacy/analytics_event_base.h"
#include "lib/settings/game_config.h"
#include "lib/ui/fit_width.h"
#include "lib/ui/input_block.h"
#include "lib/ui/landscape_columns.h"
#include "lib/ui/popup_manager.h"
#include "lib/ui/screen_manager.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu::options {

using engine::Log;
using engine::Node;
using session::SessionManager;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;
namespace Type = spectrel::ui::Type;

namespace {

// A row: the switch's name on the left, the switch on the right.
GraphicSwapToggle* AddToggleRow(Node* parent, const std::string& name, const std::string& key, float y)
{
    // The label is 560 wide around x = -170, so it spans -450 to 110; the switch, 260 wide around
    // 290, spans 160 to 420. That leaves 50 units between them.
    AddFittedText(parent, name + "Label", {0.5f, 1}, {560, 100}, {-170, y}, Type::Body, ManagedColorKey::Fg, key, engine::TextAnchor::MiddleLeft);
    return GraphicSwapToggle::Attach(
        AddButtonAt(name, parent, {260, 110}, {290, y}, ManagedColorKey::Hilite, ManagedColorKey::Bg, "options_on"));
}


// The shipped list, each section under its heading; an unreadable list is logged and shows the thanks alone.
std::vector<ReadingLine> CreditsLines()
{
    // The thanks come first, so the early return below still gives the page something to show. The
    // flag in each line tells a heading (true) from body text (false).
    std::vector<ReadingLine> lines = {{LocalText("credits_body"), false}};
    std::string error;
    const auto text = data::ReadGameContentText(data::CreditsEntry);
    // The parser runs only when the text was found, so error is filled by a parse failure alone;
    // the warning uses this to tell a missing list from an unreadable one.
    const auto sections = text ? data::ParseCredits(*text, &error) : std::nullopt;
    if (!sections) {
        Log::Warning("OptionsScreen: no credits list (" + (text ? error : std::string(data::CreditsEntry) + " is missing") + ")");
        return lines;
    }
    for (const auto& section : *sections) {
        // The heading's text key is made from the section's id, so a new section in the list needs
        // a matching credits_ text.
        lines.push_back({LocalText("credits_" + section.Id), true});
        for (const auto& item : section.Items) lines.push_back({item.Name + " \u2014 " + item.Detail, false});
    }
    return lines;
}

// Each topic gives a heading and a body, six lines in all. A new topic needs both texts, named
// like help_play_title and help_play_body.
std::vector<ReadingLine> HelpLines()
{
    std::vector<ReadingLine> lines;
    for (const char* topic : {"play", "hearts", "daily"}) {
        lines.push_back({LocalText(std::string("help_") + topic + "_title"), true});
        lines.push_back({LocalText(std::string("help_") + topic + "_body"), false});
    }
    return lines;
}

} // namespace

// An empty result means either no settings or no folder chosen; callers treat both as having no
// cloud.
std::string OptionsScreen::CloudFolder()
{
    auto settings = spectrel::settings::GameConfigManager::CurrentOrDefault();
    return settings ? settings->CloudSaveFolder : std::string();
}

// Refreshes everything that may have changed since the last showing, then starts the fade.
void OptionsScreen::Show()
{
    spectrel::privacy::AnalyticsEventBase::Instance().ScreenVisit("Options", "");
    Log::Info("OptionsScreen.show");
    // The built-in version is the fallback; the game config's version replaces it when there is
    // one.
    std::string version = engine::ProjectVersion;
    if (auto* config = spectrel::settings::GameConfigManager::Instance())
        if (auto v = config->Version()) version = *v;
    VersionInfo->SetText("v" + version);
    BaseScreen::Show();
    // The screen may have been closed from credits or help, so it is put back to the options rows
    // each time.
    OptionsContent->SetActive(true);
    CreditsContent->SetActive(false);
    HelpPage->node()->SetActive(false);
    open = true;
    showLinks();
    auto settings = Settings();
    // Without settings the privacy and help buttons show and the quit button does not: quitting
    // has to be switched on explicitly.
    PrivacyPolicyButton->SetActive(!settings || settings->HasPrivacyPolicy);
    HelpButton->SetActive(!settings || settings->HasHelpButton);
    QuitButton->SetActive(settings && settings->HasQuitButton);
    // Must come after showLinks and the SetActive calls above, because it reads which rows are
    // active to decide where the others go.
    stackLowerRows();
    auto* sessions = SessionManager::Instance();
    // The session stores the opposite of what the switch says: ScoresHidden false, or no session
    // at all, shows the switch on.
    ShowScoresToggle->SetIsOn(!(sessions && sessions->PlayerSession && sessions->PlayerSession->ScoresHidden));
    const std::string folder = CloudFolder();
    // Desktop: a cloud folder in use is the signed-in state.
    SignInToGpgsButton->SetActive(folder.empty() && !engine::browser::InBrowser);
    // In a browser the progress lives in the browser's storage; there is no folder to choose.
    const char* none = engine::browser::InBrowser ? "options_cloud_browser" : "options_cloud_none";
    // With a folder in use, its path goes on a second line under the message.
    CloudInfo->SetText(folder.empty() ? LocalText(none) : LocalText("options_cloud_in_use") + "\n" + folder);
    Audio->UpdateState();
    FullScreen->Refresh();
    StartRoutine(fadeIn());
}

engine::Routine OptionsScreen::fadeIn()
{
    // Taps during the fade would reach a page still invisible; they wait for it.
    spectrel::ui::InputBlock::Token hold = spectrel::ui::InputBlock::On(InputBlocker)->Hold();
    // All the groups start from zero, the reading pages included, because an earlier visit may
    // have ended with any of them visible.
    for (auto* group : {MainCanvasGroup, OptionsCanvasGroup, CreditsCanvasGroup, HelpPage->Group}) group->alpha = 0;
    // The root's group comes up first and brings the backdrop; the rows follow, so the whole fade
    // takes 0.6 seconds.
    co_await MainCanvasGroup->Fade(1, 0.3f);
    co_await OptionsCanvasGroup->Fade(1, 0.3f);
}

// Returns whether the press was used. From credits or help it closes the whole screen, not only
// the page. During the fade out, open is already false and the press is refused.
bool OptionsScreen::HandleBack()
{
    if (!open) return false;
    Close();
    return true;
}

void OptionsScreen::Close()
{
    Log::Info("OptionsScreen.hide");
    open = false;
    StartRoutine(fadeOut());
}

engine::Routine OptionsScreen::fadeOut()
{
    spectrel::ui::InputBlock::Token hold = spectrel::ui::InputBlock::On(InputBlocker)->Hold();
    // These two fades are started without waiting and run beside the credits fade below, so
    // whichever page is showing disappears without a check. Only then does the root fade, and Hide
    // comes last, when nothing is visible any more.
    OptionsCanvasGroup->Fade(0, 0.3f);
    HelpPage->Group->Fade(0, 0.3f);
    co_await CreditsCanvasGroup->Fade(0, 0.3f);
    co_await MainCanvasGroup->Fade(0, 0.3f);
    Hide();
}

// Sets the background to match the list before the page appears; later moves arrive through the
// scroll's onValueChanged.
void OptionsScreen::OpenCredits()
{
    OnCreditsScroll();
    StartRoutine(openPage(CreditsPage));
}

void OptionsScreen::CloseCredits() { StartRoutine(closePage(CreditsPage)); }

void OptionsScreen::OpenHelp() { StartRoutine(openPage(HelpPage)); }

void OptionsScreen::CloseHelp() { StartRoutine(closePage(HelpPage)); }

// Asks for activity in the whole hierarchy, so it is false while the options screen itself is
// hidden.
bool OptionsScreen::HelpShown() const { return HelpPage->node()->activeInHierarchy(); }

// Swaps the options rows for a reading page. The page is active but transparent while the rows
// fade out, and the rows are switched off only once they are invisible.
engine::Routine OptionsScreen::openPage(ReadingPage* page)
{
    spectrel::ui::InputBlock::Token hold = spectrel::ui::InputBlock::On(InputBlocker)->Hold();
    // Back to the start of the text, so a page does not reopen where the player last left it.
    page->Scroll->SetVerticalNormalizedPosition(1);
    page->node()->SetActive(true);
    page->Group->alpha = 0;
    co_await OptionsCanvasGroup->Fade(0, 0.3f);
    OptionsContent->SetActive(false);
    co_await page->Group->Fade(1, 0.3f);
}

// The reverse of openPage. The rows still have alpha 0 from that fade, so switching them on does
// not make them flash before they fade in.
engine::Routine OptionsScreen::closePage(ReadingPage* page)
{
    spectrel::ui::InputBlock::Token hold = spectrel::ui::InputBlock::On(InputBlocker)->Hold();
    co_await page->Group->Fade(0, 0.3f);
    page->node()->SetActive(false);
    OptionsContent->SetActive(true);
    co_await OptionsCanvasGroup->Fade(1, 0.3f);
}

// The rows under the switches close up over the ones hidden (privacy, follow, quit), in portrait and
// in landscape's second column; a lone Reset stands in the middle of its row.
void OptionsScreen::stackLowerRows()
{
    // The rows are children of the same page as the quit button. Reset has no member of its own
    // and is found by the name Build gives it, so the two names must stay the same.
    Node* page = QuitButton->parent();
    Node* reset = page->Find("ResetButton");
    auto* columns = page->GetComponent<spectrel::ui::LandscapeColumns>();
    columns->Rearrange([&] {
        auto place = [](Node* row, float x, float y) { UiFactory::Rect(row)->SetAnchoredPosition({x, y}); };
        const bool privacy = PrivacyPolicyButton->activeSelf();
        place(reset, privacy ? 235.0f : 0.0f, -1160);
        // With the follow line showing, its label stands at -1280, its buttons at -1380, and y
        // drops by 240 to put Quit at -1520, the place Build gave it. With the line hidden, Quit
        // rises to -1280.
        float y = -1280;
        if (FollowLabel->activeSelf()) {
            place(FollowLabel, 0, y);
            int i = 0;
            // The index gives x = -300, 0 and 300. Hidden buttons are counted too, so a network
            // keeps its place whichever others are shown.
            for (const auto& social : SocialButtons) place(social.second, float(i++ - 1) * 300, y - 100);
            y -= 240;
        }
        place(QuitButton, 0, y);
    });
}

// A link button shows only with an address to go to; the follow line only with one of its buttons.
void OptionsScreen::showLinks()
{
    using application::ApplicationManager;
    bool anySocial = false;
    for (const auto& [network, button] : SocialButtons) {
        // Any name other than the first two is taken as Instagram, which holds for the three
        // networks Build adds. A new network needs its own case here and in OpenSocial.
        const auto link = network == "twitter" ? ApplicationManager::Link::TwitterUrl
                          : network == "facebook" ? ApplicationManager::Link::FacebookUrl
                                                  : ApplicationManager::Link::InstagramUrl;
        const bool shown = !ApplicationManager::LinkUrl(link).empty();
        button->SetActive(shown);
        anySocial |= shown;
    }
    FollowLabel->SetActive(anySocial);
    // The help page's link is set afresh at each showing and cleared when there is no address, so
    // an earlier one does not linger.
    if (ApplicationManager::LinkUrl(ApplicationManager::Link::FaqUrl).empty()) HelpPage->SetLink("", nullptr);
    else HelpPage->SetLink("help_online", [this] { OpenFAQ(); });
}

void OptionsScreen::OnCreditsScroll()
{
    // A scroll position of 1 puts the background at -3000 and 0 puts it at -1000: it travels 2000
    // units over the whole list, however long the list is.
    UiFactory::Rect(CreditsParallaxBg)->SetAnchoredPosition({0, CreditsScrollRect->verticalNormalizedPosition() * -2000 - 1000});
}

void OptionsScreen::OpenFAQ()
{
    OpenURL(application::ApplicationManager::LinkUrl(application::ApplicationManager::Link::FaqUrl), "FAQ", "OpenURL");
}

// An unknown network opens nothing.
void OptionsScreen::OpenSocial(const std::string& network)
{
    using Link = application::ApplicationManager::Link;
    Link link;
    if (network == "twitter") link = Link::TwitterUrl;
    else if (network == "facebook") link = Link::FacebookUrl;
    else if (network == "instagram") link = Link::InstagramUrl;
    else return;
    const std::string url = application::ApplicationManager::LinkUrl(link);
    OpenURL(url, network, "OpenSocial");
}

// Builds a new popup for each opening, under the popup container when there is one and otherwise
// under the popup manager's own node.
void OptionsScreen::OpenPrivacy()
{
    auto* popups = Popups();
    if (!popups) return;
    Node* parent = popups->PopupContainer ? popups->PopupContainer->node() : popups->node();
    PrivacyPopup* popup = PrivacyPopup::Build(parent);
    popup->Init(nullptr);
    popups->Show(popup);
}

// Asks twice, and nothing is changed until the second popup is accepted. The popup manager is
// looked up again for the second question, since that callback runs later than this method.
void OptionsScreen::ResetProgress()
{
    auto* popups = Popups();
    if (!popups) return;
    popups->Show("popup_reset_title", "popup_reset_body", [this] {
        if (auto* again = Popups())
            again->Show("popup_reset_title", "popup_reset_body_2", [this] {
                // Hides without the fade that Close would start, so open has to be cleared by
                // hand. The session is reset before Launch, so that the game starts again from the
                // new one.
                Hide();
                open = false;
                if (auto* sessions = SessionManager::Instance()) sessions->ResetPlayerSession();
                if (auto* screens = spectrel::ui::ScreenManager::Instance()) screens->Launch();
            }, nullptr);
    }, nullptr);
}

// The desktop's cloud is a folder chosen at start; without one, the popup says how to choose it.
void OptionsScreen::SignInToGPGS()
{
    // A browser keeps the progress in its own storage: there is no folder to point the game at.
    if (!CloudFolder().empty() || engine::browser::InBrowser) return;
    Log::Info("OptionsScreen, SignInToGPGS: Did not sign in to social");
    if (auto* popups = Popups()) popups->Show("popup_cloud_none_title", "popup_cloud_none_body");
}

// Writes the switch back to the session, inverted: a switch that is on stores ScoresHidden as
// false. Show reads it the same way round.
void OptionsScreen::ToggleScores()
{
    auto* sessions = SessionManager::Instance();
    if (!sessions || !sessions->PlayerSession || !ShowScoresToggle) return;
    sessions->PlayerSession->ScoresHidden = !ShowScoresToggle->IsOn();
    sessions->Save(false);
}

void OptionsScreen::Quit()
{
    QuitAction();
}

// Makes the screen under parent and returns it hidden. The button callbacks capture the screen as
// a bare pointer; it is a component of the same tree as the buttons they belong to.
OptionsScreen* OptionsScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("OptionsScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<OptionsScreen>();
    screen->MainCanvasGroup = UiFactory::Group(root);
    UiFactory::AddImage(UiFactory::Stretch("Backdrop", root), ManagedColorKey::Bg);

    // Options page.
    Node* options = UiFactory::Stretch("OptionsContent", root);
    screen->OptionsContent = options;
    screen->OptionsCanvasGroup = UiFactory::Group(options);
    // The rows below are placed from the middle of this page's top edge, so their y values are
    // negative and grow downwards.
    Node* page = UiFactory::Anchored("Page", options, {0.5f, 0.5f}, {1000, 1800});
    // The rows span 900 units; a narrow phone shrinks the page only as far as keeps switches 44 pt.
    auto* fit = page->AddComponent<spectrel::ui::FitScale>();
    fit->Width = 900;
    fit->Margin = 20;
    AddFittedText(page, "Title", {0.5f, 1}, {900, 130}, {0, -20}, Type::Title, ManagedColorKey::Hilite, "options_title");
    // The level list's chevron: no word to outgrow its button or meet the title, in any language.
    engine::Button* close = UiFactory::AddBackChevron("CloseButton", page);
    UiFactory::Place(close->node(), {0.5f, 1}, {-370, -85});
    close->onClick.Add([screen] { screen->Close(); });

    // The switch rows stand 120 units apart, from -190 for music to -550 for full screen.
    GraphicSwapToggle* music = AddToggleRow(page, "MusicToggle", "options_music", -190);
    GraphicSwapToggle* sound = AddToggleRow(page, "SoundToggle", "options_sound", -310);
    // All sound off covers the music switch.
    Node* disabler = UiFactory::Anchored("MusicToggleDisabler", page, {0.5f, 1}, {270, 110}, {290, -185});
    engine::Image* cover = UiFactory::AddImage(disabler, ManagedColorKey::Bg);
    cover->color.a = 0.7f;
    disabler->SetActive(false);
    // The cover starts hidden and is handed over together with both switches; Show brings them up
    // to date through UpdateState.
    screen->Audio = AudioControls::Attach(root, music, sound, disabler);
    screen->ShowScoresToggle = AddToggleRow(page, "ShowScoresToggle", "options_show_scores", -430);
    // The new value is ignored because ToggleScores reads the switch itself.
    screen->ShowScoresToggle->OnToggle = [screen](bool) { screen->ToggleScores(); };

    Node* full = UiFactory::Anchored("FullScreenToggle", page, {0.5f, 1}, {1000, 110}, {0, -550});
    AddFittedText(full, "Label", {0.5f, 0.5f}, {560, 110}, {-170, 0}, Type::Body, ManagedColorKey::Fg, "options_full_screen",
            engine::TextAnchor::MiddleLeft);
    // This button and the next lie exactly on top of each other, and FullScreenToggle is given
    // both to choose between. The captions tell the present state, so the button that turns full
    // screen on reads as off.
    engine::Button* fullOn = UiFactory::AddButton("FullScreenOnButton", full, {260, 110}, ManagedColorKey::Deco, ManagedColorKey::Fg, "options_off");
    UiFactory::Rect(fullOn->node())->SetAnchoredPosition({290, 0});
    engine::Button* fullOff = UiFactory::AddButton("FullScreenOffButton", full, {260, 110}, ManagedColorKey::Hilite, ManagedColorKey::Bg, "options_on");
    UiFactory::Rect(fullOff->node())->SetAnchoredPosition({290, 0});
    screen->FullScreen = FullScreenToggle::Attach(full, fullOn, fullOff);

    AddFittedText(page, "CloudTitle", {0.5f, 1}, {900, 80}, {0, -670}, Type::Body, ManagedColorKey::Hilite, "options_cloud_title");
    // Has no text key because Show writes it, depending on the cloud folder and the platform.
    screen->CloudInfo = AddFittedText(page, "CloudInfo", {0.5f, 1}, {900, 110}, {0, -755}, Type::Caption, ManagedColorKey::Fg);
    screen->SignInToGpgsButton =
        AddButtonAt("SignInButton", page, {440, 110}, {0, -900}, ManagedColorKey::Deco, ManagedColorKey::Fg, "options_sign_in")->node();
    screen->SignInToGpgsButton->GetComponent<engine::Button>()->onClick.Add([screen] { screen->SignInToGPGS(); });

    // Shared by the buttons below the cloud section. Returns the node rather than the button, as
    // Show and stackLowerRows only switch and move it.
    auto pageButton = [&](const std::string& name, const std::string& key, engine::Vector2 at, std::function<void()> click) {
        engine::Button* b = AddButtonAt(name, page, {420, 110}, at, ManagedColorKey::Deco, ManagedColorKey::Fg, key);
        // A long caption ("ПОЛИТИКА КОНФИДЕНЦИАЛЬНОСТИ") takes two lines rather than shrinking to half size.
        if (auto* caption = b->node()->GetComponentInChildren<engine::Label>(true)) caption->enableWordWrapping = true;
        b->onClick.Add(std::move(click));
        return b->node();
    };
    pageButton("CreditsButton", "options_credits", {-235, -1030}, [screen] { screen->OpenCredits(); });
    screen->HelpButton = pageButton("HelpButton", "options_help", {235, -1030}, [screen] { screen->OpenHelp(); });
    screen->PrivacyPolicyButton = pageButton("PrivacyPolicyButton", "options_privacy", {-235, -1160}, [screen] { screen->OpenPrivacy(); });
    pageButton("ResetButton", "options_reset", {235, -1160}, [screen] { screen->ResetProgress(); });
    screen->FollowLabel = AddFittedText(page, "FollowLabel", {0.5f, 1}, {900, 80}, {0, -1280}, Type::Label, ManagedColorKey::Fg, "options_follow")->node();
    int i = 0;
    for (const char* network : {"twitter", "facebook", "instagram"}) {
        std::string name = network;
        // Raises the first letter by arithmetic, so the names in the list must begin with a small
        // ASCII letter: "twitter" gives "Twitter" as the caption and "TwitterButton" as the node.
        name[0] = char(name[0] - 'a' + 'A');
        engine::Button* b = AddButtonAt(name + "Button", page, {280, 110}, {float(i - 1) * 300, -1380}, ManagedColorKey::Deco,
                                        ManagedColorKey::Fg, "");
        if (auto* caption = b->node()->GetComponentInChildren<engine::Label>(true)) caption->SetText(name);
        // network points to a string literal, so the captured pointer stays valid after the loop.
        b->onClick.Add([screen, network] { screen->OpenSocial(network); });
        screen->SocialButtons.push_back({network, b->node()});
        ++i;
    }
    screen->QuitButton = pageButton("QuitButton", "options_quit", {0, -1520}, [screen] { screen->Quit(); });
    screen->VersionInfo = AddFittedText(page, "VersionInfo", {0.5f, 0}, {900, 70}, {0, 30}, Type::Caption, ManagedColorKey::Fg);
    // Landscape: the switches and the cloud on the left, the other buttons beside them, larger.
    auto* columns = page->AddComponent<spectrel::ui::LandscapeColumns>();
    // The same depth as the row with Credits and Help, the first one meant for the second column.
    // Moving that row means changing this value too.
    columns->SplitAt = 1030;
    columns->SecondTop = 190;

    // Credits page: the list scrolls over a background that moves slower, behind it, both inside the
    // page's view.
    ReadingPage* creditsPage = ReadingPage::Build(root, "CreditsContent", "credits_title", [screen] { screen->CloseCredits(); });
    screen->CreditsPage = creditsPage;
    screen->CreditsContent = creditsPage->node();
    screen->CreditsCanvasGroup = creditsPage->Group;
    screen->CreditsScrollRect = creditsPage->Scroll;
    Node* parallax = UiFactory::Anchored("CreditsParallaxBg", creditsPage->Backdrop, {0.5f, 0.5f}, {1400, 4000});
    engine::Image* bg = UiFactory::AddImage(parallax, ManagedColorKey::Deco);
    bg->color.a = 0.25f;
    bg->raycastTarget = false;
    for (int d = 0; d < 12; ++d) {
        // The remainder scatters the dots across -550 to 549 while each stands 320 lower than the
        // last. For d = 3, 1110 % 1100 leaves 10, so the dot is at x = -540 and y = 840; the last
        // one is at y = -1720, still within the 4000-high background.
        AddDisc(parallax, "Dot" + std::to_string(d), 160, ManagedColorKey::Hilite,
                {float((d * 370) % 1100) - 550, 1800 - float(d) * 320})
            ->color.a = 0.35f;
    }
    screen->CreditsParallaxBg = parallax;
    // The list is read and localised once, here, and not at each showing.
    creditsPage->SetLines(CreditsLines());
    creditsPage->Scroll->onValueChanged.Add([screen](engine::Vector2) { screen->OnCreditsScroll(); });

    screen->HelpPage = ReadingPage::Build(root, "HelpContent", "options_help", [screen] { screen->CloseHelp(); });
    screen->HelpPage->SetLines(HelpLines());

    // Added last, so it lies over both pages and the rows. Its image is fully transparent, and it
    // stays inactive until a fade takes hold of it.
    Node* blocker = UiFactory::Stretch("InputBlocker", root);
    UiFactory::AddImage(blocker, ManagedColorKey::Bg)->color.a = 0;
    screen->InputBlocker = blocker;
    blocker->SetActive(false);
    return screen;
}

// Writes the screen's state as JSON under "options". The values come from the switches and labels
// themselves, so they tell what is displayed rather than what the session holds.
void OptionsScreen::Describe(nlohmann::ordered_json& dump) const
{
    nlohmann::ordered_json& out = dump["options"];
    out["open"] = IsOpen();
    out["credits"] = CreditsContent->activeInHierarchy();
    out["help"] = HelpShown();
    // The lines of the page showing (credits or help), as the player reads them.
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    // Hidden pages add nothing, so pageLines is an empty array while only the options rows are
    // showing.
    for (const auto* page : {CreditsPage, HelpPage})
        if (page->node()->activeInHierarchy())
            for (const auto* label : page->Content->GetComponentsInChildren<engine::Label>(false)) lines.push_back(label->text);
    out["pageLines"] = lines;
    out["version"] = VersionInfo->text;
    out["cloud"] = CloudInfo->text;
    out["music"] = Audio->Music()->IsOn();
    out["sound"] = Audio->Sound()->IsOn();
    out["showScores"] = ShowScoresToggle->IsOn();
}

} // namespace vantor::menu::options

/*
 * Shows a pack's levels as a row of sideways pages, each with a title, score boxes and a board
 * preview, and starts the level picked. Init rebuilds the list over several frames: pages and
 * number toggles first, then the boards through the cache, then fitting and scrolling to the
 * starting page. The boards sit outside the pages in one shared container, so LateUpdate shifts
 * that container by as much as the list has scrolled since the last fit. scrollSnapReady holds
 * back that update and launching until Init is done; launching keeps the boards still while a
 * level opens.
 */
#include "game/menu/level_select/level_select_screen.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/platform/screen.h"
#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/toggle.h"
#include "game/data/cluster.h"
#include "game/data/data_manager.h"
#include "game/data/pack.h"
#include "game/menu/level_complete/level_complete_moves_indicator.h"
#include "game/menu/level_select/level_board.h"
#include "game/menu/menu_widgets.h"
#include "game/session/session_manager.h"
#include "lib/application/safe_area.h"
#include "lib/game/board.h"
#include "lib/game/board_cache.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/localisation/localised_text_behaviour.h"
#include "lib/scores/average_scores_manager.h"
#include "lib/ui/input_block.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/screen_manager.h"
#include "lib/ui/simple_scroll_snap.h"
#include "lib/ui/fit_width.h"
#include "lib/ui/ui_factory.h"

namespace vantor::menu {

using engine::Node;
using session::SessionManager;
using spectrel::game::BoardCache;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

namespace {

// Both the width of a page and the step between pages, so page 2 starts at x = 2160. The list's
// own width in Build uses it too.
constexpr float PageWidth = 1080;

// Needs a pack that uses scores and a player who has not hidden them; without a session the scores
// count as not hidden.
bool ScoresShown(const data::Pack* pack)
{
    auto* sessions = SessionManager::Instance();
    const bool hidden = sessions && sessions->PlayerSession && sessions->PlayerSession->ScoresHidden;
    return pack && pack->UseScores && !hidden;
}

bool IsComplete(const data::Level* level)
{
    auto* sessions = SessionManager::Instance();
    return level && sessions && sessions->IsLevelComplete(level->Id);
}

// Caption box with the pages' three counts: best, average, perfect.
struct ScoreBoxes {
    LevelCompleteMovesIndicator *Player, *Average, *Perfect;
};

} // namespace

// Worked out afresh on each call, so a later FitBoards follows a change in the player's score
// setting.
engine::RectTransform* LevelListItem::PreviewRect() const
{
    return ScoresShown(Level ? Level->Pack : nullptr) ? PreviewRectDefault : PreviewRectNoScores;
}

nlohmann::ordered_json LevelListItem::Described() const
{
    return {{"level", Level ? Level->Id : std::string()},
            {"scoresShown", ScoresContainer->activeSelf()},
            {"preview", PreviewRect() == PreviewRectDefault ? "scores" : "tall"},
            {"board", Board != nullptr}};
}

// Needs the item's widgets to be set already, which is why buildPage calls it last. Pages count
// from 0 while the title counts from 1.
void LevelListItem::Init(data::Level* level, int page)
{
    Level = level;
    Page = page;
    if (auto* texts = spectrel::localisation::LocalisationManager::Instance())
        Text->SetText(texts->GetValueByKey("menu_level") + " " + std::to_string(page + 1));
    RefreshScores();
}

// Sets the player's and perfect counts from the session. The average keeps the value it last got
// from buildPage or ShowAverages and is only shown again here.
void LevelListItem::RefreshScores()
{
    auto* sessions = SessionManager::Instance();
    const bool complete = IsComplete(Level);
    const int best = Level && sessions ? sessions->GetLevelScore(Level->Id) : 0;
    const int perfect = Level ? Level->PerfectScore : 0;
    ScoresContainer->SetActive(ScoresShown(Level ? Level->Pack : nullptr));
    PlayerScore->Init(complete ? best : -1, complete);
    // Fewer moves are better: with a perfect count of 12, a best of 12 earns the mark and 13 does
    // not. The complete test is needed because best is 0 when there is nothing to read, and 0
    // would pass as perfect.
    PerfectScore->Init(perfect, complete && best <= perfect);
    // The perfect mark: the accent on the check when the best is the fewest moves possible.
    CompleteIcon->node()->SetActive(complete);
    CompleteIcon->color = spectrel::ui::StyleManager::ThemeColor(complete && best <= perfect ? ManagedColorKey::Hilite
                                                                                              : ManagedColorKey::Fg);
    for (auto* indicator : {PlayerScore, PerfectScore, AverageScore}) indicator->ShowAtOnce();
}

void LevelSelectScreen::OnEnable() { scrollSnapReady = false; }

// Returns the screen to its state before Init, including the launching flag that doLaunchGame
// leaves set. The items go before the cache is emptied, as each one points at a board that came
// from it.
void LevelSelectScreen::DestroyContent()
{
    Pack = nullptr;
    scrollSnapReady = false;
    launching = false;
    // No real page is -1, so the next comparison with CurrentPage sees a change.
    _lastPage = -1;
    for (LevelListItem* item : LevelListItems) Node::Destroy(item->node());
    LevelListItems.clear();
    for (const auto& child : ToggleContainer->children()) Node::Destroy(child.get());
    if (auto* cache = BoardCache::Instance()) cache->UnregisterAll();
    ScrollSnap->Clear();
}

spectrel::ui::ScreenMusic LevelSelectScreen::Music() const
{
    // While the list is being built the music playing stays, and the pack's own track is named
    // once building ends.
    if (building || !Pack || !Pack->Cluster) return spectrel::ui::ScreenMusic::Keep();
    return spectrel::ui::ScreenMusic::Track(Pack->Cluster->MusicIndex);
}

void LevelSelectScreen::Describe(nlohmann::ordered_json& dump) const
{
    if (!node()->activeInHierarchy()) return;
    nlohmann::ordered_json pages = nlohmann::ordered_json::array();
    for (const LevelListItem* item : LevelListItems) pages.push_back(item->Described());
    dump["levelList"] = {{"page", CurrentPage()}, {"pages", std::move(pages)}};
}

// Undoes FadeOutUi, which leaves the content at alpha 0.
void LevelSelectScreen::ShowUI()
{
    ScrollSnap->UpdateToggles();
    ScreenContent->alpha = 1;
}

engine::Routine LevelSelectScreen::FadeOutUi()
{
    co_await ScreenContent->Fade(0, 0.5f).SetEase(engine::Ease::InSine);
}

// Runs over many frames and must keep its order: pages before boards, since attachBoard fills in
// the items, and all boards before placeBoards, which fits them together. building is cleared on
// both ways out, or Music would hold on to the old track.
engine::Routine LevelSelectScreen::Init(data::Pack* pack, data::Level* startingLevel)
{
    DestroyContent();
    building = true;
    Pack = pack;
    showPackTitle(pack);
    co_await engine::Wait::EndOfFrame();
    if (!pack) {
        building = false;
        co_return;
    }

    const int n = int(pack->Levels.size());
    // Five levels give a width of 5400; an empty pack still gets one page's width.
    LevelListContent->sizeDelta = {PageWidth * float(std::max(n, 1)), LevelListContent->sizeDelta.y};
    for (int page = 0; page < n; ++page) {
        // The items keep pointers into pack->Levels, so that vector must neither be resized nor go
        // away while the list is up.
        data::Level* level = &pack->Levels[size_t(page)];
        LevelListItems.push_back(buildPage(level, page));
        buildPageToggle(level, page, n);
    }
    co_await engine::Wait::EndOfFrame();

    // One board a frame, through the cache.
    for (LevelListItem* item : LevelListItems) {
        // Asks for the saved arrangement, so the preview shows the level as the player left it.
        co_await LoadLevelBoard(item->Level, true);
        attachBoard(item);
        co_await engine::Wait::EndOfFrame();
    }
    co_await engine::Wait::EndOfFrame();

    placeBoards(startingLevel);
    // The averages at hand show now; fresher ones fill in when the server answers. The list never
    // waits for the network.
    if (pack->UseScores) StartRoutine(FillAverages(pack));
    // Called while scrollSnapReady is still false, so the play label is set but opening the list
    // does not count as visiting the level. It also sets _lastPage, so the next LateUpdate sees no
    // change.
    OnPageChanged(CurrentPage());
    scrollSnapReady = true;
    building = false;
}

void LevelSelectScreen::showPackTitle(data::Pack* pack)
{
    PackName->node()->GetComponent<spectrel::localisation::LocalisedTextBehaviour>()->SetKey(pack ? pack->TitleKey() : std::string());
    PackIcon->sprite = pack ? pack->IconSprite : nullptr;
}

// Makes the page's widgets, then fills them through LevelListItem::Init. The board is not there
// yet; attachBoard adds it once the cache has it.
LevelListItem* LevelSelectScreen::buildPage(data::Level* level, int page)
{
    Node* pageNode = UiFactory::Anchored(level->Id, LevelListContent->node(), {0, 0.5f}, {PageWidth, 0},
                                         {PageWidth * float(page), 0});
    auto* rect = UiFactory::Rect(pageNode);
    // Replaces the anchors given above so that the page takes the full height of the content, with
    // its left edge at page times PageWidth.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {0, 1};
    rect->pivot = {0, 0.5f};
    rect->sizeDelta = {PageWidth, 0};
    rect->SetAnchoredPosition({PageWidth * float(page), 0});
    UiFactory::AddImage(pageNode, ManagedColorKey::Invisible);
    UiFactory::Group(pageNode); // fades the texts of a page peeking in from the side
    auto* item = pageNode->AddComponent<LevelListItem>();
    item->Button = UiFactory::MakeButton(pageNode);
    // The tap launches this page's own item, which need not be the current page when a wide window
    // shows several.
    item->Button->onClick.Add([this, item] { LaunchGame(item); });
    item->Button->transition = engine::Transition::None; // the page itself stays unseen

    Node* label = UiFactory::Anchored("Text", pageNode, {0.5f, 1}, {800, 90}, {0, -10});
    item->Text = UiFactory::AddLabel(label, ManagedColorKey::Fg, spectrel::ui::Type::Subheading);
    item->Text->raycastTarget = false;
    item->Text->upperCase = true;
    Node* check = UiFactory::Anchored("CompleteIcon", pageNode, {0.5f, 1}, {44, 44}, {330, -33});
    item->CompleteIcon = UiFactory::AddImage(check, ManagedColorKey::Fg);
    MakeRound(item->CompleteIcon);
    item->CompleteIcon->raycastTarget = false;

    Node* preview = UiFactory::Stretch("PreviewRectDefault", pageNode);
    // Its bottom stays clear of the scores' top (300 up from the page's bottom).
    UiFactory::Rect(preview)->sizeDelta = {-160, -440};
    UiFactory::Rect(preview)->SetAnchoredPosition({0, 90});
    item->PreviewRectDefault = UiFactory::Rect(preview);
    Node* previewTall = UiFactory::Stretch("PreviewRectNoScores", pageNode);
    // The same sum gives 80 - 50 = 30 up from the bottom and again 130 down from the top, so both
    // previews start at the same height and only the lower edge moves.
    UiFactory::Rect(previewTall)->sizeDelta = {-160, -160};
    UiFactory::Rect(previewTall)->SetAnchoredPosition({0, -50});
    item->PreviewRectNoScores = UiFactory::Rect(previewTall);

    Node* scores = UiFactory::Anchored("ScoresContainer", pageNode, {0.5f, 0}, {960, 240}, {0, 60});
    item->ScoresContainer = scores;
    scores->AddComponent<spectrel::ui::FitScale>()->Width = 960;
    auto* player = LevelCompleteMovesIndicator::Build("PlayerScore", scores, "level_complete_moves", 300);
    auto* average = LevelCompleteMovesIndicator::Build("AverageScore", scores, "level_complete_average", 300);
    auto* perfect = LevelCompleteMovesIndicator::Build("PerfectScore", scores, "level_complete_perfect", 300);
    // The player's box stays in the middle with the average to its left and the perfect count to
    // its right; boxes 300 wide placed 320 apart leave gaps of 20.
    UiFactory::Rect(average->node())->SetAnchoredPosition({-320, 0});
    UiFactory::Rect(perfect->node())->SetAnchoredPosition({320, 0});
    item->PlayerScore = player;
    item->AverageScore = average;
    item->PerfectScore = perfect;
    // Stands in as "no average yet" until ShowAverages puts in a number.
    average->Init(-1, false);
    item->Init(level, page);
    return item;
}

// The page's number under the list; on, it marks its page and scrolls there.
void LevelSelectScreen::buildPageToggle(data::Level* level, int page, int count)
{
    Node* toggleNode = UiFactory::Anchored("Toggle" + std::to_string(page + 1), ToggleContainer, {0.5f, 0.5f},
                                           {UiFactory::TapSize, UiFactory::TapSize},
                                           {(float(page) - float(count - 1) / 2) * (UiFactory::TapSize + 10), 0});
    UiFactory::AddImage(toggleNode, ManagedColorKey::Invisible);
    Node* toggleText = UiFactory::Stretch("Text", toggleNode);
    // Read once, when the list is built, and kept by the handler below as the colour to go back to
    // when the toggle is switched off.
    const ManagedColorKey restKey = IsComplete(level) ? ManagedColorKey::Fg : ManagedColorKey::Muted;
    engine::Label* number = UiFactory::AddLabel(toggleText, restKey, spectrel::ui::Type::Body);
    number->SetText(std::to_string(page + 1));
    number->raycastTarget = false;
    // The page showing is marked by the accent and a dot under its number, not by weight alone.
    Node* markNode = UiFactory::Anchored("Marker", toggleNode, {0.5f, 0}, {14, 14}, {0, 4});
    engine::Image* mark = UiFactory::AddImage(markNode, ManagedColorKey::Hilite);
    MakeRound(mark);
    mark->raycastTarget = false;
    markNode->SetActive(false);
    auto* toggle = toggleNode->AddComponent<engine::Toggle>();
    toggle->transition = engine::Transition::None;
    toggle->SetGroup(ToggleContainer->GetComponent<engine::ToggleGroup>());
    toggle->SetIsOnWithoutNotify(false);
    // Both the style key and the colour are set, so the number changes at once and its key agrees
    // with what is drawn.
    toggle->onValueChanged.Add([this, page, number, markNode, restKey](bool on) {
        number->bold = on;
        UiFactory::Style(number->node(), on ? ManagedColorKey::Hilite : restKey);
        number->color = spectrel::ui::StyleManager::ThemeColor(on ? ManagedColorKey::Hilite : restKey);
        markNode->SetActive(on);
        if (on) ScrollSnap->ScrollTo(page, false);
    });
    // The group switched its first toggle on quietly as it joined: mark that page now, or page 1
    // would show unmarked until the first swipe.
    if (toggle->isOn()) toggle->onValueChanged.Invoke(true);
    ScrollSnap->Toggles.push_back(toggle);
}

// A saved state that no longer fits its board is dropped.
void LevelSelectScreen::attachBoard(LevelListItem* item)
{
    auto* cache = BoardCache::Instance();
    auto* sessions = SessionManager::Instance();
    data::Level* level = item->Level;
    item->Board = cache ? cache->GetBoard(level->Id) : nullptr;
    const auto* saved = sessions ? sessions->GetLevelState(level->Id) : nullptr;
    // Dropping the state here, before Init calls OnPageChanged, also keeps the play button from
    // offering to continue it.
    if (saved && item->Board && !spectrel::session::LevelState::Validate(saved, item->Board))
        sessions->RemoveLevelState(level->Id);
}

// Fits the boards with the list at page 0 and the container at its origin, and only then goes to
// the starting page. FitBoards notes the content's x at that moment, and LateUpdate measures the
// scroll from it.
void LevelSelectScreen::placeBoards(data::Level* startingLevel)
{
    auto* cache = BoardCache::Instance();
    if (auto* safeArea = spectrel::application::SafeArea::Instance()) safeArea->SetCameraOrigin();
    if (cache && cache->BoardContainer) cache->BoardContainer->SetLocalPosition({0, 0, 0});
    ScrollSnap->SnapTo(0, false);
    FitBoards();
    int startPage = 0;
    // Matches by Id, so the level passed in may be a different object. With no starting level or
    // no match the list opens on page 0.
    for (LevelListItem* item : LevelListItems)
        if (startingLevel && item->Level->Id == startingLevel->Id) startPage = item->Page;
    ScrollSnap->SnapTo(startPage, true);
    // The boards are only previews here; taps belong to the page buttons.
    if (cache)
        for (auto* board : cache->GetBoards()) board->EnableBoardTileColliders(false);
}

void LevelSelectScreen::ShowAverages()
{
    auto* averages = spectrel::scores::AverageScoresManager::Instance();
    auto* sessions = SessionManager::Instance();
    if (!averages || !sessions) return;
    for (LevelListItem* item : LevelListItems) {
        const int average = averages->GetAverageScoreForLevel(item->Level->Id);
        // An average of 0 or less counts as unknown and earns no mark. With an average of 15, a
        // solved level with a best of 14 or 15 is marked and one with 16 is not.
        item->AverageScore->Init(average, average > 0 && IsComplete(item->Level) && sessions->GetLevelScore(item->Level->Id) <= average);
        item->AverageScore->ShowAtOnce();
    }
}

// Shows the averages twice, before and after the wait. The pack is read only before the wait, and
// the second pass goes through the pages that exist by then, even if another pack has replaced
// this one.
engine::Routine LevelSelectScreen::FillAverages(data::Pack* pack)
{
    ShowAverages();
    auto* averages = spectrel::scores::AverageScoresManager::Instance();
    if (!averages) co_return;
    std::vector<std::string> ids;
    for (auto& level : pack->Levels) ids.push_back(level.Id);
    co_await averages->WaitForScoresForLevels(ids);
    ShowAverages();
}

// Places the boards for where the pages are now, so the container must be back at its origin
// before the call. The noted content x and window size are what LateUpdate compares against.
void LevelSelectScreen::FitBoards()
{
    for (LevelListItem* item : LevelListItems) {
        if (!item->Board) continue; // a level whose board could not be built
        item->Board->FitInsideRect(BoardWorldRectOf(item->PreviewRect()), true);
        item->Board->SetOutlineWidthInWorldUnits(1.5f);
    }
    fittedContentX = LevelListContent->worldRect().x;
    fittedWindow = {float(engine::Screen::width()), float(engine::Screen::height())};
}

int LevelSelectScreen::CurrentPage() const { return ScrollSnap->CurrentPage(); }

void LevelSelectScreen::ScrollToPage(int page) { ScrollSnap->ScrollTo(page, true); }

// Null when there are no pages or the scroller reports a page outside the list.
data::Level* LevelSelectScreen::CurrentLevel() const
{
    const int page = CurrentPage();
    return page >= 0 && page < int(LevelListItems.size()) ? LevelListItems[size_t(page)]->Level : nullptr;
}

void LevelSelectScreen::LateUpdate()
{
    if (!scrollSnapReady) return;
    // The boards follow the pages sideways.
    if (auto* cache = BoardCache::Instance(); cache && cache->BoardContainer && !launching) {
        // A changed window size makes the old fit useless. The container goes back to its origin
        // first, or the offset it already carries would be added to the new fit.
        if (fittedWindow != engine::Vector2{float(engine::Screen::width()), float(engine::Screen::height())}) {
            if (auto* safeArea = spectrel::application::SafeArea::Instance()) safeArea->SetCameraOrigin();
            cache->BoardContainer->SetLocalPosition({0, 0, 0});
            FitBoards();
        }
        // If the content was at x = 10 when fitted and is at -30 now, the container moves to -40,
        // and the boards stay over their pages.
        const float dx = LevelListContent->worldRect().x - fittedContentX;
        cache->BoardContainer->SetLocalPosition({dx, 0, 0});
    }
    // Compared every frame, so page changes are caught whether they come from a swipe, a toggle or
    // code.
    if (CurrentPage() != _lastPage) OnPageChanged(CurrentPage());
    // A wide window shows pages side by side: each page the window shows whole shows its title and
    // scores; one the window's edge cuts fades them out as it leaves.
    const engine::Rect view = node()->GetComponent<engine::RectTransform>()->worldRect();
    for (LevelListItem* item : LevelListItems) {
        auto* group = item->node()->GetComponent<engine::CanvasGroup>();
        const engine::Rect page = item->node()->GetComponent<engine::RectTransform>()->worldRect();
        if (page.width <= 0) continue;
        // A page wider than a narrow window counts as whole when it fills the window.
        const float shown = (std::min(page.x + page.width, view.x + view.width) - std::max(page.x, view.x)) /
                            std::min(page.width, view.width);
        // Three quarters shown or less is fully faded and a whole page fully visible; 0.875 shown
        // gives 0.5. A page outside the view gets a negative share, which the clamp turns into 0.
        const float alpha = std::clamp((shown - 0.75f) / 0.25f, 0.0f, 1.0f);
        if (group->alpha == alpha) continue;
        group->alpha = alpha;
        Node::MarkChanged(); // a still window draws the fade too
    }
}

void LevelSelectScreen::OnPageChanged(int page)
{
    _lastPage = page;
    data::Level* level = CurrentLevel();
    if (!level) return;
    auto* sessions = SessionManager::Instance();
    // A saved state comes first, so a solved level that was started again offers to continue
    // rather than replay.
    const char* key = sessions && sessions->GetLevelState(level->Id) ? "menu_continue"
                      : IsComplete(level)                            ? "menu_replay"
                                                                     : "menu_play";
    PlayButtonLabel->node()->GetComponent<spectrel::localisation::LocalisedTextBehaviour>()->SetKey(key);
    // Recorded only once the list is ready, so page moves during the build do not overwrite the
    // level last visited.
    if (sessions && Pack && scrollSnapReady) sessions->SetLastVisitedLevelPerPack(Pack->Id, level->Id);
}

void LevelSelectScreen::LaunchGame()
{
    const int page = CurrentPage();
    if (page >= 0 && page < int(LevelListItems.size())) LaunchGame(LevelListItems[size_t(page)]);
}

// Shared by the play button and the page taps. The launching flag is set before the routine
// starts, so a second tap does nothing.
void LevelSelectScreen::LaunchGame(LevelListItem* item)
{
    if (!item || launching || !scrollSnapReady) return;
    launching = true;
    StartRoutine(doLaunchGame(item));
}

engine::Routine LevelSelectScreen::doLaunchGame(LevelListItem* item)
{
    // The tapped page may be beside the current one, so the list jumps to it first.
    ScrollSnap->SnapTo(item->Page, true);
    // LateUpdate moves the boards only while launching is false, so the flag is lowered for this
    // one call and raised again before the first wait.
    launching = false;
    LateUpdate(); // the boards at the snapped page before they zoom from it
    launching = true;
    co_await engine::Wait::EndOfFrame();
    GameScreenOptions options;
    options.DoZoomIn = true;
    auto* screens = spectrel::ui::ScreenManager::Instance();
    if (screens && screens->MenuHeader) screens->MenuHeader->Hide();
    {
        spectrel::ui::InputBlock::Token hold = spectrel::ui::InputBlock::On(screens->InputBlocker)->Hold();
        co_await FadeOutUi();
    }
    data::Level* level = item->Level;
    // Stops LateUpdate altogether before PlayAction takes over. launching stays set until
    // DestroyContent clears it, and Init has to run again before another launch.
    scrollSnapReady = false;
    PlayAction(level, options);
}

// Looks only at pages after the current one and does not wrap round. The half second gives the
// scroll time to play before the caller goes on; with no such page it ends at once.
engine::Routine LevelSelectScreen::ScrollToNextIncompleteLevel()
{
    for (LevelListItem* item : LevelListItems)
        if (item->Page > CurrentPage() && !IsComplete(item->Level)) {
            ScrollSnap->ScrollTo(item->Page, true);
            co_await engine::Wait::Seconds(0.5f);
            co_return;
        }
}

// Makes the widgets that do not depend on a pack; pages and toggles wait for Init. The root is
// switched off before anything is added and is returned that way, so showing it is left to the
// caller.
LevelSelectScreen* LevelSelectScreen::Build(Node* parent)
{
    Node* root = UiFactory::Stretch("LevelSelectScreen", parent);
    root->SetActive(false);
    auto* screen = root->AddComponent<LevelSelectScreen>();
    Node* content = UiFactory::Stretch("ScreenContent", root);
    screen->ScreenContent = UiFactory::Group(content);

    Node* icon = UiFactory::Anchored("PackIcon", content, {0.5f, 1}, {110, 110}, {0, -200});
    screen->PackIcon = UiFactory::AddImage(icon, ManagedColorKey::Fg);
    screen->PackIcon->raycastTarget = false;
    screen->PackIcon->preserveAspect = true;
    Node* name = UiFactory::Anchored("PackName", content, {0.5f, 1}, {1000, 110}, {0, -320});
    screen->PackName = UiFactory::AddLabel(name, ManagedColorKey::Fg, spectrel::ui::Type::Heading);
    // A long pack name shrinks from the heading size down to Heading times Shrink.
    screen->PackName->enableAutoSizing = true;
    screen->PackName->fontSizeMin = spectrel::ui::Type::Heading * spectrel::ui::Type::Shrink;
    screen->PackName->fontSizeMax = spectrel::ui::Type::Heading;
    // showPackTitle looks this component up on the same node to change the title.
    auto* nameText = name->AddComponent<spectrel::localisation::LocalisedTextBehaviour>();
    nameText->text = screen->PackName;
    nameText->IsUppercase = true;

    // The pages: a horizontal scroller between the pack name and the toggles.
    Node* list = UiFactory::Stretch("LevelList", content);
    auto* listRect = UiFactory::Rect(list);
    listRect->anchorMin = {0.5f, 0};
    listRect->anchorMax = {0.5f, 1};
    // With a centred pivot this keeps 430 clear at the top for the icon and name, and 440 at the
    // bottom for the toggles and play button.
    listRect->sizeDelta = {PageWidth, -(430 + 440)};
    listRect->SetAnchoredPosition({0, (440 - 430) / 2.0f});
    UiFactory::AddImage(list, ManagedColorKey::Invisible);
    Node* pages = UiFactory::Stretch("Content", list);
    auto* pagesRect = UiFactory::Rect(pages);
    pagesRect->anchorMin = {0, 0};
    pagesRect->anchorMax = {0, 1};
    // The left pivot makes the content grow to the right when Init widens it, with page 0 staying
    // at its left edge.
    pagesRect->pivot = {0, 0.5f};
    pagesRect->sizeDelta = {PageWidth, 0};
    screen->LevelListContent = pagesRect;
    auto* scroll = list->AddComponent<engine::ScrollRect>();
    scroll->content = pagesRect;
    scroll->vertical = false;
    scroll->horizontal = true;
    screen->Scroll = scroll;
    auto* snap = list->AddComponent<spectrel::ui::SimpleScrollSnap>();
    snap->ScrollRect = scroll;
    screen->ScrollSnap = snap;

    Node* toggles = UiFactory::Anchored("ToggleContainer", content, {0.5f, 0}, {1000, 100}, {0, 300});
    // buildPageToggle finds this group on the container and joins each toggle to it.
    toggles->AddComponent<engine::ToggleGroup>();
    screen->ToggleContainer = toggles;

    engine::Button* play = UiFactory::AddButton("PlayButton", content, {480, 140}, ManagedColorKey::Hilite,
                                                ManagedColorKey::Bg, "menu_play");
    UiFactory::Place(play->node(), {0.5f, 0}, {0, 160});
    play->onClick.Add([screen] { screen->LaunchGame(); });
    screen->PlayButton = play;
    // Kept so that OnPageChanged can swap the label's key between play, continue and replay.
    screen->PlayButtonLabel = play->node()->GetComponentInChildren<engine::Label>(true);
    return screen;
}

} // namespace vantor::menu

#pragma once
// The levels of one pack as horizontal pages, each showing the level's live board (saved or solved
// arrangement) with the player's best, the perfect and the average score; toggles jump between them.

#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "game/menu/game_screen/game_screen_options.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Label;
class Node;
class RectTransform;
class ScrollRect;
class Toggle;
} // namespace engine

namespace spectrel::game {
class Board;
}
namespace spectrel::ui {
class SimpleScrollSnap;
}
namespace vantor::data {
struct Level;
struct Pack;
} // namespace vantor::data

namespace vantor::menu {

class LevelCompleteMovesIndicator;
class LevelSelectScreen;

// One page: a button named by its level id, its board's place and its scores; the list's page
// builder makes every widget below.
class LevelListItem : public engine::Component {
public:
    spectrel::game::Board* Board = nullptr;
    data::Level* Level = nullptr;
    int Page = 0;

    // The preview place: with the score row when scores show, else the taller one.
    engine::RectTransform* PreviewRect() const;
    void Init(data::Level* level, int page);
    void RefreshScores();
    // The page as the player sees it: "level", "scoresShown", "preview" ("scores" or "tall": the
    // board's place beside the score row or without it) and "board" (its board was built).
    nlohmann::ordered_json Described() const;

private:
    friend class LevelSelectScreen; // its page builder makes the widgets below
    engine::Button* Button = nullptr;
    engine::Image* CompleteIcon = nullptr;
    engine::Label* Text = nullptr;
    engine::Node* ScoresContainer = nullptr;
    LevelCompleteMovesIndicator* PlayerScore = nullptr;
    LevelCompleteMovesIndicator* PerfectScore = nullptr;
    LevelCompleteMovesIndicator* AverageScore = nullptr;
    engine::RectTransform* PreviewRectDefault = nullptr;
    engine::RectTransform* PreviewRectNoScores = nullptr;
};

class LevelSelectScreen : public spectrel::ui::BaseScreen {
public:
    // Wired by the menus: the chosen level on the game screen.
    std::function<void(data::Level*, GameScreenOptions)> PlayAction;
    data::Pack* Pack = nullptr;

    // The pages built by Init, in order.
    const std::vector<LevelListItem*>& Pages() const { return LevelListItems; }
    // Builds the pages and their boards (one board a frame), then shows startingLevel's page.
    engine::Routine Init(data::Pack* pack, data::Level* startingLevel);
    void DestroyContent();
    void ShowUI();
    engine::Routine FadeOutUi();
    void LaunchGame();
    void LaunchGame(LevelListItem* item);
    engine::Routine ScrollToNextIncompleteLevel();
    int CurrentPage() const;
    // Glides to the page, as a swipe does.
    void ScrollToPage(int page);
    data::Level* CurrentLevel() const;
    // True from Init's start until every board of the pack is built.
    bool IsBuilding() const { return building; }
    // Built, the list plays its pack's cluster track.
    spectrel::ui::ScreenMusic Music() const override;
    // "levelList", while showing: the page showing and every page as the player sees it.
    void Describe(nlohmann::ordered_json& dump) const override;

    // Makes every widget below but the pages, which Init makes; none is ever missing afterwards.
    static LevelSelectScreen* Build(engine::Node* parent);

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    engine::CanvasGroup* ScreenContent = nullptr;
    engine::RectTransform* LevelListContent = nullptr;
    engine::ScrollRect* Scroll = nullptr;
    spectrel::ui::SimpleScrollSnap* ScrollSnap = nullptr;
    engine::Node* ToggleContainer = nullptr;
    engine::Label* PackName = nullptr;
    engine::Image* PackIcon = nullptr;
    engine::Label* PlayButtonLabel = nullptr;
    engine::Button* PlayButton = nullptr;
    std::vector<LevelListItem*> LevelListItems;

    // Init's steps.
    void showPackTitle(data::Pack* pack);
    LevelListItem* buildPage(data::Level* level, int page);
    void buildPageToggle(data::Level* level, int page, int count);
    void attachBoard(LevelListItem* item);
    void placeBoards(data::Level* startingLevel);
    engine::Routine doLaunchGame(LevelListItem* item);
    // Shows the averages known now, then again once the server has answered (or given up).
    engine::Routine FillAverages(data::Pack* pack);
    void ShowAverages();
    void OnPageChanged(int page);
    void FitBoards();

    bool scrollSnapReady = false;
    bool building = false;
    bool launching = false;
    float fittedContentX = 0; // the content's world x when the boards were fitted
    engine::Vector2 fittedWindow; // the window's size then: a resized window fits them again
    int _lastPage = -1;
};

} // namespace vantor::menu

#include "game/menu/game_screen/game_screen.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "game/game/main_game_helper.h"
#include "game/menu/game_screen/game_menu_popup.h"
#include "lib/ui/generic_popup.h"
#include "lib/ui/menu_canvas.h"
#include "lib/ui/popup_manager.h"
#include "tests/game/game/game_flow_fixture.h"

namespace {

using flowtest::Board;
using vantor::menu::GameMenuPopup;
using vantor::menu::GameScreen;

// The menus a level needs, around the real game screen.
class ScreenMenus : public vantor::menu::IMenuManager {
public:
    // Borrowed from the fixture, which sets it after building the screen; it is null until then.
    vantor::menu::GameScreen* screen = nullptr;
    int levelSelects = 0;
    std::vector<vantor::data::LevelCompleteData> levelCompletes;
    vantor::menu::IGameScreen* GameScreen() override { return screen; }
    void ShowLevelSelect(vantor::data::Pack*, vantor::data::Level*, bool) override { ++levelSelects; }
    void ShowLevelComplete(vantor::data::LevelCompleteData data) override { levelCompletes.push_back(data); }
};

class GameScreenTest : public flowtest::GameFlowFixture {
protected:
    void SetUp() override
    {
        GameFlowFixture::SetUp();
        auto* cameraNode = engine::Node::Create("Main Camera");
        cameraNode->SetLocalPosition({0, 0, -10});
        engine::Camera::SetMain(cameraNode->AddComponent<engine::Camera>());
        canvas = spectrel::ui::MenuCanvas::Build();
        gameScreen = GameScreen::Build(canvas.ScreensContainer);
        canvas.Activate();
        gameScreen->Show();
        screenMenus = ScreenMenus{};
        screenMenus.screen = gameScreen;
        auto* templates = engine::Node::Create("Templates");
        templates->SetActive(false);
        helper = engine::Node::Create("MainGameHelper")->AddComponent<vantor::game::MainGameHelper>();
        helper->MenuPopupPrefab = GameMenuPopup::Build(templates)->node();
        helper->Menus = &screenMenus;
        popups = spectrel::ui::PopupManager::Instance();
        Frame();
    }
    // p1: p1-0 and p1-1 secret when asked, p1-2 never; rows of three tiles.
    void UseCampaign(bool secret)
    {
        auto pack = flowtest::MakePack("p1", {2, 2, 2});
        pack.Levels[0].IsSecret = pack.Levels[1].IsSecret = secret;
        SetCatalogue({sessiontest::MakeCluster(0, "c1", 0, {pack})});
        InitSession();
        for (int i = 0; i < 3; ++i) RegisterRow("p1-" + std::to_string(i), 3);
    }
    void Play(const std::string& levelId)
    {
        helper->PlayLevel(data->GetLevel(levelId), std::nullopt);
    }
    // What the screen says of itself to the script driver's dump.
    nlohmann::ordered_json Described() const
    {
        nlohmann::ordered_json dump;
        gameScreen->Describe(dump);
        return dump["gameScreen"];
    }
    // Runs frames of a twentieth of a second until `done` or the time is up.
    bool RunUntil(const std::function<bool()>& done, float seconds)
    {
        for (float t = 0; t < seconds; t += 0.05f) {
            if (done()) return true;
            engine::StepFrame(0.05f);
            engine::FinishFrame();
        }
        return done();
    }
    void Run(float seconds)
    {
        RunUntil([] { return false; }, seconds);
    }
    bool PlayUntilReady(const std::string& levelId)
    {
        Play(levelId);
        return RunUntil([this] { return !gameScreen->IsIntroRunning() && manager->BoardInputManager->InputEnabled; }, 20);
    }
    bool AllHome() const
    {
        for (auto* tile : manager->CurrentBoard->ActiveBoardTiles())
            if (!tile->IsSolved()) return false;
        return true;
    }
    GameMenuPopup* OpenMenu()
    {
        gameScreen->OpenGameMenu();
        Run(0.5f);
        return dynamic_cast<GameMenuPopup*>(popups->CurrentPopup());
    }

    spectrel::ui::MenuCanvas canvas;
    // The shown buttons follow one another at one pitch and the card ends one margin below the last.
    static void ExpectButtonsStackedWithoutGaps(GameMenuPopup* menu, int expectedShown)
    {
        engine::Node* card = menu->node()->Find("Card");
        ASSERT_NE(card, nullptr);
        std::vector<float> tops;
        for (const auto& child : card->Find("Buttons")->children())
            if (child->activeSelf()) tops.push_back(child->GetComponent<engine::RectTransform>()->anchoredPosition().y);
        ASSERT_EQ(int(tops.size()), expectedShown);
        // Reading two entries is safe only because the count was asserted just above, and callers
        // expect four or five. Hidden buttons are left out of the list, so a hole where the hint
        // button would be shows up as a larger step.
        const float pitch = tops[0] - tops[1];
        for (size_t i = 1; i < tops.size(); ++i) EXPECT_FLOAT_EQ(tops[i - 1] - tops[i], pitch) << "gap before button " << i;
        const float buttonHeight = card->Find("Buttons")->children().front()->GetComponent<engine::RectTransform>()->sizeDelta.y;
        const float cardHeight = card->GetComponent<engine::RectTransform>()->sizeDelta.y;
        // Positions fall as they go down the card. With tops at -50, -170, -290 and -410, buttons
        // 100 high and a card 560 high, the space below the last is 560 - 410 - 100 = 50, equal to
        // the 50 above the first.
        EXPECT_FLOAT_EQ(cardHeight + tops.back() - buttonHeight, -tops.front()) << "bottom margin equals the top one";
    }

    GameScreen* gameScreen = nullptr;
    ScreenMenus screenMenus;
    vantor::game::MainGameHelper* helper = nullptr;
    spectrel::ui::PopupManager* popups = nullptr;
};

TEST_F(GameScreenTest, TheSecretNoticeShowsOncePerPlayerAndSecretLevelsOfferNoHint)
{
    UseCampaign(true);
    Play("p1-0");
    ASSERT_TRUE(RunUntil([this] { return popups->IsPopupActive(); }, 2));
    auto* notice = dynamic_cast<spectrel::ui::GenericPopup*>(popups->CurrentPopup());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(sessions->PlayerSession->HasSeenSecretLevelPopup);
    EXPECT_FALSE(manager->BoardInputManager->InputEnabled);
    engine::Log::ClearCaptured();
    notice->OnAndroidBack();
    Run(0.8f);
    EXPECT_FALSE(flowtest::SfxSounding("ShuffleIn")) << "the shuffle waits a second";
    Run(0.6f);
    EXPECT_TRUE(flowtest::SfxSounding("ShuffleIn"));
    ASSERT_TRUE(RunUntil([this] { return !gameScreen->IsIntroRunning(); }, 10));
    EXPECT_FALSE(AllHome());

    GameMenuPopup* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    // The hint button, by the name scripts tap it by.
    const std::string hint = "Card/Buttons/HintButton";
    EXPECT_FALSE(menu->node()->Find(hint)->activeSelf());
    ExpectButtonsStackedWithoutGaps(menu, 4);
    menu->ClickClose();
    Run(0.5f);

    // Another secret level: no notice the second time.
    Play("p1-1");
    Run(1.0f);
    EXPECT_FALSE(popups->IsPopupActive());
    ASSERT_TRUE(RunUntil([this] { return !gameScreen->IsIntroRunning(); }, 10));

    ASSERT_TRUE(PlayUntilReady("p1-2"));
    menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->node()->Find(hint)->activeSelf());
    ExpectButtonsStackedWithoutGaps(menu, 5);
}

TEST_F(GameScreenTest, ARestartShowsTheSolvedPictureFirstExceptOnSecretLevels)
{
    for (const bool secret : {false, true}) {
        SCOPED_TRACE(secret ? "secret" : "normal");
        if (secret) { // a fresh game for the second round
            TearDown();
            SetUp();
        }
        UseCampaign(secret);
        // With the notice marked as seen, no popup opens to hold up the secret round.
        sessions->PlayerSession->HasSeenSecretLevelPopup = true;
        ASSERT_TRUE(PlayUntilReady("p1-0"));
        SwapOneHome();
        Run(0.5f);
        ASSERT_EQ(manager->LevelState.Moves, 1);

        gameScreen->OnRestart();
        // The count drops to zero within the restart call itself, before a frame has run.
        EXPECT_EQ(manager->LevelState.Moves, 0);
        float solvedFor = 0;
        const bool done = RunUntil(
            [&] {
                // Each frame that ends with the tiles home adds its 0.05 seconds, so the 1.5
                // seconds asked for below take about thirty such frames. On a secret level not one
                // is allowed, since it would give the picture away.
                if (AllHome()) solvedFor += 0.05f;
                // Input alone does not end the wait; the first tile must also be back at nearly
                // full size.
                return manager->BoardInputManager->InputEnabled && manager->CurrentBoard->ActiveBoardTiles()[0]->node()->localScale().x > 0.99f;
            },
            20);
        ASSERT_TRUE(done);
        if (secret)
            EXPECT_EQ(solvedFor, 0);
        else
            EXPECT_GE(solvedFor, 1.5f);
        EXPECT_FALSE(AllHome()) << "the restart ends shuffled";
        EXPECT_EQ(manager->LevelState.Moves, 0);
    }
}

TEST_F(GameScreenTest, SkippingTheFinishGoesOnAtOnceWithoutTheFlyOut)
{
    for (const bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "skipped" : "watched");
        if (!skip) {
            TearDown();
            SetUp();
        }
        UseCampaign(false);
        ASSERT_TRUE(PlayUntilReady("p1-2"));
        EXPECT_EQ(SolveFully(), 2);
        ASSERT_TRUE(gameScreen->IsFinishing());
        EXPECT_FALSE(manager->BoardInputManager->InputEnabled);
        ASSERT_TRUE(RunUntil([this] { return Described()["finishSkippable"] == true; }, 5));
        EXPECT_TRUE(screenMenus.levelCompletes.empty());
        if (skip) {
            gameScreen->RushClicked();
            EXPECT_EQ(screenMenus.levelCompletes.size(), 1u);
            EXPECT_TRUE(engine::Log::CapturedContains("GameScreen: rush"));
            EXPECT_FALSE(gameScreen->IsFinishing());
            Run(8);
            EXPECT_EQ(screenMenus.levelCompletes.size(), 1u) << "the continuation runs once";
            for (auto* tile : manager->CurrentBoard->BoardTiles()) EXPECT_GT(tile->node()->localScale().x, 0.99f);
        } else {
            Run(4);
            EXPECT_TRUE(screenMenus.levelCompletes.empty()) << "the heart plays first";
            ASSERT_TRUE(RunUntil([this] { return !screenMenus.levelCompletes.empty(); }, 10));
            for (auto* tile : manager->CurrentBoard->BoardTiles()) EXPECT_LT(tile->node()->localScale().x, 0.01f);
        }
        EXPECT_EQ(screenMenus.levelCompletes[0].XpWon, 1);
    }
}

TEST_F(GameScreenTest, TheMenuPausesTheTimerUntilClosedAndAHintCostsTwoAtOnce)
{
    UseCampaign(false);
    ASSERT_TRUE(PlayUntilReady("p1-2"));
    // Both ways of closing must let the timer go on. The rounds share one running level, so the
    // second also shows that the menu can pause it again.
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "close button");
        GameMenuPopup* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(manager->GameTimer->isPaused);
        if (backKey)
            menu->OnAndroidBack();
        else
            menu->ClickClose();
        Run(0.5f);
        EXPECT_FALSE(popups->IsPopupActive());
        EXPECT_FALSE(manager->GameTimer->isPaused);
    }

    // Hint: confirmed through its popup, two moves at once and one for the hinted swap.
    GameMenuPopup* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    menu->ClickHint();
    Run(0.5f);
    auto* confirm = dynamic_cast<spectrel::ui::GenericPopup*>(popups->CurrentPopup());
    ASSERT_NE(confirm, nullptr);
    confirm->ConfirmClicked();
    EXPECT_EQ(manager->LevelState.Moves, 0) << "nothing is charged before the popup has closed";
    // The wait stops at the first frame with two or more moves, and the exact check after it
    // catches an overcharge. The hinted swap then brings the total to three.
    ASSERT_TRUE(RunUntil([this] { return manager->LevelState.Moves >= 2; }, 2));
    EXPECT_EQ(manager->LevelState.Moves, 2);
    ASSERT_TRUE(RunUntil([this] { return manager->LevelState.Moves == 3; }, 10));
}

TEST_F(GameScreenTest, ZoomingInTweensTheBoardIntoPlaceOverASecondOtherwiseItJumps)
{
    UseCampaign(false);
    for (const bool zoomIn : {true, false}) {
        SCOPED_TRACE(zoomIn ? "zoom in" : "jump");
        Board* board = cache->GetBoard("p1-2");
        const auto target = board->FitInsideRect(gameScreen->BoardWorldRect(), false);
        // Starting at a quarter of the fitted size gives the zoom a distance to cover, and the
        // jump something to correct.
        board->SetPositionAndScale({{0, 0, 0}, target.Scale * 0.25f});
        vantor::menu::GameScreenOptions options;
        options.DoZoomIn = zoomIn;
        helper->PlayLevel(data->GetLevel("p1-2"), options);
        Run(0.5f);
        const float midway = board->ParentContainer->localScale().x;
        if (zoomIn) {
            // Halfway through, the scale must have left its 0.25 start without reaching the
            // target. The wide band from 0.3 to 0.95 leaves room for the shape of the easing.
            EXPECT_GT(midway, target.Scale * 0.3f);
            EXPECT_LT(midway, target.Scale * 0.95f);
        } else {
            EXPECT_FLOAT_EQ(midway, target.Scale);
        }
        // Brings the total to 1.2 seconds, just past the one-second zoom.
        Run(0.7f);
        EXPECT_NEAR(board->ParentContainer->localScale().x, target.Scale, target.Scale * 1e-3f);
        ASSERT_TRUE(RunUntil([this] { return !gameScreen->IsIntroRunning(); }, 10));
    }
}

TEST_F(GameScreenTest, TheZoomButtonFadesInWhileZoomedAndOutWhenBack)
{
    UseCampaign(false);
    ASSERT_TRUE(PlayUntilReady("p1-2"));
    EXPECT_FLOAT_EQ(Described()["zoomOutFade"].get<float>(), 0);
    EXPECT_TRUE(gameScreen->ZoomButton()->activeSelf());
    manager->BoardInputManager->Debug_ZoomIn();
    ASSERT_TRUE(RunUntil([this] { return Described()["zoomOutFade"] == 1.0f; }, 3));
    gameScreen->ZoomOutPressed();
    ASSERT_TRUE(RunUntil([this] { return Described()["zoomOutFade"] == 0.0f; }, 5));
}

} // namespace

namespace {

// Left and right edges of the board's tiles in world space (each tile one unit wide before scaling).
std::pair<float, float> TileSpan(spectrel::game::Board* board)
{
    // Starts with the edges inside out so that the first tile replaces both; a board without tiles
    // would return them that way. Centres at -2, 0 and 2 with scale 2 give a span from -3 to 3.
    float left = 1e9f, right = -1e9f, scale = board->ParentContainer->localScale().x;
    for (auto* tile : board->BoardTiles()) {
        left = std::min(left, tile->node()->position().x - 0.5f * scale);
        right = std::max(right, tile->node()->position().x + 0.5f * scale);
    }
    return {left, right};
}

TEST_F(GameScreenTest, AWindowThatChangesShapeRefitsTheBoardIntoItsArea)
{
    UseCampaign(false);
    const int oldWidth = engine::Renderer::ScreenWidth(), oldHeight = engine::Renderer::ScreenHeight();
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{1280, 720}, std::pair{700, 700}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        engine::Renderer::SetScreenSize(width, height);
        if (!manager->CurrentBoard) {
            ASSERT_TRUE(PlayUntilReady("p1-2"));
        }
        Run(0.2f);
        const engine::Rect area = gameScreen->BoardWorldRect();
        // Canvas units are height / 1920 pixels. Portrait keeps a bar of controls over the board;
        // landscape puts them in columns beside it and gives the board nearly the full height.
        const bool landscape = width > height;
        const float sides = landscape ? 960.0f : 100.0f, topAndBottom = landscape ? 120.0f : 340.0f;
        EXPECT_NEAR(area.width / area.height,
                    (width - sides * height / 1920) / (height - topAndBottom * height / 1920), 0.01f);
        // A row of three is as wide as the area (centring is checked on real boards by the screenshots).
        const auto [left, right] = TileSpan(manager->CurrentBoard);
        EXPECT_NEAR(right - left, area.width, area.width * 0.02f);
    }
    engine::Renderer::SetScreenSize(oldWidth, oldHeight);
}

} // namespace

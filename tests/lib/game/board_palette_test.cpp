/*
 * Checks how a palette of four corner colours becomes tile colours on a board. The tests build a
 * grid, give the palette fixed corners, then either sample a point directly or run a recolouring
 * call and read the colours stored on the tiles. Samples are taken in world space while the colour
 * rectangle is relative to the board, so moving the board must not change the result. Later tests
 * cover fitting the rectangle to the tiles, rotating corners and hues, and taking the blend mode
 * from the game settings.
 */
#include "lib/game/board_palette.h"

#include <gtest/gtest.h>

#include "lib/game/color_utils.h"
#include "lib/settings/game_config.h"
#include "tests/lib/game/board_fixture.h"

using namespace boardtest;
using engine::Color;
using spectrel::utils::ColorUtils;

namespace {

// The default tolerance of 2e-4 leaves room for float rounding in the colour space conversions and
// is still far below one 8-bit step, 1/255 or about 0.0039.
void ExpectColor(Color actual, Color expected, float eps = 2e-4f)
{
    EXPECT_NEAR(actual.r, expected.r, eps);
    EXPECT_NEAR(actual.g, expected.g, eps);
    EXPECT_NEAR(actual.b, expected.b, eps);
    EXPECT_NEAR(actual.a, expected.a, eps);
}

const Color kTopLeft{0.9f, 0.2f, 0.3f, 1}, kTopRight{0.95f, 0.8f, 0.2f, 1}, kBottomLeft{0.1f, 0.3f, 0.8f, 1},
    kBottomRight{0.2f, 0.75f, 0.5f, 1};

// Hands out the same shared settings object on each call, so a test can change BoardColorMode
// through the public pointer.
class FixedSettings : public spectrel::settings::IGameSettingsProvider {
public:
    std::shared_ptr<spectrel::settings::GameSettings> settings = std::make_shared<spectrel::settings::GameSettings>();
    std::string Version() const override { return "test"; }
    std::shared_ptr<spectrel::settings::GameSettings> GameSettings() const override { return settings; }
};

} // namespace

class BoardPaletteTest : public BoardFixture {
protected:
    BoardPalette* Palette(Board* board)
    {
        BoardPalette* p = board->BoardPalette();
        p->Color1 = kTopLeft;
        p->Color2 = kTopRight;
        p->Color3 = kBottomLeft;
        p->Color4 = kBottomRight;
        return p;
    }
    // Tile at grid cell (c, r) of a cols-wide board, counting rows from the bottom.
    static BoardTile* At(Board* board, int cols, int c, int r) { return board->BoardTiles()[r * cols + c]; }
};

TEST_F(BoardPaletteTest, CornersInEveryModeAndTheBoardOffset)
{
    Board* board = BuildGrid(3, 3);
    board->node()->SetPosition({10, 20, 0}); // the rectangle is relative to the board
    BoardPalette* palette = Palette(board);
    ASSERT_EQ(palette->Board(), board);
    // Rectangle (0.5, 0.5, 2, 2): top is the larger y.
    for (auto mode : {ColSpace::RGB, ColSpace::HSV, ColSpace::OKLab}) {
        // The left edge 0.5 plus the board's x of 10 gives 10.5, and the top 0.5 + 2 plus its y of
        // 20 gives 22.5. A corner has nothing to mix, so the three modes must agree there.
        ExpectColor(palette->GetColorAt({10.5f, 22.5f, 0}, mode), kTopLeft);
        ExpectColor(palette->GetColorAt({12.5f, 22.5f, 0}, mode), kTopRight);
        ExpectColor(palette->GetColorAt({10.5f, 20.5f, 0}, mode), kBottomLeft);
        ExpectColor(palette->GetColorAt({12.5f, 20.5f, 0}, mode), kBottomRight);
    }
    // The centre of the RGB gradient is the mean of the corners.
    Color mean = (kTopLeft + kTopRight + kBottomLeft + kBottomRight) * 0.25f;
    ExpectColor(palette->GetColorAt({11.5f, 21.5f, 0}, ColSpace::RGB), mean);
    // OKLab mixes in OKLab: the centre is the mean of the corners there.
    ColorUtils::OKLabColor a = ColorUtils::SRGBToOKLab(kTopLeft), b = ColorUtils::SRGBToOKLab(kTopRight),
                           c = ColorUtils::SRGBToOKLab(kBottomLeft), d = ColorUtils::SRGBToOKLab(kBottomRight);
    ColorUtils::OKLabColor m{(a.L + b.L + c.L + d.L) / 4, (a.A + b.A + c.A + d.A) / 4, (a.B + b.B + c.B + d.B) / 4};
    ExpectColor(palette->GetColorAt({11.5f, 21.5f, 0}, ColSpace::OKLab), ColorUtils::OKLabToSRGB(m));
    // The grade is applied on top.
    palette->WarmCool = 1;
    // In OKLab mode the grade works on the blended value before it is converted to sRGB; in RGB
    // mode the finished blend makes the trip through OKLab for it.
    ColorUtils::OKLabColor graded = ColorUtils::GradeOKLab(a, 1, 1);
    ExpectColor(palette->GetColorAt({10.5f, 22.5f, 0}, ColSpace::OKLab), ColorUtils::OKLabToSRGB(graded));
    ExpectColor(palette->GetColorAt({10.5f, 22.5f, 0}, ColSpace::RGB), ColorUtils::GradeInOKLab(kTopLeft, 1, 1));
}

TEST_F(BoardPaletteTest, TileColoursFollowSolvedPlacesEvenWhenShuffled)
{
    Board* board = BuildGrid(3, 2);
    BoardPalette* palette = Palette(board);
    palette->UpdateColors();
    ExpectColor(At(board, 3, 0, 1)->Color, kTopLeft);
    ExpectColor(At(board, 3, 2, 0)->Color, kBottomRight);
    std::vector<Color> solvedColours;
    for (BoardTile* t : board->BoardTiles()) solvedColours.push_back(t->Color);

    // A fixed seed keeps the shuffle repeatable. Each tile carries the colour of its solved place
    // with it, so colours compared by tile index stay the same although the tiles have moved.
    engine::Random::InitState(9);
    board->ApplyLevelState(board->CreateShuffledState());
    palette->UpdateColors();
    for (size_t i = 0; i < solvedColours.size(); ++i) ExpectColor(board->BoardTiles()[i]->Color, solvedColours[i], 1e-6f);
    for (BoardTile* t : board->BoardTiles())
        for (const Color& c : t->SharedMesh->colors) EXPECT_EQ(c, t->Color);
}

TEST_F(BoardPaletteTest, MinAppliedColorDistance)
{
    Board* single = BuildGrid(1, 1);
    Palette(single)->UpdateColors();
    // One tile makes no pair, so the result must be 0 and not some large starting value of a
    // minimum search.
    EXPECT_EQ(single->BoardPalette()->MinAppliedColorDistance, 0);

    Board* board = BuildGrid(4, 3);
    BoardPalette* palette = Palette(board);
    palette->UpdateColors();
    float best = 1e9f;
    const auto& tiles = board->BoardTiles();
    for (size_t i = 0; i < tiles.size(); ++i)
        for (size_t j = i + 1; j < tiles.size(); ++j)
            best = std::min(best, ColorUtils::DistanceOKLab(tiles[i]->Color, tiles[j]->Color));
    EXPECT_NEAR(palette->MinAppliedColorDistance, best, 1e-6f);
    EXPECT_GT(best, 0);

    // Hidden tiles take no part.
    for (size_t i = 1; i < tiles.size(); ++i) tiles[i]->SetIsHidden(true);
    palette->UpdateColors();
    EXPECT_EQ(palette->MinAppliedColorDistance, 0);
}

TEST_F(BoardPaletteTest, AutoSetColorRectPutsCornerColoursOnCornerTiles)
{
    Board* board = BuildGrid(4, 3);
    board->node()->SetPosition({-5, 2, 0});
    BoardPalette* palette = Palette(board);
    palette->ColorRect = {100, 100, 1, 1};
    At(board, 4, 3, 2)->SetIsHidden(true); // the top-right tile no longer counts
    palette->AutoSetColorRect();
    // The preset at 100, 100 is replaced, not extended. Without the hidden tile, the bottom-right
    // one still reaches x = 3.5 and the top-left one y = 2.5, so the size from 0.5, 0.5 stays 3 by
    // 2.
    EXPECT_EQ(palette->ColorRect, engine::Rect(0.5f, 0.5f, 3, 2));
    ExpectColor(At(board, 4, 0, 2)->Color, kTopLeft);
    ExpectColor(At(board, 4, 0, 0)->Color, kBottomLeft);
    ExpectColor(At(board, 4, 3, 0)->Color, kBottomRight);
}

TEST_F(BoardPaletteTest, ASingleColumnSamplesTheMiddle)
{
    Board* board = BuildGrid(1, 3);
    BoardPalette* palette = Palette(board);
    palette->AutoSetColorRect();
    // The centres of one column share an x, so the width is 0 and a plain division by it would
    // give NaN; the sample is taken halfway between left and right instead.
    EXPECT_EQ(palette->ColorRect.width, 0);
    Color top = At(board, 1, 0, 2)->Color;
    ExpectColor(top, ColorUtils::GradeInOKLab((kTopLeft + kTopRight) * 0.5f, 0, 1));
    EXPECT_FALSE(std::isnan(top.r));
}

TEST_F(BoardPaletteTest, RotateCornersAndHues)
{
    Board* board = BuildGrid(2, 2);
    BoardPalette* palette = Palette(board);
    palette->RotateCorners(1);
    EXPECT_EQ(palette->Color1, kBottomLeft);
    EXPECT_EQ(palette->Color2, kTopLeft);
    EXPECT_EQ(palette->Color3, kBottomRight);
    EXPECT_EQ(palette->Color4, kTopRight);
    ExpectColor(At(board, 2, 0, 1)->Color, kBottomLeft); // recoloured
    // An argument of 0 undoes the step made by 1, so it turns the corners back; it does not leave
    // them alone.
    palette->RotateCorners(0);
    EXPECT_EQ(palette->Color1, kTopLeft);
    for (int i = 0; i < 4; ++i) palette->RotateCorners(1);
    EXPECT_EQ(palette->Color1, kTopLeft);
    EXPECT_EQ(palette->Color4, kBottomRight);
    for (int i = 0; i < 4; ++i) palette->RotateCorners(-1);
    EXPECT_EQ(palette->Color2, kTopRight);

    Color before = At(board, 2, 0, 1)->Color;
    palette->RotateHues(120);
    EXPECT_EQ(At(board, 2, 0, 1)->Color, before); // shown at the next recolour
    // Hue runs from 0 to 1, so 120 degrees is 1/3. The top-left colour has a hue near 0.976, and
    // 0.976 + 0.333 = 1.309 wraps to 0.309.
    EXPECT_NEAR(ColorUtils::RGBToHSV(palette->Color1)[0],
                std::fmod(ColorUtils::RGBToHSV(kTopLeft)[0] + 1.0f / 3, 1.0f), 1e-4f);
}

TEST_F(BoardPaletteTest, PalettePropertyCopiesAndRecolours)
{
    Board* board = BuildGrid(2, 2);
    BoardPalette* palette = board->BoardPalette();
    spectrel::data::Palette p{kTopLeft, kTopRight, kBottomLeft, kBottomRight};
    // SetPalette recolours the tiles itself: no UpdateColors call comes before the tile is read.
    palette->SetPalette(p);
    EXPECT_EQ(palette->Palette(), p);
    ExpectColor(At(board, 2, 1, 0)->Color, kBottomRight);
}

TEST_F(BoardPaletteTest, ConfiguredModeComesFromTheSettings)
{
    EXPECT_EQ(BoardPalette::GetConfiguredColorMode(), ColSpace::RGB);
    Node* managerNode = Node::Create("GameConfig");
    auto* manager = managerNode->AddComponent<spectrel::settings::GameConfigManager>();
    EXPECT_EQ(BoardPalette::GetConfiguredColorMode(), ColSpace::RGB); // no provider yet
    auto provider = std::make_shared<FixedSettings>();
    provider->settings->BoardColorMode = ColSpace::OKLab;
    manager->GameSettingsProviderAsset = provider;
    EXPECT_EQ(BoardPalette::GetConfiguredColorMode(), ColSpace::OKLab);

    Board* board = BuildGrid(3, 1);
    BoardPalette* palette = Palette(board);
    palette->UpdateColors();
    // The middle tile is a blend, so its colour depends on the mode, unlike a sample at a corner
    // of the rectangle.
    ExpectColor(At(board, 3, 1, 0)->Color, palette->GetColorAt(At(board, 3, 1, 0)->node()->position(), ColSpace::OKLab));
}

// Every screen in every window shape and language, checked from what the game says it shows (the
// dump's texts and buttons) against its own screenshots: texts readable against what is behind them,
// and nothing a finger cannot hit. One process per language walks the screens and, at each, resizes
// the window through the shapes, so the whole matrix costs eleven starts.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/texture.h"
#include "tests/game/menu/look_measure.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using look::Shape;

const std::vector<Shape> Shapes = {
    {"phone", 540, 960, 1},   {"phone3x", 1170, 2532, 3},   {"tablet", 768, 1024, 1},
    {"tablet_wide", 1024, 768, 1}, {"laptop", 1280, 720, 1}, {"desktop", 1920, 1080, 1},
};

// Where the walk stops, and how it gets from one stop to the next at the phone shape.
struct Stop {
    std::string name;
    std::vector<std::string> before;
};

const std::vector<Stop> Walk = {
    {"title", {"wait-screen TitleScreen 60", "wait 6"}},
    {"options", {"tap-button OptionsButton", "wait-screen OptionsScreen 10", "wait 1.5"}},
    // A player with the tutorials and part of the first cluster done: a locked cluster above.
    {"map", {"key escape", "wait-screen TitleScreen 10", "wait 1", "solve-levels 12", "wait 0.5",
             "tap-button PlayButton", "wait-screen PackSelectScreen 20", "wait 2"}},
    {"map_locked", {"drag 270 300 270 700 0.3", "wait 2.5"}},
    {"locked_popup", {"tap-button c2", "wait 1.5"}},
    {"pack_open", {"key escape", "wait 1.5", "tap-button p002", "wait-screen PackOpenScreen 10", "wait 5"}},
    {"level_select", {"tap-button NextButton", "wait-screen LevelSelectScreen 20", "wait 2"}},
    {"game", {"tap-button PlayButton", "wait-ready 30", "wait 1"}},
    {"game_menu", {"tap-button MenuButton", "wait 1.5"}},
    {"level_complete", {"key escape", "wait 1.5", "wait-ready 20", "solve 0.05",
                        "wait-screen LevelCompleteScreen 60", "wait 8"}},
};

struct Language {
    std::string locale, tag;
};

// Plays a script from the title in `folder` (data folder, script and log there); the exit code.
int RunScript(const std::string& script, const std::string& locale, const fs::path& folder)
{
    std::ofstream(folder / "walk.txt") << script << "quit\n";
    const std::string command = "LANG=" + locale + " LC_ALL=" + locale + " LANGUAGE= '" + std::string(VANTOR_BIN_DIR) +
                                "/vantor' --headless --fixed-dt 0.0333 --seed 7 --size 540x960 --data-dir '" +
                                (folder / "data").string() + "' --script '" + (folder / "walk.txt").string() + "' > '" +
                                (folder / "walk.log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Name(const ::testing::TestParamInfo<Language>& info) { return info.param.tag; }

class LookTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("vantor_look_" + std::to_string(::getpid()) + "_" + GetParam().tag);
        fs::remove_all(folder);
        fs::create_directories(folder / "shots");
    }
    void TearDown() override
    {
        std::error_code ignored;
        // scripts/screenshots.sh keeps the pictures: one folder per language.
        if (const char* keep = std::getenv("VANTOR_LOOK_SHOTS"); keep && *keep) {
            const fs::path into = fs::path(keep) / GetParam().tag;
            fs::create_directories(into, ignored);
            for (const auto& entry : fs::directory_iterator(folder / "shots", ignored))
                if (entry.path().extension() == Picture())
                    fs::copy_file(entry.path(), into / entry.path().filename(), fs::copy_options::overwrite_existing, ignored);
            for (const Shape& shape : Shapes) WriteContactSheet(shape, fs::path(keep) / (shape.name + "_" + GetParam().tag + ".png"));
        }
        if (!HasFailure()) fs::remove_all(folder, ignored);
    }

    // PNGs only for the pictures kept: the encoder cost more than drawing the frames.
    static std::string Picture()
    {
        const char* keep = std::getenv("VANTOR_LOOK_SHOTS");
        return keep && *keep ? ".png" : ".bmp";
    }

    // Plays the walk; at every stop each shape gets a screenshot and a dump. The walk moves at the
    // phone shape, so the phone needs no resize and the others a few frames after theirs; back at
    // the phone, the stop lasts 1.4 s in all, as the steps after it expect.
    int PlayWalk()
    {
        std::ostringstream script;
        for (const Stop& stop : Walk) {
            for (const auto& line : stop.before) script << line << "\n";
            for (const Shape& shape : Shapes) {
                const std::string base = (folder / "shots" / (stop.name + "_" + shape.name)).string();
                if (&shape == &Shapes.front())
                    script << "wait 0.2\n";
                else
                    script << "window-size " << shape.width << " " << shape.height << "\nwait 0.1\n";
                script << "screenshot " << base << Picture() << "\ndump " << base << ".json\n";
            }
            script << "window-size " << Shapes.front().width << " " << Shapes.front().height << "\nwait 0.7\n";
        }
        return RunScript(script.str(), GetParam().locale, folder);
    }

    // Every stop of one shape side by side, 480 pixels high.
    void WriteContactSheet(const Shape& shape, const fs::path& path) const
    {
        const int high = 480, wide = shape.width * high / shape.height;
        SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, wide * int(Walk.size()), high, 32, SDL_PIXELFORMAT_RGBA32);
        if (!sheet) return;
        for (size_t i = 0; i < Walk.size(); ++i) {
            const fs::path shot = folder / "shots" / (Walk[i].name + "_" + shape.name + Picture());
            if (SDL_Surface* picture = IMG_Load(shot.string().c_str())) {
                SDL_Rect into{int(i) * wide, 0, wide, high};
                SDL_BlitScaled(picture, nullptr, sheet, &into);
                SDL_FreeSurface(picture);
            }
        }
        IMG_SavePNG(sheet, path.string().c_str());
        SDL_FreeSurface(sheet);
    }

    fs::path folder;
};

TEST_P(LookTest, EveryScreenIsReadableAndTappableInEveryShape)
{
    ASSERT_EQ(PlayWalk(), 0) << "the walk stopped; see " << (folder / "walk.log");
    look::Tally tally;
    for (const Stop& stop : Walk)
        for (const Shape& shape : Shapes) {
            const std::string base = (folder / "shots" / (stop.name + "_" + shape.name)).string();
            std::ifstream in(base + ".json");
            ASSERT_TRUE(in) << base << ".json was not written";
            const Json dump = Json::parse(in);
            const auto picture = engine::Texture::FromFile(base + Picture());
            ASSERT_NE(picture, nullptr) << base << Picture();
            look::Check(dump, *picture, shape, stop.name, tally);
        }
    std::printf("%s: %d texts judged, lowest contrast %.2f:1 (%s); smallest text %.1f pt (%s); %d tappable elements "
                "under 44 pt in landscape; %zu overlaps, %zu shrunk captions\n",
                GetParam().tag.c_str(), tally.judged, tally.lowest, tally.lowestWhere.c_str(), tally.smallest,
                tally.smallestWhere.c_str(), tally.smallLandscape, tally.overlaps.size(), tally.shrunk.size());
    EXPECT_GT(tally.judged, int(Walk.size() * Shapes.size()));
    EXPECT_TRUE(tally.contrast.empty()) << tally.contrast.size() << " texts below the contrast floor:\n"
                                        << look::Lines(tally.contrast);
    EXPECT_TRUE(tally.small.empty()) << tally.small.size() << " tappable elements under 44 pt:\n"
                                     << look::Lines(tally.small);
    EXPECT_TRUE(tally.tiny.empty()) << tally.tiny.size() << " texts under " << look::FloorPoints << " pt:\n"
                                    << look::Lines(tally.tiny);
    EXPECT_TRUE(tally.overlaps.empty()) << tally.overlaps.size() << " texts over another text or a board:\n"
                                        << look::Lines(tally.overlaps);
    EXPECT_TRUE(tally.shrunk.empty()) << tally.shrunk.size() << " button captions shrunk beside their row:\n"
                                      << look::Lines(tally.shrunk);
    EXPECT_TRUE(tally.offCentre.empty()) << "boards not in the middle after a resize:\n" << look::Lines(tally.offCentre);
    EXPECT_TRUE(tally.offscreen.empty()) << tally.offscreen.size() << " texts cut off by the window:\n"
                                         << look::Lines(tally.offscreen);
}

// The four switches of the options share one design: on is the accent, off the muted fill.
TEST(SwitchLookTest, EverySwitchShowsItsStateInTheSameColours)
{
    const fs::path folder = fs::temp_directory_path() / ("vantor_switches_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string at = folder.string() + "/";
    ASSERT_EQ(RunScript("wait-screen TitleScreen 60\nwait 6\ntap-button OptionsButton\nwait-screen OptionsScreen 10\n"
                        "wait 1.5\nscreenshot " + at + "a.png\ndump " + at + "a.json\ntap-button MusicToggle\nwait 1\n"
                        "screenshot " + at + "b.png\ndump " + at + "b.json\n",
                        "en_GB.UTF-8", folder),
              0);
    // The fill beside the caption, inside the switch's left edge.
    auto fill = [&](const std::string& shot, const std::string& name) {
        std::ifstream in(at + shot + ".json");
        const Json dump = Json::parse(in);
        const auto picture = engine::Texture::FromFile(at + shot + ".png");
        for (const auto& button : dump["buttons"])
            if (button["name"] == name && picture)
                return look::PixelAt(*picture, int(button["x"].get<float>() - button["w"].get<float>() * 0.4f),
                                     int(button["y"].get<float>()));
        ADD_FAILURE() << name << " is not showing in " << shot;
        return look::Rgb{};
    };
    auto near = [](look::Rgb a, int r, int g, int b) {
        return std::fabs(a.r * 255 - r) < 6 && std::fabs(a.g * 255 - g) < 6 && std::fabs(a.b * 255 - b) < 6;
    };
    for (const char* on : {"MusicToggle", "SoundToggle", "ShowScoresToggle"})
        EXPECT_TRUE(near(fill("a", on), 110, 201, 189)) << on << " is on but not in the accent";
    EXPECT_TRUE(near(fill("a", "FullScreenOnButton"), 70, 76, 92)) << "full screen is off but not muted";
    EXPECT_TRUE(near(fill("b", "MusicToggle"), 70, 76, 92)) << "music switched off but not muted";
    EXPECT_TRUE(near(fill("b", "SoundToggle"), 110, 201, 189));
    if (!HasFailure()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Languages, LookTest,
                         ::testing::Values(Language{"en_GB.UTF-8", "enUK"}, Language{"de_DE.UTF-8", "deDE"},
                                           Language{"es_MX.UTF-8", "esMX"}, Language{"fr_FR.UTF-8", "frFR"},
                                           Language{"it_IT.UTF-8", "itIT"}, Language{"pt_BR.UTF-8", "ptBR"},
                                           Language{"ru_RU.UTF-8", "ruRU"}, Language{"ja_JP.UTF-8", "jaJP"},
                                           Language{"ko_KR.UTF-8", "koKR"}, Language{"zh_CN.UTF-8", "zhCN"},
                                           Language{"zh_TW.UTF-8", "zhHK"}),
                         Name);

} // namespace

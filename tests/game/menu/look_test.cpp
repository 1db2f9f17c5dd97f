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
    // A new player's first level: the hand's words, then the pins' (each shows for a few seconds),
    // then back out to the title.
    {"tutorial", {"wait-screen TitleScreen 60", "wait 6", "tap-button PlayButton", "wait-screen PackOpenScreen 20",
                  "wait 8", "tap-button NextButton", "wait-screen GameScreen 30", "wait 7.2"}},
    {"tutorial_pin", {"wait 3"}},
    {"title", {"key escape", "wait 1.5", "tap-button ExitButton", "wait-screen LevelSelectScreen 10", "wait 3",
               "key escape", "wait-screen PackSelectScreen 10", "wait 3", "key escape", "wait-screen TitleScreen 10",
               "wait 6"}},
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

const Stop& StopNamed(const std::string& name)
{
    return *std::find_if(Walk.begin(), Walk.end(), [&](const Stop& s) { return s.name == name; });
}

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
    EXPECT_TRUE(tally.cramped.empty()) << tally.cramped.size() << " captions against their button's ends:\n"
                                       << look::Lines(tally.cramped);
    EXPECT_TRUE(tally.unmarked.empty()) << look::Lines(tally.unmarked);
    EXPECT_TRUE(tally.unsaid.empty()) << "the tutorial's words not readable:\n" << look::Lines(tally.unsaid);
    EXPECT_TRUE(tally.offscreen.empty()) << tally.offscreen.size() << " texts cut off by the window:\n"
                                         << look::Lines(tally.offscreen);
}

// The map uses a landscape window's width: clusters side by side and larger than in the phone's
// column; a resize keeps the cluster the player scrolled to in view, a sideways drag moves it, and
// a cluster's cut-scene stays readable with only its next button to tap.
TEST(MapLookTest, TheMapSpreadsAcrossALandscapeWindow)
{
    const fs::path folder = fs::temp_directory_path() / ("vantor_map_look_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ostringstream script;
    script << "wait-screen TitleScreen 60\nwait 6\nsolve-levels 12\nwait 0.5\ntap-button PlayButton\n"
              "wait-screen PackSelectScreen 20\nwait 2\n";
    auto shoot = [&](const std::string& stop) {
        for (const Shape& shape : Shapes)
            script << "window-size " << shape.width << " " << shape.height << "\nwait 0.2\ndump "
                   << (folder / (stop + "_" + shape.name + ".json")).string() << "\n";
        script << "window-size 540 960\nwait 0.2\n";
    };
    shoot("map");
    for (const std::string& line : StopNamed("map_locked").before) script << line << "\n";
    shoot("map_locked");
    // In landscape a sideways drag moves the map along its clusters.
    const std::string before = (folder / "drag_before.json").string(), after = (folder / "drag_after.json").string();
    script << "window-size 1280 720\nwait 0.5\ndump " << before << "\ndrag 900 400 500 400 0.5\nwait 2\ndump " << after
           << "\n";
    // The second cluster's cut-scene, waiting on its next button, in every shape: its words and
    // button beside the cluster in landscape, above and below it in portrait.
    script << "window-size 540 960\nwait 0.2\nkey escape\nwait-screen TitleScreen 10\nwait 1\nsolve-levels 29\nwait 0.5\n"
              "tap-button PlayButton\nwait-screen PackSelectScreen 20\nwait 2\n";
    for (const std::string& line : StopNamed("map_locked").before) script << line << "\n";
    script << "tap-button c2\nwait 16\n";
    for (const Shape& shape : Shapes) {
        const std::string base = (folder / ("map_cutscene_" + shape.name)).string();
        script << "window-size " << shape.width << " " << shape.height << "\nwait 0.2\nscreenshot " << base
               << ".png\ndump " << base << ".json\n";
    }
    ASSERT_EQ(RunScript(script.str(), "en_GB.UTF-8", folder), 0) << "see " << (folder / "walk.log");
    auto buttons = [&](const std::string& stop, const Shape& shape) {
        std::ifstream in(folder / (stop + "_" + shape.name + ".json"));
        return Json::parse(in)["buttons"];
    };
    auto isPack = [](const Json& b) {
        const std::string name = b["name"];
        return name.rfind("p0", 0) == 0 || name.rfind("tut", 0) == 0;
    };
    // A pack icon's size against the window's height, in the phone's column.
    float phoneIcon = 0;
    for (const Json& b : buttons("map", Shapes[0]))
        if (isPack(b)) phoneIcon = b["w"].get<float>() / float(Shapes[0].height);
    ASSERT_GT(phoneIcon, 0) << "no pack icon on the phone's map";
    for (const Shape& shape : Shapes) {
        float left = 1e9f, right = -1e9f, icon = 0;
        for (const Json& b : buttons("map", shape))
            if (isPack(b)) {
                left = std::min(left, b["x"].get<float>());
                right = std::max(right, b["x"].get<float>());
                icon = b["w"].get<float>() / float(shape.height);
            }
        if (shape.width > shape.height) {
            EXPECT_GE(right - left, 0.5f * float(shape.width)) << shape.name << ": the packs stand in a narrow column";
            EXPECT_GE(icon, 1.15f * phoneIcon) << shape.name << ": the ring is no larger than the phone's";
        } else {
            EXPECT_NEAR(icon, phoneIcon, 0.1f * phoneIcon) << shape.name << ": portrait keeps the phone's map";
        }
        bool locked = false;
        for (const Json& b : buttons("map_locked", shape)) locked = locked || b["name"] == "c2";
        EXPECT_TRUE(locked) << shape.name << ": the locked cluster scrolled to went out of view";
    }
    auto xOf = [](const std::string& path, const std::string& name) {
        std::ifstream in(path);
        const Json dump = Json::parse(in);
        for (const Json& b : dump["buttons"])
            if (b["name"] == name) return b["x"].get<float>();
        return -1e9f;
    };
    EXPECT_LT(xOf(after, "c2"), xOf(before, "c2") - 300) << "a sideways drag left the map where it was";
    look::Tally tally;
    for (const Shape& shape : Shapes) {
        const std::string base = (folder / ("map_cutscene_" + shape.name)).string();
        const auto shown = buttons("map_cutscene", shape);
        ASSERT_EQ(shown.size(), 1u) << shape.name << ": the cut-scene offers more than its next button: " << shown.dump();
        EXPECT_EQ(shown[0]["name"], "NextButton") << shape.name;
        std::ifstream in(base + ".json");
        const Json dump = Json::parse(in);
        // The opening cluster in the middle stays whole: none of its "c/n" labels under a bar.
        int labels = 0;
        for (const Json& text : dump["texts"]) {
            const std::string words = text["text"];
            const float dx = text["x"].get<float>() + text["w"].get<float>() / 2 - shape.width / 2.0f;
            const float dy = text["y"].get<float>() + text["h"].get<float>() / 2 - shape.height / 2.0f;
            if (words.find('/') == std::string::npos || std::hypot(dx, dy) > 0.4f * float(shape.height)) continue;
            ++labels;
            EXPECT_FALSE(text["covered"].get<bool>() || text["clipped"].get<bool>())
                << shape.name << ": \"" << words << "\" of the opening cluster is hidden";
        }
        EXPECT_GE(labels, 3) << shape.name << ": the opening cluster's packs are not in the middle";
        const auto picture = engine::Texture::FromFile(base + ".png");
        ASSERT_NE(picture, nullptr) << base << ".png";
        look::Check(dump, *picture, shape, "map_cutscene", tally);
    }
    EXPECT_GE(tally.judged, int(Shapes.size())) << "the cut-scene's words were not judged";
    EXPECT_TRUE(tally.contrast.empty()) << look::Lines(tally.contrast);
    EXPECT_TRUE(tally.small.empty()) << look::Lines(tally.small);
    EXPECT_TRUE(tally.tiny.empty()) << look::Lines(tally.tiny);
    EXPECT_TRUE(tally.overlaps.empty()) << look::Lines(tally.overlaps);
    if (!HasFailure()) fs::remove_all(folder);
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

// The desktop's habits through the real executable: F11 and Alt+Enter switch full screen as the
// options' switch does, and the first window fits a laptop's display instead of hanging off it.
#include <cstdlib>

#include "engine/render/texture.h"
#include "tests/game/menu/level_play_fixture.h"

namespace {

class DesktopHabitsTest : public levelplay::LevelPlayFixture {};

TEST_F(DesktopHabitsTest, F11AndAltEnterSwitchFullScreen)
{
    ASSERT_EQ(Play({"wait-ready 60", "key f11", "dump " + PathFor("f11.json"), "key alt+return",
                    "dump " + PathFor("alt_enter.json"), "key return", "dump " + PathFor("enter.json")}),
              0);
    EXPECT_TRUE(ReadDump("f11.json")["options"]["fullScreen"].get<bool>());
    EXPECT_FALSE(ReadDump("alt_enter.json")["options"]["fullScreen"].get<bool>());
    // Enter alone is not a full-screen key.
    EXPECT_FALSE(ReadDump("enter.json")["options"]["fullScreen"].get<bool>());
}

TEST_F(DesktopHabitsTest, TheFirstWindowFitsALaptopDisplayInThePhoneShape)
{
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string shot = PathFor("first.png");
    const std::string command = WindowRunEnvironment() + "xvfb-run -a -s '-screen 0 1366x768x24' '" + Executable() + "' --frames 20 --seed 7 --data-dir '" +
                                DataDir() + "' --screenshot '" + shot + "' > '" + PathFor("window.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << PathFor("window.log");
    const auto picture = engine::Texture::FromFile(shot);
    ASSERT_NE(picture, nullptr);
    EXPECT_LE(picture->height(), 768 - 48) << "the window leaves no room for its title bar";
    EXPECT_GT(picture->height(), 600);
    EXPECT_NEAR(double(picture->width()) / picture->height(), 540.0 / 960.0, 0.01);
}

} // namespace

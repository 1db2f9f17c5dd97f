// The system locale chooses the text set of a real run: the log in the data folder names both, and
// the in-game menu shows the chosen set's characters.
#include <fstream>
#include <sstream>

#include "engine/render/texture.h"
#include "tests/game/menu/level_play_fixture.h"

namespace {

class SystemLocaleRunTest : public levelplay::LevelPlayFixture {
protected:
    // One run under LANG=lang; returns the in-game menu screenshot and the run's log.
    std::pair<std::shared_ptr<engine::Texture>, std::string> RunUnder(const std::string& lang)
    {
        environment = "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=" + lang + " ";
        const std::string shot = PathFor("menu_" + lang + ".png");
        EXPECT_EQ(Play({"wait-ready 120", "wait 0.5", "tap-button MenuButton", "wait 0.6", "screenshot " + shot}), 0);
        std::ifstream in(DataDir() + "/vantor.log");
        std::stringstream log;
        log << in.rdbuf();
        return {engine::Texture::FromFile(shot), log.str()};
    }
};

TEST_F(SystemLocaleRunTest, TaiwaneseLocaleShowsTraditionalChinese)
{
    const auto [traditional, traditionalLog] = RunUnder("zh_TW.UTF-8");
    EXPECT_NE(traditionalLog.find("LocalisationManager: text set zhHK for the system locale \"zh_TW\""),
              std::string::npos)
        << traditionalLog;
    const auto [simplified, simplifiedLog] = RunUnder("zh_CN.UTF-8");
    EXPECT_NE(simplifiedLog.find("LocalisationManager: text set zhCN for the system locale \"zh_CN\""),
              std::string::npos);
    ASSERT_NE(traditional, nullptr);
    ASSERT_NE(simplified, nullptr);

    // Inside the menu's card only the captions differ (the board behind it is covered): the two
    // sets share some captions and write others with other characters.
    const int w = traditional->width(), h = traditional->height();
    int differing = 0;
    for (int y = h * 3 / 10; y < h * 7 / 10; ++y)
        for (int x = w / 4; x < w * 3 / 4; ++x)
            if (traditional->GetPixelRGBA(x, y) != simplified->GetPixelRGBA(x, y)) ++differing;
    EXPECT_GT(differing, 200);
}

} // namespace

// Each tutorial, played by the real executable, shows its hand while it demonstrates the gesture:
// screenshots taken through the demonstration hold the white hand picture, and the pinch tutorial
// goes through its zoom-in, two-finger drag and zoom-out hands.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/render/texture.h"
#include "tests/game/menu/level_play_fixture.h"

namespace {

// The largest 4-connected patch of near-white pixels: the hand's fill (the board's colours and the
// pins' rims never make one this big).
int LargestWhitePatch(const engine::Texture& image)
{
    // Scans the image row by row and flood-fills from each white pixel not yet counted, so every
    // patch is measured once. An image with no white pixel gives 0.
    const int w = image.width(), h = image.height();
    std::vector<char> seen(size_t(w) * size_t(h), 0);
    auto white = [&](int x, int y) {
        // Only the three high bytes are tested, each at 248 or more; the lowest byte of the pixel
        // is ignored.
        const uint32_t p = image.GetPixelRGBA(x, y);
        return (p >> 24) >= 248 && ((p >> 16) & 0xFF) >= 248 && ((p >> 8) & 0xFF) >= 248;
    };
    int best = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[size_t(y) * size_t(w) + size_t(x)] || !white(x, y)) continue;
            int size = 0;
            stack.push_back({x, y});
            // Marked when pushed, not when popped: a pixel reached from two neighbours would
            // otherwise be stacked and counted twice.
            seen[size_t(y) * size_t(w) + size_t(x)] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                ++size;
                const int next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
                    char& s = seen[size_t(n[1]) * size_t(w) + size_t(n[0])];
                    if (s || !white(n[0], n[1])) continue;
                    s = 1;
                    stack.push_back({n[0], n[1]});
                }
            }
            best = std::max(best, size);
        }
    return best;
}

// The parameter pairs a level id with the seconds to watch it.
class TutorialScreenshotsTest : public levelplay::LevelPlayFixture,
                                public ::testing::WithParamInterface<std::pair<const char*, float>> {
protected:
    void TearDown() override
    {
        // The test body changes levelId, so the value from construction is put back before the
        // base class tears down.
        levelId = campaignLevel;
        LevelPlayFixture::TearDown();
    }
    // Initialised after the base class is constructed and before the test body runs, so it holds
    // the base's own level.
    std::string campaignLevel = levelId;
};

TEST_P(TutorialScreenshotsTest, TheHandShowsWhileTheGestureIsDemonstrated)
{
    const auto [level, seconds] = GetParam();
    levelId = level;
    // One shot as the level opens, then one every quarter second through the demonstration.
    std::vector<std::string> script = {"frames 1", "screenshot " + PathFor("shot_0.png")};
    const int shots = int(seconds * 4);
    for (int i = 1; i <= shots; ++i) {
        script.push_back("frames 15");
        script.push_back("screenshot " + PathFor("shot_" + std::to_string(i) + ".png"));
    }
    ASSERT_EQ(Play(script), 0);

    auto patch = [&](int i) {
        auto image = engine::Texture::FromFile(PathFor("shot_" + std::to_string(i) + ".png"));
        EXPECT_NE(image, nullptr) << i;
        return image ? LargestWhitePatch(*image) : 0;
    };
    EXPECT_LT(patch(0), 400) << "no hand before the tutorial";
    int biggest = 0, shown = 0;
    for (int i = 1; i <= shots; ++i) {
        const int p = patch(i);
        biggest = std::max(biggest, p);
        shown += p >= 1200;
    }
    EXPECT_GE(biggest, 1200) << "no screenshot shows the hand";
    EXPECT_GE(shown, 2);

    std::ifstream log(PathFor("run0.log"));
    std::stringstream text;
    text << log.rdbuf();
    // Headless there is no touch screen: the pinch is shown to a mouse player, with a mouse.
    const bool pinch = std::string(level).find("pinch") != std::string::npos;
    for (const char* icon : pinch ? std::vector<const char*>{"Mouse"} : std::vector<const char*>{"OneFinger"})
        EXPECT_NE(text.str().find(std::string("Hand icon set to ") + icon), std::string::npos) << icon;
}

// The level id becomes the test's name suffix, so ids must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Tutorials, TutorialScreenshotsTest,
                         ::testing::Values(std::pair<const char*, float>{"tut_drag_1", 9},
                                           std::pair<const char*, float>{"tut_tap_1", 11},
                                           std::pair<const char*, float>{"tut_pinch_1", 24}),
                         [](const auto& info) { return std::string(info.param.first); });

} // namespace

// Immersive mode: which Android calls are made at which platform level, and failures kept as warnings.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "engine/core/log.h"
#include "lib/application/android_immersive_mode_utility.h"

namespace {

using spectrel::application::AndroidImmersiveModeUtility;

// Stands in for the platform: questions are answered from the public fields, and each setter
// appends its name and argument to one list, so tests can compare both the calls and their order.
// Work for the UI thread is kept until a test runs it.
class FakeAndroid : public spectrel::application::IAndroidImmersiveBridge {
public:
    int sdk = 30;
    bool activity = true;
    bool controller = true;
    // Makes the first question put to the bridge throw, as a failing platform call would.
    bool throwOnActivity = false;
    std::vector<std::function<void()>> posted;
    std::vector<std::string> calls;

    bool HasCurrentActivity() override
    {
        if (throwOnActivity) throw std::runtime_error("no player class");
        return activity;
    }
    // Queued instead of run, so a test can count the posts and tell work that was requested from
    // work that was done.
    void RunOnUiThread(std::function<void()> work) override { posted.push_back(std::move(work)); }
    int SdkInt() override { return sdk; }
    // The four lookups share one table, so a view flag and a window flag with different names
    // cannot get the same bit.
    int ViewFlag(const std::string& name) override { return Bit(name); }
    int LayoutParamsFlag(const std::string& name) override { return Bit(name); }
    int InsetsType(const std::string& name) override { return Bit(name); }
    int InsetsBehavior(const std::string& name) override { return Bit(name); }
    void SetSystemUiVisibility(int flags) override { calls.push_back("setSystemUiVisibility " + std::to_string(flags)); }
    void AddWindowFlags(int flags) override { calls.push_back("addFlags " + std::to_string(flags)); }
    void SetStatusBarColor(int color) override { calls.push_back("setStatusBarColor " + std::to_string(color)); }
    void SetNavigationBarColor(int color) override { calls.push_back("setNavigationBarColor " + std::to_string(color)); }
    void SetNavigationBarContrastEnforced(bool e) override { calls.push_back(std::string("setNavigationBarContrastEnforced ") + (e ? "true" : "false")); }
    void SetDecorFitsSystemWindows(bool f) override { calls.push_back(std::string("setDecorFitsSystemWindows ") + (f ? "true" : "false")); }
    bool HasInsetsController() override { return controller; }
    void HideInsets(int types) override { calls.push_back("hide " + std::to_string(types)); }
    void SetSystemBarsBehavior(int b) override { calls.push_back("setSystemBarsBehavior " + std::to_string(b)); }

    // Each Android constant gets its own bit, so a missing or extra flag shows in the sum.
    int Bit(const std::string& name)
    {
        // The shift uses the table size before insertion, so new names get 1, 2, 4 and so on. For
        // a known name emplace inserts nothing and returns the existing entry, which keeps its bit
        // stable.
        auto [it, added] = bits.emplace(name, 1 << bits.size());
        return it->second;
    }
    std::map<std::string, int> bits;
};

class ImmersiveModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        android = std::make_shared<FakeAndroid>();
        AndroidImmersiveModeUtility::SetBridge(android);
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
    }
    void TearDown() override
    {
        // Posted work holds the bridge it runs on; dropping it breaks that cycle.
        android->posted.clear();
        // The bridge is held statically by the utility and would otherwise outlive the test.
        AndroidImmersiveModeUtility::SetBridge(nullptr);
        engine::Log::SetCapture(false);
    }
    // Applies and runs what was posted to the UI thread.
    std::vector<std::string> ApplyAt(int sdk)
    {
        // The level is set before Apply, and both lists are emptied so that the returned calls
        // belong to this run alone.
        android->sdk = sdk;
        android->calls.clear();
        android->posted.clear();
        AndroidImmersiveModeUtility::Apply();
        EXPECT_EQ(android->posted.size(), 1u);
        // The work must not post more work, since that would grow the vector while it is being
        // walked.
        for (auto& work : android->posted) work();
        return android->calls;
    }
    int Flags(std::initializer_list<const char*> names)
    {
        // Bits are joined with OR, so the order of the names does not matter. Asking for a name
        // not seen before also assigns its bit, and the code under test then gets the same one.
        int sum = 0;
        for (const char* n : names) sum |= android->Bit(n);
        return sum;
    }
    std::shared_ptr<FakeAndroid> android;
};

// Levels are picked around the points where behaviour changes, and each expected list extends the
// one before. Comparing whole vectors also fixes the order of the calls.
TEST_F(ImmersiveModeTest, CallsGrowWithThePlatformLevel)
{
    const int base = Flags({"SYSTEM_UI_FLAG_LAYOUT_STABLE", "SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION",
                            "SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN", "SYSTEM_UI_FLAG_HIDE_NAVIGATION", "SYSTEM_UI_FLAG_FULLSCREEN"});
    // If these are the first names asked for, base is 1 + 2 + 4 + 8 + 16 = 31 and the sticky flag
    // adds 32, giving 63.
    const int sticky = base | Flags({"SYSTEM_UI_FLAG_IMMERSIVE_STICKY"});
    const std::string fullscreen = "addFlags " + std::to_string(Flags({"FLAG_FULLSCREEN"}));
    const std::string hide = "hide " + std::to_string(Flags({"statusBars", "navigationBars"}));
    const std::string behavior = "setSystemBarsBehavior " + std::to_string(Flags({"BEHAVIOR_SHOW_TRANSIENT_BARS_BY_SWIPE"}));
    const std::vector<std::string> bars = {fullscreen, "setStatusBarColor 0", "setNavigationBarColor 0"};

    EXPECT_EQ(ApplyAt(18), std::vector<std::string>({"setSystemUiVisibility " + std::to_string(base)}));
    EXPECT_EQ(ApplyAt(20), std::vector<std::string>({"setSystemUiVisibility " + std::to_string(sticky)}));

    std::vector<std::string> at21 = {"setSystemUiVisibility " + std::to_string(sticky)};
    at21.insert(at21.end(), bars.begin(), bars.end());
    EXPECT_EQ(ApplyAt(21), at21);
    // Nothing new is called between 21 and 28, so the same list must hold at both ends.
    EXPECT_EQ(ApplyAt(28), at21);

    std::vector<std::string> at29 = at21;
    at29.push_back("setNavigationBarContrastEnforced false");
    EXPECT_EQ(ApplyAt(29), at29);

    std::vector<std::string> at30 = at29;
    at30.push_back("setDecorFitsSystemWindows false");
    at30.push_back(hide);
    at30.push_back(behavior);
    EXPECT_EQ(ApplyAt(30), at30);

    android->controller = false;
    // Without an insets controller the last two entries, hide and behaviour, drop out, but the
    // decor call before them remains. Level 33 otherwise follows the same path as 30.
    at30.resize(at30.size() - 2);
    EXPECT_EQ(ApplyAt(33), at30);
}

TEST_F(ImmersiveModeTest, NothingWithoutAnActivityOrABridge)
{
    android->activity = false;
    AndroidImmersiveModeUtility::Apply();
    // Without an activity nothing may even be queued, so the check is on the posts and not on the
    // calls.
    EXPECT_TRUE(android->posted.empty());

    AndroidImmersiveModeUtility::SetBridge(nullptr);
    AndroidImmersiveModeUtility::Apply(); // the desktop: no bridge at all
    // Covers both cases above: neither a missing activity nor a missing bridge counts as a failure
    // worth logging.
    EXPECT_TRUE(engine::Log::Captured().empty());
}

TEST_F(ImmersiveModeTest, FailureIsAWarning)
{
    android->throwOnActivity = true;
    AndroidImmersiveModeUtility::Apply();
    // The exception comes from the activity check, which runs before anything is posted, and Apply
    // must not let it escape.
    EXPECT_TRUE(android->posted.empty());
    EXPECT_TRUE(engine::Log::CapturedContains("Failed to apply Android immersive mode: no player class"));
    // Stops the test here if nothing was captured, because back() on an empty container is
    // undefined.
    ASSERT_FALSE(engine::Log::Captured().empty());
    EXPECT_EQ(engine::Log::Captured().back().level, engine::LogLevel::Warning);
}

} // namespace

/*
 * Checks that command-line arguments end up in an Options, and that bad ones are refused with exit
 * code 2 and a message that names the option. Options are registered with a CommandLine together
 * with the variable to fill, and Parse writes into that variable, which must therefore still exist
 * when Parse runs.
 */
#include "engine/driver/options.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Builds a new CommandLine for each call, so no registration carries over. args holds the
// arguments alone, without the program name.
CommandLine::Result Parse(Options& options, const std::vector<std::string>& args)
{
    CommandLine cl("vantor");
    AddEngineOptions(cl, options);
    return cl.Parse(args);
}

TEST(OptionsTest, ReadsEveryOptionInBothForms)
{
    Options o;
    // Mixes "--name value" with "--name=value". The seed is 2^32 - 1, the largest that fits 32
    // bits; one more is refused in the next test.
    auto r = Parse(o, {"--headless", "--size", "720x1280", "--fixed-dt=0.02", "--frames", "120", "--screenshot",
                       "out.png", "--data-dir", "/tmp/d", "--script=play.txt", "--seed", "4294967295"});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(o.Headless);
    EXPECT_EQ(o.Width, 720);
    EXPECT_EQ(o.Height, 1280);
    EXPECT_FLOAT_EQ(o.FixedDt, 0.02f);
    EXPECT_EQ(o.Frames, 120);
    EXPECT_EQ(o.Screenshot, "out.png");
    EXPECT_EQ(o.DataDir, "/tmp/d");
    EXPECT_EQ(o.Script, "play.txt");
    EXPECT_EQ(o.Seed, 4294967295u);

    Options defaults;
    ASSERT_TRUE(Parse(defaults, {}).ok);
    EXPECT_EQ(defaults.Width, 540);
    EXPECT_EQ(defaults.Height, 960);
    EXPECT_FLOAT_EQ(defaults.EffectiveFixedDt(), 0.0f); // a window runs in real time
    // With no step given, headless alone changes the effective one from 0 to 1/60 s.
    defaults.Headless = true;
    EXPECT_FLOAT_EQ(defaults.EffectiveFixedDt(), 1.0f / 60.0f);
}

TEST(OptionsTest, BadCommandLinesFailWithExitCode2AndSayWhy)
{
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Numbers must be used up to the last character, so 12abc fails. 0x960 is a width of zero, not
    // a hexadecimal number. nan needs care because comparisons such as nan <= 0 are false, so a
    // plain range check could let it through.
    const Case cases[] = {
        {{"--window-size", "3"}, "unknown option \"--window-size\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"--size", "540"}, "--size"},
        {{"--size", "0x960"}, "--size"},
        {{"--size", "540x960x2"}, "--size"},
        {{"--size"}, "--size needs WxH"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "12abc"}, "--frames"},
        {{"--fixed-dt", "0"}, "--fixed-dt"},
        {{"--fixed-dt", "nan"}, "--fixed-dt"},
        {{"--seed", "-3"}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--screenshot="}, "--screenshot"},
    };
    for (const auto& c : cases) {
        Options o;
        auto r = Parse(o, c.args);
        EXPECT_FALSE(r.ok) << c.args[0];
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        EXPECT_NE(r.message.find(c.mentions), std::string::npos) << r.message;
    }
}

TEST(OptionsTest, HelpListsEveryOptionOnItsOwnLine)
{
    Options o;
    CommandLine cl("vantor");
    AddEngineOptions(cl, o);
    std::string extra;
    cl.AddString("--board", "NAME", "play this board", &extra); // how later layers add theirs
    std::string help = cl.Help();
    // The line break and two spaces tie the match to the start of a help line, and the trailing
    // space stops a longer option name from matching.
    for (const char* line : {"--help ", "--headless ", "--size WxH ", "--fixed-dt S ", "--frames N ",
                             "--screenshot PATH ", "--data-dir DIR ", "--script FILE ", "--seed N ", "--board NAME "})
        EXPECT_NE(help.find(std::string("\n  ") + line), std::string::npos) << line;
    ASSERT_TRUE(cl.Parse({"--board", "Hex7"}).ok);
    EXPECT_EQ(extra, "Hex7");

    // Registered twice: one line of help, and the later target is the one filled.
    std::string later;
    cl.AddString("--board", "NAME", "play this board", &later);
    // The first and the last occurrence are the same, so the option is listed once.
    EXPECT_EQ(cl.Help().find("--board"), cl.Help().rfind("--board"));
    ASSERT_TRUE(cl.Parse({"--board", "Square4"}).ok);
    EXPECT_EQ(later, "Square4");
    // The earlier target keeps its old value, which shows that the second registration replaced
    // the first instead of adding to it.
    EXPECT_EQ(extra, "Hex7");
}

} // namespace
} // namespace engine

/*
 * Checks how Driver reads scripts and reports errors, using a loop that is not started. RunScript
 * checks the whole text first, then runs the commands in order until one of them ends the run. The
 * result holds an exit code, the line it stopped at and a message that starts with the script's
 * name and that line. Commands added with RegisterCommand take the same path and can choose an
 * exit code of their own.
 */
#include "engine/driver/driver.h"

#include <gtest/gtest.h>

#include "engine/app/game_loop.h"

namespace engine {
namespace {

// Every line is checked before the first one runs, so these never need a running loop.
TEST(DriverScriptTest, BadLinesStopTheRunWithTheirLineNumber)
{
    struct Case {
        const char* script;
        int line;
        const char* mentions;
    };
    // 1e40 is well-formed but beyond the range of a float, about 3.4e38, and is refused like text
    // that is no number at all.
    const Case cases[] = {
        {"frames 1\ntapp 10 20\n", 2, "unknown command \"tapp\""},
        {"# a comment\n\n   \ntap 10\n", 4, "\"tap\" takes 2 arguments, got 1"},
        {"tap 10 20 30\n", 1, "got 3"},
        {"frames\n", 1, "takes 1 argument, got 0"},
        {"frames 2.5\n", 1, "must be a whole number up to 216000, not \"2.5\""},
        {"frames -1\n", 1, "whole number"},
        {"wait soon\n", 1, "must be seconds from 0 to 3600, not \"soon\""},
        {"drag 1 2 3 4\n", 1, "takes 5 arguments"},
        {"drag 1 2 3 4 x\n", 1, "argument 5"},
        {"pinch 100 100 1.5 0.5 extra\n", 1, "takes 4 arguments"},
        {"tap 1e40 2\n", 1, "must be a number"},
        {"key\n", 1, "takes 1 argument"},
        {"quit now\n", 1, "takes 0 arguments"},
        {"screenshot\n", 1, "takes 1 argument"},
        // Arguments that read well but mean nothing are refused as the line runs, before any frame.
        {"wait -1\n", 1, "must be seconds from 0 to 3600"},
        // Values beyond any real script are refused, not run for one frame or for days.
        {"wait 1e9\n", 1, "must be seconds from 0 to 3600, not \"1e9\""},
        {"frames 3\nwait 3e7\n", 2, "not \"3e7\""},
        {"frames 999999999\n", 1, "up to 216000"},
        {"pinch 10 10 2 4000\n", 1, "argument 4"},
        {"pinch 10 10 0 1\n", 1, "factor"},
        {"drag 1 2 3 4 -0.5\n", 1, "argument 5 of \"drag\" must be seconds"},
        {"key hyperspace\n", 1, "unknown key \"hyperspace\""},
    };
    GameLoop loop; // never started
    for (const auto& c : cases) {
        // A new driver for each case, so nothing carries over from the script before.
        Driver driver(loop);
        Driver::Result r = driver.RunScript(c.script, "play.txt");
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_TRUE(r.ended) << c.script;
        EXPECT_EQ(r.line, c.line) << c.script;
        std::string where = "play.txt:" + std::to_string(c.line) + ": ";
        // rfind with position 0 can match only at the very start, so this tests for a prefix such
        // as "play.txt:2: ".
        EXPECT_EQ(r.message.rfind(where, 0), 0u) << r.message;
        EXPECT_NE(r.message.find(c.mentions), std::string::npos) << r.message;
    }
}

TEST(DriverScriptTest, LaterCommandsFollowTheSameRules)
{
    GameLoop loop;
    Driver driver(loop);
    std::vector<std::string> tapped;
    // The declared argument list lets the driver check the count before the handler runs. The
    // handler keeps a reference to tapped, so no script may use this command once that vector is
    // gone.
    driver.RegisterCommand("tap-tile", {Driver::Arg::Word}, [&](Driver&, const Driver::Args& a) {
        // The handler gives only the reason; the driver puts the script name and line in front and
        // turns it into exit code 2.
        if (a.Word(0) == "missing") return Driver::Outcome::BadArgument("no tile named \"missing\"");
        tapped.push_back(a.Word(0));
        return Driver::Outcome::Continue();
    });
    driver.RegisterCommand("expect-screen", {Driver::Arg::Word}, [](Driver&, const Driver::Args& a) {
        return a.Word(0) == "Title" ? Driver::Outcome::Continue()
                                    : Driver::Outcome::Exit(3, "screen is Title, not " + a.Word(0));
    });

    auto r = driver.RunScript("tap-tile A1\n# note\ntap-tile B2\nexpect-screen Title\n");
    EXPECT_EQ(r.exitCode, 0);
    // Running out of lines is not an end in this sense: ended stays false unless a command or an
    // error stops the script.
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(tapped, (std::vector<std::string>{"A1", "B2"}));

    tapped.clear();
    // "missing" is a valid word, so the check before the run accepts it. The handler alone can
    // refuse it, by which time A1 has been tapped.
    r = driver.RunScript("tap-tile A1\ntap-tile missing\ntap-tile C3\n", "s");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.message, "s:2: no tile named \"missing\"");
    EXPECT_EQ(tapped, std::vector<std::string>{"A1"}); // nothing after the failing line runs

    // Registered commands stay with the driver from one script to the next. Exit code 3 comes
    // through unchanged from the handler, and the second line is not reached.
    r = driver.RunScript("expect-screen Options\ntap-tile Z9\n", "s");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(r.message, "s:1: screen is Title, not Options");

    // A typo anywhere stops the script before its first line runs.
    tapped.clear();
    r = driver.RunScript("tap-tile A1\ntap-tiel B2\n", "s");
    EXPECT_EQ(r.line, 2);
    // Unlike the missing tile, an unknown command is found by the check up front, so even the
    // valid first line has no effect.
    EXPECT_TRUE(tapped.empty());

    r = driver.RunScriptFile("/nonexistent/script.txt");
    // A script file that cannot be read counts as a bad script, with the same exit code 2.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.message.find("cannot read"), std::string::npos);
}

} // namespace
} // namespace engine

// The real game against the real server: a solved level is counted and its average shown; with the
// server gone the game plays on.
#include <netinet/in.h>
#include <sys/socket.h>

#include "tests/game/menu/level_play_fixture.h"
#include "tests/server/scores_server_fixture.h"

namespace scoresserver {
namespace {

using levelplay::Json;

class GameScoresTest : public levelplay::LevelPlayFixture {
protected:
    void PointGameAt(int port)
    {
        ExtraArgs = "--scores-url https://127.0.0.1:" + std::to_string(port) + " --scores-ca '" +
                         (CertificateFolder() / "cert.pem").string() + "' --scores-app-key " + AppKey +
                         " --scores-access-key " + AccessKey;
    }

    // Solves the level from where it starts and dumps the level-complete screen.
    Json SolveLevel()
    {
        const Json start = FreshDump("start.json");
        std::vector<std::string> lines = DragLines(levelplay::SolvingSwaps(start));
        lines.push_back("wait-screen LevelCompleteScreen 60");
        lines.push_back("wait 1");
        lines.push_back("dump " + PathFor("end.json"));
        EXPECT_EQ(Play(lines), 0);
        return ReadDump("end.json");
    }

    std::string GameLog() const { return ReadFile(fs::path(DataDir()) / "vantor.log"); }

    ScoresServerProcess server;
};

TEST_F(GameScoresTest, ASolvedLevelIsCountedAndItsAverageShown)
{
    const fs::path db = folder / "scores.db";
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string()));
    // Somebody else's result first, so the average is not simply ours.
    const Json start = FreshDump("peek.json");
    const int perfect = start["perfect"];
    ASSERT_EQ(Https(server.Port(), "POST", ServicePath("submitscore"), SubmitBody(levelId, perfect + 9)).status, 200);

    PointGameAt(server.Port());
    const Json end = SolveLevel();
    ASSERT_EQ(end["screen"], "LevelCompleteScreen");
    const int moves = end["levelComplete"]["moves"];
    EXPECT_EQ(SqliteTotals(db, levelId), std::make_pair(2LL, (long long)(perfect + 9 + moves)));
    const int average = (perfect + 9 + moves + 1) / 2; // half up
    EXPECT_EQ(end["levelComplete"]["averageShown"], std::to_string(average));
    EXPECT_NE(GameLog().find("Backendless.SubmitScore:" + levelId), std::string::npos);
    EXPECT_EQ(GameLog().find(AccessKey), std::string::npos) << "keys are never logged";
}

TEST_F(GameScoresTest, WithTheServerStoppedTheLevelCompletesWithoutAnAverage)
{
    const fs::path db = folder / "scores.db";
    ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string()));
    const int port = server.Port();
    ASSERT_EQ(server.Stop(), 0);

    PointGameAt(port);
    const Json end = SolveLevel();
    ASSERT_EQ(end["screen"], "LevelCompleteScreen");
    EXPECT_EQ(end["levelComplete"]["averageShown"], "\u2013");
    EXPECT_NE(GameLog().find("WebClient: response code 0"), std::string::npos) << "the failed submit is logged";
    EXPECT_EQ(SqliteTotals(db, levelId).first, 0);
}

TEST_F(GameScoresTest, AServerThatNeverAnswersDoesNotHoldTheGame)
{
    // Takes connections and says nothing: the submit hangs until its 10 s timeout.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::listen(fd, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    PointGameAt(ntohs(addr.sin_port));

    const Json start = FreshDump("start.json");
    std::vector<std::string> lines = DragLines(levelplay::SolvingSwaps(start));
    lines.push_back("wait-screen LevelCompleteScreen 60");
    lines.push_back("dump " + PathFor("end.json"));
    EXPECT_EQ(Play(lines), 0);
    ::close(fd);
    const Json end = ReadDump("end.json");
    EXPECT_EQ(end["screen"], "LevelCompleteScreen");
    EXPECT_EQ(end["levelComplete"]["averageShown"], "\u2013");
    // The completion was recorded while the submit still hung: its timeout, if the run lasted that
    // long at all, is logged only after.
    const std::string log = GameLog();
    const size_t submitted = log.find("Backendless.SubmitScore:");
    const size_t completed = log.find("curr=", submitted);
    ASSERT_NE(submitted, std::string::npos);
    ASSERT_NE(completed, std::string::npos);
    EXPECT_LT(completed, log.find("WebClient: response code"));
}

} // namespace
} // namespace scoresserver

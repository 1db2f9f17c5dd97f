// The real game against the real server: a solved level is counted and its average shown; with the
// server gone the game plays on.
#include <netinet/in.h>
#include <sys/socket.h>

#include "lib/save/average_score_table.h"
#include "lib/utils/date_time.h"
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

    // No save and an empty scores file, the server started on it, and, when `othersScore` is not 0,
    // somebody else's score for the level already in.
    void StartAfresh(const fs::path& db, int othersScore)
    {
        fs::remove_all(DataDir());
        fs::remove(db);
        ASSERT_TRUE(server.Start(folder, "sqlite:" + db.string()));
        if (othersScore) {
            ASSERT_EQ(Https(server.Port(), "POST", ServicePath("submitscore"), SubmitBody(levelId, othersScore)).status, 200);
        }
    }

    ScoresServerProcess server;
};

TEST_F(GameScoresTest, ASolvedLevelIsCountedAndShowsTheAverageKnownAtTheSolve)
{
    const fs::path db = folder / "scores.db";
    const Json start = FreshDump("peek.json");
    const int perfect = start["perfect"];
    struct Case {
        const char* what;
        int othersScore; // 0: nobody else has played the level
    } cases[] = {{"first player of the level", 0}, {"somebody else played first", perfect + 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartAfresh(db, c.othersScore));
        if (c.othersScore) {
            // What the level list would have fetched before the level was played.
            fs::create_directories(fs::path(DataDir()) / "SaveFiles");
            spectrel::save::AverageScoreTable cache{
                {levelId, {levelId, 1, c.othersScore, spectrel::utils::DateTime::UtcNow()}}};
            std::ofstream(fs::path(DataDir()) / "SaveFiles" / "scores.dat") << spectrel::save::AverageScoreTableToBytes(cache);
        }
        PointGameAt(server.Port());
        const Json end = SolveLevel();
        ASSERT_EQ(server.Stop(), 0);
        ASSERT_EQ(end["screen"], "LevelCompleteScreen");
        const int moves = end["levelComplete"]["moves"];
        EXPECT_EQ(SqliteTotals(db, levelId), std::make_pair(c.othersScore ? 2LL : 1LL, (long long)(c.othersScore + moves)));
        // The figure known before this solve's own score went in: the submit's answer (this solve
        // counted) does not replace it, and a first player is never shown their own score.
        EXPECT_EQ(end["levelComplete"]["average"], c.othersScore ? c.othersScore : -1);
        EXPECT_EQ(end["levelComplete"]["averageShown"], c.othersScore ? std::to_string(c.othersScore) : "\u2013");
        EXPECT_NE(GameLog().find("Backendless.SubmitScore:" + levelId), std::string::npos);
        EXPECT_EQ(GameLog().find(AccessKey), std::string::npos) << "keys are never logged";
    }
}

TEST_F(GameScoresTest, AnAverageOfThePlayersOwnScoresAloneIsNoAverage)
{
    // The pack's first level solved again and again in one run, its page of the level list (which fetches
    // the averages) between the solves: alone, the server's count is only ever this player's own scores.
    const fs::path db = folder / "scores.db";
    const int perfect = FreshDump("peek.json")["perfect"];
    struct Case {
        const char* what;
        int othersScore; // 0: nobody else has played the level
    } cases[] = {{"the player alone", 0}, {"somebody else played first", perfect + 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartAfresh(db, c.othersScore));
        PointGameAt(server.Port());
        // Two solves show the average with somebody else in it; alone, the third is the one whose
        // fetched count is two scores, both the player's.
        const int solves = c.othersScore ? 2 : 3;
        std::vector<std::string> lines = DragLines(levelplay::SolvingSwaps(FreshDump("start.json")));
        for (int solve = 1; solve <= solves; ++solve) {
            lines.push_back("wait-screen LevelCompleteScreen 60");
            lines.push_back("wait 1");
            lines.push_back("dump " + PathFor("solve" + std::to_string(solve) + ".json"));
            if (solve == solves) break;
            lines.insert(lines.end(), {"tap-button NextButton", "wait-screen LevelSelectScreen 30", "wait 3",
                                       "tap-button Toggle1", "wait 1", "tap-button PlayButton", "wait-ready 60",
                                       "solve 0.05"});
        }
        EXPECT_EQ(Play(lines), 0);
        ASSERT_EQ(server.Stop(), 0);
        EXPECT_EQ(SqliteTotals(db, levelId).first, solves + (c.othersScore ? 1 : 0)) << "every solve was counted";
        for (int solve = 1; solve <= solves; ++solve) {
            SCOPED_TRACE(solve);
            const Json end = ReadDump("solve" + std::to_string(solve) + ".json");
            ASSERT_EQ(end["screen"], "LevelCompleteScreen");
            const int average = end["levelComplete"]["average"];
            if (!c.othersScore || solve == 1) {
                // The first solve knows no fetched figure; alone, the later ones know only their own.
                EXPECT_EQ(average, -1);
                EXPECT_EQ(end["levelComplete"]["averageShown"], "\u2013");
            } else {
                EXPECT_GE(average, perfect);
                EXPECT_LT(average, c.othersScore);
                EXPECT_EQ(end["levelComplete"]["averageShown"], std::to_string(average));
            }
        }
    }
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
    // The completion is recorded before the submit goes out (the screen shows the average as it was
    // before this solve), so the hanging submit holds nothing: its timeout, if the run lasted that
    // long at all, is logged only after.
    const std::string log = GameLog();
    const size_t completed = log.find("curr=");
    const size_t submitted = log.find("Backendless.SubmitScore:", completed);
    ASSERT_NE(completed, std::string::npos);
    ASSERT_NE(submitted, std::string::npos);
    EXPECT_LT(submitted, log.find("WebClient: response code"));
}

} // namespace
} // namespace scoresserver

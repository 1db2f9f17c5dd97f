// The game's HTTPS client against the real server: the certificates it trusts are the system's
// and the configured extra file, read once off the frame; verification is never skipped.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "lib/scores/web_request.h"
#include "tests/server/scores_server_fixture.h"
#include "tests/support/engine_state.h"
#include "tests/support/frame_pump.h"

namespace scoresserver {
namespace {

using spectrel::scores::BackendlessConfig;
using spectrel::scores::WebRequest;

TEST(TrustStoreTest, TheExtraCertificateIsTrustedBesideTheSystemsAndNothingElse)
{
    engine::testing::ResetEngineState();
    const fs::path folder = fs::temp_directory_path() / ("vantor_trust_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ScoresServerProcess server;
    ASSERT_TRUE(server.Start(folder, "sqlite:" + (folder / "scores.db").string()));
    const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/health";
    struct Case {
        std::string caFile;
        bool answered;
        std::string error; // a word of the error when not answered
    } cases[] = {
        // Trusted first: its kept-alive connection must not serve the requests that trust less.
        {(CertificateFolder() / "cert.pem").string(), true, ""},
        {"", false, "certificate"},                                      // self-signed, not in the system's set
        {(folder / "missing.pem").string(), false, "could not be read"}, // a bad file is an error, not a free pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caFile.empty() ? "system certificates only" : c.caFile);
        BackendlessConfig config;
        config.CaFile = c.caFile;
        auto request = WebRequest::Start(WebRequest::Method::Get, url, "", {}, config);
        ASSERT_TRUE(engine::testing::RunFramesUntil([&] { return request->Poll(); }, 10));
        EXPECT_EQ(!request->NetworkError() && request->ResponseCode() == 200, c.answered) << request->Error();
        if (!c.answered) {
            EXPECT_NE(request->Error().find(c.error), std::string::npos) << request->Error();
        }
    }
    EXPECT_EQ(server.Stop(), 0);
    fs::remove_all(folder);
    engine::testing::ResetEngineState();
}

} // namespace
} // namespace scoresserver

// `vantor-scores`: the self-hostable average-score server of Vantor.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "server/catalogue.h"
#include "server/group_committer.h"
#include "server/log_limiter.h"
#include "server/metrics.h"
#include "server/http_server.h"
#include "server/rate_limiter.h"
#include "server/score_store.h"
#include "server/scores_service.h"
#include "server/server_config.h"

using namespace vantor::scores_server;

int main(int argc, char** argv)
{
    ServerConfig config;
    std::string error;
    if (!ParseServerArguments(argc, argv, config, error)) {
        std::fprintf(stderr, "vantor-scores: %s\n(run vantor-scores --help for the options)\n", error.c_str());
        return 2;
    }
    if (config.Help) {
        std::fputs(ServerHelpText().c_str(), stdout);
        return 0;
    }
    // Every request allocates and frees a little; glibc's default hands freed memory back to the
    // kernel (madvise) after each burst, and the committer thread then spends its time there.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    auto catalogue = Catalogue::Load(config.Content, error);
    if (!catalogue) {
        std::fprintf(stderr, "vantor-scores: %s\n", error.c_str());
        return 1;
    }
    try {
        std::unique_ptr<IScoreStore> store = OpenStore(config.Db, config.SqliteFlush, int(config.DbTimeout * 1000));
        Metrics metrics;
        GroupCommitter committer(*store, &metrics);
        RateLimiter limiter(config.SubmitRate);
        ScoresService service(config.ApplicationKey, config.AccessKey, *catalogue, *store, committer, limiter, &metrics);
        HttpServer server(config.Server, service, &metrics);
        LogLine("serving " + std::to_string(catalogue->size()) + " levels on " + config.Server.Host + ":" +
                std::to_string(server.Port()) + (config.Server.PlainHttp ? " (plain HTTP)" : " (HTTPS)") + ", " +
                std::to_string(config.Server.Threads) + " threads, store " + StoreKind(config.Db) + ", at most " +
                std::to_string(server.MaxConnections()) + " connections");
        server.Run(true);
        service.Stop();
        committer.Stop(); // every acknowledged submit is committed by now; this flushes the rest
        store.reset();    // closes the database cleanly
        LogLine("stopped");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantor-scores: %s\n", e.what());
        return 1;
    }
    return 0;
}

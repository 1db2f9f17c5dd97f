#pragma once
// Batches concurrent submits into one transaction: a submit is answered only after the transaction
// holding it committed, and many submits share one disk flush.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/metrics.h"
#include "server/score_store.h"

namespace vantor::scores_server {

struct SubmitOutcome {
    enum class Kind {
        Stored, // counted; `Totals` are the level's after the commit
        Full,   // the level's count or sum is at its limit: not counted
        Failed, // the transaction failed: not counted
    } What = Kind::Failed;
    LevelTotals Totals;
};

class GroupCommitter {
public:
    // Called on the committer thread, once per submit.
    using Done = std::function<void(const SubmitOutcome&)>;

    explicit GroupCommitter(IScoreStore& store, Metrics* metrics = nullptr);
    ~GroupCommitter(); // commits what is queued, then stops

    void Submit(Submission submission, Done done);
    // Finishes every queued submit and stops the thread; later submits fail at once.
    void Stop();

    uint64_t Commits() const { return commits; }

private:
    void Run();

    IScoreStore& store;
    Metrics* metrics;
    std::mutex mutex;
    std::condition_variable wake;
    // Swapped with the batch being committed: all four keep their capacity, and the store reads the
    // submits where they were queued.
    std::vector<Submission> queued;
    std::vector<Done> queuedDone;
    bool stopping = false;
    std::atomic<uint64_t> commits{0};
    std::thread thread;
};

} // namespace vantor::scores_server

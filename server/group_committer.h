#pragma once
// Batches concurrent submits into one transaction: a submit is answered only after the transaction
// holding it committed, and many submits share one disk flush.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "server/score_store.h"

namespace vantor::scores_server {

class GroupCommitter {
public:
    // Called on the committer thread: the level's totals after the commit, or none when it failed.
    using Done = std::function<void(std::optional<LevelTotals>)>;

    GroupCommitter(IScoreStore& store, size_t maxBatch = 4096);
    ~GroupCommitter(); // commits what is queued, then stops

    void Submit(Submission submission, Done done);
    // Finishes every queued submit and stops the thread; later submits fail at once.
    void Stop();

    uint64_t Commits() const { return commits; }

private:
    void Run();

    struct Pending {
        Submission submission;
        Done done;
    };
    IScoreStore& store;
    size_t maxBatch;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Pending> queue;
    bool stopping = false;
    std::atomic<uint64_t> commits{0};
    std::thread thread;
};

} // namespace vantor::scores_server

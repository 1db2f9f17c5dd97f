/*
 * Runs one thread that takes whatever submits have queued, stores them in a single Commit and then
 * calls each one's callback with its result. The two queues are filled in step under the mutex, so
 * index i in both belongs to the same submit. The lock is released before the commit, so new
 * submits gather for the next round meanwhile.
 */
#include "server/group_committer.h"

#include <algorithm>
#include <chrono>

#include "server/log_limiter.h"

namespace vantor::scores_server {

// The thread member is declared last, so all that Run uses is initialised before it starts.
GroupCommitter::GroupCommitter(IScoreStore& s, Metrics* m) : store(s), metrics(m), thread([this] { Run(); }) {}

GroupCommitter::~GroupCommitter()
{
    Stop();
}

void GroupCommitter::Submit(Submission submission, Done done)
{
    {
        std::lock_guard lock(mutex);
        if (!stopping) {
            queued.push_back(std::move(submission));
            queuedDone.push_back(std::move(done));
            // Only the first entry needs to wake the thread: later ones are picked up by the same
            // swap.
            if (queued.size() == 1) wake.notify_one();
            return;
        }
    }
    // After Stop the callback runs on the caller's own thread, outside the lock, with the default
    // Kind::Failed.
    done(SubmitOutcome{});
}

void GroupCommitter::Stop()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
        wake.notify_one();
    }
    if (thread.joinable()) thread.join();
}

void GroupCommitter::Run()
{
    std::vector<Submission> batch;
    std::vector<Done> batchDone;
    std::vector<LevelTotals> totals;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !queued.empty(); });
            if (queued.empty()) return; // stopping, nothing left
            // Everything that queued while the last transaction ran goes into this one.
            std::swap(batch, queued);
            std::swap(batchDone, queuedDone);
        }
        bool ok = true;
        const auto start = std::chrono::steady_clock::now();
        try {
            totals = store.Commit(batch);
            ++commits;
        } catch (const StoreError& e) {
            totals.clear();
            LogLimited(LogKind::StorageFailure, "a batch of " + std::to_string(batch.size()) + " submits was not stored: " + e.what());
            ok = false;
        }
        if (metrics) {
            metrics->BatchSizes.Observe(double(batch.size()));
            metrics->CommitSeconds.Observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        // A handful of levels per batch: a sorted list beats a hash map built each time.
        std::sort(totals.begin(), totals.end(), [](const LevelTotals& a, const LevelTotals& b) { return a.LevelId < b.LevelId; });
        SubmitOutcome outcome;
        for (size_t i = 0; i < batch.size(); ++i) {
            if (!ok) {
                outcome.What = SubmitOutcome::Kind::Failed;
            } else {
                const std::string& id = batch[i].LevelId;
                auto it = std::lower_bound(totals.begin(), totals.end(), id,
                                           [](const LevelTotals& t, const std::string& level) { return t.LevelId < level; });
                const bool stored = it != totals.end() && it->LevelId == id;
                // Three submits for one stored level all find the same entry and get the same
                // totals; a level absent from the list was not counted. Read Totals only with
                // Stored, as one outcome is reused across the loop.
                outcome.What = stored ? SubmitOutcome::Kind::Stored : SubmitOutcome::Kind::Full;
                if (stored) outcome.Totals = *it;
            }
            batchDone[i](outcome);
        }
        // Emptied before the next swap, which hands these vectors back to Submit as the queue.
        batch.clear();
        batchDone.clear();
    }
}

} // namespace vantor::scores_server

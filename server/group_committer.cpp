/*
 * Gathers submits into batches and writes each batch through the store on one background thread.
 * Submit only queues under the mutex and wakes Run, which takes a batch, commits it with the lock
 * released and then calls the waiting callbacks. Stop sets the flag that makes Run empty the queue
 * and return, then joins the thread.
 */
#include "server/group_committer.h"

#include <cstdio>
#include <unordered_map>

namespace vantor::scores_server {

// The thread is the last member declared, so everything Run reads is initialised before it starts.
GroupCommitter::GroupCommitter(IScoreStore& s, size_t max) : store(s), maxBatch(max), thread([this] { Run(); }) {}

GroupCommitter::~GroupCommitter()
{
    Stop();
}

void GroupCommitter::Submit(Submission submission, Done done)
{
    {
        std::lock_guard lock(mutex);
        if (!stopping) {
            queue.push_back({std::move(submission), std::move(done)});
            wake.notify_one();
            return;
        }
    }
    // Called after the lock is released, so the callback may use the committer again without
    // deadlocking.
    done(std::nullopt);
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
    for (;;) {
        std::vector<Pending> batch;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) return; // stopping, nothing left
            // Everything that queued while the last transaction ran goes into this one.
            while (!queue.empty() && batch.size() < maxBatch) {
                batch.push_back(std::move(queue.front()));
                queue.pop_front();
            }
        }
        std::vector<Submission> submissions;
        submissions.reserve(batch.size());
        // Copied, not moved: the level id is needed again below to find the answer.
        for (const Pending& p : batch) submissions.push_back(p.submission);
        std::vector<LevelTotals> totals;
        bool ok = true;
        try {
            totals = store.Commit(submissions);
            ++commits;
        } catch (const StoreError& e) {
            std::fprintf(stderr, "vantor-scores: a batch of %zu submits was not stored: %s\n", batch.size(), e.what());
            ok = false;
        }
        std::unordered_map<std::string, const LevelTotals*> byLevel;
        // These point into totals, which must stay unchanged until the last callback has its copy.
        for (const LevelTotals& t : totals) byLevel[t.LevelId] = &t;
        for (Pending& p : batch) {
            auto it = ok ? byLevel.find(p.submission.LevelId) : byLevel.end();
            p.done(it != byLevel.end() ? std::optional<LevelTotals>(*it->second) : std::nullopt);
        }
    }
}

} // namespace vantor::scores_server

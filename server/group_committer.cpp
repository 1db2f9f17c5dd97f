#include "server/group_committer.h"

#include <algorithm>
#include <chrono>

#include "server/log_limiter.h"

namespace vantor::scores_server {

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
            queue.push_back({std::move(submission), std::move(done)});
            if (queue.size() == 1) wake.notify_one();
            return;
        }
    }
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
    std::vector<Pending> batch;
    std::vector<Submission> submissions;
    std::vector<LevelTotals> totals;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) return; // stopping, nothing left
            // Everything that queued while the last transaction ran goes into this one.
            std::swap(batch, queue);
        }
        submissions.clear();
        for (const Pending& p : batch) submissions.push_back(p.submission);
        bool ok = true;
        const auto start = std::chrono::steady_clock::now();
        try {
            totals = store.Commit(submissions);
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
        for (Pending& p : batch) {
            if (!ok) {
                outcome.What = SubmitOutcome::Kind::Failed;
            } else {
                auto it = std::lower_bound(totals.begin(), totals.end(), p.submission.LevelId,
                                           [](const LevelTotals& t, const std::string& id) { return t.LevelId < id; });
                const bool stored = it != totals.end() && it->LevelId == p.submission.LevelId;
                outcome.What = stored ? SubmitOutcome::Kind::Stored : SubmitOutcome::Kind::Full;
                if (stored) outcome.Totals = *it;
            }
            p.done(outcome);
        }
        batch.clear();
    }
}

} // namespace vantor::scores_server

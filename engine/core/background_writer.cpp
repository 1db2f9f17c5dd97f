/*
 * Takes slow work off the caller's thread and brings its result back. Post queues a job, Loop runs
 * its work on the worker and moves it to the finished list, and DeliverFinished empties that list
 * and runs the done callbacks on the thread that calls it. The thread being joinable is itself the
 * on or off state.
 */
#include "engine/core/background_writer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/browser.h"

namespace engine::files {
namespace {

struct Job {
    std::function<void()> work, done;
};

struct Worker {
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> queued;
    std::deque<Job> finished;
    bool running = false; // a job is out of the queue and working
    bool stopping = false;
    int pending = 0;      // main thread only
    std::thread thread;
    std::thread::id frameThread;

    // A game that returns early still lets the last jobs finish.
    ~Worker()
    {
        if (!thread.joinable()) return;
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    void Loop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            // Stopping drops nothing: with three jobs still queued the loop runs all three and
            // returns only once the queue is empty.
            wake.wait(lock, [this] { return stopping || !queued.empty(); });
            if (queued.empty()) return; // stopping, nothing left
            Job job = std::move(queued.front());
            queued.pop_front();
            running = true;
            lock.unlock();
            job.work();
            lock.lock();
            running = false;
            // Handed over under the same lock that clears running, so a Flush woken by idle finds
            // the last job ready to deliver.
            finished.push_back(std::move(job));
            if (queued.empty()) idle.notify_all();
        }
    }
};

Worker& State()
{
    static Worker worker;
    return worker;
}

} // namespace

bool BackgroundWriter::Enabled() { return State().thread.joinable(); }

void BackgroundWriter::SetEnabled(bool enabled)
{
    Worker& w = State();
    if (browser::InBrowser || enabled == Enabled()) return;
    if (enabled) {
        w.stopping = false;
        w.frameThread = std::this_thread::get_id();
        w.thread = std::thread([&w] { w.Loop(); });
        return;
    }
    {
        std::lock_guard lock(w.mutex);
        w.stopping = true;
    }
    w.wake.notify_all();
    w.thread.join();
    DeliverFinished();
}

void BackgroundWriter::Post(std::function<void()> work, std::function<void()> done)
{
    Worker& w = State();
    if (!Enabled()) {
        // In order with anything posted while it was on.
        Flush();
        work();
        if (done) done();
        return;
    }
    ++w.pending;
    {
        std::lock_guard lock(w.mutex);
        w.queued.push_back({std::move(work), std::move(done)});
    }
    w.wake.notify_one();
}

void BackgroundWriter::Flush()
{
    Worker& w = State();
    if (Enabled()) {
        std::unique_lock lock(w.mutex);
        // An empty queue is not enough, since Loop takes a job out before running it.
        w.idle.wait(lock, [&w] { return w.queued.empty() && !w.running; });
    }
    DeliverFinished();
}

void BackgroundWriter::DeliverFinished()
{
    Worker& w = State();
    std::deque<Job> ready;
    {
        std::lock_guard lock(w.mutex);
        // Swapped out so the callbacks run without the mutex; a done that calls Post would
        // otherwise lock it twice.
        ready.swap(w.finished);
    }
    for (Job& job : ready) {
        // Counted down first, so a done that asks Pending no longer sees its own job.
        --w.pending;
        if (job.done) job.done();
    }
}

int BackgroundWriter::Pending() { return State().pending; }

bool BackgroundWriter::OnFrameThread() { return Enabled() && std::this_thread::get_id() == State().frameThread; }

} // namespace engine::files

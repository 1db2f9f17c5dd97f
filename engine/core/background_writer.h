#pragma once
// File work off the frame: jobs run one after another on one worker thread, in the order they were
// posted, so a later write of a file can never land before an earlier one; what each job found is
// handed back on the main thread at the next frame. Off (the default, and always in a page, which
// has no threads), a job and its result run at once on the caller's thread.
#include <functional>

namespace engine::files {

class BackgroundWriter {
public:
    // Turning it off waits for every posted job first.
    static void SetEnabled(bool enabled);
    static bool Enabled();
    // `work` runs on the worker and touches only what it was given; `done` runs on the main thread after it.
    static void Post(std::function<void()> work, std::function<void()> done);
    // Waits until every posted job has run, then runs their `done`s.
    static void Flush();
    // Runs the `done` of every job that has finished; the frame calls it once a step.
    static void DeliverFinished();
    // Jobs posted whose `done` has not run yet.
    static int Pending();
    // True on the thread that turned the writer on, while it is on: the frame's thread.
    static bool OnFrameThread();
};

} // namespace engine::files

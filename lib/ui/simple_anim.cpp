#include "lib/ui/simple_anim.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/ui/image.h"

namespace spectrel::ui {

engine::RoutineHandle SimpleAnim::Play(float duration, bool forwards) { return StartRoutine(PlayFrames(duration, forwards)); }

void SimpleAnim::Reverse() { std::reverse(Sprites.begin(), Sprites.end()); }

engine::Routine SimpleAnim::PlayFrames(float duration, bool forwards)
{
    const int n = int(Sprites.size());
    if (n == 0) co_return;
    const float frameTime = duration / float(n);
    const int step = forwards ? 1 : -1;
    int index = forwards ? 0 : n - 1;
    // Frames are due at fixed times from the start, so rounding to whole game frames never adds up.
    const float start = engine::Time::time;
    for (int shown = 1;; ++shown) {
        if (TargetImage) TargetImage->sprite = Sprites[index];
        index += step;
        if (index < 0 || index >= n) break;
        const float due = start + frameTime * float(shown) - 1e-4f;
        co_await engine::Wait::Until([due] { return engine::Time::time >= due; });
    }
}

} // namespace spectrel::ui

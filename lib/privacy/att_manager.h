#pragma once
// The tracking-permission step. Only Apple platforms ask; everywhere else it is ready at once.
#include "engine/routine/routine.h"

namespace spectrel::privacy {

class AttManager {
public:
    static bool IsReady() { return ready; }
    // Marks the step ready and ends.
    static engine::Routine Run();

private:
    static inline bool ready = false;
};

} // namespace spectrel::privacy

#pragma once
// The tracking-permission step. Only Apple platforms ask; everywhere else it is ready at once.
#include "engine/routine/routine.h"

namespace spectrel::privacy {

class AttManager {
public:
    static inline bool IsReady = false;
    static inline bool CanUseIdfa = false;
    static inline bool HasCompletedRequest = false;
    // Marks the step ready and ends within its first step.
    static engine::Routine Run();
};

} // namespace spectrel::privacy

#pragma once
// The start-up consent stage: asks the consent service once per process, unless consent is known.
#include <string>
#include <vector>

#include "engine/routine/routine.h"

namespace spectrel::privacy {

class ConsentInitializer {
public:
    // Ends when consent is known, or when the request has finished (answered or failed).
    static engine::Routine Run(int debugGeography, std::vector<std::string> debugDeviceIds);
};

} // namespace spectrel::privacy

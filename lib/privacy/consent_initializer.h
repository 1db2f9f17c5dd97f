#pragma once
// Asks for the player's privacy consent at start-up. No consent service is wired in yet, so consent
// counts as known and the request ends at once.
#include "engine/routine/routine.h"

namespace spectrel::privacy {

class ConsentInitializer {
public:
    // Ends when consent is known or the form was answered or failed.
    static engine::Routine Run();
};

} // namespace spectrel::privacy

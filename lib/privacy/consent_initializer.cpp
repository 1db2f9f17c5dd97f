#include "lib/privacy/consent_initializer.h"

#include <memory>

#include "engine/core/log.h"
#include "lib/privacy/consent_manager.h"

namespace spectrel::privacy {

engine::Routine ConsentInitializer::Run(int debugGeography, std::vector<std::string> debugDeviceIds)
{
    if (ConsentManager::canRequestAds) {
        engine::Log::Info("ConsentInitializer: already have consent, skipping form.");
        co_return;
    }
    auto done = std::make_shared<bool>(false);
    ConsentManager::RequestConsent(debugGeography, debugDeviceIds, false, [done] { *done = true; });
    // The frame holds `done`; the wait sees it through a plain pointer (g++ 12 destroys the captures
    // of a lambda in a co_await operand twice).
    const bool* answered = done.get();
    co_await engine::Wait::Until([answered] { return *answered; });
}

} // namespace spectrel::privacy

#include "lib/privacy/consent_initializer.h"

#include "engine/core/log.h"

namespace spectrel::privacy {

engine::Routine ConsentInitializer::Run()
{
    engine::Log::Info("ConsentInitializer: no consent service on this platform");
    co_return;
}

} // namespace spectrel::privacy

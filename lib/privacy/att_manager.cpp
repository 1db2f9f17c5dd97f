/*
 * Run clears the shared flags and then sets only IsReady, without waiting, so CanUseIdfa and
 * HasCompletedRequest stay false.
 */
#include "lib/privacy/att_manager.h"

#include "engine/core/log.h"

namespace spectrel::privacy {

engine::Routine AttManager::Run()
{
    engine::Log::Info("AttManager: Run() start");
    IsReady = CanUseIdfa = HasCompletedRequest = false;
    engine::Log::Info("AttManager: Non-iOS platform \xe2\x86\x92 skipping ATT");
    IsReady = true;
    co_return;
}

} // namespace spectrel::privacy

#include "lib/privacy/att_manager.h"

namespace spectrel::privacy {

engine::Routine AttManager::Run()
{
    ready = true;
    co_return;
}

} // namespace spectrel::privacy

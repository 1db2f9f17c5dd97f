/*
 * Plain loading indicator: it logs stage names, ignoring their numbers, and finishes after half a
 * second.
 */
#include "lib/ui/basic_loading_widget.h"

#include "engine/core/log.h"

namespace spectrel::ui {

void BasicLoadingWidget::Advance(int, const std::string& stageName) { engine::Log::Info("Loading: " + stageName); }

engine::Routine BasicLoadingWidget::Finish() { co_await engine::Wait::Seconds(0.5f); }

} // namespace spectrel::ui

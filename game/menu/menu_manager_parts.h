/*
 * Gives the menu manager's files the data and session singletons, which callers test for null, and
 * one call to record a screen visit.
 */
#pragma once
// Look-ups the menu manager's files share.
#include <string>

#include "game/data/data_manager.h"
#include "game/session/session_manager.h"
#include "lib/privacy/analytics_event_base.h"

namespace vantor::menu {

inline data::DataManager* Catalogue() { return data::DataManager::Instance(); }
inline session::SessionManager* Sessions() { return session::SessionManager::Instance(); }

// extra carries the id of the pack, level or cluster shown, or is empty.
inline void ScreenVisit(const std::string& name, const std::string& extra)
{
    spectrel::privacy::AnalyticsEventBase::Instance().ScreenVisit(name, extra);
}

} // namespace vantor::menu

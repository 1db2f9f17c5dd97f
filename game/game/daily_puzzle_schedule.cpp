#include "game/game/daily_puzzle_schedule.h"

#include "game/game/daily_puzzle_picker.h"
#include "game/session/session_manager.h"

namespace vantor::game {

using spectrel::utils::DateTime;

void DailyPuzzleSchedule::StartNewSessionIfExpired()
{
    auto* sessions = session::SessionManager::Instance();
    if (sessions == nullptr || sessions->PlayerSession == nullptr) return;
    auto& state = sessions->PlayerSession->DailyPuzzleState;
    if (!state.SessionIsActive) return;
    // Any other day ends it: a session dated after today comes from a clock that was set forward and
    // then corrected, and waiting for its date would freeze the puzzles until then.
    if (!state.IsForAnotherDay(DateTime::Today())) return;
    state.EndSession();
    sessions->Save(true);
    StartSession();
}

void DailyPuzzleSchedule::StartSession()
{
    auto* sessions = session::SessionManager::Instance();
    if (sessions == nullptr || sessions->PlayerSession == nullptr) return;
    auto& state = sessions->PlayerSession->DailyPuzzleState;
    // Has to come before the ids are set, since it clears LevelIds. Pick also finishes before
    // SetLevelId adds today's levels to PreviousDailyLevels, which it reads to mark down repeats.
    state.StartSession(DateTime::Today());
    DailyPuzzlePicker picker;
    picker.Pick();
    for (auto type : session::AllDailyPuzzleTypes) state.SetLevelId(type, picker.GetLevelForType(type));
    for (auto type : session::AllDailyPuzzleTypes) state.SetPackId(type, picker.GetPackForType(type));
    sessions->Save(true);
}

} // namespace vantor::game

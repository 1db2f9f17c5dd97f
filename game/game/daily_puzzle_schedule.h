#pragma once
// The day rollover of the daily puzzles: one set per local calendar day. The daily menu calls these.
namespace vantor::game {

class DailyPuzzleSchedule {
public:
    // Ends an active session that started on an earlier day and starts today's; same day or a clock
    // set back: nothing.
    static void StartNewSessionIfExpired();
    // Starts a session for today and picks its puzzles.
    static void StartSession();
};

} // namespace vantor::game

"""The daily divination played through the real executable.

Each step is one ctest test; later steps go on from the data folder the earlier one left (ctest
fixtures). The game's clock is set with --now, so "the next day" is a later --now.
Usage: daily_walk.py VANTOR_EXE WORK_DIR STEP
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from vantor_driver import Game  # noqa: E402

FAST = ("--fixed-dt", "0.05", "--size", "270x480")
DAY1 = ("--now", "2027-03-10T10:00:00Z")
DAY2 = ("--now", "2027-03-11T10:00:00Z")
TYPES = ("Past", "Present", "Future")
SKIPPED = 77  # the exit code ctest reports as skipped


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def names(state):
    return [b["name"] for b in state["buttons"]]


def data_dir(work, name):
    return os.path.join(work, name)


def unlock(exe, work):
    """A save with 39 XP: the solve that reaches 40 shows the daily unlock, then the title pulses."""
    data = data_dir(work, "daily")
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, *FAST, *DAY1)
    g.wait_button("PlayButton", 15)
    check("DailyButton" not in names(g.dump()), "no daily button before 40 XP")
    g.send("solve-levels 39")
    g.send("frames 2")  # the session is written at the end of a frame
    state = g.dump()
    check(state["xp"] == 39, "the save has 39 XP (%s)" % state["xp"])
    g.close()

    g = Game(exe, data, *FAST, *DAY1, "--level", state["progress"]["nextLevel"])
    g.solve()
    done = g.settled("LevelCompleteScreen")
    check(done["xp"] == 40, "the 40th experience point (%s)" % done["xp"])
    g.tap("NextButton")
    shown = g.settled("DailyPuzzleUnlockedScreen")
    check({"ConfirmButton", "LaterButton"} <= set(names(shown)), "the unlock screen offers both: %s" % names(shown))
    g.tap("ConfirmButton")
    title = g.wait_button("DailyButton", 15)
    check(title["screen"] == "TitleScreen", "confirming goes to the title")
    # The pulse fades the button in and out.
    shades = set()
    for _ in range(8):
        g.send("wait 0.15")
        shades.add(round(g.dump()["daily"]["titleButton"]["alpha"], 2))
    check(len(shades) >= 3 and min(shades) < 0.6, "the daily button pulses on the title after the unlock: %s" % sorted(shades))
    check(not title["daily"]["titleButton"]["accent"], "nothing done today yet")
    g.close()

    g = Game(exe, data, *FAST, *DAY1)
    g.wait_button("DailyButton", 15)
    g.send("wait 1.5")
    calm = g.dump()["daily"]["titleButton"]
    check(calm["alpha"] == 1, "a later title does not pulse: %s" % calm)
    g.close()
    # The window step starts from here too, with the day's cards already turned (headless, at the
    # fixed step: in a window the ceremony would play in real time), while the walk goes on in this folder.
    turned = data_dir(work, "daily-turned")
    shutil.rmtree(turned, ignore_errors=True)
    shutil.copytree(data, turned)
    g = Game(exe, turned, *FAST, *DAY1)
    g.wait_button("DailyButton", 15)
    turn_cards(g, open_select(g))
    g.close()


def open_select(g):
    """From the title: the ceremony, then the select screen."""
    g.tap("DailyButton")
    ceremony = g.wait_for(lambda s: s["screen"] == "DailyPuzzleTitle", 10)
    check(ceremony["daily"]["active"], "launching starts the day's session")
    g.tap("NextButton", 20)  # the next button shows 8 s into the ceremony
    return g.settled("DailyPuzzleSelect")


def turn_cards(g, state):
    """The three cards turn one by one; after the third the pager goes to the divination page."""
    check(not state["daily"]["revealed"], "a new divination is hidden")
    for i, kind in enumerate(TYPES):
        cards = state["daily"]["cards"]
        waiting = [c["type"] for c in cards if c["waiting"]]
        check(waiting == [kind], "card %d waits to be turned: %s" % (i, waiting))
        later = [c for c in cards[i + 1:]]
        check(all(c["covered"] for c in later), "the cards after %s stay covered" % kind)
        check(names(state).count("ShuffleButton") == 1, "one card at a time can be turned")
        g.tap("ShuffleButton")
        state = g.wait_for(lambda s: s["daily"]["cards"][i]["packShown"] and not s["daily"]["turning"], 20)
        check(not state["daily"]["cards"][i]["waiting"], "a turned card waits no longer")
    check(state["daily"]["revealed"] and state["daily"]["seen"], "the third card reveals the divination")
    check(state["daily"]["page"] == 1, "the pager moves to the divination page")
    check(all(c["shows"] == "divination" for c in state["daily"]["cards"]), "every card shows its pack")
    g.tap("NextButton")
    return g.wait_for(lambda s: s["daily"]["page"] == 2 and any(n.startswith("Play") for n in names(s)))


def swap_back_and_forth(g, count):
    state = g.wait_for(lambda s: s["ready"])
    check(state["perfect"] >= 2, "a back-and-forth swap could solve this board")
    tiles = [t for t in state["tiles"] if not t["locked"]]
    a = tiles[0]
    b = next(t for t in tiles[1:] if t["type"] == a["type"])
    for i in range(count):
        g.send("wait-ready 10")
        first, second = (a, b) if i % 2 == 0 else (b, a)
        g.send("drag-tile %s %s 0.05" % (first["name"], second["name"]))


def complete_screen(g, kind, xp):
    done = g.settled("DailyPuzzleLevelCompleteScreen", 40)
    screen = done["daily"]["completeScreen"]
    check(screen["type"] == kind and screen["newXp"] == xp and screen["oldXp"] == xp - 1, "completion of %s: %s" % (kind, screen))
    check(screen["compliment"] and "compliment_" not in screen["compliment"], "a compliment: %r" % screen["compliment"])
    shown = g.wait_for(lambda s: s["daily"]["completeScreen"]["xpText"] == str(xp), 10)
    check(done["xp"] == xp, "the win adds one experience point")
    return shown


def play_day(exe, work):
    """All three dailies: Past lost on its move limit and retried, Present on time, Future no limit."""
    g = Game(exe, data_dir(work, "daily"), *FAST, *DAY1)
    g.wait_button("DailyButton", 15)
    state = turn_cards(g, open_select(g))
    xp = state["xp"]
    for kind in TYPES:
        g.tap("Play" + kind)
        g.wait_for(lambda s: s["screen"] == "GameScreen", 30)
        game = g.board_ready()
        check(game["level"] == state["daily"]["puzzles"][kind]["level"], "today's %s level is played" % kind)
        limit = game["daily"]["timer"]["label"]
        if kind == "Past":
            allowed = int(limit)
            check(allowed >= game["perfect"], "the move limit is at least the perfect score")
            swap_back_and_forth(g, allowed)
            lost = g.wait_for(lambda s: s["screen"] == "GenericPopup", 10)
            check(lost["moves"] == allowed, "the limit ends the attempt at %d moves" % allowed)
            g.tap("ConfirmButton")  # retry
            again = g.wait_for(lambda s: s["ready"] and s["moves"] == 0, 20)
            check(again["daily"]["timer"]["label"] == str(allowed), "a retry restores the full limit")
        if kind == "Present":
            timer = game["daily"]["timer"]
            check(timer["running"] and not timer["paused"], "the countdown runs: %s" % timer)
            # A hint asked and cancelled leaves the clock running again on the board.
            g.tap("MenuButton")
            g.wait_for(lambda s: s["screen"] == "GameMenuPopup")
            menu = g.wait_button("ResumeButton")
            check(menu["daily"]["timer"]["paused"], "the in-game menu pauses the clock")
            if game["secret"]:
                # A secret level offers no hint; resuming must restart the clock all the same.
                check("HintButton" not in names(menu), "no hint on a secret level")
                g.tap("ResumeButton")
            else:
                g.tap("HintButton")
                g.wait_for(lambda s: s["screen"] == "GenericPopup")
                g.tap("CancelButton")
            back = g.wait_for(lambda s: s["ready"], 10)
            check(not back["daily"]["timer"]["paused"], "back on the board the clock runs again")
            g.send("wait 1.5")
            later = g.dump()["daily"]["timer"]
            check(int(later["label"]) < int(timer["label"]), "the countdown label moves: %s -> %s" % (timer["label"], later["label"]))
        if kind == "Future":
            check(game["daily"]["timer"]["running"] is False, "the future puzzle has no clock")
        g.solve()
        xp += 1
        complete_screen(g, kind, xp)
        g.tap("NextButton")
        if kind != "Future":
            state = g.wait_for(lambda s: s["screen"] == "DailyPuzzleSelect" and not s["busy"], 20)
            check(state["daily"]["puzzles"][kind]["complete"], "%s is marked complete" % kind)
            check("Play" + kind not in names(state), "a completed puzzle has no play button")
    end = g.settled("DailyPuzzleAllCompleteScreen", 20)
    check(end["daily"]["allComplete"], "every puzzle of the day is done")
    g.tap("NextButton", 20)
    title = g.settled("TitleScreen", 20)
    check(title["daily"]["titleButton"]["accent"], "the title's daily button says the day is done")
    g.close()


def next_day(exe, work):
    """The next day brings new picks; the previous ones are remembered."""
    data = data_dir(work, "daily")
    g = Game(exe, data, *FAST, *DAY1)
    g.wait_button("DailyButton", 15)
    today = g.dump()["daily"]
    g.close()
    g = Game(exe, data, *FAST, *DAY2)
    fresh = g.wait_button("DailyButton", 15)["daily"]
    check(not fresh["titleButton"]["accent"], "on a new day the daily button is not marked done")
    g.tap("DailyButton")
    state = g.wait_for(lambda s: s["screen"] == "DailyPuzzleTitle", 10)
    daily = state["daily"]
    check(daily["day"] == "2027-03-11" and not daily["revealed"] and not daily["allComplete"], "a new day's session: %s" % daily)
    old = {today["puzzles"][k]["level"] for k in TYPES}
    new = {daily["puzzles"][k]["level"] for k in TYPES if daily["puzzles"][k]["level"]}
    check(new and not (new & old), "new picks: %s after %s" % (new, old))
    check(old <= set(daily["previous"]), "the previous picks are remembered: %s" % daily["previous"])
    check("SkipButton" in names(g.wait_button("SkipButton", 15)), "a player who has seen a divination may skip")
    g.tap("SkipButton")
    select = g.settled("DailyPuzzleSelect")
    check(select["daily"]["page"] == 2 and select["daily"]["revealed"], "skipping opens the games page")
    # Drags on the free left edge of the pager: 30 pixels or less keep the page, more turn it.
    for dx, page in ((-25, 2), (-120, 2), (25, 2), (120, 1), (120, 0), (120, 0)):
        x = 130 if dx < 0 else 4
        g.send("drag %d 240 %d 240 0.2" % (x, x + dx))
        g.send("wait 0.5")
        state = g.dump()["daily"]
        check(state["page"] == page, "a drag of %+d pixels: page %s, expected %s" % (dx, state["page"], page))
    g.close()


def window_countdown(exe, work):
    """In a window, a still board whose countdown runs sleeps between its seconds and draws each one."""
    if not shutil.which("xvfb-run"):
        print("skipped: xvfb-run is not installed")
        sys.exit(SKIPPED)
    data = data_dir(work, "daily-window")
    shutil.rmtree(data, ignore_errors=True)
    shutil.copytree(data_dir(work, "daily-turned"), data)
    g = Game(exe, data, *DAY1, size="270x480", window=True)
    g.tap("DailyButton", 30)
    g.tap("PlayPresent", 30)  # the cards are turned: the daily opens on its games
    g.wait_for(lambda s: s["screen"] == "GameScreen", 30)
    g.board_ready()
    g.send("wait 9")  # the music that played before fades out over eight seconds
    before = g.dump()
    g.send("frames 180")
    after = g.dump()
    g.close()
    shown = (int(before["daily"]["timer"]["label"]), int(after["daily"]["timer"]["label"]))
    drawn = after["framesDrawn"] - before["framesDrawn"]
    slept = after["framesSlept"] - before["framesSlept"]
    check(after["frame"] - before["frame"] == 180, "frames count slept ones: %s" % (after["frame"] - before["frame"]))
    check(2 <= shown[0] - shown[1] <= 4, "three seconds off the countdown: %s -> %s" % shown)
    check(shown[0] - shown[1] <= drawn <= 40, "each new second is drawn, and little else: %d frames" % drawn)
    check(slept >= 120, "the frames between the seconds are slept through: %d of 180" % slept)


def thirty_days(exe, work):
    """Thirty days in a row, a run each, in changing time zones: a player with 32 solved campaign levels
    gets 30 different Past puzzles, and each day's three puzzles are three levels."""
    import datetime
    data = data_dir(work, "daily-thirty")
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, *FAST, *DAY1)
    g.wait_button("PlayButton", 15)
    g.send("solve-levels 40")  # the eight tutorial levels and 32 of the campaign
    g.send("frames 2")
    g.close()
    first = datetime.date(2027, 3, 10)
    zones = ("UTC0", "JST-9", "EST5EDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3", "NZST-12NZDT,M9.5.0,M4.1.0/3")
    pasts = []
    saved_tz = os.environ.get("TZ")
    try:
        for n in range(30):
            day = first + datetime.timedelta(days=n)
            # 10:00 UTC falls on the same calendar day in every zone above.
            os.environ["TZ"] = zones[n % len(zones)]
            g = Game(exe, data, *FAST, "--now", "%sT10:00:00Z" % day.isoformat())
            if n == 0:
                g.tap("DailyButton", 15)  # the first launch starts the daily sessions
            state = g.wait_for(lambda s: (s["daily"] or {}).get("day") == day.isoformat() and s["daily"]["puzzles"]["Past"]["level"], 15)
            picks = [state["daily"]["puzzles"][k]["level"] for k in TYPES]
            check(len(set(picks)) == 3, "%s: three different levels, not %s" % (day, picks))
            pasts.append(picks[0])
            g.close()
    finally:
        if saved_tz is None:
            os.environ.pop("TZ", None)
        else:
            os.environ["TZ"] = saved_tz
    check(len(set(pasts)) == 30, "30 days give 30 different Past puzzles: %d (%s)" % (len(set(pasts)), pasts))
    print("distinct Past levels over 30 days: %d" % len(set(pasts)))


STEPS = {"thirty-days": thirty_days, "unlock": unlock, "play-day": play_day, "next-day": next_day, "window-countdown": window_countdown}

if __name__ == "__main__":
    exe, work, step = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    STEPS[step](exe, work)
    print("ok:", step)

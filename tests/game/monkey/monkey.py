"""A random player: plays the real executable with a seeded mix of taps, drags, flicks, pinches,
Escape, waits, window-size changes and the odd kill and restart, checking after every step that
the game is alive, never stuck, has music on a settled menu and never loses progress.

Usage: monkey.py VANTOR_EXE WORK_DIR [--seed N] [--minutes M] [--steps N] [--start fresh|xp40|c2|daily|end|all]
A failure prints the seed and the last 50 commands; the whole script of the failing run is written
beside WORK_DIR so `vantor --headless ... --script FILE` replays it.
"""
import argparse
import collections
import json
import os
import random
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from vantor_driver import Game  # noqa: E402

DT = 0.05
SIZES = [(270, 480), (360, 640), (480, 270), (300, 300), (540, 960)]
# Settled on one of these for a while, the game plays music, whatever the screens say they want.
MUSIC_SCREENS = {"TitleScreen", "PackSelectScreen", "LevelSelectScreen", "DailyPuzzleSelect"}
MUSIC_AFTER = 6.0  # seconds settled on one screen before its music must be audible
# The ways on through the daily ceremony and its cards, which a player who means to play takes.
DAILY_ON = {"NextButton", "SkipButton", "ShuffleButton", "PlayPast", "PlayPresent", "PlayFuture"}
# Screens that page sideways (the map scrolls along its clusters).
PAGERS = {"LevelSelectScreen", "DailyPuzzleSelect", "OptionsScreen"}
STUCK_AFTER = 20.0  # seconds of game time with no way on
# The end sequence is a film of its own that gives way to its question when it ends.
LONG_SCREENS = {"AllLevelsCompleteScreen": 180.0}
# Starting points: levels solved before the run (-1: all but the last).
STARTS = {"fresh": 0, "xp40": 40, "c2": 28, "daily": 39, "end": -1}
# These begin in their next level, solved at once, to reach the moment it unlocks.
SOLVED_AT_ONCE = {"c2", "daily", "end"}
# A whole reset of the progress is the player's own choice, made on one of these.
RESET_SCREENS = {"GenericPopup", "OptionsScreen", "AllLevelsCompletePopup", "AllLevelsCompleteScreen"}


class Failure(AssertionError):
    pass


class Monkey:
    def __init__(self, exe, work, seed, start):
        self.exe, self.seed, self.start = exe, seed, start
        self.rng = random.Random(seed)
        self.data = os.path.join(work, "monkey_%s_%d" % (start, seed))
        self.script = []  # every command of the process now running, for the replay
        self.recent = collections.deque(maxlen=50)
        self.size = SIZES[0]
        self.best_xp = 0
        self.best_solved = 0
        self.screens = collections.Counter()
        self.steps = 0
        self.game_seconds = 0.0
        self.kills = 0
        self.quits = 0
        self.g = None
        self.last_screen = None
        self.settled_since = None
        self.settled_on = None
        self.prev_screen = None

    # --- the process

    def launch(self, *extra):
        self.script = []
        # The replay starts from the files this process starts from.
        shutil.rmtree(self.data + ".launch", ignore_errors=True)
        if os.path.isdir(self.data):
            shutil.copytree(self.data, self.data + ".launch")
        self.g = Game(self.exe, self.data, "--fixed-dt", str(DT), "--size", "%dx%d" % self.size, *extra)
        self.last_frame = 0
        self.last_screen = None
        self.held = collections.defaultdict(float)  # a new process starts afresh
        self.visit_without_way = 0.0

    def send(self, line):
        self.script.append(line)
        self.recent.append(line)
        try:
            self.g.send(line)
        except BrokenPipeError:
            if not (self.g.proc.poll() == 0 and self.quit_asked()):
                self.fail("the game ended during \"%s\"" % line)

    def dump(self):
        try:
            return self.g.dump()
        except AssertionError as e:
            if self.g.proc.poll() == 0 and self.quit_asked():
                # The player said yes to "Leave Vantor?": a clean end; they start again.
                self.quits += 1
                self.g.log.close()
                self.launch()
                return self.wait_started()
            self.fail(str(e))

    def quit_asked(self):
        self.g.log.flush()
        with open(self.g.log.name) as log:
            return log.read().count("QuitPopup: quitting") > self.quits

    def fail(self, why):
        replay = self.data.rstrip("/") + ".replay.txt"
        with open(replay, "w") as out:
            out.write("# %s\n# seed %d, start %s: %s\n# replay over a copy of %s.launch (the files at this start)\n" %
                      (" ".join(self.g.args if self.g else []), self.seed, self.start, why, self.data))
            out.write("\n".join(self.script) + "\n")
        raise Failure("%s\nseed %d start %s after %d steps; replay script %s\nlast commands:\n%s" %
                      (why, self.seed, self.start, self.steps, replay, "\n".join(self.recent)))

    # --- the starting points

    def prepare(self):
        shutil.rmtree(self.data, ignore_errors=True)
        self.launch()
        self.send("wait-screen TitleScreen 30")
        state = self.dump()
        if self.start != "fresh":
            solved = STARTS[self.start] if STARTS[self.start] > 0 else state["progress"]["levels"] - 1
            self.send("solve-levels %d" % solved)
            self.send("frames 2")
            state = self.dump()
        if self.start in SOLVED_AT_ONCE:
            # Straight into the next level, solved: the second cluster's unlock, the daily puzzles'
            # unlock or, after the last level, the end sequence and its question.
            self.g.close()
            self.size = (540, 960)
            self.launch("--level", state["progress"]["nextLevel"])
            state = self.wait_started()
            self.send("wait-ready 60")
            self.send("solve 0.02")
            state = self.dump()
        self.best_xp, self.best_solved = state["xp"], state["progress"]["solved"]
        self.last_frame = state["frame"]  # the set-up's own frames are no one's wait

    # --- one random step

    def act(self, state):
        rng = self.rng
        w, h = self.size
        buttons = state["buttons"]
        if self.pinch_tutorial(state) and rng.random() < 0.3:
            # The pinch tutorial waits for a zoom in, a pan and a zoom out.
            factor = rng.choice([0.4, 2.5])
            self.send("pinch %d %d %.2f 0.5" % (w // 2, h // 2, factor))
            self.send("frames 2")
            return
        screen = state["screen"]
        if state["busy"] and rng.random() < 0.25:
            # An animation runs: the player presses Back, resizes the window or leaves the game.
            pick = rng.random()
            if pick < 0.6:
                self.send("key escape")
            elif pick < 0.9:
                self.size = rng.choice(SIZES)
                self.send("window-size %d %d" % self.size)
            else:
                self.kill_and_restart()
                return
            self.send("frames 2")
            return
        if rng.random() < 0.12:
            if screen in PAGERS or screen == "PackSelectScreen":
                # A swipe along the pager, or along the map (up and down, sideways in a landscape
                # window), as a finger does: from the middle.
                y, x = rng.randint(h // 4, 3 * h // 4), rng.randint(w // 5, 4 * w // 5)
                d = rng.choice([-1, 1]) * rng.randint(w // 6, w // 2)
                if screen == "PackSelectScreen" and h >= w:
                    line = (x, y, x, max(0, min(h - 1, y + 2 * d)))
                else:
                    line = (x, y, max(0, min(w - 1, x + d)), y)
                self.send("drag %d %d %d %d %.2f" % (*line, rng.choice([0.08, 0.15, 0.4])))
            else:
                # The picture in the middle of a screen (a cluster's, a ceremony's, a board).
                self.send("tap %d %d" % (w // 2 + rng.randint(-w // 8, w // 8), h // 2 + rng.randint(-h // 8, h // 8)))
            self.send("frames 2")
            return
        on = [b for b in buttons if b["name"] in DAILY_ON]
        if screen.startswith("DailyPuzzle") and rng.random() < (0.6 if on else 0.9):
            if on:
                b = rng.choice(on)
                self.send("tap %d %d" % (b["x"], b["y"]))
            else:
                self.send("wait 1")  # a card turns (for about 8 s), or the ceremony runs
            self.send("frames 2")
            return
        if self.daily_level(state) and state["ready"] and rng.random() < 0.6:
            # A daily puzzle's limit runs out under a dawdling player: this one plays on, so the
            # daily completion screens come round too.
            self.swap_home(state)
            self.send("frames 2")
            return
        roll = rng.random()
        if roll < 0.38 and buttons:
            b = rng.choice(buttons)
            self.send("tap %d %d" % (b["x"], b["y"]))
        elif roll < 0.48 and state["screen"] == "GameScreen" and state["ready"]:
            self.swap_home(state)
        elif roll < 0.58:
            self.send("tap %d %d" % (rng.randrange(w), rng.randrange(h)))
        elif roll < 0.68:
            x1, y1 = rng.randrange(w), rng.randrange(h)
            flick = rng.random() < 0.4
            dx = rng.randint(-w, w) if rng.random() < 0.6 else 0
            dy = rng.randint(-h // 2, h // 2) if dx == 0 or rng.random() < 0.3 else 0
            self.send("drag %d %d %d %d %.2f" % (x1, y1, max(0, min(w - 1, x1 + dx)),
                                                 max(0, min(h - 1, y1 + dy)), 0.08 if flick else rng.uniform(0.2, 1.0)))
        elif roll < 0.71:
            self.send("pinch %d %d %.2f %.2f" % (w // 2, h // 2, rng.choice([0.5, 0.8, 1.5, 2.5]), rng.uniform(0.2, 0.8)))
        elif roll < 0.80:
            self.send("key escape")
        elif roll < 0.975:
            self.send("wait %.2f" % (rng.uniform(0, 10) if rng.random() < 0.25 else rng.uniform(0, 1.5)))
        elif roll < 0.995:
            self.size = rng.choice(SIZES)
            self.send("window-size %d %d" % self.size)
        else:
            self.kill_and_restart()
            return
        self.send("frames 2")

    @staticmethod
    def daily_level(state):
        return state["screen"] == "GameScreen" and any(
            p["level"] == state["level"] for p in state["daily"]["puzzles"].values())

    @staticmethod
    def pinch_tutorial(state):
        """The board waits for a pinch, not a swap: the game goes on with the player's fingers."""
        return state["screen"] == "GameScreen" and state["level"].startswith("tut_pinch")

    def swap_home(self, state):
        """A player's drag of a misplaced tile onto its place (raw pointer moves: never refused)."""
        tiles = [t for t in state.get("tiles", []) if not t["locked"]]
        wrong = [t for t in tiles if t["currentIndex"] != t["solvedIndex"]]
        if not wrong:
            return
        a = self.rng.choice(wrong)
        b = next((t for t in tiles if t["type"] == a["type"] and t["currentIndex"] == a["solvedIndex"]), None)
        if b:
            self.send("drag %d %d %d %d 0.2" % (a["x"], a["y"], b["x"], b["y"]))

    def kill_and_restart(self):
        self.send("crash")
        self.g.proc.wait(timeout=30)
        self.g.log.close()
        self.kills += 1
        self.launch()
        # The saved files reload: the start reaches a screen with the progress it had.
        self.send("frames 1")
        self.wait_started()

    def wait_started(self):
        for _ in range(120):
            state = self.dump()
            if state["screen"]:
                return state
            self.send("wait 0.5")
        self.fail("the game never showed a screen after a restart")

    # --- the checks

    def check(self, state):
        t = state["frame"] * DT
        dt = (state["frame"] - self.last_frame) * DT
        self.game_seconds += dt
        self.last_frame = state["frame"]
        screen = state["screen"]
        self.screens[screen] += 1
        if self.g.proc.poll() is not None:
            self.fail("the game exited (%s)" % self.g.proc.returncode)
        xp, solved = state.get("xp", 0), state["progress"]["solved"]
        if xp == 0 and solved == 0 and self.best_solved > 0 and self.prev_screen in RESET_SCREENS:
            self.best_xp = self.best_solved = 0  # the player reset the progress
        if xp < self.best_xp or solved < self.best_solved:
            self.fail("progress went backwards: xp %s solved %s after %s and %s" % (xp, solved, self.best_xp, self.best_solved))
        self.best_xp, self.best_solved = xp, solved
        if screen != self.last_screen:
            self.last_screen = screen
            self.settled_since = None
            self.visit_without_way = 0.0
        # Held input, or Back as the only button, adds up over a screen's visits until it offers a
        # way on: a screen that only Back leaves, and that is as dead when the player comes back,
        # is a trap too (a page to read is left by Back alone). A visit alone must not go 20 s
        # without a way on either (a level's opening shows no button for a while, then plays).
        way_on = state["ready"] or self.pinch_tutorial(state) or (not state["busy"] and any(b["name"] != "BackButton" for b in state["buttons"]))
        limit = LONG_SCREENS.get(screen, STUCK_AFTER)
        if way_on:
            self.held[screen] = 0.0
            self.visit_without_way = 0.0
        else:
            self.visit_without_way += dt
            reading = state["options"].get("credits") or state["options"].get("help")
            only_back = state["buttons"] and not reading
            if state["busy"] or only_back:
                self.held[screen] += dt
            if self.visit_without_way > limit or self.held[screen] > limit:
                self.fail("stuck on %s: no way on for %.1f s of game time, input held %.1f s over its visits "
                          "(busy %s, buttons %s)" % (screen, self.visit_without_way, self.held[screen], state["busy"],
                                                     [b["name"] for b in state["buttons"]]))
        self.check_music(state, t)
        self.prev_screen = screen

    def check_music(self, state, t):
        """Settled, a screen plays what it says it plays (and the map, the lists and the title play
        something): the clip it asks for, audible, unless the player muted the music."""
        screen, music = state["screen"], state["music"]
        wants = music["wants"]
        asks = wants["kind"] in ("title", "track", "last") and wants["clip"]
        on = (screen, wants["kind"], wants["clip"], wants["by"])
        if state["busy"] or not (asks or screen in MUSIC_SCREENS):
            self.settled_since = None
            return
        if self.settled_since is None or self.settled_on != on:
            self.settled_since, self.settled_on = t, on
        if t - self.settled_since <= MUSIC_AFTER or music["muted"]:
            return
        if music["volume"] < 0.01:
            self.fail("no music on %s settled for %.1f s (%s)" % (screen, t - self.settled_since, music))
        if asks and music["clip"] != wants["clip"]:
            self.fail("%s plays %s, not the %s it asks for (%s)" % (screen, music["clip"], wants["clip"], music))

    def run(self, seconds, steps=None):
        self.prepare()
        end = time.time() + seconds
        while time.time() < end and (steps is None or self.steps < steps):
            state = self.dump()
            self.check(state)
            self.act(state)
            self.steps += 1
        self.check(self.dump())
        # The save reloads as it was left.
        self.g.close()
        self.launch()
        again = self.wait_started()
        if again.get("xp", 0) < self.best_xp or again["progress"]["solved"] < self.best_solved:
            self.fail("the saved progress did not reload: xp %s solved %s" % (again.get("xp"), again["progress"]["solved"]))
        self.g.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("work")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--minutes", type=float, default=0.6)
    # A fixed number of steps a start plays the same on every machine (the minutes then only cap it).
    parser.add_argument("--steps", type=int, default=None)
    parser.add_argument("--start", default="all", choices=[*STARTS, "all"])
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    starts = list(STARTS) if args.start == "all" else [args.start]
    os.makedirs(args.work, exist_ok=True)
    for start in starts:
        m = Monkey(args.exe, args.work, seed, start)
        began = time.time()
        try:
            m.run(args.minutes * 60 / len(starts), args.steps)
        finally:
            if m.g and m.g.proc.poll() is None:
                m.g.proc.kill()
        print(json.dumps({"seed": seed, "start": start, "steps": m.steps, "wall": round(time.time() - began, 1),
                          "game_seconds": round(m.game_seconds), "kills": m.kills, "quits": m.quits, "screens": dict(m.screens)}))
    print("ok: monkey seed %d" % seed)


if __name__ == "__main__":
    main()

"""A random player: plays the real executable with a seeded mix of taps, drags, flicks, pinches,
Escape, waits, window-size changes and the odd kill and restart, checking after every step that
the game is alive, never stuck, has music on a settled menu and never loses progress.

Usage: monkey.py VANTOR_EXE WORK_DIR [--seed N] [--minutes M] [--steps N]
                 [--start fresh|xp40|c2|daily|end|boss|cluster|dayend|all]
A failure prints the seed and the last 50 commands; the whole script of the failing run is written
beside WORK_DIR so `LANGUAGE=... vantor --headless ... --script FILE` replays it.
"""
import argparse
import collections
import json
import os
import random
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "campaign"))
sys.path.insert(0, os.path.join(HERE, "..", "daily"))
from vantor_driver import Game  # noqa: E402
from daily_walk import open_select, turn_cards  # noqa: E402

DT = 0.05
# Phones upright and on their side, a square, tablets both ways (3:4) and a wide window.
SIZES = [(270, 480), (360, 640), (480, 270), (300, 300), (540, 960), (640, 360), (384, 512), (512, 384)]
# The system languages a restart may come back in (the text sets the game ships).
LANGUAGES = ["en_GB", "de_DE", "es_MX", "fr_FR", "it_IT", "ja_JP", "ko_KR", "pt_BR", "ru_RU", "zh_CN", "zh_TW"]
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
# Starting points: levels solved before the run (-1: all but the last; a pack id: all but the level
# that completes that pack).
STARTS = {"fresh": 0, "xp40": 40, "c2": 28, "daily": 39, "end": -1, "boss": "p007", "cluster": "p008", "dayend": 40}
# These begin in their next level, solved at once, to reach the moment it unlocks: the second
# cluster, the daily puzzles, the end sequence, the first boss's reveal, the first cluster complete;
# "dayend" begins in the day's third daily puzzle, solved at once.
SOLVED_AT_ONCE = {"c2", "daily", "end", "boss", "cluster"}
# Where a player who means to get somewhere goes: now and then the monkey takes one of these.
GUIDES = {
    "TitleScreen": {"OptionsButton", "DailyButton", "PlayButton"},
    "OptionsScreen": {"ResetButton", "CloseButton"},
    "GameScreen": {"MenuButton"},
    "GameMenuPopup": {"ResumeButton", "HintButton", "ExitButton"},
    "DailyPuzzleSelect": {"PlayPast", "PlayPresent", "PlayFuture", "ShuffleButton", "NextButton"},
}
# Settled on these after a resize, no text may be cut by the window's edge (screens that scroll or
# page are left out: their texts run off the edge by design).
FIXED_LAYOUTS = {"TitleScreen", "GameScreen", "GameMenuPopup", "GenericPopup", "LevelCompleteScreen", "QuitPopup",
                 "PrivacyPopup", "ClusterUnlockedScreen", "DailyPuzzleUnlockedScreen", "DailyPuzzleLevelCompleteScreen",
                 "DailyPuzzleAllCompleteScreen", "AllLevelsCompletePopup"}
# The map's moments, told by the effects they play.
MAP_MOMENTS = {"CompleteCluster": "pack completed", "RevealBoss": "boss revealed", "UnlockCluster": "cluster opened"}
FIRST_BOSS = "p008"  # its completion completes the first cluster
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
        self.on_disk = (0, 0)  # the progress at the last dump with no save on its way to the disk
        self.screens = collections.Counter()
        # Popups by their title, the map's moments, Back pressed while each screen animates, shapes, languages.
        self.moments = collections.Counter()
        self.back_busy = collections.Counter()
        self.shapes = collections.Counter()
        self.languages = collections.Counter()
        self.language = LANGUAGES[0]
        self.steps = 0
        self.game_seconds = 0.0
        self.kills = 0
        self.quits = 0
        self.g = None
        self.previous = None
        self.last_screen = None
        self.settled_since = None
        self.settled_on = None
        self.prev_screen = None

    # --- the process

    def launch(self, *extra):
        # The replay starts from the files this process starts from; what a kill or a quit left
        # behind comes from the process before, kept too.
        shutil.rmtree(self.data + ".previous.launch", ignore_errors=True)
        if os.path.isdir(self.data + ".launch"):
            os.rename(self.data + ".launch", self.data + ".previous.launch")
        self.previous = (self.language, self.g.args, self.script) if self.g else None
        self.script = []
        if os.path.isdir(self.data):
            shutil.copytree(self.data, self.data + ".launch")
        if self.rng.random() < 0.3:
            self.language = self.rng.choice(LANGUAGES)  # the player changed the system's language
        self.languages[self.language] += 1
        os.environ["LANGUAGE"] = self.language  # the first variable SDL reads for the locale
        self.g = Game(self.exe, self.data, "--fixed-dt", str(DT), "--size", "%dx%d" % self.size, *extra)
        # The driver's own helpers (the daily ceremony's walk) go through the monkey's script too.
        self.raw_send, self.g.send = self.g.send, self.send
        self.last_frame = 0
        self.sfx = {}
        self.resized = False
        self.first_boss_done = None  # what a process starts with is no moment of its own
        self.last_screen = None
        self.held = collections.defaultdict(float)  # a new process starts afresh
        self.visit_without_way = 0.0

    def send(self, line):
        if line != "dump -":
            self.script.append(line)
            self.recent.append(line)
        try:
            self.raw_send(line)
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
        runs = [("", (self.language, self.g.args if self.g else [], self.script))]
        if self.previous:
            runs.append((".previous", self.previous))
        for name, (language, args, script) in runs:
            with open(self.data.rstrip("/") + name + ".replay.txt", "w") as out:
                out.write("# LANGUAGE=%s %s\n# seed %d, start %s: %s\n# replay over a copy of %s%s.launch (the files at this start)\n" %
                          (language, " ".join(args), self.seed, self.start, why, self.data, name))
                out.write("\n".join(script) + "\n")
        raise Failure("%s\nseed %d start %s after %d steps (LANGUAGE=%s); replay script %s\nlast commands:\n%s" %
                      (why, self.seed, self.start, self.steps, self.language, replay, "\n".join(self.recent)))

    # --- the starting points

    def levels_before(self, pack):
        """How many campaign levels come before the one that completes `pack` (a scratch save)."""
        for n in range(1, 200):
            self.send("solve-levels %d" % n)
            self.send("frames 1")
            if pack in self.dump()["completedPacks"]:
                self.g.close()
                shutil.rmtree(self.data, ignore_errors=True)
                self.launch()
                self.send("wait-screen TitleScreen 30")
                return n - 1
        self.fail("no campaign level completes %s" % pack)

    def prepare(self):
        shutil.rmtree(self.data, ignore_errors=True)
        self.launch()
        self.send("wait-screen TitleScreen 30")
        state = self.dump()
        if self.start != "fresh":
            solved = STARTS[self.start]
            if isinstance(solved, str):
                solved = self.levels_before(solved)
            elif solved < 0:
                solved = state["progress"]["levels"] - 1
            self.send("solve-levels %d" % solved)
            self.send("frames 2")
            state = self.dump()
        if self.start == "dayend":
            state = self.dailies_solved()
        # What the set-up's processes left on the disk when they quit (quitting waits for the saves).
        written = (state["xp"], state["progress"]["solved"])
        if self.start in SOLVED_AT_ONCE:
            # Straight into the next level, solved: the second cluster's unlock, the daily puzzles'
            # unlock or, after the last level, the end sequence and its question.
            self.g.close()
            self.size = (540, 960)
            self.launch("--level", state["progress"]["nextLevel"])
            state = self.wait_started()
            self.first_boss_done = FIRST_BOSS in state["completedPacks"]
            self.send("wait-ready 60")
            self.send("solve 0.02")
            state = self.dump()
        self.best_xp, self.best_solved = state["xp"], state["progress"]["solved"]
        self.on_disk = (self.best_xp, self.best_solved) if state["writesPending"] == 0 else written
        self.last_frame = state["frame"]  # the set-up's own frames are no one's wait

    def dailies_solved(self):
        """Through the day's ceremony and cards, Past and Present solved, then Future solved at once:
        the day's last completion, which leads to its all-complete screen."""
        self.g.close()
        self.size = (540, 960)
        self.launch()
        self.g.wait_button("DailyButton", 30)
        turn_cards(self.g, open_select(self.g))
        for kind in ("Past", "Present"):
            self.g.tap("Play" + kind)
            self.g.wait_for(lambda s: s["screen"] == "GameScreen", 30)
            self.g.solve()
            self.g.settled("DailyPuzzleLevelCompleteScreen", 40)
            self.g.tap("NextButton", 20)
            self.g.settled("DailyPuzzleSelect", 20)
        self.g.tap("PlayFuture")
        self.g.board_ready()
        self.send("solve 0.02")
        return self.g.wait_for(lambda s: s["writesPending"] == 0, 10, 0.05)  # the set-up's solves on the disk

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
            if self.interrupt(0.6, 0.3, 0.1) == "escape":
                self.back_busy[screen] += 1
            return
        guide = [b for b in buttons if b["name"] in GUIDES.get(screen, ()) or self.locked_cluster(screen, b)]
        if guide and rng.random() < 0.08:
            # A player who means to go somewhere: the options' reset, a locked cluster's "not yet",
            # the game's menu, the daily puzzles.
            b = rng.choice(guide)
            self.send("tap %d %d" % (b["x"], b["y"]))
            self.send("frames 2")
            return
        if screen == "GameScreen" and state["boards"] and rng.random() < 0.03:
            # A zoom into the board and out again, about the board's middle.
            board = state["boards"][0]
            cx, cy = board["x"] + board["w"] // 2, board["y"] + board["h"] // 2
            self.send("pinch %d %d %.2f 0.4" % (cx, cy, rng.choice([1.8, 2.5])))
            self.send("pinch %d %d %.2f 0.4" % (cx, cy, rng.choice([0.4, 0.6])))
            self.moments["board zoomed in and out"] += 1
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
        elif roll < 0.885:
            self.send("wait %.2f" % (rng.uniform(0, 10) if rng.random() < 0.25 else rng.uniform(0, 1.5)))
        else:
            self.interrupt(0.09, 0.02, 0.005)
            return
        self.send("frames 2")

    def interrupt(self, escape, resize, kill):
        """Back, a new window shape or the game killed and started again, in these proportions;
        says which."""
        pick = self.rng.random() * (escape + resize + kill)
        if pick < escape:
            self.send("key escape")
            self.send("frames 2")
            return "escape"
        if pick < escape + resize:
            self.size = self.rng.choice(SIZES)
            self.shapes["%dx%d" % self.size] += 1
            self.send("window-size %d %d" % self.size)
            self.send("frames 10")  # the layouts follow the new shape
            self.resized = True
            return "resize"
        self.kill_and_restart()
        return "kill"

    @staticmethod
    def locked_cluster(screen, button):
        """A cluster on the map is tappable by its id (c2...) only while it is locked."""
        name = button["name"]
        return screen == "PackSelectScreen" and name[:1] == "c" and name[1:].isdigit()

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
        # A kill may lose the saves still on their way to the disk, never one the game had written.
        self.best_xp, self.best_solved = self.on_disk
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
        if "popup" in state:
            self.moments["popup " + state["popup"]] += 1
        played = state["audio"]["sfxPlayed"]
        for effect, moment in MAP_MOMENTS.items():
            if played.get(effect, 0) > self.sfx.get(effect, 0):
                self.moments[moment] += 1
        self.sfx = played
        done = FIRST_BOSS in state.get("completedPacks", ())
        if done and self.first_boss_done is False:
            self.moments["first cluster completed"] += 1
        self.first_boss_done = done
        if state["notices"]:
            # Kills land mid-save on purpose; the saves are written so that none is ever lost or unreadable.
            self.fail("a save notice showed: %s" % state["notices"])
        if self.resized and not state["busy"]:
            self.resized = False
            if screen in FIXED_LAYOUTS:
                cut = [t["text"] for t in state["texts"] if t.get("clipped") and not t.get("covered")]
                w, h = self.size
                cut += [b["name"] for b in state["buttons"] if b["x"] - b["w"] / 2 < -1 or b["y"] - b["h"] / 2 < -1 or
                        b["x"] + b["w"] / 2 > w + 1 or b["y"] + b["h"] / 2 > h + 1]
                if cut:
                    self.fail("texts or buttons cut by the window's edge on %s at %dx%d: %s" % (screen, w, h, cut))
        xp, solved = state.get("xp", 0), state["progress"]["solved"]
        if xp == 0 and solved == 0 and self.best_solved > 0 and self.prev_screen in RESET_SCREENS:
            # The player reset the progress; a kill before the reset's save is on the disk may bring
            # the old progress back, which is no loss either.
            self.best_xp = self.best_solved = 0
            self.on_disk = (0, 0)
        if xp < self.best_xp or solved < self.best_solved:
            self.fail("progress went backwards: xp %s solved %s after %s and %s" % (xp, solved, self.best_xp, self.best_solved))
        self.best_xp, self.best_solved = xp, solved
        if state["writesPending"] == 0:
            self.on_disk = (xp, solved)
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
    failed = []
    for start in starts:
        m = Monkey(args.exe, args.work, seed, start)
        began = time.time()
        try:
            m.run(args.minutes * 60 / len(starts), args.steps)
        except AssertionError as e:
            # The other starts still play: a long run reports every fault it finds.
            print("FAILED: %s" % e, flush=True)
            failed.append(start)
        finally:
            if m.g and m.g.proc.poll() is None:
                m.g.proc.kill()
        print(json.dumps({"seed": seed, "start": start, "steps": m.steps, "wall": round(time.time() - began, 1),
                          "game_seconds": round(m.game_seconds), "kills": m.kills, "quits": m.quits, "screens": dict(m.screens),
                          "moments": dict(m.moments), "backWhileBusy": dict(m.back_busy), "shapes": dict(m.shapes),
                          "languages": dict(m.languages), "failed": start in failed}), flush=True)
    if failed:
        sys.exit("monkey seed %d failed from %s" % (seed, " ".join(failed)))
    print("ok: monkey seed %d" % seed)


if __name__ == "__main__":
    main()

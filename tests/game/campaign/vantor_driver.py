"""Drives `vantor` through `--script -`: one command a line in, `dump -` lines out. Headless with a
fixed step, or with window=True in a real window on a virtual display (xvfb-run), in real time."""
import json
import os
import sys
import subprocess


class Game:
    def __init__(self, exe, data_dir, *extra, size="540x960", fixed_dt="0.0333", wrapper=(), window=False):
        mode = ["--headless", "--fixed-dt", fixed_dt] if not window else []
        if window:
            wrapper = ("xvfb-run", "-a", "-s", "-screen 0 1024x1024x24", *wrapper)
        self.args = [*wrapper, exe, *mode, "--seed", "7",
                     "--data-dir", data_dir, "--script", "-", "--size", size, *extra]
        # The game's log and a failed command's reason go beside the data folder.
        os.makedirs(os.path.dirname(os.path.abspath(data_dir)), exist_ok=True)
        self.log = open(data_dir.rstrip("/") + ".stderr.log", "a")
        env = None
        if window and "ASAN_OPTIONS" in os.environ:
            # Under the sanitizers a window run is checked for memory errors but not leaks: SDL unloads the
            # display's GL driver, whose leftovers have no names left to tell them from ours.
            env = dict(os.environ, ASAN_OPTIONS=os.environ["ASAN_OPTIONS"] + ":detect_leaks=0")
        self.proc = subprocess.Popen(self.args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.log, text=True, bufsize=1, env=env)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def dump(self):
        self.send("dump -")
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise AssertionError("the game ended before answering dump (exit %s, log %s)" %
                                     (self.proc.wait(), self.log.name))
            if line.startswith("{"):
                state = json.loads(line)
                if os.environ.get("VANTOR_TRACE"):
                    sys.stderr.write("%s %s busy=%s\n" % (state.get("frame"), state["screen"], state["busy"]))
                return state
            sys.stderr.write(line)

    def close(self):
        try:
            self.send("quit")
        except BrokenPipeError:
            pass
        self.proc.stdin.close()
        return self.proc.wait(timeout=60)

    # --- steps a player takes

    def wait_for(self, what, timeout=30.0, step=0.25):
        """Runs the game until what(dump) holds; returns that dump."""
        waited = 0.0
        while True:
            state = self.dump()
            if what(state):
                return state
            if waited >= timeout:
                raise AssertionError("timed out; showing %s with buttons %s" %
                                     (state["screen"], [b["name"] for b in state["buttons"]]))
            self.send("wait %s" % step)
            waited += step

    def settled(self, screen, timeout=30.0):
        """Waits until `screen` shows and nothing holds the input."""
        return self.wait_for(lambda s: s["screen"] == screen and not s["busy"], timeout)

    def wait_button(self, name, timeout=30.0):
        return self.wait_for(lambda s: not s["busy"] and any(b["name"] == name for b in s["buttons"]), timeout)

    def tap(self, name, timeout=30.0):
        self.wait_button(name, timeout)
        self.send("tap-button " + name)

    def board_ready(self, timeout=30.0):
        """Waits until the board takes input; a notice (the first secret level's) is read and closed first."""
        state = self.wait_for(lambda s: s["ready"] or "ContinueButton" in [b["name"] for b in s["buttons"]], timeout)
        if not state["ready"]:
            self.send("tap-button ContinueButton")
            state = self.wait_for(lambda s: s["ready"], timeout)
        return state

    def solve(self):
        """Plays the level on the game screen home, one swap a misplaced tile."""
        state = self.board_ready()
        tiles = [t for t in state["tiles"] if not t["locked"]]
        for _ in range(len(tiles)):
            wrong = next((t for t in tiles if t["currentIndex"] != t["solvedIndex"]), None)
            if wrong is None:
                break
            occupant = next(t for t in tiles if t["type"] == wrong["type"] and t["currentIndex"] == wrong["solvedIndex"])
            self.send("wait-ready 10")
            self.send("drag-tile %s %s 0.05" % (wrong["name"], occupant["name"]))
            wrong["currentIndex"], occupant["currentIndex"] = occupant["currentIndex"], wrong["currentIndex"]
        return state

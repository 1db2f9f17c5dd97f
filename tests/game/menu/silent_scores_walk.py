"""A level, its level-complete screen, the level list and the next level against a scores server
that never answers: every screen change takes as many frames as with no server at all, and no frame
stops the game while the requests wait.
Usage: silent_scores_walk.py VANTOR_EXE WORK_DIR silent|trickle
"""
import csv
import os
import shutil
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from vantor_driver import Game  # noqa: E402

FRAME = 0.0333
# Fine steps, so a screen change is timed to the frame.
STEP = FRAME


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class HoldingServer:
    """Accepts every connection and never completes an answer: `silent` sends nothing, `trickle` a
    TLS record header a byte at a time and then the start of a record that never ends."""

    def __init__(self, mode):
        self.mode = mode
        self.stopping = threading.Event()
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(64)
        self.sock.settimeout(0.2)
        self.port = self.sock.getsockname()[1]
        self.accepted = 0
        self.threads = [threading.Thread(target=self.serve, daemon=True)]
        self.threads[0].start()

    def serve(self):
        while not self.stopping.is_set():
            try:
                conn, _ = self.sock.accept()
            except socket.timeout:
                continue
            self.accepted += 1
            t = threading.Thread(target=self.hold, args=(conn,), daemon=True)
            t.start()
            self.threads.append(t)

    def hold(self, conn):
        trickle = b"\x16\x03\x03\x40\x00" + b"\x02" * 64
        sent = 0
        while not self.stopping.wait(0.3):
            if self.mode == "trickle" and sent < len(trickle):
                try:
                    conn.sendall(trickle[sent:sent + 1])
                except OSError:
                    break
                sent += 1
        conn.close()

    def stop(self):
        self.stopping.set()
        for t in self.threads:
            t.join(timeout=2)
        self.sock.close()


def walk(exe, data, stats, *scores):
    """Frames taken by each screen change of a level played to the next one, then by a new start
    that resumes the level left in progress."""
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, "--level", "p001_1", "--frame-stats", stats, *scores, fixed_dt=str(FRAME), size="270x480")
    marks = {"start": 0}
    marks["firstLevel"] = g.board_ready(60)["frame"]
    g.solve()
    marks["solved"] = g.wait_for(lambda s: s["screen"] == "LevelCompleteScreen" and not s["busy"] and
                                 "NextButton" in [b["name"] for b in s["buttons"]], 60, STEP)["frame"]
    g.send("tap-button NextButton")
    marks["levelList"] = g.wait_for(lambda s: s["screen"] == "LevelSelectScreen" and not s["busy"] and
                                    "PlayButton" in [b["name"] for b in s["buttons"]], 60, STEP)["frame"]
    g.send("tap-button PlayButton")
    marks["nextLevel"] = g.wait_for(lambda s: s["screen"] == "GameScreen" and s["ready"], 60, STEP)["frame"]
    check(g.close() == 0, "the game ends cleanly (log %s)" % g.log.name)
    g = Game(exe, data, *scores, fixed_dt=str(FRAME), size="270x480")
    resumed = g.wait_for(lambda s: s["screen"] == "GameScreen" and s["ready"], 60, STEP)
    check(g.close() == 0, "the resumed game ends cleanly (log %s)" % g.log.name)
    marks["resumed"] = marks["nextLevel"] + resumed["frame"]
    with open(stats) as f:
        rows = list(csv.DictReader(f))
    slowest = max(float(r["update_ms"]) + float(r["draw_ms"]) for r in rows)
    return marks, slowest


def main():
    exe, work, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    base, base_slowest = walk(exe, os.path.join(work, mode + "-none"), os.path.join(work, mode + "-none.csv"))
    server = HoldingServer(mode)
    started = time.monotonic()
    try:
        held, held_slowest = walk(exe, os.path.join(work, mode + "-held"), os.path.join(work, mode + "-held.csv"),
                                  "--scores-url", "https://127.0.0.1:%d" % server.port,
                                  "--scores-app-key", "A", "--scores-access-key", "K")
    finally:
        seconds = time.monotonic() - started
        server.stop()
    print("no server: %s, slowest frame %.1f ms" % (base, base_slowest))
    print("%s server (%d connections, %.1f s): %s, slowest frame %.1f ms" % (mode, server.accepted, seconds, held, held_slowest))
    check(server.accepted > 0, "the game asked the server (else this test proves nothing)")
    previous = "start"
    for step in ("firstLevel", "solved", "levelList", "nextLevel", "resumed"):
        taken_base = base[step] - base[previous]
        taken_held = held[step] - held[previous]
        check(abs(taken_held - taken_base) <= 2,
              "%s -> %s takes %d frames with a %s server, %d without" % (previous, step, taken_held, mode, taken_base))
        previous = step
    # A request that blocked the main thread would show as one frame of seconds.
    check(held_slowest < 2000, "a frame took %.0f ms with a %s server" % (held_slowest, mode))


if __name__ == "__main__":
    main()

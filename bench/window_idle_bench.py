#!/usr/bin/env python3
"""What a level costs in a real window on a virtual display (Xvfb): CPU per second of wall time
while the board is still, and CPU per drawn frame while swaps animate; with --title, what the title's
lit boards cost a frame, for one executable or several side by side (runs taken in turn).

  bench/window_idle_bench.py build/release/bin/vantor [--runs 5] [--levels p001_1,p117_4]
  bench/window_idle_bench.py --title OLD/vantor build/release/bin/vantor [--runs 5]
  bench/window_idle_bench.py --menus OLD/vantor build/release/bin/vantor [--runs 5] [--menu-seconds 10]

Every run starts its own Xvfb and game; the figures printed are medians over the runs. CPU time is
the game process's (all its threads, the GL driver's included) from /proc."""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Display:
    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x1024x24",
                                        "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not report its display")
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()

    def close(self):
        self.server.terminate()
        self.server.wait()


class Game:
    def __init__(self, exe, display, level, data_dir):
        env = dict(os.environ, DISPLAY=display)
        start = ["--level", level] if level else []
        self.proc = subprocess.Popen([exe, *start, "--seed", "7", "--data-dir", data_dir, "--size",
                                      "540x960", "--script", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1, env=env)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def dump(self):
        self.send("dump -")
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("the game ended early: " + self.proc.stderr.read()[-2000:])
            if line.startswith("{"):
                return json.loads(line)

    def close(self):
        self.send("quit")
        self.proc.stdin.close()
        log = self.proc.stderr.read()
        self.proc.wait(timeout=60)
        return log


def one_run(exe, level, still_seconds, swaps):
    display = Display()
    data = tempfile.mkdtemp(prefix="vantor-idle-")
    try:
        game = Game(exe, display.name, level, data)
        game.send("wait-ready 60")
        game.send("frames 60")  # the shuffle's last touches settle
        start = game.dump()
        cpu0, wall0 = cpu_seconds(game.proc.pid), time.monotonic()
        game.send("frames %d" % int(still_seconds * 60))
        still = game.dump()
        cpu1, wall1 = cpu_seconds(game.proc.pid), time.monotonic()
        rss = rss_mb(game.proc.pid)
        for _ in range(swaps):
            game.send("swap-home 0.5")
            game.send("frames 40")
        swapped = game.dump()
        cpu2 = cpu_seconds(game.proc.pid)
        log = game.close()
        renderer = next((l.split("SDL's ", 1)[1] for l in log.splitlines() if "window drawn by SDL's" in l), "?")
        drawn = swapped["framesDrawn"] - still["framesDrawn"]
        return {
            "still_cpu_percent": 100.0 * (cpu1 - cpu0) / (wall1 - wall0),
            "still_frames_drawn": still["framesDrawn"] - start["framesDrawn"],
            "swap_ms_per_drawn_frame": 1000.0 * (cpu2 - cpu1) / drawn if drawn else float("nan"),
            "swap_frames_drawn": drawn,
            "rss_mb": rss,
            "renderer": renderer.strip(),
        }
    finally:
        display.close()
        shutil.rmtree(data, ignore_errors=True)


def title_run(exe, seconds):
    """CPU per drawn frame and frames drawn a second while the title's boards light up."""
    display = Display()
    data = tempfile.mkdtemp(prefix="vantor-title-")
    try:
        game = Game(exe, display.name, None, data)
        game.send("wait-screen TitleScreen 60")
        while game.dump().get("titleBoards", 0) == 0:  # the first board lights with the music
            game.send("wait 0.25")
        game.send("wait 2")
        start = game.dump()
        cpu0, wall0 = cpu_seconds(game.proc.pid), time.monotonic()
        game.send("wait %s" % seconds)
        end = game.dump()
        cpu1, wall1 = cpu_seconds(game.proc.pid), time.monotonic()
        game.close()
        drawn = end["framesDrawn"] - start["framesDrawn"]
        # A title frame is one of the display's (60 a second): what the title costs over time,
        # however many of them it draws.
        return {"cpu_ms_per_title_frame": 1000.0 * (cpu1 - cpu0) / ((wall1 - wall0) * 60),
                "cpu_ms_per_drawn_frame": 1000.0 * (cpu1 - cpu0) / drawn if drawn else float("nan"),
                "cpu_percent": 100.0 * (cpu1 - cpu0) / (wall1 - wall0),
                "frames_per_second": drawn / (wall1 - wall0)}
    finally:
        display.close()
        shutil.rmtree(data, ignore_errors=True)


def menus_run(exe, seconds):
    """CPU a second and frames stepped, drawn and slept on the level list and the options, each left
    alone from the moment it settles (while the music of the screen before still fades)."""
    display = Display()
    data = tempfile.mkdtemp(prefix="vantor-menus-")
    result = {}
    try:
        game = Game(exe, display.name, None, data)

        def until(what, timeout=60):
            for _ in range(int(timeout * 4)):
                state = game.dump()
                if what(state):
                    return state
                game.send("wait 0.25")
            raise RuntimeError("timed out on " + state["screen"])

        def tap(name):
            until(lambda s: not s["busy"] and any(b["name"] == name for b in s["buttons"]))
            game.send("tap-button " + name)

        def left_alone(label):
            start = game.dump()
            cpu0, wall0 = cpu_seconds(game.proc.pid), time.monotonic()
            game.send("wait %s" % seconds)
            end = game.dump()
            cpu1, wall1 = cpu_seconds(game.proc.pid), time.monotonic()
            wall = wall1 - wall0
            result[label + "_cpu_percent"] = 100.0 * (cpu1 - cpu0) / wall
            for kind in ("Drawn", "Unchanged", "Slept"):
                result[label + "_" + kind.lower() + "_per_s"] = (end["frames" + kind] - start["frames" + kind]) / wall

        until(lambda s: any(b["name"] == "PlayButton" for b in s["buttons"]))
        game.send("solve-levels 45")  # a player with packs to show
        game.send("frames 2")
        tap("PlayButton")
        until(lambda s: s["screen"] == "PackSelectScreen" and not s["busy"])
        pack = next(b["name"] for b in game.dump()["buttons"] if b["name"].startswith("p0"))
        tap(pack)
        state = until(lambda s: s["screen"] in ("PackOpenScreen", "LevelSelectScreen") and not s["busy"])
        if state["screen"] == "PackOpenScreen":
            tap("NextButton")
        until(lambda s: s["screen"] == "LevelSelectScreen" and not s["busy"])
        left_alone("level_list")
        game.send("key back")
        until(lambda s: s["screen"] == "PackSelectScreen" and not s["busy"])
        game.send("key back")
        until(lambda s: s["screen"] == "TitleScreen" and not s["busy"])
        tap("OptionsButton")
        until(lambda s: s["screen"] == "OptionsScreen" and s["options"]["open"] and not s["busy"])
        left_alone("options")
        game.close()
        return result
    finally:
        display.close()
        shutil.rmtree(data, ignore_errors=True)


def menus_main(exes, runs, seconds):
    results = {exe: [] for exe in exes}
    for _ in range(runs):
        for exe in exes:
            results[exe].append(menus_run(exe, seconds))
    for exe in exes:
        medians = {k: statistics.median(r[k] for r in results[exe]) for k in results[exe][0]}
        print("menus", exe, json.dumps({k: round(v, 2) for k, v in medians.items()}))
        print("  runs:", [(round(r["level_list_cpu_percent"], 1), round(r["options_cpu_percent"], 1)) for r in results[exe]])


def title_main(exes, runs, seconds):
    results = {exe: [] for exe in exes}
    for _ in range(runs):
        for exe in exes:  # in turn, so a busy machine weighs on each alike
            results[exe].append(title_run(exe, seconds))
    medians = {}
    for exe in exes:
        medians[exe] = {k: statistics.median(r[k] for r in results[exe]) for k in results[exe][0]}
        print("title", exe, json.dumps({k: round(v, 2) for k, v in medians[exe].items()}))
        print("  runs:", [round(r["cpu_ms_per_title_frame"], 2) for r in results[exe]])
    if len(exes) > 1:
        first = medians[exes[0]]["cpu_ms_per_title_frame"]
        for exe in exes[1:]:
            print("title CPU a frame, %s against %s: %.2f" % (exe, exes[0], medians[exe]["cpu_ms_per_title_frame"] / first))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe", nargs="+")
    parser.add_argument("--title", action="store_true", help="measure the title instead of levels")
    parser.add_argument("--title-seconds", type=float, default=8.0)
    parser.add_argument("--menus", action="store_true", help="measure the level list and the options left alone")
    parser.add_argument("--menu-seconds", type=float, default=10.0)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--levels", default="p001_1,p117_4")
    parser.add_argument("--still-seconds", type=float, default=10.0)
    parser.add_argument("--swaps", type=int, default=4)
    args = parser.parse_args()
    if args.title:
        return title_main(args.exe, args.runs, args.title_seconds)
    if args.menus:
        return menus_main(args.exe, args.runs, args.menu_seconds)
    for level in args.levels.split(","):
        runs = [one_run(args.exe[0], level, args.still_seconds, args.swaps) for _ in range(args.runs)]
        summary = {k: statistics.median(r[k] for r in runs) for k in runs[0] if k != "renderer"}
        summary["renderer"] = runs[0]["renderer"]
        print(level, json.dumps({k: round(v, 2) if isinstance(v, float) else v for k, v in summary.items()}))
        print("  runs:", [round(r["still_cpu_percent"], 2) for r in runs],
              [round(r["swap_ms_per_drawn_frame"], 2) for r in runs])


if __name__ == "__main__":
    main()

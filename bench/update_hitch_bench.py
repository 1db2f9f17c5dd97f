#!/usr/bin/env python3
"""The slowest update per screen over the campaign, daily, options and end walks.

Runs the walks of tests/game/ against one executable (headless, their own fixed steps), each game
with `--frame-stats`, several times over, and prints per screen the median over the runs of the
slowest update and of the 99th percentile of its updates, the frames over the budget, and the
slowest frames of each run (frame number and time, so a frame that is slow in every run stands out
from the machine's noise). The cpu columns are the same over the CPU time each update took on the
game's thread: on a loaded machine the wall time also holds the time other processes had the core.

Usage: update_hitch_bench.py VANTOR [--runs 5] [--work DIR] [--budget 2.0] [--walks campaign,daily,options,end] [--window] [--reread]
Run it pinned, away from the timing cores: taskset -c 2-14 bench/update_hitch_bench.py build/release/bin/vantor
"""
import argparse
import csv
import glob
import importlib
import os
import shutil
import statistics
import sys

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "game")
for folder in ("campaign", "daily", "options", "end"):
    sys.path.insert(0, os.path.join(TESTS, folder))

import vantor_driver  # noqa: E402

# Each walk's steps in the order their data folders need.
WALKS = {
    "campaign": ("campaign_walk", ["new-player", "first-cluster", "second-cluster"]),
    "daily": ("daily_walk", ["unlock", "play-day", "next-day"]),
    "options": ("options_walk", ["toggles", "help", "credits", "reset"]),
    "end": ("end_walk", ["continue"]),
}

# Frames before the first screen shows belong to loading, not to a screen.
LOADING = ("", "LoadingScreen")


class Recorder:
    """Gives every game the walks start its own --frame-stats file."""

    def __init__(self, window=False):
        self.files = []
        self.folder = None
        original = vantor_driver.Game.__init__

        def start(game, exe, data_dir, *extra, **kw):
            if window:
                kw["window"] = True
            if "--frame-stats" in extra:
                path = extra[list(extra).index("--frame-stats") + 1]
            else:
                path = os.path.join(self.folder, "game%03d.csv" % len(self.files))
                extra = (*extra, "--frame-stats", path)
            self.files.append(path)
            original(game, exe, data_dir, *extra, **kw)

        vantor_driver.Game.__init__ = start


def read_frames(path, walk):
    """(screen, frame, update_ms, update_cpu_ms) of every frame after loading."""
    rows = []
    if not os.path.exists(path):
        return rows
    with open(path) as f:
        loaded = False
        for row in csv.DictReader(f):
            screen = row.get("screen", "")
            loaded = loaded or screen not in LOADING
            if loaded and screen:
                cpu = row.get("update_cpu_ms")
                rows.append((screen, "%s:%s" % (walk, row["frame"]), float(row["update_ms"]),
                             float(cpu) if cpu else float("nan")))
    return rows


def one_run(exe, work, walks, recorder):
    frames = []
    for walk in walks:
        module_name, steps = WALKS[walk]
        module = importlib.import_module(module_name)
        walk_dir = os.path.join(work, walk)
        os.makedirs(walk_dir, exist_ok=True)
        for step in steps:
            recorder.folder = walk_dir
            first = len(recorder.files)
            steps_of = getattr(module, "STEPS", None) or {"continue": module.end_continue}
            steps_of[step](exe, walk_dir)
            for path in recorder.files[first:]:
                frames += read_frames(path, "%s/%s/%s" % (walk, step, os.path.basename(path)))
    return frames


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--work", default="/tmp/vantor-update-hitch")
    ap.add_argument("--budget", type=float, default=2.0, help="ms an update may take")
    ap.add_argument("--walks", default="campaign,daily,options,end")
    ap.add_argument("--window", action="store_true",
                    help="play in a window on Xvfb (real time, the sound mixed and fed to SDL's dummy device unless SDL_AUDIODRIVER says otherwise)")
    ap.add_argument("--reread", action="store_true", help="read the frame stats an earlier run left in --work instead of running")
    args = ap.parse_args()
    walks = args.walks.split(",")
    recorder = Recorder(args.window)
    if args.window:
        os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    runs = []
    for run in range(args.runs) if not args.reread else ():
        work = os.path.join(args.work, "run%d" % run)
        shutil.rmtree(work, ignore_errors=True)
        runs.append(one_run(os.path.abspath(args.exe), work, walks, recorder))
        print("run %d: %d frames" % (run + 1, len(runs[-1])), file=sys.stderr)

    if args.reread:
        for run in sorted(glob.glob(os.path.join(args.work, "run*"))):
            runs.append([f for walk in walks for path in sorted(glob.glob(os.path.join(run, walk, "*.csv")))
                         for f in read_frames(path, "%s/-/%s" % (walk, os.path.basename(path)))])
    screens = sorted({s for frames in runs for s, _, _, _ in frames})
    print("%-32s %9s %9s %9s %9s %9s %9s  %s" % ("screen", "slowest", "min-max", "p99", "over/run", "cpu", "cpu p99",
                                                "slowest frames of each run"))
    worst = 0.0
    for screen in screens:
        slowest, over, tops, p99, cpu, cpu99 = [], [], [], [], [], []
        for frames in runs:
            mine = sorted(((ms, where) for s, where, ms, _ in frames if s == screen), reverse=True)
            if not mine:
                continue
            slowest.append(mine[0][0])
            p99.append(mine[len(mine) // 100][0])
            cpus = sorted((c for s, _, _, c in frames if s == screen), reverse=True)
            cpu.append(cpus[0])
            cpu99.append(cpus[len(cpus) // 100])
            over.append(sum(1 for ms, _ in mine if ms > args.budget))
            tops.append(" ".join("%s=%.2f" % (where.split("/", 1)[1], ms) for ms, where in mine[:2]))
        median = statistics.median(slowest)
        worst = max(worst, median)
        print("%-32s %8.2fms %4.1f-%-4.1f %7.2fms %9.1f %7.2fms %7.2fms  %s" % (
            screen, median, min(slowest), max(slowest), statistics.median(p99), statistics.median(over),
            statistics.median(cpu), statistics.median(cpu99), " | ".join(tops[:3])))
    print("slowest update (median over %d runs): %.2f ms; budget %.1f ms" % (len(runs), worst, args.budget))


if __name__ == "__main__":
    main()

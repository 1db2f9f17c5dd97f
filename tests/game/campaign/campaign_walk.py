"""The campaign played through the real executable, the way a new player meets it.

Each step is one ctest test; the later steps go on from the data folder the earlier one left
(ctest fixtures), so the walk from an empty folder to the second cluster stays in short tests.
Usage: campaign_walk.py VANTOR_EXE WORK_DIR STEP
"""
import json
import os
import shutil
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vantor_driver import Game  # noqa: E402

FAST = ("--fixed-dt", "0.05", "--size", "270x480")
MENUS = ("LevelSelectScreen", "PackSelectScreen", "ClusterUnlockedScreen")


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def names(state):
    return [b["name"] for b in state["buttons"]]


def play_level(g):
    """Solves the level on screen and goes on from the level-complete screen."""
    before = g.dump()
    g.solve()
    done = g.settled("LevelCompleteScreen")
    check(done["levelComplete"]["moves"] == done["perfect"], "the solve took %s moves, perfect is %s" %
          (done["levelComplete"]["moves"], done["perfect"]))
    check(done["xp"] == before["xp"] + 1, "a first solve wins one experience point")
    g.tap("NextButton")
    return g.wait_for(lambda s: s["screen"] in MENUS and not s["busy"], 40)


def open_pack(g, pack):
    """From the map: the pack's level list, through its opening when it is new."""
    g.tap(pack)
    state = g.wait_for(lambda s: s["screen"] in ("PackOpenScreen", "LevelSelectScreen") and not s["busy"])
    if state["screen"] == "PackOpenScreen":
        g.tap("NextButton")
        state = g.settled("LevelSelectScreen")
    check(pack in state["openedPacks"], "opening %s records it" % pack)
    return state


def next_pack(state):
    todo = [n for n in names(state) if (n.startswith("p") or n.startswith("tut")) and n not in state["completedPacks"]]
    check(todo, "the map offers no pack to play: %s" % names(state))
    return todo[0]


def play_until(g, state, stop):
    """Plays on from a menu, pack after pack, until stop(state) holds."""
    while not stop(state):
        if state["screen"] == "LevelSelectScreen":
            g.tap("PlayButton")
            g.wait_for(lambda s: s["screen"] == "GameScreen")
            state = play_level(g)
        elif state["screen"] == "PackSelectScreen":
            state = open_pack(g, next_pack(state))
        else:
            return state
    return state


def new_player(exe, work):
    data = os.path.join(work, "new_player")
    shutil.rmtree(data, ignore_errors=True)
    stats = os.path.join(work, "new_player_frames.csv")
    g = Game(exe, data, *FAST, "--frame-stats", stats)
    title = g.wait_button("PlayButton", 15)  # the first title of a run fades its page in
    check(title["screen"] == "TitleScreen" and "PlayButton" in names(title) and "DailyButton" not in names(title), "a new player's title: %s" % names(title))
    g.wait_for(lambda s: s.get("titleBoards", 0) > 0, 15)  # the outline boards light up with the music
    g.tap("PlayButton")
    opening = g.settled("PackOpenScreen")
    check(opening["openedClusters"] == ["tutorial"] and opening["openedPacks"] == [], "play opens the first cluster")
    g.tap("NextButton")
    # Straight into the first level, no level list, the shuffle waiting 3 s.
    waited = 0.0
    g.send("wait-screen GameScreen 10")
    while not g.dump()["ready"]:
        g.send("wait 0.25")
        waited += 0.25
        check(waited < 30, "the first level never became playable")
    first = g.dump()
    check(first["level"] == "tut_drag_1", "the first level: %s, %s moves, waited %s" % (first["level"], first["moves"], waited))
    check(waited >= 3.0, "the shuffle waits 3 s before the first level (waited %.2f)" % waited)
    check(first["openedPacks"] == ["tut_drag"], "the first pack is opened")

    state = play_level(g)
    check(state["screen"] == "LevelSelectScreen", "after a level that finished nothing: the level list")
    check("tut_drag_2" in names(state), "the list scrolled on to the next level to play: %s" % names(state))
    state = play_until(g, state, lambda s: s["screen"] == "PackSelectScreen" and "c1" in names(s))
    check(sorted(state["completedPacks"]) == ["tut_drag", "tut_pinch", "tut_tap"], "the tutorial cluster is done")
    check(state["openedClusters"] == ["tutorial"], "the next cluster waits to be opened")

    # The first normal cluster is open to a player with any experience: its cut-scene opens it.
    g.tap("c1")
    g.wait_button("NextButton", 30)
    check(g.dump()["openedClusters"] == ["tutorial", "c1"], "the cut-scene opens the cluster")
    g.tap("NextButton")
    state = g.settled("PackSelectScreen")
    check("p001" in names(state), "the opened cluster's packs can be tapped: %s" % names(state))
    state = open_pack(g, "p001")
    check(state["openedPacks"] == ["tut_drag", "tut_tap", "tut_pinch", "p001"], "packs opened in order")

    # Back walks level select -> map -> title.
    g.send("key back")
    g.settled("PackSelectScreen")
    g.send("key back")
    state = g.settled("TitleScreen")
    # Every move and solve of the walk was saved without a frame waiting for the disk.
    check(state["writesOnFrame"] == 0, "files written on the frame: %s" % state["writesOnFrame"])
    # Nor did a screen open an archive on its frames (the title once read its beats so, 12 ms).
    check(state["archivesOpened"] == 0, "archives opened after loading: %s" % state["archivesOpened"])
    check(g.close() == 0, "the game ended badly")

    # --frame-stats wrote every frame's update and draw time.
    with open(stats) as csv:
        rows = csv.read().splitlines()
    check(rows[0] == "frame,update_ms,draw_ms,screen,update_cpu_ms", "frame stats header: %s" % rows[0])
    frames = [row.split(",") for row in rows[1:]]
    check(len(frames) > 500 and [int(f[0]) for f in frames[:3]] == [1, 2, 3], "a row a frame, numbered")
    check(all(float(f[1]) >= 0 and float(f[2]) >= 0 and 0 <= float(f[4]) <= float(f[1]) + 0.5 for f in frames),
          "times are durations, the update's CPU time within its wall time")
    shown = {f[3] for f in frames}
    check({"TitleScreen", "PackOpenScreen", "GameScreen", "LevelCompleteScreen", "LevelSelectScreen"} <= shown,
          "each frame names the screen showing: %s" % sorted(shown))


def continue_walk(exe, work, source, target, stop, on_map=None):
    data = os.path.join(work, target)
    shutil.rmtree(data, ignore_errors=True)
    shutil.copytree(os.path.join(work, source), data)
    g = Game(exe, data, *FAST)
    g.tap("PlayButton", 15)
    state = g.settled("PackSelectScreen")  # the first cluster is open: the map, at the last visited cluster
    if on_map:
        state = on_map(g, state)
    state = play_until(g, state, stop)
    return g, state


def locked_cluster_says_so(g, state):
    """Drags the map on to the clusters above, which are locked: a tap on one tells the player."""
    check("p001" in names(state) and "c2" not in names(state), "the map opens on the last visited cluster")
    g.send("drag 135 120 135 400 0.5")
    g.send("wait 2")
    state = g.settled("PackSelectScreen")
    locked = [n for n in names(state) if n in ("c2", "c3", "c4")]
    check(locked and "p001" not in names(state), "dragging brings a locked cluster into view: %s" % names(state))
    g.tap(locked[0])
    g.send("wait 0.5")
    check(g.dump()["screen"] == "GenericPopup", "a locked cluster answers with a notice")
    g.tap("ContinueButton")
    state = g.settled("PackSelectScreen")
    check(state["openedClusters"] == ["tutorial", "c1"], "the notice opens nothing")
    # Flung back past the first clusters, the map eases back to its bottom limit: the tutorial's.
    g.send("drag 135 60 135 470 0.1")
    g.send("drag 135 420 135 20 0.1")
    g.send("drag 135 420 135 20 0.1")
    g.send("wait 4")
    state = g.settled("PackSelectScreen")
    check("tut_drag" in names(state), "the map came back to its first cluster: %s" % names(state))
    return state


def first_cluster(exe, work):
    # Up to one level short of the second cluster's experience.
    g, state = continue_walk(exe, work, "new_player", "first_cluster", lambda s: s["xp"] >= 28,
                             locked_cluster_says_so)
    check(state["xp"] == 28, "stopped one level short of the second cluster (xp %s)" % state["xp"])
    check({"p001", "p002", "p003", "p004"} <= set(state["completedPacks"]), "four packs of c1 done")
    check(g.close() == 0, "the game ended badly")


def unlock_second_cluster(g, state):
    """Plays the level that reaches the second cluster's experience: the cluster-unlocked screen."""
    state = play_until(g, state, lambda s: s["screen"] == "ClusterUnlockedScreen")
    check(state["xp"] == 29, "the second cluster unlocks at its experience (xp %s)" % state["xp"])
    check({"VisitButton", "IgnoreButton"} <= set(names(state)), "visit or ignore: %s" % names(state))
    check(state["openedClusters"] == ["tutorial", "c1"], "unlocked is not opened yet")
    return state


def second_cluster(exe, work):
    g, state = continue_walk(exe, work, "first_cluster", "second_cluster",
                             lambda s: s["screen"] == "ClusterUnlockedScreen")
    unlock_second_cluster(g, state)
    g.tap("VisitButton")
    # The map with the unlock animation, then the cluster's cut-scene, which opens it.
    g.wait_for(lambda s: s["screen"] == "PackSelectScreen" and "NextButton" in names(s) and not s["busy"], 40)
    state = g.dump()
    check(state["openedClusters"] == ["tutorial", "c1", "c2"], "the cut-scene opened c2: %s" % state["openedClusters"])
    g.tap("NextButton")
    state = g.settled("PackSelectScreen")
    check(g.close() == 0, "the game ended badly")
    # What the save holds is what the walk did.
    g = Game(exe, os.path.join(work, "second_cluster"), *FAST)
    saved = g.settled("TitleScreen")
    check(saved["openedClusters"] == state["openedClusters"] and saved["openedPacks"] == state["openedPacks"],
          "the save lost the path: %s %s" % (saved["openedClusters"], saved["openedPacks"]))
    check(saved["xp"] == 29, "the save keeps the experience")
    check(g.close() == 0, "the game ended badly")


def ignore_second_cluster(exe, work):
    g, state = continue_walk(exe, work, "first_cluster", "ignore_second_cluster",
                             lambda s: s["screen"] == "ClusterUnlockedScreen")
    unlock_second_cluster(g, state)
    g.tap("IgnoreButton")
    # Ignored: back to the level list (no pack was finished), the cluster waits on the map.
    state = g.settled("LevelSelectScreen")
    check(state["openedClusters"] == ["tutorial", "c1"], "ignoring opens nothing")
    g.send("key back")
    state = g.settled("PackSelectScreen")
    g.send("drag 135 120 135 300 0.5")
    g.send("wait 2")
    state = g.wait_button("c2")
    g.tap("c2")  # its experience is there: the cut-scene opens it
    g.wait_button("NextButton", 30)
    check(g.dump()["openedClusters"] == ["tutorial", "c1", "c2"], "a tap on the waiting cluster opens it")
    g.tap("NextButton")
    g.settled("PackSelectScreen")
    check(g.close() == 0, "the game ended badly")


def content_without_level(exe, work, level_id):
    """A copy of the shipped content in which the campaign no longer has the level."""
    source = os.path.join(os.path.dirname(exe), "StreamingAssets")
    target = os.path.join(work, "content_without_" + level_id)
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(source, target)
    with zipfile.ZipFile(os.path.join(source, "gamecontent.zip")) as old, \
            zipfile.ZipFile(os.path.join(target, "gamecontent.zip"), "w", zipfile.ZIP_DEFLATED) as new:
        for entry in old.infolist():
            data = old.read(entry.filename)
            if entry.filename.startswith("Cluster/"):
                cluster = json.loads(data)
                for pack in cluster["Packs"]:
                    pack["Levels"] = [level for level in pack["Levels"] if level["Id"] != level_id]
                data = json.dumps(cluster).encode()
            new.writestr(entry.filename, data)
    return target


def escape_and_crash(exe, work):
    data = os.path.join(work, "escape_and_crash")
    shutil.rmtree(data, ignore_errors=True)
    # Into a campaign level by the developer's shortcut, one swap, then the process is killed.
    g = Game(exe, data, *FAST, "--level", "p001_1")
    g.send("wait-ready 30")
    start = g.dump()
    tiles = [t for t in start["tiles"] if not t["locked"]]
    wrong = next(t for t in tiles if t["currentIndex"] != t["solvedIndex"])
    occupant = next(t for t in tiles if t["type"] == wrong["type"] and t["currentIndex"] == wrong["solvedIndex"])
    g.send("drag-tile %s %s 0.1" % (wrong["name"], occupant["name"]))
    g.send("wait-ready 10")
    # The move's save goes to the disk on the save thread: the kill comes once it is there.
    played = g.wait_for(lambda s: s["writesPending"] == 0, 10, 0.05)
    check(played["moves"] == 1, "one swap is one move")
    g.send("crash")
    check(g.proc.wait(timeout=30) != 0, "crash kills the process")

    # A campaign that no longer has the level starts at the title, and keeps the saved level.
    g = Game(exe, data, *FAST, "--assets", content_without_level(exe, work, "p001_1"))
    check(g.wait_for(lambda s: s["screen"] != "" and not s["busy"])["screen"] == "TitleScreen",
          "a level in progress that is gone from the campaign starts at the title")
    check(g.close() == 0, "the game ended badly")

    # A player's start after the kill goes straight back into the level, as it was.
    g = Game(exe, data, *FAST)
    g.send("wait-ready 30")
    resumed = g.dump()
    check(resumed["screen"] == "GameScreen" and resumed["level"] == "p001_1", "resumed into %s" % resumed["level"])
    check(resumed["moves"] == 1 and resumed["levelState"] == played["levelState"], "same arrangement and moves")

    # Escape opens the in-game menu; leaving goes to the level list; back walks on to the title.
    g.send("key escape")
    g.send("wait 0.5")
    check(g.dump()["screen"] == "GameMenuPopup", "escape on the game screen opens the in-game menu")
    g.tap("ExitButton")
    left = g.settled("LevelSelectScreen")
    check("p001_1" in names(left), "the list shows the level left: %s" % names(left))
    g.send("key back")
    g.settled("PackSelectScreen")
    g.send("key back")
    g.settled("TitleScreen")
    g.send("key back")  # on the title, back asks before quitting
    g.wait_for(lambda s: s["screen"] == "GenericPopup")
    g.tap("ConfirmButton")
    g.send("wait 2")  # the popup closes, then the game ends
    check(g.proc.wait(timeout=30) == 0, "back on the title quits cleanly")


STEPS = {"new-player": new_player, "first-cluster": first_cluster, "second-cluster": second_cluster,
         "ignore-second-cluster": ignore_second_cluster, "escape-and-crash": escape_and_crash}

if __name__ == "__main__":
    exe, work, step = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    STEPS[step](exe, work)
    print("ok:", step)

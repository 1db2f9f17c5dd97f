"""The end of the campaign through the real executable: a save with every level solved but the
last; solving it runs the end sequence to its closing popup.
Usage: end_walk.py VANTOR_EXE WORK_DIR continue|restart
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from vantor_driver import Game  # noqa: E402

FAST = ("--fixed-dt", "0.1", "--size", "270x480")


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def names(state):
    return [b["name"] for b in state["buttons"]]


def to_popup(exe, data):
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, *FAST)
    state = g.wait_button("PlayButton", 15)
    g.send("solve-levels %d" % (state["progress"]["levels"] - 1))
    g.send("frames 2")
    last = g.dump()["progress"]["nextLevel"]
    g.close()

    g = Game(exe, data, *FAST, "--level", last)
    g.solve()
    done = g.settled("LevelCompleteScreen")
    check(done["progress"]["nextLevel"] is None, "every level is solved")
    g.tap("NextButton")
    g.wait_for(lambda s: s["screen"] == "AllLevelsCompleteScreen", 10)
    # Three texts, each waiting for the player's next.
    for i in range(3):
        g.wait_for(lambda s: "NextButton" in names(s), 90, step=1)
        g.send("tap-button NextButton")
        g.send("wait 1")
    popup = g.wait_for(lambda s: s["screen"] == "AllLevelsCompletePopup" and "YesButton" in names(s), 120, step=1)
    check({"YesButton", "NoButton"} <= set(names(popup)), "the closing popup asks: %s" % names(popup))
    return g


def end_continue(exe, work):
    g = to_popup(exe, os.path.join(work, "continue"))
    g.send("wait 1")
    g.tap("NoButton")
    title = g.wait_for(lambda s: s["screen"] == "TitleScreen", 20)
    check(title["progress"]["nextLevel"] is None, "continuing keeps the progress")
    g.close()


def end_restart(exe, work):
    g = to_popup(exe, os.path.join(work, "restart"))
    g.send("wait 1")
    g.tap("YesButton")
    fading = g.dump()
    check("YesButton" not in names(fading) and "NoButton" not in names(fading), "during the fade no tap reaches the popup")
    g.send("wait 1")
    second = g.wait_for(lambda s: s["screen"] == "AllLevelsCompletePopup" and "YesButton" in names(s), 10)
    check(second["xp"] > 0, "one yes is not enough to reset")
    g.tap("YesButton")
    fresh = g.wait_for(lambda s: s["screen"] == "PackOpenScreen", 30)
    check(fresh["xp"] == 0 and fresh["progress"]["solved"] == 0, "restart begins a new player's game")
    g.close()


if __name__ == "__main__":
    exe, work, step = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    {"continue": end_continue, "restart": end_restart}[step](exe, work)
    print("ok:", step)

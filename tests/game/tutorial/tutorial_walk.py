"""The tutorials played through the real executable, headless (no touch screen: a mouse player).

Usage: tutorial_walk.py VANTOR_EXE WORK_DIR STEP
  drag:  tut_drag_1 in German: the hand's swap is not counted, its words show while it moves, the pin
         is explained after it, and one swap of the player's own is a perfect solve.
  pinch: the pinch tutorial for a mouse player shows a mouse and speaks of Ctrl and the wheel.
"""
import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "campaign"))
from vantor_driver import Game  # noqa: E402

TEXTS = os.path.join(HERE, "..", "..", "..", "tools", "content", "texts")


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def texts(code):
    with open(os.path.join(TEXTS, code + ".json"), encoding="utf-8") as f:
        return json.load(f)


def german_game(exe, work, name, *extra):
    os.environ["LANGUAGE"] = "de_DE"
    os.environ["LANG"] = "de_DE.UTF-8"
    data = os.path.join(work, name)
    shutil.rmtree(data, ignore_errors=True)
    return Game(exe, data, "--fixed-dt", "0.05", *extra)


def watch_demonstration(g, until_ready=True):
    """(text, hand) pairs seen every few frames until the board takes input."""
    seen = []
    for _ in range(600):
        state = g.dump()
        tutorial = state.get("tutorial", {})
        seen.append((tutorial.get("text", ""), tutorial.get("hand", "")))
        if state["ready"] and any(hand for _, hand in seen):
            return state, seen
        g.send("frames 3")
    raise AssertionError("the board never took input after the demonstration: %s" % seen[-5:])


def drag(exe, work):
    de = texts("deDE")
    g = german_game(exe, work, "drag", "--level", "tut_drag_1")
    state, seen = watch_demonstration(g)
    check(state["moves"] == 0, "the hand's swap is not the player's move (moves %s)" % state["moves"])
    check(state["perfect"] == 1, "one swap is left to the player (perfect %s)" % state["perfect"])
    with_hand = {text for text, hand in seen if hand}
    check(with_hand == {de["tutorial_drag_swap"]}, "the German drag text shows while the hand moves: %s" % with_hand)
    state = g.wait_for(lambda s: s["tutorial"]["text"] == de["tutorial_locked_tiles"], 5)
    check(any(t["locked"] for t in state["tiles"]), "the pin text comes where pinned tiles are")
    g.solve()
    done = g.settled("LevelCompleteScreen")
    result = done["levelComplete"]
    check(result["moves"] == 1 and result["perfect"], "one swap, a perfect solve: %s" % result)
    check(g.close() == 0, "the game exits cleanly")


def pinch(exe, work):
    de = texts("deDE")
    g = german_game(exe, work, "pinch", "--level", "tut_pinch_1")
    state, seen = watch_demonstration(g)
    hands = {hand for _, hand in seen if hand}
    check(hands == {"Mouse"}, "a mouse player sees a mouse, not fingers: %s" % hands)
    with_hand = {text for text, hand in seen if hand}
    check(with_hand == {de["tutorial_pinch_zoom_mouse"]}, "the wheel text shows with the mouse: %s" % with_hand)
    check("Strg" in de["tutorial_pinch_zoom_mouse"], "the German text names the key as the keyboard does")
    check(state["moves"] == 0, "the pinch demonstration moves no tile (moves %s)" % state["moves"])
    check(g.close() == 0, "the game exits cleanly")


if __name__ == "__main__":
    exe, work, step = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    {"drag": drag, "pinch": pinch}[step](exe, work)
    print("ok", step)

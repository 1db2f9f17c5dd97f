"""Walks the menus with the keyboard alone, through the real executable: Tab, Shift+Tab and the arrows
move the focus (the dump's `buttonFocus`) over the showing buttons, Enter and Space press the focused
one. A new player opens the options and closes them, then plays: title -> Play -> the pack's opening
-> the first level,
where Tab reaches the menu button over the board and Enter opens the in-game menu.

Usage: keyboard_menu_walk.py VANTOR_EXE WORK_DIR
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from vantor_driver import Game  # noqa: E402


def names(state):
    return [b["name"] for b in state["buttons"]]


def focus_on(g, target, key="tab"):
    """Presses `key` until the focus is on `target`; every focus on the way is a showing button."""
    state = g.dump()
    for _ in range(len(state["buttons"]) + 1):
        g.send("key " + key)
        state = g.dump()
        assert state["buttonFocus"] in names(state), "focus on %r, not a showing button %s" % (
            state["buttonFocus"], names(state))
        if state["buttonFocus"] == target:
            return state
    raise AssertionError("%s never reached %s (buttons %s)" % (key, target, names(state)))


def main(exe, work):
    data = os.path.join(work, "keyboard_menu")
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data)
    g.settled("TitleScreen", 60)
    state = g.wait_for(lambda s: {"PlayButton", "OptionsButton"} <= set(names(s)), 30)
    assert state["buttonFocus"] == "", "a focus shows before any key"
    shown = names(state)

    # Tab goes once round every showing button and comes back; Shift+Tab goes back one.
    seen = []
    for _ in shown:
        g.send("key tab")
        seen.append(g.dump()["buttonFocus"])
    assert sorted(seen) == sorted(shown), "Tab visited %s of %s" % (seen, shown)
    g.send("key tab")
    assert g.dump()["buttonFocus"] == seen[0], "Tab did not wrap round"
    g.send("key shift+tab")
    assert g.dump()["buttonFocus"] == seen[-1], "Shift+Tab did not go back"

    # Options by Enter, closed by Space on their close button.
    focus_on(g, "OptionsButton")
    g.send("key return")
    state = g.settled("OptionsScreen", 30)
    assert state["options"]["open"], state["options"]
    focus_on(g, "CloseButton")
    g.send("key space")
    state = g.settled("TitleScreen", 30)
    assert not state["options"]["open"]

    # With no board under the keyboard the arrows walk the buttons too.
    state = focus_on(g, "PlayButton", "down") if state["buttonFocus"] != "PlayButton" else state
    g.send("key return")
    # The first pack opens first: its Next button by keys too.
    state = g.wait_for(lambda s: s["ready"] or (not s["busy"] and "NextButton" in names(s)), 60)
    if not state["ready"]:
        focus_on(g, "NextButton")
        g.send("key space")
    state = g.board_ready(60)
    assert state["screen"] == "GameScreen" and state["level"], (state["screen"], state["level"])

    # Over a board the arrows move the tiles' ring; Tab still reaches the menu button and Enter presses it
    # (not a pick of the tile under the tiles' ring).
    g.send("key right")
    state = g.dump()
    assert state["focus"] and state["buttonFocus"] == "", (state["focus"], state["buttonFocus"])
    moves = state["moves"]
    focus_on(g, "MenuButton")
    g.send("key return")
    state = g.settled("GameMenuPopup", 30)
    assert state["moves"] == moves
    g.send("key escape")
    state = g.settled("GameScreen", 30)
    print("walked title, options, a level and its menu by keys alone")
    assert g.close() == 0


if __name__ == "__main__":
    main(*sys.argv[1:])

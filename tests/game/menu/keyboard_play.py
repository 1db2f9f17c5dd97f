"""Solves a level with the keyboard alone, through the real executable: the arrow keys move the
focus (the dump's `focus`) towards a misplaced tile, Enter picks it, the arrows reach the tile in its
place, Space swaps them; until the level-complete screen shows.

Usage: keyboard_play.py VANTOR_EXE WORK_DIR LEVEL_ID
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from vantor_driver import Game  # noqa: E402


def tile(state, name):
    return next(t for t in state["tiles"] if t["name"] == name)


KEYS = ("left", "right", "up", "down")


def move_focus(g, state, target, edges):
    """Arrows until the focus is on the target. The moves the arrows make are learnt as they are
    tried (`edges`: tile -> key -> tile, for the arrangement of the moment); a known path is followed,
    else an untried arrow from here, the one pointing most towards the target first."""
    for _ in range(400):
        here = state["focus"]
        if here == target:
            return state
        path = known_path(edges, here, target)
        if path:
            key = path[0]
        else:
            a, b = tile(state, here), tile(state, target)
            dx, dy = b["x"] - a["x"], b["y"] - a["y"]
            towards = {"left": -dx, "right": dx, "up": -dy, "down": dy}
            untried = [k for k in KEYS if k not in edges.get(here, {})]
            if not untried:
                # Everything from here is known and none leads on: go where something is untried.
                key = next_to_unexplored(edges, here)
                if key is None:
                    break
            else:
                key = max(untried, key=lambda k: towards[k])
        g.send("key " + key)
        state = g.dump()
        edges.setdefault(here, {})[key] = state["focus"]
    raise AssertionError("the focus never reached %s (at %s)" % (target, state["focus"]))


def known_path(edges, start, target):
    """The keys of a shortest known path, breadth first."""
    queue, seen = [(start, [])], {start}
    while queue:
        node, keys = queue.pop(0)
        for key, nxt in edges.get(node, {}).items():
            if nxt == target:
                return keys + [key]
            if nxt not in seen:
                seen.add(nxt)
                queue.append((nxt, keys + [key]))
    return None


def next_to_unexplored(edges, start):
    """The first key of a known path to a tile with an arrow not yet tried."""
    queue, seen = [(start, None)], {start}
    while queue:
        node, first = queue.pop(0)
        if first is not None and len(edges.get(node, {})) < len(KEYS):
            return first
        for key, nxt in edges.get(node, {}).items():
            if nxt not in seen:
                seen.add(nxt)
                queue.append((nxt, first or key))
    return None


def main(exe, work, level):
    data = os.path.join(work, "keyboard")
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, "--level", level)
    state = g.board_ready(60)
    assert state["focus"] == "", "the focus shows before any key"
    g.send("key right")  # the first key shows the focus
    state = g.dump()
    assert state["focus"], "an arrow key showed no focus"
    swaps = 0
    edges = {}
    while True:
        movable = [t for t in state["tiles"] if not t["locked"]]
        wrong = next((t for t in movable if t["currentIndex"] != t["solvedIndex"]), None)
        if wrong is None:
            break
        occupant = next(t for t in movable if t["type"] == wrong["type"] and t["currentIndex"] == wrong["solvedIndex"])
        state = move_focus(g, state, wrong["name"], edges)
        g.send("key return")
        state = move_focus(g, g.dump(), occupant["name"], edges)
        before = state["moves"]
        g.send("key space")
        g.send("wait 0.1")
        state = g.wait_for(lambda s: s["moves"] == before + 1 and (s["ready"] or s["screen"] != "GameScreen"), 20)
        swaps += 1
        edges = {}  # the two tiles changed places: the arrows lead elsewhere now
        assert swaps <= len(movable), "more swaps than tiles: a key swapped the wrong tiles"
        if state["screen"] != "GameScreen" or not state["ready"]:
            break
    state = g.wait_for(lambda s: s["screen"] == "LevelCompleteScreen", 60)
    assert state["levelComplete"]["moves"] == swaps, state["levelComplete"]
    print("solved %s with the keyboard in %d swaps" % (level, swaps))
    g.close()


if __name__ == "__main__":
    main(*sys.argv[1:])

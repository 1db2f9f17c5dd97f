"""Screenshots of the campaign's screens, for looking at: title, pack opening, level list, map,
cut-scene and cluster-unlocked screen.

Usage: menu_screenshots.py VANTOR_EXE WORK_DIR OUT_DIR WxH [LANG]
WORK_DIR must hold a data folder "first_cluster" left by campaign_walk.py (its first-cluster step).
LANG (for example de_DE.UTF-8) picks the system language the game reads.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from campaign_walk import FAST, names, open_pack, play_until  # noqa: E402
from vantor_driver import Game  # noqa: E402


def main(exe, work, out, size, lang=None):
    if lang:
        os.environ["LANG"] = os.environ["LC_ALL"] = lang
    os.makedirs(out, exist_ok=True)
    tag = size + ("_" + lang.split(".")[0] if lang else "")
    shot = lambda g, name: g.send("screenshot %s/%s_%s.png" % (out, name, tag))
    fast = [a for a in FAST if a not in ("--size", "270x480")]
    data = os.path.join(work, "shots_" + tag)
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, *fast, size=size)
    g.wait_button("PlayButton", 15)
    g.send("wait 6")
    shot(g, "title")
    g.tap("PlayButton")
    g.settled("PackOpenScreen")
    shot(g, "pack_open")
    g.close()

    shutil.rmtree(data, ignore_errors=True)
    shutil.copytree(os.path.join(work, "first_cluster"), data)
    g = Game(exe, data, *fast, size=size)
    g.tap("PlayButton", 15)
    state = g.settled("PackSelectScreen")
    shot(g, "pack_select")
    state = open_pack(g, [n for n in names(state) if n.startswith("p") and n not in state["completedPacks"]][0])
    g.send("wait 0.5")
    shot(g, "level_select")
    state = play_until(g, state, lambda s: s["screen"] == "ClusterUnlockedScreen")
    g.send("wait 1")
    shot(g, "cluster_unlocked")
    g.tap("VisitButton")
    g.wait_for(lambda s: s["screen"] == "PackSelectScreen" and "NextButton" in names(s) and not s["busy"], 40)
    shot(g, "cutscene")
    g.close()


if __name__ == "__main__":
    main(*sys.argv[1:])

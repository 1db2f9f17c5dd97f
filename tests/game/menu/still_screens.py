"""Menu screens left alone in a real window (xvfb-run) draw nothing once they settle.

One game plays through the screens that have nothing moving on them: the cluster map, a level
list, the options and their credits, the privacy popup, the reset question and the in-game menu.
On each it waits for the screen to settle, then leaves it alone for three seconds: not one frame
may be drawn, and hardly one stepped (the music may still be fading: that is the mixer's work). The title's lit boards are an animation, but behind the options they are hidden and
must not keep the window drawing either. Exit 77 (skipped) without xvfb-run.
Usage: still_screens.py VANTOR_EXE WORK_DIR
"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from vantor_driver import Game  # noqa: E402

STILL_SECONDS = 3
STILL_STEPS = 6  # a timer or two may fall due; a frame loop that steps on is 180


def main(exe, work):
    if shutil.which("xvfb-run") is None:
        print("xvfb-run is not installed: skipped")
        return 77
    data = os.path.join(work, "still_screens")
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, "--size", "270x480", window=True)
    failures = []

    def left_alone(label, settle=1.0):
        """Lets the screen settle, then counts what three untouched seconds draw."""
        g.send("wait %s" % settle)
        before = g.dump()
        started = time.monotonic()
        g.send("wait %s" % STILL_SECONDS)
        after = g.dump()
        drawn = after["framesDrawn"] - before["framesDrawn"]
        print("%-22s %-18s drawn %d, unchanged %d, slept %d in %.1f s" % (
            label, after["screen"], drawn, after["framesUnchanged"] - before["framesUnchanged"],
            after["framesSlept"] - before["framesSlept"], time.monotonic() - started))
        if after["screen"] != before["screen"]:
            failures.append("%s: the screen changed to %s" % (label, after["screen"]))
        if drawn:
            failures.append("%s: %d frames drawn in %d s of nothing happening" % (label, drawn, STILL_SECONDS))
        # Nor stepped: music fading in or out is the mixer's work, not the frames'.
        stepped = after["framesUnchanged"] - before["framesUnchanged"]
        if stepped > STILL_STEPS:
            failures.append("%s: %d frames stepped in %d s of nothing happening" % (label, stepped, STILL_SECONDS))

    try:
        g.wait_button("PlayButton", 30)
        g.send("solve-levels 45")  # a player with packs to show and a daily puzzle
        g.send("frames 2")
        g.tap("PlayButton")
        g.settled("PackSelectScreen")
        left_alone("cluster map")
        pack = next(b["name"] for b in g.dump()["buttons"] if b["name"].startswith("p0"))
        g.tap(pack)
        state = g.wait_for(lambda s: s["screen"] in ("PackOpenScreen", "LevelSelectScreen") and not s["busy"])
        if state["screen"] == "PackOpenScreen":
            g.tap("NextButton")
            g.settled("LevelSelectScreen")
        left_alone("level list")
        g.tap("PlayButton")
        g.board_ready()
        g.send("tap-button MenuButton")
        g.wait_for(lambda s: s["screen"] == "GameMenuPopup" and not s["busy"])
        left_alone("in-game menu")
        g.tap("ExitButton")
        g.settled("LevelSelectScreen")
        g.send("key back")
        g.settled("PackSelectScreen")
        g.send("key back")
        g.settled("TitleScreen")
        g.tap("OptionsButton")
        g.settled("OptionsScreen")
        left_alone("options")
        g.tap("CreditsButton")
        g.wait_for(lambda s: s["options"]["credits"] and not s["busy"])
        left_alone("credits")
        g.send("key back")  # closes the credits and the options with them
        g.settled("TitleScreen")
        g.tap("OptionsButton")
        g.settled("OptionsScreen")
        g.tap("PrivacyPolicyButton")
        g.wait_for(lambda s: s["screen"] == "PrivacyPopup" and not s["busy"])
        left_alone("privacy popup")
        g.tap("CloseButton")
        g.wait_for(lambda s: s["screen"] == "OptionsScreen" and not s["busy"])
        g.tap("ResetButton")
        g.wait_for(lambda s: s["screen"] == "GenericPopup" and not s["busy"])
        left_alone("reset question")
        g.tap("CancelButton")
        g.wait_for(lambda s: s["screen"] == "OptionsScreen" and not s["busy"])
    finally:
        code = g.close()
    if code != 0:
        failures.append("the game exited with %s (log: %s)" % (code, g.log.name))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

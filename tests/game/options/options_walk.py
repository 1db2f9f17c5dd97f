"""The options screen and the quit question through the real executable.
Usage: options_walk.py VANTOR_EXE WORK_DIR STEP
"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from vantor_driver import Game  # noqa: E402

FAST = ("--fixed-dt", "0.05", "--size", "270x480")
# No xdg-open on the path: a link is logged and no browser starts.
NO_BROWSER = ("env", "PATH=/nonexistent")


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def names(state):
    return [b["name"] for b in state["buttons"]]


def press(g, name):
    """A tap, then a moment for the switch to settle before the next one."""
    g.tap(name)
    g.send("wait 0.3")


def open_options(g):
    g.tap("OptionsButton", 15)
    return g.wait_for(lambda s: s["screen"] == "OptionsScreen" and s["options"]["open"] and "CloseButton" in names(s) and not s["busy"])


def log_of(data):
    with open(os.path.join(data, "vantor.log"), encoding="utf-8") as f:
        return f.read()


def toggles(exe, work):
    """Each switch survives a restart; links open through the platform; no cloud folder is explained."""
    data = os.path.join(work, "toggles")
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, *FAST, wrapper=NO_BROWSER)
    state = open_options(g)["options"]
    check(state["version"] == "v1.0.0", "the version is shown: %r" % state["version"])
    check(state["music"] and state["sound"] and state["showScores"] and not state["fullScreen"], "a new player's switches: %s" % state)
    check("computer only" in state["cloud"], "no cloud folder: %r" % state["cloud"])
    for name in ("MusicToggle", "SoundToggle", "ShowScoresToggle"):
        press(g, name)
    g.tap("SignInButton")
    popup = g.wait_for(lambda s: s["screen"] == "GenericPopup")
    g.tap("ContinueButton")
    g.wait_for(lambda s: s["screen"] == "OptionsScreen")
    for link in ("HelpButton", "TwitterButton"):
        press(g, link)
    g.tap("PrivacyPolicyButton")
    g.wait_for(lambda s: s["screen"] == "PrivacyPopup")
    press(g, "PolicyButton")
    g.tap("CloseButton")
    g.wait_for(lambda s: s["screen"] == "OptionsScreen")
    g.tap("FullScreenOnButton")  # last: full screen changes the size of the drawing
    g.wait_button("FullScreenOffButton")
    state = g.dump()["options"]
    check(state["session"] == {"musicMuted": True, "soundMuted": True, "scoresHidden": True}, "the switches reach the session: %s" % state)
    check(state["fullScreen"], "full screen is remembered")
    g.send("key back")  # back closes the options
    g.wait_for(lambda s: s["screen"] == "TitleScreen" and not s["options"]["open"])
    check(g.close() == 0, "the game ends cleanly")
    log = log_of(data)
    for url in ("https://vantor.example/help", "https://twitter.com/vantorgame", "https://vantor.example/privacy"):
        check("ApplicationManager.OpenURL " + url in log, "opening %s is logged" % url)
    check("no browser could open https://vantor.example/help" in log, "a missing browser is logged")
    with open(os.path.join(data, "prefs.json")) as f:
        check(json.load(f).get("IsFullScreen") == 1, "full screen is kept in the settings store")

    g = Game(exe, data, *FAST)
    state = open_options(g)["options"]
    check(not state["music"] and not state["sound"] and not state["showScores"] and state["fullScreen"],
          "every switch survives the restart: %s" % state)
    g.close()


def cloud_folder(exe, work):
    data = os.path.join(work, "cloud")
    cloud = os.path.join(work, "cloud_folder")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(cloud, exist_ok=True)
    g = Game(exe, data, *FAST, "--cloud-dir", cloud)
    state = open_options(g)
    check(cloud in state["options"]["cloud"], "the cloud folder in use is shown: %r" % state["options"]["cloud"])
    check("SignInButton" not in names(state), "with a cloud folder there is nothing to sign in to")
    g.close()


def reset(exe, work):
    """Reset asks twice; cancelling keeps everything; confirming twice brings a new player's title."""
    data = os.path.join(work, "reset")
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, *FAST)
    g.wait_button("PlayButton", 15)
    g.send("solve-levels 45")
    g.send("frames 2")
    open_options(g)
    g.tap("ResetButton")
    g.wait_for(lambda s: s["screen"] == "GenericPopup")
    g.tap("CancelButton")
    kept = g.wait_for(lambda s: s["screen"] == "OptionsScreen")
    check(kept["xp"] == 45, "a cancelled reset keeps the progress")
    g.tap("ResetButton")
    g.wait_for(lambda s: s["screen"] == "GenericPopup")
    g.tap("ConfirmButton")
    g.send("wait 1")
    second = g.wait_for(lambda s: s["screen"] == "GenericPopup")
    check(second["xp"] == 45, "one confirmation is not enough")
    g.tap("ConfirmButton")
    title = g.wait_for(lambda s: s["screen"] == "TitleScreen" and "PlayButton" in names(s), 20)
    check(title["xp"] == 0 and "DailyButton" not in names(title), "a new player's title after the reset: xp %s %s" % (title["xp"], names(title)))
    check(not title["options"]["open"], "the options screen is closed")
    g.close()
    g = Game(exe, data, *FAST)
    check(g.wait_button("PlayButton", 15)["xp"] == 0, "the reset is saved")
    g.close()


def quit_question(exe, work):
    """Back on the title asks first; no keeps the game, yes closes it."""
    data = os.path.join(work, "quit")
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, *FAST)
    g.wait_button("PlayButton", 15)
    g.send("key back")
    g.wait_for(lambda s: s["screen"] == "GenericPopup")
    g.tap("CancelButton")
    g.wait_for(lambda s: s["screen"] == "TitleScreen")
    g.send("key back")
    g.wait_for(lambda s: s["screen"] == "GenericPopup")
    g.tap("ConfirmButton")
    g.send("wait 2")  # the popup closes, then the game ends
    check(g.proc.wait(timeout=30) == 0, "yes closes the game cleanly")


STEPS = {"toggles": toggles, "cloud-folder": cloud_folder, "reset": reset, "quit": quit_question}

if __name__ == "__main__":
    exe, work, step = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    STEPS[step](exe, work)
    print("ok:", step)

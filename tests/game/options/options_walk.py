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


def png_rows(path):
    """The rows of an 8-bit RGB or RGBA PNG (as the game writes them), each as bytes."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height, channels = 8, b"", 0, 0, 4
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            check(depth == 8 and colour in (2, 6), "an 8-bit RGB(A) screenshot")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return rows


def log_of(data):
    with open(os.path.join(data, "vantor.log"), encoding="utf-8") as f:
        return f.read()


def toggles(exe, work):
    """Each switch survives a restart; links open through the platform; no cloud folder is explained."""
    data = os.path.join(work, "toggles")
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, *FAST, wrapper=NO_BROWSER)
    shown = open_options(g)
    state = shown["options"]
    check(state["version"].startswith("v0.") or state["version"].startswith("v1."), "the version is shown: %r" % state["version"])
    # No addresses set: no link button at all, and no line asking to follow one.
    for name in ("TwitterButton", "FacebookButton", "InstagramButton"):
        check(name not in names(shown), "%s shows without an address" % name)
    check(state["music"] and state["sound"] and state["showScores"] and not state["fullScreen"], "a new player's switches: %s" % state)
    check("computer only" in state["cloud"], "no cloud folder: %r" % state["cloud"])
    for name in ("MusicToggle", "SoundToggle", "ShowScoresToggle"):
        press(g, name)
    g.tap("SignInButton")
    popup = g.wait_for(lambda s: s["screen"] == "GenericPopup")
    g.tap("ContinueButton")
    g.wait_for(lambda s: s["screen"] == "OptionsScreen")
    g.tap("PrivacyPolicyButton")
    popup = g.wait_for(lambda s: s["screen"] == "PrivacyPopup" and "CloseButton" in names(s))
    check("PolicyButton" not in names(popup) and "TermsButton" not in names(popup), "no policy or terms without an address")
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
    check("ApplicationManager.OpenURL http" not in log, "nothing was opened without an address")
    with open(os.path.join(data, "prefs.json")) as f:
        prefs = json.load(f)
    check(prefs.get("IsFullScreen") == 1, "full screen is kept in the settings store")
    # Addresses in the settings store bring their buttons, and the buttons open them.
    links = {"TwitterUrl": "https://example.org/vantor-social", "PrivacyPolicyUrl": "https://example.org/vantor-privacy",
             "FaqUrl": "https://example.org/vantor-help"}
    prefs.update(links)
    prefs["IsFullScreen"] = 0
    with open(os.path.join(data, "prefs.json"), "w") as f:
        json.dump(prefs, f)
    g = Game(exe, data, *FAST, wrapper=NO_BROWSER)
    shown = open_options(g)
    check("TwitterButton" in names(shown) and "FacebookButton" not in names(shown), "only the set social link: %s" % names(shown))
    press(g, "TwitterButton")
    g.tap("PrivacyPolicyButton")
    popup = g.wait_for(lambda s: s["screen"] == "PrivacyPopup" and "CloseButton" in names(s))
    check("PolicyButton" in names(popup) and "TermsButton" not in names(popup), "the policy link shows, terms stay hidden")
    press(g, "PolicyButton")
    g.tap("CloseButton")
    g.wait_for(lambda s: s["screen"] == "OptionsScreen" and not s["busy"])
    g.tap("HelpButton")
    g.wait_for(lambda s: s["options"]["help"] and not s["busy"])
    press(g, "LinkButton")
    check(g.close() == 0, "the game ends cleanly")
    log = log_of(data)
    for url in links.values():
        check("ApplicationManager.OpenURL " + url in log, "opening %s is logged" % url)
    check("no browser could open https://example.org/vantor-help" in log, "a missing browser is logged")
    prefs = {"IsFullScreen": 1}
    with open(os.path.join(data, "prefs.json"), "w") as f:
        json.dump(prefs, f)

    g = Game(exe, data, *FAST)
    state = open_options(g)["options"]
    check(not state["music"] and not state["sound"] and not state["showScores"] and state["fullScreen"],
          "every switch survives the restart: %s" % state)
    g.close()


def help_page(exe, work):
    """Help opens a page inside the game, in the player's language: gestures, hearts, the dailies."""
    here = os.path.dirname(os.path.abspath(__file__))
    for code, locale in (("deDE", "de_DE"), ("jaJP", "ja_JP")):
        with open(os.path.join(here, "..", "..", "..", "tools", "content", "texts", code + ".json"), encoding="utf-8") as f:
            texts = json.load(f)
        os.environ["LANGUAGE"] = locale
        data = os.path.join(work, "help-" + code)
        shutil.rmtree(data, ignore_errors=True)
        g = Game(exe, data, *FAST)
        open_options(g)
        g.tap("HelpButton")
        state = g.wait_for(lambda s: s["options"]["help"] and not s["busy"])
        lines = state["options"]["pageLines"]
        for topic in ("play", "hearts", "daily"):
            for part in ("title", "body"):
                key = "help_%s_%s" % (topic, part)
                check(texts[key] in lines, "%s: %s is on the page" % (code, key))
        check("LinkButton" not in names(state), "no online help without an address")
        g.tap("HelpContentBackButton")
        back = g.wait_for(lambda s: not s["options"]["help"] and not s["busy"] and "CreditsButton" in names(s))
        check(back["screen"] == "OptionsScreen", "back from help is the options page")
        g.close()
    os.environ.pop("LANGUAGE", None)


def credits_page(exe, work):
    """The credits list what the game ships with their licences, scrolled inside their view."""
    data = os.path.join(work, "credits")
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, *FAST)
    open_options(g)
    g.tap("CreditsButton")
    state = g.wait_for(lambda s: s["options"]["credits"] and not s["busy"])
    lines = state["options"]["pageLines"]
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "..", "tools", "content", "texts", "credits.json"), encoding="utf-8") as f:
        listed = json.load(f)
    for font in listed["fonts"]:
        check(any(font["name"] in line and font["licence"] in line for line in lines), "%s and its licence are credited" % font["name"])
    check(any("SDL" in line for line in lines), "the libraries are credited: %s" % lines[:5])
    # Scrolled far down, the title stays where it is and the lines stay inside the view.
    g.send("screenshot %s" % os.path.join(work, "credits-top.png"))
    for _ in range(4):
        g.send("drag 135 400 135 120 0.2")
        g.send("wait 0.3")
    g.send("screenshot %s" % os.path.join(work, "credits-scrolled.png"))
    check(g.close() == 0, "the game ends cleanly")
    top, scrolled = png_rows(os.path.join(work, "credits-top.png")), png_rows(os.path.join(work, "credits-scrolled.png"))
    # 270 x 480: the title takes the top 50 rows, the view runs from about 56 to 400.
    check(top[:50] == scrolled[:50], "nothing scrolls over the title")
    check(top[70:380] != scrolled[70:380], "the list moved inside its view")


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
    asked = g.wait_for(lambda s: s["screen"] == "GenericPopup")
    check(asked.get("popup") == "popup_reset_title", "dump names the question by its title: %s" % asked.get("popup"))
    g.tap("CancelButton")
    kept = g.wait_for(lambda s: s["screen"] == "OptionsScreen")
    check(kept["xp"] == 45, "a cancelled reset keeps the progress")
    check("popup" not in kept, "no popup named once it closed: %s" % kept.get("popup"))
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


STEPS = {"help": help_page, "credits": credits_page, "toggles": toggles, "cloud-folder": cloud_folder, "reset": reset, "quit": quit_question}

if __name__ == "__main__":
    exe, work, step = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    STEPS[step](exe, work)
    print("ok:", step)

"""Screenshots of the daily divination, the options screen, its popups and the end of the campaign,
for looking at.

Usage: new_screens_screenshots.py VANTOR_EXE WORK_DIR OUT_DIR WxH [LANG]
LANG (for example de_DE.UTF-8) picks the system language the game reads.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from vantor_driver import Game  # noqa: E402

NOW = ("--now", "2027-03-10T10:00:00Z")


def names(state):
    return [b["name"] for b in state["buttons"]]


def main(exe, work, out, size, lang=None):
    if lang:
        os.environ["LANG"] = os.environ["LC_ALL"] = lang
    os.makedirs(out, exist_ok=True)
    tag = size + ("_" + lang.split(".")[0] if lang else "")
    shot = lambda g, name: g.send("screenshot %s/%s_%s.png" % (out, name, tag))
    data = os.path.join(work, "new_screens_" + tag)
    shutil.rmtree(data, ignore_errors=True)
    game = lambda *extra: Game(exe, data, "--fixed-dt", "0.05", *NOW, *extra, size=size)

    g = game()
    g.wait_button("PlayButton", 15)
    g.send("solve-levels 39")
    g.send("frames 2")
    nxt = g.dump()["progress"]["nextLevel"]
    g.close()
    g = game("--level", nxt)
    g.solve()
    g.tap("NextButton", 30)
    g.settled("DailyPuzzleUnlockedScreen")
    g.send("wait 1")
    shot(g, "daily_unlocked")
    g.tap("ConfirmButton")
    g.tap("DailyButton", 20)
    g.wait_button("NextButton", 20)
    g.send("wait 2.5")
    shot(g, "daily_title")
    g.tap("NextButton")
    g.settled("DailyPuzzleSelect")
    g.send("wait 1")
    shot(g, "daily_select_questions")
    for i in range(3):
        g.tap("ShuffleButton", 20)
        g.wait_for(lambda s: s["daily"]["cards"][i]["packShown"] and not s["daily"]["turning"], 20)
        if i == 0:
            shot(g, "daily_select_one_turned")
    g.send("wait 1")
    shot(g, "daily_select_divination")
    g.tap("NextButton")
    g.send("wait 1.5")
    shot(g, "daily_select_games")
    for kind in ("Future", "Past", "Present"):
        g.tap("Play" + kind, 20)
        g.wait_for(lambda s: s["ready"] or "ContinueButton" in names(s), 30)
        if kind == "Present":
            shot(g, "daily_game_present")
        g.solve()
        g.settled("DailyPuzzleLevelCompleteScreen", 40)
        g.send("wait 3.5")
        if kind == "Future":
            shot(g, "daily_complete")
        g.tap("NextButton")
    g.wait_button("NextButton", 20)
    g.send("wait 1")
    shot(g, "daily_all_complete")
    g.tap("NextButton")
    g.tap("OptionsButton", 20)
    g.wait_for(lambda s: s["screen"] == "OptionsScreen" and not s["busy"])
    shot(g, "options")
    g.tap("SignInButton")
    g.wait_button("ContinueButton")
    shot(g, "options_cloud_popup")
    g.tap("ContinueButton")
    g.tap("CreditsButton")
    g.wait_button("CreditsContentBackButton")
    shot(g, "options_credits")
    g.tap("CreditsContentBackButton")
    g.tap("PrivacyPolicyButton")
    g.wait_button("CloseButton")
    shot(g, "privacy_popup")
    g.tap("CloseButton")
    g.send("wait 0.5")
    g.send("key back")
    g.settled("TitleScreen")
    g.send("key back")
    g.wait_button("ConfirmButton")
    shot(g, "quit_popup")
    g.tap("CancelButton")
    g.send("wait 0.5")
    g.close()

    # The end of the campaign.
    g = game()
    total = g.wait_button("PlayButton", 15)["progress"]["levels"]
    g.send("solve-levels %d" % (total - 1))
    g.send("frames 2")
    last = g.dump()["progress"]["nextLevel"]
    g.close()
    g = Game(exe, data, "--fixed-dt", "0.1", *NOW, "--level", last, size=size)
    g.solve()
    g.tap("NextButton", 30)
    for i in range(3):
        g.wait_for(lambda s: "NextButton" in names(s), 90, step=1)
        if i == 1:
            shot(g, "end_tunnel")
        g.send("tap-button NextButton")
        g.send("wait 1")
    g.send("wait 47")
    shot(g, "end_eye")
    g.wait_for(lambda s: s["screen"] == "AllLevelsCompletePopup" and "YesButton" in names(s), 120, step=1)
    shot(g, "end_popup")
    g.close()


if __name__ == "__main__":
    main(*sys.argv[1:])

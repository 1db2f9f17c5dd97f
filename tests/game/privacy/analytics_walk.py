"""Usage events through the real executable: the consent setting decides whether analytics.jsonl
in the data folder ever gets a line.
Usage: analytics_walk.py VANTOR_EXE WORK_DIR required|not-required
"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from vantor_driver import Game  # noqa: E402


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def lines(data):
    path = os.path.join(data, "analytics.jsonl")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [json.loads(line) for line in f]


def walk(exe, work, region):
    data = os.path.join(work, region)
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    with open(os.path.join(data, "prefs.json"), "w") as f:
        json.dump({"ConsentRegion": region}, f)
    g = Game(exe, data, "--fixed-dt", "0.05", "--size", "270x480")
    g.wait_button("PlayButton", 15)
    seen = {"title": lines(data)}
    g.tap("PlayButton")
    g.settled("PackOpenScreen")
    seen["packOpen"] = lines(data)
    g.tap("NextButton")
    g.wait_for(lambda s: s["screen"] == "GameScreen" and s["ready"], 30)
    seen["game"] = lines(data)
    g.solve()
    g.settled("LevelCompleteScreen")
    seen["complete"] = lines(data)
    g.close()
    return seen


def required(exe, work):
    seen = walk(exe, work, "required")
    check(not os.path.exists(os.path.join(work, "required", "analytics.jsonl")),
          "with consent required nothing is recorded: %s" % seen["complete"])


def not_required(exe, work):
    seen = walk(exe, work, "not-required")
    check(seen["title"] == [{"event": "screenView", "screenName": "TitleScreen", "extraData": ""}],
          "the title visit is one line: %s" % seen["title"])
    added = seen["packOpen"][len(seen["title"]):]
    check(added == [{"event": "screenView", "screenName": "PackOpen", "extraData": "tut_drag"}],
          "the pack-open visit adds one line: %s" % added)
    added = seen["game"][len(seen["packOpen"]):]
    check(added == [{"event": "screenView", "screenName": "GameScreen", "extraData": "tut_drag_1"},
                    {"event": "levelStart", "levelName": "tut_drag_1"}],
          "the game screen's visit and the level start add a line each: %s" % added)
    added = seen["complete"][len(seen["game"]):]
    check(added == [{"event": "levelComplete", "levelName": "tut_drag_1"}], "the completion adds one line: %s" % added)


if __name__ == "__main__":
    exe, work, region = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    {"required": required, "not-required": not_required}[region](exe, work)
    print("ok:", region)

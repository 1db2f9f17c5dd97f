"""Buttons click, the options switches reach the audio manager, and every authored effect has a player.
Usage: sound_walk.py VANTOR_EXE WORK_DIR SOURCE_DIR STEP (STEP: switches or authored)
"""
import array
import math
import os
import re
import shutil
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from vantor_driver import Game  # noqa: E402

RATE = 44100


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def left_channel(path):
    with wave.open(path, "rb") as w:
        check(w.getnchannels() == 2 and w.getframerate() == RATE and w.getsampwidth() == 2, "a 44.1 kHz stereo recording")
        samples = array.array("h", w.readframes(w.getnframes()))
    return samples[0::2]


def peak_db(samples, start, seconds):
    part = samples[start:start + int(seconds * RATE)]
    peak = max((abs(v) for v in part), default=0)
    return 20 * math.log10(peak / 32767) if peak else -200


def read_marks(path):
    marks = {}
    with open(path) as f:
        for line in f:
            label, recorded, _frame = line.split()
            marks[label] = int(recorded)
    return marks


def switches(exe, work):
    """With the music switched off a tap is heard on its own; with all sound off it is not, and the
    audio manager's own switches follow the options screen's."""
    data = os.path.join(work, "switches")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(work, exist_ok=True)
    wav, marks = os.path.join(work, "switches.wav"), os.path.join(work, "switches.marks")
    for path in (wav, marks):
        if os.path.exists(path):
            os.remove(path)
    g = Game(exe, data, "--audio-out", wav, fixed_dt="0.05", size="270x480")
    g.tap("OptionsButton", 20)
    g.wait_for(lambda s: s["screen"] == "OptionsScreen" and s["options"]["open"] and not s["busy"])
    before = g.dump()["audio"]
    check(before["sfxPlayed"]["Click"] == 1, "the options button clicked: %s" % before)
    g.send("tap-button MusicToggle")
    g.send("wait 2")  # the music fades out over 0.3 s, the click's ring a little later
    state = g.dump()
    check(state["audio"]["musicMuted"] and not state["audio"]["soundMuted"], "music off reaches the manager: %s" % state["audio"])
    check(state["options"]["session"]["musicMuted"], "and the session")
    check(state["audio"]["sfxPlayed"]["Click"] == 2, "the music switch clicked (sound is on)")
    g.send("audio-mark %s heard" % marks)
    g.send("tap-button ShowScoresToggle")
    g.send("wait 0.5")
    g.send("tap-button ShowScoresToggle")
    g.send("wait 0.5")
    g.send("tap-button SoundToggle")
    g.send("wait 1")
    state = g.dump()
    check(state["audio"]["soundMuted"], "sound off reaches the manager: %s" % state["audio"])
    check(state["audio"]["sfxPlayed"]["Click"] == 4, "the sound switch itself is silent once off: %s" % state["audio"])
    g.send("audio-mark %s muted" % marks)
    g.send("tap-button CloseButton")
    g.send("wait 1")
    state = g.dump()
    check(state["audio"]["sfxPlayed"]["Click"] == 4, "a muted click does not play: %s" % state["audio"])
    check(g.close() == 0, "the game ends cleanly")

    samples, m = left_channel(wav), read_marks(marks)
    quiet = peak_db(samples, m["heard"] - RATE // 2, 0.4)
    check(quiet < -70, "the music is off before the taps: peak %.1f dB" % quiet)
    click = peak_db(samples, m["heard"], 0.4)
    check(click > -40, "a tap is heard with the music off: peak %.1f dB" % click)
    silent = peak_db(samples, m["muted"], 1.0)
    check(silent == -200, "with all sound off a tap is silent: peak %.1f dB" % silent)


def authored(exe, work, source):
    """Every effect the audio manager is given has code that plays it (a literal id outside the list)."""
    data = os.path.join(work, "authored")
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, fixed_dt="0.05", size="270x480")
    effects = list(g.wait_for(lambda s: s.get("audio", {}).get("sfxPlayed"))["audio"]["sfxPlayed"])
    check(g.close() == 0, "the game ends cleanly")
    check(len(effects) >= 10, "the authored effects are listed: %s" % effects)
    literals = set()
    for folder in ("game", "lib"):
        for root, _dirs, files in os.walk(os.path.join(source, folder)):
            for name in files:
                if not name.endswith(".cpp") and not name.endswith(".h"):
                    continue
                if name == "audio_manager.cpp":  # the authored list itself
                    continue
                with open(os.path.join(root, name), encoding="utf-8") as f:
                    code = re.sub(r"//[^\n]*", "", f.read())
                literals.update(re.findall(r'"(\w+)"', code))
    unplayed = [e for e in effects if e not in literals]
    check(not unplayed, "authored effects nothing plays: %s" % unplayed)


if __name__ == "__main__":
    exe, work, source, step = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    if step == "switches":
        switches(exe, work)
    elif step == "authored":
        authored(exe, work, source)
    else:
        raise SystemExit("unknown step " + step)
    print("ok")

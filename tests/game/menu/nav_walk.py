"""The ways between screens that used to trap a player, walked through the real executable.

Each step starts from a save made with `solve-levels`, so it reaches its moment in seconds.
Usage: nav_walk.py VANTOR_EXE WORK_DIR STEP
"""
import math
import os
import shutil
import struct
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from vantor_driver import Game  # noqa: E402

FAST = ("--fixed-dt", "0.05", "--size", "270x480")
DAY1 = ("--now", "2027-03-10T10:00:00Z")
# Tutorial levels, then the first cluster's packs p001..p008 (p008 its boss).
C1_PACK_LEVELS = [5, 4, 4, 5, 4, 4, 5, 3]


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def names(state):
    return [b["name"] for b in state["buttons"]]


def save_with(exe, data, solved, *extra):
    """A data folder whose player has solved the first `solved` campaign levels."""
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data, *FAST, *extra)
    g.wait_button("PlayButton", 20)
    g.send("solve-levels %d" % solved)
    g.send("frames 2")
    state = g.dump()
    check(state["progress"]["solved"] == solved, "the save has %d levels solved" % solved)
    g.close()
    return state


def tutorial_levels(exe, work):
    state = save_with(exe, os.path.join(work, "count"), 0)
    check(state["progress"]["nextLevel"] == "tut_drag_1", "a new player starts at the first tutorial")
    g = Game(exe, os.path.join(work, "count"), *FAST)
    g.wait_button("PlayButton", 20)
    for n in range(1, 40):
        g.send("solve-levels %d" % n)
        g.send("frames 1")
        if g.dump()["progress"]["nextLevel"].startswith("p001"):
            g.close()
            return n
    raise AssertionError("no first campaign level after the tutorials")


def pack_map_positions(g):
    return {b["name"]: (b["x"], b["y"]) for b in g.dump()["buttons"]}


def map_takes_input(g, pack=None, timeout=15):
    """The map settles and its packs (or this one) answer."""
    def packs(s):
        return [n for n in names(s) if n.startswith("p0") or n.startswith("tut")]
    return g.wait_for(lambda s: s["screen"] == "PackSelectScreen" and not s["busy"] and
                      (pack in names(s) if pack else packs(s)), timeout)


# --- the two freezes


def unlocked_picture_then_later(exe, work):
    """On "A NEW CLUSTER" a tap on the cluster's picture, then LATER: the map must still take input."""
    data = os.path.join(work, "unlocked_picture")
    start = save_with(exe, data, 28)
    g = Game(exe, data, *FAST, "--level", start["progress"]["nextLevel"])
    g.solve()
    g.settled("LevelCompleteScreen")
    g.tap("NextButton")
    shown = g.settled("ClusterUnlockedScreen")
    # The picture fills the middle of the screen, between the title and the two buttons.
    g.send("tap 135 240")
    for b in shown["buttons"]:
        if b["name"] == "c2":
            g.send("tap %d %d" % (b["x"], b["y"]))
    g.send("wait 1")
    check(g.dump()["openedClusters"] == ["tutorial", "c1"], "a tap on the picture opens nothing")
    g.tap("IgnoreButton")
    state = g.wait_for(lambda s: s["screen"] in ("LevelSelectScreen", "PackSelectScreen") and not s["busy"], 30)
    if state["screen"] == "LevelSelectScreen":
        g.send("key back")
    map_takes_input(g, "p001")
    # And the cluster still opens with its cut-scene.
    for _ in range(4):
        if "c2" in names(g.dump()):
            break
        g.send("drag 135 120 135 330 0.5")
        g.send("wait 2")
    g.tap("c2")
    g.wait_button("NextButton", 30)
    check(g.dump()["openedClusters"] == ["tutorial", "c1", "c2"], "the cut-scene opens the cluster")
    check(g.close() == 0, "the game ended badly")


def open_c2_from_map(exe, data, *extra):
    """A player who has reached the second cluster without opening it, on the map in view of it."""
    save_with(exe, data, 29)
    g = Game(exe, data, *FAST, *extra)
    g.tap("PlayButton", 20)
    g.settled("PackSelectScreen")
    for _ in range(4):
        if "c2" in names(g.dump()):
            break
        g.send("drag 135 120 135 330 0.5")
        g.send("wait 2")
    g.wait_button("c2")
    return g


def back_while_scrolling(exe, work):
    """Back (the key and the header's button) while the map scrolls to an opening cluster."""
    g = open_c2_from_map(exe, os.path.join(work, "back_scrolling"))
    back = next(b for b in g.dump()["buttons"] if b["name"] == "BackButton")
    g.send("tap-button c2")
    g.send("frames 3")
    g.send("key back")
    g.send("frames 3")
    g.send("tap %d %d" % (back["x"], back["y"]))
    g.send("frames 3")
    check(g.dump()["screen"] == "PackSelectScreen", "back waits while the cluster opens")
    # The cut-scene plays to its end; the map then takes input, and goes on doing so after a visit
    # to the title.
    g.wait_button("NextButton", 30)
    check(g.dump()["openedClusters"] == ["tutorial", "c1", "c2"], "the cut-scene opened c2")
    g.tap("NextButton")
    map_takes_input(g, "p009")
    g.send("key back")
    g.settled("TitleScreen")
    g.tap("PlayButton")
    map_takes_input(g)
    check(g.close() == 0, "the game ended badly")


def cutscene_holds_input(exe, work):
    """During the cut-scene the dump offers only its next button, and a tap anywhere else does nothing."""
    g = open_c2_from_map(exe, os.path.join(work, "cutscene_input"))
    back = next(b for b in g.dump()["buttons"] if b["name"] == "BackButton")
    g.tap("c2")
    # While the bars slide in nothing is offered; once the next button shows, it alone.
    state = g.wait_for(lambda s: s["screen"] == "PackSelectScreen" and s["busy"], 10)
    check(names(state) == [], "nothing to tap while the cut-scene starts: %s" % names(state))
    state = g.wait_button("NextButton", 30)
    check(names(state) == ["NextButton"], "the cut-scene offers only its next button: %s" % names(state))
    nxt = next(b for b in state["buttons"] if b["name"] == "NextButton")
    taps = [(back["x"], back["y"])] + [(x, y) for x in range(20, 270, 50) for y in range(60, 480, 60)
                                       if abs(x - nxt["x"]) > nxt["w"] / 2 + 5 or abs(y - nxt["y"]) > nxt["h"] / 2 + 5]
    for x, y in taps:
        g.send("tap %d %d" % (x, y))
        g.send("frames 2")
    g.send("wait 1")
    state = g.dump()
    check(state["screen"] == "PackSelectScreen" and names(state) == ["NextButton"],
          "after %d taps the cut-scene still waits for its next button: %s %s" % (len(taps), state["screen"], names(state)))
    # The back key is the next button here; after the cut-scene hides the map offers its packs and
    # the header's back again.
    g.send("key back")
    state = map_takes_input(g, "p009")
    check("NextButton" not in names(state) and "BackButton" in names(state),
          "back ended the cut-scene: %s" % names(state))
    g.tap("p009")
    g.wait_for(lambda s: s["screen"] == "PackOpenScreen", 10)
    check(g.close() == 0, "the game ended badly")


# --- music back on the map


def read_marks(path):
    with open(path) as f:
        return {label: int(frames) for label, frames, _ in (line.split() for line in f if line.strip())}


def loudness(wav_path, start, seconds):
    """Root mean square of the recording over [start, start + seconds) in sample frames, 0..1."""
    with wave.open(wav_path) as w:
        rate, channels = w.getframerate(), w.getnchannels()
        check(w.getsampwidth() == 2, "16-bit recording")
        w.setpos(min(start, w.getnframes()))
        raw = w.readframes(int(seconds * rate))
    samples = struct.unpack("<%dh" % (len(raw) // 2), raw)
    if not samples:
        return 0.0
    return math.sqrt(sum(s * s for s in samples) / len(samples)) / 32768.0


def music_back(g, wav, marks, label):
    """The map has settled: the music is heard within 2 s and goes on playing, and it is the track
    the map asks for (the one heard before its animations)."""
    g.send("audio-mark %s %s" % (marks, label))
    g.send("wait 14")
    g.send("audio-mark %s %s_end" % (marks, label))
    g.send("frames 2")
    music = g.dump()["music"]
    check(music["wants"]["kind"] == "last" and music["clip"] == music["wants"]["clip"],
          "%s: the map plays %s, asking for %s" % (label, music["clip"], music["wants"]))
    g.close()
    at = read_marks(marks)[label]
    rate = 44100
    levels = [loudness(wav, at + int((2 + k) * rate), 1.0) for k in range(12)]
    check(min(levels) > 0.002, "%s: the music is not back on the map (levels from 2 s on: %s)" %
          (label, ["%.4f" % v for v in levels]))


def fresh_recording(work, name):
    """The recording and its marks file for a run named `name`, with any earlier ones removed."""
    wav, marks = os.path.join(work, name + ".wav"), os.path.join(work, name + ".marks")
    for path in (wav, marks):
        if os.path.exists(path):
            os.remove(path)
    return wav, marks


def solve_to_map(exe, work, name, solved, expect):
    data = os.path.join(work, name)
    start = save_with(exe, data, solved)
    wav, marks = fresh_recording(work, name)
    g = Game(exe, data, *FAST, "--level", start["progress"]["nextLevel"], "--audio-out", wav)
    g.solve()
    g.settled("LevelCompleteScreen")
    g.tap("NextButton")
    state = g.wait_for(lambda s: s["screen"] == "PackSelectScreen" and not s["busy"], 60)
    check(expect(state), "%s: the map after the solve: %s" % (name, names(state)))
    return g, state, wav, marks


def music_after_map_animations(exe, work):
    t = tutorial_levels(exe, work)
    normal = sum(C1_PACK_LEVELS[:-1])
    # A pack completed inside an unfinished cluster.
    g, _, wav, marks = solve_to_map(exe, work, "pack_complete", t + C1_PACK_LEVELS[0] - 1,
                                    lambda s: "p001" in s["completedPacks"])
    music_back(g, wav, marks, "pack")
    # The last normal pack: the boss is revealed and stays on screen while its cluster is unfinished.
    g, state, wav, marks = solve_to_map(exe, work, "boss_reveal", t + normal - 1,
                                        lambda s: "p007" in s["completedPacks"])
    check("p008" in names(state), "the revealed boss stays in view: %s" % names(state))
    g.send("wait 3")
    check("p008" in names(g.dump()), "the map does not scroll away from the boss")
    music_back(g, wav, marks, "boss")
    # The boss's last level completes the cluster.
    g, _, wav, marks = solve_to_map(exe, work, "cluster_complete", t + normal + C1_PACK_LEVELS[-1] - 1,
                                    lambda s: "p008" in s["completedPacks"])
    music_back(g, wav, marks, "cluster")
    # The cluster's cut-scene, from a tap on the map.
    wav, marks = fresh_recording(work, "cutscene")
    g = open_c2_from_map(exe, os.path.join(work, "cutscene_music"), "--audio-out", wav)
    g.tap("c2")
    g.tap("NextButton", 30)
    map_takes_input(g, "p009")
    music_back(g, wav, marks, "cutscene")
    # A player who stays on the cut-scene once its next button shows hears the music again too.
    wav, marks = fresh_recording(work, "cutscene_next")
    g = open_c2_from_map(exe, os.path.join(work, "cutscene_next"), "--audio-out", wav)
    g.tap("c2")
    g.wait_button("NextButton", 30)
    music_back(g, wav, marks, "cutscene_next")


def hears(g, expect, where):
    """Settled here for a while, the game plays `expect` and the screens ask for it."""
    g.send("wait 6")
    music = g.dump()["music"]
    check(music["clip"] == expect and music["wants"]["clip"] == expect and music["volume"] > 0.05,
          "%s: playing %s at %.3f, asked for %s, expected %s" % (where, music["clip"], music["volume"],
                                                                 music["wants"], expect))


def screen_tracks(exe, work):
    """Each menu plays its own track: the title its own, the map what was playing before it, a
    pack's list its cluster's (Music0 for the first cluster), the daily menus track 3."""
    data = os.path.join(work, "tracks")
    save_with(exe, data, 40, *DAY1)
    g = Game(exe, data, *FAST, *DAY1)
    g.wait_button("PlayButton", 20)
    hears(g, "Title", "title")
    g.tap("PlayButton")
    state = map_takes_input(g)
    hears(g, "Title", "map from the title")
    pack = next(n for n in names(state) if n in ("p%03d" % i for i in range(1, 9)))
    g.tap(pack)
    g.settled("LevelSelectScreen")
    hears(g, "Music0", "first cluster's list")
    g.send("key back")
    map_takes_input(g)
    hears(g, "Music0", "map from the list")
    g.send("key back")
    g.wait_button("DailyButton", 20)
    hears(g, "Title", "title again")
    g.tap("DailyButton")
    g.wait_for(lambda s: s["screen"] == "DailyPuzzleTitle", 10)
    g.send("wait 1")
    check(g.dump()["music"]["wants"]["kind"] == "hush", "the daily ceremony opens in a hush")
    g.tap("NextButton", 20)
    g.settled("DailyPuzzleSelect")
    hears(g, "Music3", "daily cards")
    check(g.close() == 0, "the game ended badly")


# --- the daily pager


def daily_pager_locked(exe, work):
    """Sideways swipes on the card page are refused until the three cards are turned."""
    data = os.path.join(work, "daily_pager")
    save_with(exe, data, 40, *DAY1)
    g = Game(exe, data, *FAST, *DAY1)
    g.tap("DailyButton", 20)
    g.wait_for(lambda s: s["screen"] == "DailyPuzzleTitle", 10)
    g.tap("NextButton", 20)
    state = g.settled("DailyPuzzleSelect")
    check(state["daily"]["page"] == 0 and not state["daily"]["revealed"], "the cards wait on page 0")
    for i in range(3):
        for x1, x2 in ((230, 40), (40, 230), (200, 100)):
            g.send("drag %d 240 %d 250 0.15" % (x1, x2))
            g.send("wait 1")
            state = g.dump()
            check(state["daily"]["page"] == 0, "a swipe before the cards are turned moved the pager: %s" % state["daily"])
        g.tap("ShuffleButton")
        # A swipe while the card turns is refused as well.
        g.send("frames 4")
        g.send("drag 230 240 40 250 0.1")
        state = g.wait_for(lambda s: s["daily"]["cards"][i]["packShown"] and not s["daily"]["turning"], 20)
        if i < 2:
            check(state["daily"]["page"] == 0, "a swipe during a turn moved the pager: %s" % state["daily"]["page"])
    check(state["daily"]["revealed"] and state["daily"]["page"] == 1, "the third card moves to page 1")
    # Turned, the pages follow the finger again.
    g.send("wait 1")
    g.send("drag 230 240 40 250 0.15")
    g.send("wait 1.5")
    check(g.dump()["daily"]["page"] == 2, "a swipe pages on once the cards are turned")
    check(g.close() == 0, "the game ended badly")


def daily_zoomed_then_left(exe, work):
    """A daily puzzle zoomed into with two fingers, then given up through the in-game menu: the
    board goes while the screen still shows, and nothing may touch it after."""
    data = os.path.join(work, "daily_zoomed")
    save_with(exe, data, 40, *DAY1)
    g = Game(exe, data, *FAST, *DAY1)
    g.tap("DailyButton", 20)
    g.tap("NextButton", 30)
    g.settled("DailyPuzzleSelect")
    for _ in range(3):
        g.tap("ShuffleButton", 20)
        g.wait_for(lambda s: not s["daily"]["turning"], 20)
    g.tap("NextButton", 20)  # on to the page of play buttons
    g.tap("PlayFuture", 20)
    g.board_ready(30)
    g.send("pinch 135 240 2.50 0.5")
    g.send("frames 5")
    g.tap("MenuButton", 10)
    g.tap("AbandonButton", 10)
    g.tap("ConfirmButton", 10)
    g.settled("DailyPuzzleSelect", 30)
    check(g.close() == 0, "the game ended badly")


def daily_turn_busy(exe, work):
    """The daily ceremony's opening and a card's turn hold the input: the dump says busy, Escape
    and the header's Back wait; once the card has turned the screen takes taps again."""
    data = os.path.join(work, "daily_busy")
    save_with(exe, data, 40, *DAY1)
    g = Game(exe, data, *FAST, *DAY1)
    g.tap("DailyButton", 20)
    opening = g.wait_for(lambda s: s["screen"] == "DailyPuzzleTitle", 10)
    check(opening["busy"] and "NextButton" not in names(opening), "the ceremony's opening is busy: %s" % names(opening))
    g.tap("NextButton", 20)
    g.settled("DailyPuzzleSelect")
    g.tap("ShuffleButton", 20)
    g.send("frames 4")
    state = g.dump()
    check(state["daily"]["turning"] and state["busy"], "a turning card is busy: %s" % state["daily"])
    back = next(b for b in state["buttons"] if b["name"] == "BackButton")
    g.send("key escape")
    g.send("wait 1")
    g.send("tap %d %d" % (back["x"], back["y"]))
    g.send("wait 1")
    state = g.dump()
    check(state["screen"] == "DailyPuzzleSelect" and state["daily"]["turning"],
          "Back during the turn left it: %s turning %s" % (state["screen"], state["daily"].get("turning")))
    state = g.wait_for(lambda s: not s["busy"], 20)
    check(state["daily"]["cards"][0]["packShown"] and state["daily"]["cards"][1]["waiting"], "the first card turned")
    g.send("tap-button ShuffleButton")
    g.send("frames 4")
    check(g.dump()["daily"]["turning"], "after the turn the next card takes a tap")
    g.wait_for(lambda s: not s["busy"], 20)
    g.send("key escape")
    check(g.wait_for(lambda s: s["screen"] == "TitleScreen", 10)["screen"] == "TitleScreen", "Back leaves once settled")
    check(g.close() == 0, "the game ended badly")


STEPS = {"unlocked-picture-later": unlocked_picture_then_later, "back-while-scrolling": back_while_scrolling,
         "cutscene-holds-input": cutscene_holds_input, "music-after-map-animations": music_after_map_animations,
         "screen-tracks": screen_tracks, "daily-zoomed-then-left": daily_zoomed_then_left,
         "daily-pager-locked": daily_pager_locked, "daily-turn-busy": daily_turn_busy}

if __name__ == "__main__":
    exe, work, step = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    STEPS[step](exe, work)
    print("ok:", step)

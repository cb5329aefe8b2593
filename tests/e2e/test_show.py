"""The full-screen show, "/s", under Wine in Xvfb: what it draws, a game played to its end
and the next one dealt, and the two ways the user ends it."""
import subprocess
import time
from collections import deque
from pathlib import Path

import pytest

import harness

BACKGROUND = harness.WIN64 / "assets" / "generated" / "Haikei.bmp"
SLOT_X = [480, 515, 550, 585]
SLOT_Y = [23, 143, 263]


class Trace:
    """The show's event lines (KUMOYOMI_TRACE): "<ms> <event> <details>"."""

    def __init__(self, path):
        self.path = Path(path)

    def lines(self):
        if not self.path.exists():
            return []
        return [l.split(" ", 2) for l in self.path.read_text(encoding="utf-8", errors="replace").splitlines()
                if l.count(" ") >= 1]

    def events(self, name):
        return [(int(f[0]), f[2] if len(f) > 2 else "") for f in self.lines() if f[1] == name]

    def frames(self):
        return len(self.events("frame"))


# A seed whose first game is short (about 40 s in `kumoyomi simulate --seed 19`), so that a
# slow machine still finishes it well inside the waits below.
SEED = "19"


def first_deal(simulated):
    """The details of the first deal line of `kumoyomi simulate`."""
    return next(l.split(" ", 2)[2] for l in simulated.splitlines() if l.split(" ", 2)[1:2] == ["deal"])


def start_show(programs, saver, tmp_path, env=None):
    trace = Trace(tmp_path / "trace.txt")
    show = programs(saver, "/s", env={"KUMOYOMI_TRACE": harness.windows_path(trace.path), "KUMOYOMI_SEED": SEED,
                                      **(env or {})})
    # The first frames are slow while llvmpipe compiles; wait until the show is running.
    assert harness.wait_for(lambda: trace.frames() >= 20 or not show.running(), 60, 0.2), "no frames"
    assert show.running(), "the show ended by itself"
    return show, trace


def diff_mask(shot, background):
    """Pixels where the screen is not the background picture."""
    s, b = shot.load(), background.load()
    w, h = shot.size
    return [[max(abs(p - q) for p, q in zip(s[x, y], b[x, y])) > 40 for x in range(w)] for y in range(h)]


def blobs(mask):
    """Connected regions of the mask: (area, x0, y0, x1, y1) each."""
    h, w = len(mask), len(mask[0])
    seen = [[False] * w for _ in range(h)]
    found = []
    for y in range(h):
        for x in range(w):
            if not mask[y][x] or seen[y][x]:
                continue
            seen[y][x] = True
            queue = deque([(x, y)])
            area, x0, y0, x1, y1 = 0, x, y, x, y
            while queue:
                cx, cy = queue.popleft()
                area += 1
                x0, y0, x1, y1 = min(x0, cx), min(y0, cy), max(x1, cx), max(y1, cy)
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if 0 <= nx < w and 0 <= ny < h and mask[ny][nx] and not seen[ny][nx]:
                        seen[ny][nx] = True
                        queue.append((nx, ny))
            found.append((area, x0, y0, x1, y1))
    return found


def is_ball(blob):
    area, x0, y0, x1, y1 = blob
    return 26 <= x1 - x0 + 1 <= 31 and 26 <= y1 - y0 + 1 <= 31 and area >= 400


def is_shark(blob):
    area, x0, y0, x1, y1 = blob
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    r = ((cx - 240) ** 2 + (cy - 240) ** 2) ** 0.5
    return area >= 600 and max(x1 - x0, y1 - y0) >= 40 and 140 <= r <= 220


def look(shots, name, background):
    shot = harness.screenshot(shots / f"{name}.png")
    return shot, blobs(diff_mask(shot, background))


@pytest.fixture(scope="module")
def background():
    from PIL import Image

    if not BACKGROUND.exists():
        pytest.skip(f"{BACKGROUND} missing (built with the dist target)")
    return Image.open(BACKGROUND).convert("RGB")


def test_show_plays_a_game_and_deals_the_next_five_seconds_later(programs, saver, tmp_path, shots, background):
    show, trace = start_show(programs, saver, tmp_path)
    assert len(trace.events("deal")) == 1
    # The seed reproduces the deal of the headless show.
    user_idioms = harness.SETTINGS_DIR / "追加問題.txt"
    simulated = subprocess.run([str(harness.ROOT / "build" / "native" / "kumoyomi"), "simulate", "--seed", SEED,
                                "--frames", "1", "--standin",
                                *(["--idioms", str(user_idioms)] if user_idioms.exists() else [])],
                               capture_output=True, text=True, check=True)
    first = first_deal(simulated.stdout)
    assert trace.events("deal")[0][1] == first
    assert [d for _, d in trace.events("face")] == ["ＭＳ Ｐゴシック"]

    # The scene: the background shows through wherever nothing is drawn (pixel for pixel),
    # twelve balls, the shark on its circle. Balls can touch or pass under the shark, so
    # look a few times.
    best = 0
    for i in range(6):
        shot, found = look(shots, f"scene{i}", background)
        mask_area = sum(b[0] for b in found)
        assert mask_area < 0.35 * 640 * 480, "the background picture is not on the screen"
        balls = [b for b in found if is_ball(b)]
        assert len(balls) <= 12
        best = max(best, len(balls))
        assert any(is_shark(b) for b in found), f"no shark in {shots}/scene{i}.png"
        if best == 12:
            break
        time.sleep(0.7)
    assert best == 12, f"at most {best} balls seen"

    # The first idiom completed: its four balls sit in their slots, its reading panel (green)
    # is at the left of the answer column above them, its meaning (purple) below them.
    complete = harness.wait_for(lambda: trace.events("complete"), 150, 0.5)
    assert complete, "no idiom completed"
    row = int(complete[0][1].split("=")[1])
    # The reading and meaning are drawn from the frame after the one the last ball landed in.
    landed = trace.frames()
    assert harness.wait_for(lambda: trace.frames() >= landed + 2, 10, 0.05)
    shot, found = look(shots, "first_complete", background)
    if trace.events("deal")[1:]:
        pytest.fail("the next game began before the screenshot")
    px = shot.load()
    for x in SLOT_X:
        ball = [b for b in found if is_ball(b) and abs(b[1] - x) <= 2 and abs(b[2] - SLOT_Y[row]) <= 2]
        assert ball, f"no ball in slot ({x}, {SLOT_Y[row]})"
    reading = [px[x, y] for x in range(481, 500) for y in range(120 * row + 4, 120 * row + 8)]
    greenish = [p for p in reading if p[1] > p[0] + 40 and p[1] > p[2] + 40]
    assert len(greenish) > len(reading) // 2, f"no green reading panel in row {row}"
    purple = [(x, y) for x in range(400, 637) for y in range(60 + 120 * row, 80 + 120 * row)
              if px[x, y][0] > 80 and px[x, y][2] > 80 and px[x, y][1] < 60]
    assert len(purple) > 15, f"no purple meaning below row {row}"
    assert all(x > 400 for x, _ in purple)

    # The game ends and the next one is dealt 5 s after the last idiom.
    over = harness.wait_for(lambda: trace.events("gameover"), 150, 0.5)
    assert over, "the game did not end"
    deals = harness.wait_for(lambda: trace.events("deal")[1:], 15, 0.5)
    assert deals, "no new game after the game ended"
    waited = deals[0][0] - over[0][0]
    assert 5000 <= waited < 6000, waited
    assert len(trace.events("complete")) == 3
    assert show.running()


def pcm_wave(rate, channels, bits, data_size, header_only=False):
    """A PCM RIFF WAVE file's bytes, or its header alone (for a file whose data is a hole)."""
    import struct

    align = channels * bits // 8
    head = (b"RIFF" + struct.pack("<I", 36 + data_size) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * align, align, bits) +
            b"data" + struct.pack("<I", data_size))
    return head if header_only else head + bytes((i * 37) & 0xFF for i in range(data_size))


def sound_device_home(tmp_path):
    """A home folder whose ALSA settings give Wine a sound device that writes what it plays
    to tmp_path/sound.raw."""
    home = tmp_path / "home"
    home.mkdir()
    (home / ".asoundrc").write_text(
        'pcm.!default {\n type file\n slave.pcm "null"\n file "%s"\n format "raw"\n}\n' % (tmp_path / "sound.raw"))
    return home


def test_a_catch_is_heard(programs, saver, tmp_path):
    out = tmp_path / "sound.raw"
    show, trace = start_show(programs, saver, tmp_path, env={"HOME": str(sound_device_home(tmp_path))})
    assert harness.wait_for(lambda: trace.events("catch"), 60, 0.3), "nothing caught"
    heard = harness.wait_for(lambda: out.exists() and out.read_bytes().strip(b"\0"), 5, 0.5)
    assert heard, "the hit sound did not reach the sound device"
    harness.xdotool("key", "a")
    assert show.wait(15) == 0


# Each run damages both sounds in ways that crashed Wine's DirectSound at the first catch or
# ended the show at start-up with code 4, before any frame.
@pytest.mark.parametrize("hit, seikai", [
    ("rate of 2^24", "three bytes"),
    ("300 MB of data", "one byte"),
])
def test_a_damaged_sound_is_silent_and_the_show_runs_on(programs, saver, tmp_path, hit, seikai):
    damaged = {
        "rate of 2^24": pcm_wave(0x01000000, 1, 16, 2000),
        "three bytes": pcm_wave(22050, 1, 8, 3),
        "one byte": pcm_wave(22050, 1, 8, 1),
    }
    data = saver.parent / "KumoyomiSaverData"
    for name, kind in (("hit.wav", hit), ("seikai.wav", seikai)):
        if kind == "300 MB of data":
            size = 300 * 1024 * 1024
            with open(data / name, "wb") as f:
                f.write(pcm_wave(22050, 1, 16, size, header_only=True))
                f.truncate(44 + size)
        else:
            (data / name).write_bytes(damaged[kind])
    show, trace = start_show(programs, saver, tmp_path, env={"HOME": str(sound_device_home(tmp_path))})
    assert harness.wait_for(lambda: trace.events("complete") or not show.running(), 90, 0.3), "no idiom completed"
    assert show.running(), "the show ended"
    frames = trace.frames()
    assert harness.wait_for(lambda: trace.frames() > frames + 20, 10, 0.2)
    text = (saver.parent / "DGCarad_DebugLog.txt").read_bytes().decode("cp932")
    lines = text.splitlines()
    assert len(lines) == 2, text
    assert "hit.wav を再生できません" in lines[0] and "seikai.wav を再生できません" in lines[1], text
    harness.xdotool("key", "a")
    assert show.wait(15) == 0


def test_a_key_ends_the_show(programs, saver, tmp_path):
    show, trace = start_show(programs, saver, tmp_path)
    harness.xdotool("key", "a")
    assert show.wait(15) == 0
    # Nothing is drawn once the key has closed the show: at most the frame it came in.
    [(closed, cause)] = trace.events("close")
    assert cause == "key"
    late = [t for t, _ in trace.events("frame") if t > closed]
    assert len(late) <= 1, f"{len(late)} frames drawn after the show closed"


def test_a_mouse_move_of_eleven_pixels_ends_the_show(programs, saver, tmp_path):
    # The window opens under the pointer, parked at the centre of the screen, and the system
    # reports a move there, which the show takes as its start. Then moves up to 10 pixels
    # away on both axes, then one 11 pixels away.
    harness.xdotool("mousemove", 320, 240)
    show, trace = start_show(programs, saver, tmp_path)
    for x, y in [(330, 240), (320, 250), (310, 230)]:
        harness.xdotool("mousemove", x, y)
        time.sleep(0.7)
    frames = trace.frames()
    assert harness.wait_for(lambda: trace.frames() > frames + 10, 10, 0.2)
    assert show.running(), "a move of 10 pixels ended the show"
    harness.xdotool("mousemove", 309, 240)  # 11 pixels left of the start
    assert show.wait(15) == 0


@pytest.mark.parametrize("damage", ["missing", "truncated"])
def test_a_broken_archive_ends_the_show_with_a_log_line(programs, saver, damage):
    archive = saver.parent / "KumoyomiSaverData" / "data.qda"
    if damage == "missing":
        archive.unlink()
    else:
        archive.write_bytes(archive.read_bytes()[:300])
    log = saver.parent / "DGCarad_DebugLog.txt"
    show = programs(saver, "/s")
    code = show.wait(60)
    assert code not in (None, 0)
    raw = log.read_bytes()
    assert raw.endswith(b"\r\n") and b"\n" not in raw.replace(b"\r\n", b"")
    text = raw.decode("cp932")
    assert "Haikei.bmp" in text, text
    assert len(text.splitlines()) == 1


native_tool = harness.native_tool


@pytest.fixture(autouse=True)
def no_settings():
    """These runs go by the defaults of a machine without settei.ini (no clock, no music,
    no password); a settings file left by other tests is put back afterwards."""
    with harness.without_settings() as ini:
        yield ini


@pytest.fixture
def password_settings(no_settings):
    """settei.ini with the exit password "kumo7" in force."""
    import subprocess

    ini = no_settings
    ini.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run([str(native_tool()), "password", "set", str(ini), "kumo7"], check=True, capture_output=True)
    raw = ini.read_bytes()
    assert b"[PassWord]\r\n" in raw
    ini.write_bytes(raw.replace(b"[PassWord]\r\n", b"[PassWord]\r\nUse=1\r\n"))
    return ini


def test_with_a_password_only_the_password_ends_the_show(programs, saver, tmp_path, password_settings):
    # The pointer parked at the centre: the window's first move event is taken there.
    harness.xdotool("mousemove", 320, 240)
    show, trace = start_show(programs, saver, tmp_path)
    harness.xdotool("key", "Escape")
    harness.xdotool("key", "Return")
    harness.xdotool("key", "alt+F4")
    harness.xdotool("mousemove", 331, 240)  # 11 pixels
    harness.xdotool("mousemove", 600, 400)
    harness.xdotool("type", "xkumo7")  # a wrong character, then the password: no match
    frames = trace.frames()
    assert harness.wait_for(lambda: trace.frames() > frames + 20, 15, 0.2)
    assert show.running(), "the show ended without its password"
    assert not trace.events("close")
    harness.xdotool("key", "Delete")
    harness.xdotool("type", "kumo")
    time.sleep(1)
    assert show.running()
    harness.xdotool("type", "7")
    assert show.wait(15) == 0
    assert [d for _, d in trace.events("close")] == ["password"]


def hint_pixels(shot, background):
    """Pixels of the strip above the pool, where the password hint goes, that differ from the
    background picture."""
    s, b = shot.load(), background.load()
    return sum(1 for x in range(0, 480) for y in range(3, 26)
               if max(abs(p - q) for p, q in zip(s[x, y], b[x, y])) > 40)


def test_with_a_password_a_key_that_does_not_end_the_show_shows_the_hint(programs, saver, tmp_path, shots,
                                                                        background, password_settings):
    # No clock: its marks would lie under the hint.
    password_settings.write_bytes(password_settings.read_bytes() + b"[Clock]\r\nVisible=0\r\n")
    show, trace = start_show(programs, saver, tmp_path)
    assert hint_pixels(harness.screenshot(shots / "password-no-hint.png"), background) < 20
    harness.xdotool("key", "Return")
    shown = harness.wait_for(lambda: trace.events("hint"), 10, 0.1)
    assert [d for _, d in shown] == ["password"]
    time.sleep(1)
    shot = harness.screenshot(shots / "password-hint.png")
    assert hint_pixels(shot, background) > 500, "no hint above the pool"
    # Pink text on its light panel, as the Ctrl hint.
    px = shot.load()
    pink = [(x, y) for x in range(0, 480) for y in range(3, 26)
            if px[x, y][0] > 150 and px[x, y][2] > 60 and px[x, y][1] < 80]
    assert len(pink) > 100, "the hint's text is not in the Ctrl hint's colour"
    # Gone about five seconds later; the show goes on until the password.
    time.sleep(5.5)
    assert hint_pixels(harness.screenshot(shots / "password-hint-gone.png"), background) < 20
    assert show.running()
    assert len(trace.events("hint")) == 1
    harness.xdotool("key", "Delete")
    harness.xdotool("type", "kumo7")
    assert show.wait(15) == 0
    assert [d for _, d in trace.events("close")] == ["password"]


def test_the_password_typed_full_width_ends_the_show_and_caps_lock_is_named(programs, saver, tmp_path, shots,
                                                                             background, password_settings):
    """An input method in full-width mode gives ｋｕｍｏ７ for kumo7: the show takes it as the
    password. (Wine drops X keys whose keysym is a Unicode one, so xdotool cannot type them: the
    characters are posted as the input method would commit them.) With Caps Lock on, the hint
    gets a second line saying so."""
    password_settings.write_bytes(password_settings.read_bytes() + b"[Clock]\r\nVisible=0\r\n")
    show, trace = start_show(programs, saver, tmp_path)
    try:
        harness.xdotool("key", "Caps_Lock")
        harness.xdotool("key", "Return")
        named = harness.wait_for(lambda: [d for _, d in trace.events("hint")][:2] == ["password", "capslock"], 10, 0.1)
        assert named, trace.events("hint")
        time.sleep(0.5)
        shot = harness.screenshot(shots / "password-hint-caps-lock.png")
        # Pink text on the light panel, right under the first line (which ends above y 20).
        px = shot.load()
        pink = [(x, y) for x in range(0, 480) for y in range(20, 40)
                if px[x, y][0] > 150 and px[x, y][2] > 60 and px[x, y][1] < 80]
        assert len(pink) > 50, "no Caps Lock line under the hint"
    finally:
        harness.xdotool("key", "Caps_Lock")  # the display's lock outlives the test otherwise
    click = harness.WIN64 / "e2e_click.exe"
    harness.xdotool("key", "Delete")  # Return was typed: start the typing over
    assert harness.run(click, "chars", "TKumoyomiSaverForm", "ｋｕｍｏ")[0] == 0
    time.sleep(1)
    assert show.running(), "ended before the password was complete"
    assert harness.run(click, "chars", "TKumoyomiSaverForm", "７")[0] == 0
    assert show.wait(15) == 0
    assert [d for _, d in trace.events("close")] == ["password"]


@pytest.fixture
def user_idiom_file():
    """追加問題.txt with two idioms of the user's; the file there before is put back."""
    path = harness.SETTINGS_DIR / "追加問題.txt"
    saved = path.read_bytes() if path.exists() else None
    path.parent.mkdir(parents=True, exist_ok=True)
    lines = [f"説明{i}" for i in range(15)] + ["花鳥風月", "自然の美しい風景", "かちょうふうげつ",
                                                "温故知新", "昔を学んで新しきを知る", "おんこちしん"]
    path.write_bytes("\r\n".join(lines).encode("cp932"))
    yield path
    path.unlink()
    if saved is not None:
        path.write_bytes(saved)


def test_the_first_deal_holds_a_user_idiom(programs, saver, tmp_path, shots, no_settings, user_idiom_file):
    # Meanings from the start, so that the screenshot shows the user's idiom at once.
    no_settings.parent.mkdir(parents=True, exist_ok=True)
    no_settings.write_bytes("[Imi]\r\nHyoji=1\r\n[Clock]\r\nVisible=0\r\n".encode("cp932"))
    show, trace = start_show(programs, saver, tmp_path)
    deal = trace.events("deal")[0][1]
    first = deal.split(" ")[0]
    assert first in ("0=170:花鳥風月", "0=171:温故知新"), deal
    simulated = subprocess.run([str(harness.native_tool()), "simulate", "--seed", SEED, "--frames", "1",
                                "--standin", "--idioms", str(user_idiom_file)],
                               capture_output=True, text=True, check=True)
    assert first_deal(simulated.stdout) == deal
    time.sleep(1)
    px = harness.screenshot(shots / "user-idiom-first-deal.png").load()
    # Its meaning, in blue, below the first row.
    blue = [(x, y) for x in range(440, 637) for y in range(60, 80) if px[x, y][2] > 150 and max(px[x, y][:2]) < 90]
    assert len(blue) > 15, "no meaning below the first row"
    harness.xdotool("key", "a")
    assert show.wait(15) == 0


def test_the_password_hint_hides_the_dial_under_it(programs, saver, tmp_path, shots, password_settings):
    """With the clock on, the hint lies over the dial's top marks: its panel hides them; the
    text leads with the step (Delete first), which the trace names."""
    password_settings.write_bytes(password_settings.read_bytes() + b"[Clock]\r\nVisible=1\r\n")
    show, trace = start_show(programs, saver, tmp_path)
    before = harness.screenshot(shots / "dial-before-hint.png").load()
    harness.xdotool("key", "Return")
    assert harness.wait_for(lambda: trace.events("hint"), 10, 0.1)
    time.sleep(1)
    shot = harness.screenshot(shots / "password-hint-over-dial.png")
    px = shot.load()
    # The panel: where the strip above the pool changed once the hint came.
    changed = [(x, y) for x in range(0, 480) for y in range(3, 30)
               if max(abs(p - q) for p, q in zip(px[x, y], before[x, y])) > 40]
    assert len(changed) > 500, "no hint above the pool"
    x0, x1 = min(x for x, _ in changed), max(x for x, _ in changed)
    y0, y1 = min(y for _, y in changed), max(y for _, y in changed)
    # Inside it only the white panel and its pink text ($FFD9196C) blended by the glyphs'
    # coverage: nothing of the deck or the dial mixed in.
    def on_panel(r, g, b):
        t = (255 - g) / 230
        return abs(r - (255 - 38 * t)) <= 12 and abs(b - (255 - 147 * t)) <= 12

    foreign = [(x, y) for x in range(x0 + 1, x1) for y in range(y0 + 1, y1) if not on_panel(*px[x, y][:3])]
    assert not foreign, f"something shows through the hint's panel at {foreign[:5]} ({shots})"
    harness.xdotool("key", "Delete")
    harness.xdotool("type", "kumo7")
    assert show.wait(15) == 0


ADDED = "花鳥風月\r\n自然の美しい風景\r\nかちょうふうげつ\r\n".encode("utf-8")


@pytest.mark.parametrize("added", [False, True], ids=["shipped-examples-alone", "one-idiom-added"])
def test_the_shipped_examples_do_not_take_the_first_deal(programs, saver, tmp_path, shots, no_settings, added):
    """追加問題.txt as the installer puts it: its two examples are not the user's, so the first
    game is drawn from the whole catalogue as any other; one idiom the user adds after them is
    idiom 0 of the first game."""
    path = harness.SETTINGS_DIR / "追加問題.txt"
    saved = path.read_bytes() if path.exists() else None
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes((harness.DIST / "KumoyomiSaverData" / "追加問題.txt").read_bytes() + (ADDED if added else b""))
    try:
        no_settings.write_bytes("[Imi]\r\nHyoji=1\r\n[Clock]\r\nVisible=0\r\n".encode("cp932"))
        show, trace = start_show(programs, saver, tmp_path)
        deal = trace.events("deal")[0][1]
        simulated = subprocess.run([str(harness.native_tool()), "simulate", "--seed", SEED, "--frames", "1",
                                    "--standin", "--idioms", str(path)], capture_output=True, text=True, check=True)
        assert first_deal(simulated.stdout) == deal
        numbers = [int(item.split("=")[1].split(":")[0]) for item in deal.split(" ") if "=" in item and ":" in item]
        if added:
            assert deal.split(" ")[0] == "0=172:花鳥風月", deal
        else:
            # This seed's plain draw takes no example (170 and 171); before, one always led.
            assert len(numbers) >= 3 and all(n < 170 for n in numbers[:3]), deal
        time.sleep(1)
        harness.screenshot(shots / "first-deal.png")
        harness.xdotool("key", "a")
        assert show.wait(15) == 0
    finally:
        path.unlink()
        if saved is not None:
            path.write_bytes(saved)


def test_a_settings_file_held_by_another_program_is_gone_by_as_a_missing_one(programs, saver, tmp_path,
                                                                           password_settings):
    """The password cannot be read while another program holds settei.ini without sharing: the
    show waits for it, then runs as without a file (a key ends it) and logs one line."""
    marker = tmp_path / "held"
    holder = programs(harness.WIN64 / "e2e_dialog.exe", "hold", harness.windows_path(password_settings), "120000",
                      harness.windows_path(marker))
    assert harness.wait_for(marker.exists, 30, 0.1), "the helper did not get hold of the file"
    harness.xdotool("mousemove", 320, 240)
    show, trace = start_show(programs, saver, tmp_path)
    harness.xdotool("key", "a")
    assert show.wait(15) == 0
    holder.kill()
    raw = (saver.parent / "DGCarad_DebugLog.txt").read_bytes()
    text = raw.decode("cp932")
    assert len(text.splitlines()) == 1, text
    assert "settei.ini を読めません" in text, text


def clock_settings(ini, text):
    ini.parent.mkdir(parents=True, exist_ok=True)
    ini.write_bytes(text.encode("cp932"))


def point(angle, radius):
    """The point at angle (degrees, 0 up, clockwise) and radius about (240, 240)."""
    import math

    a = math.radians(angle)
    return 240 + round(math.sin(a) * radius), 240 - round(math.cos(a) * radius)


def marks_shown(shot, background):
    """How many of the 60 dial marks at radius 230 differ from the background picture."""
    s, b = shot.load(), background.load()
    shown = 0
    for i in range(60):
        x, y = point(6 * i, 230)
        if max(abs(p - q) for p, q in zip(s[x, y], b[x, y])) > 40:
            shown += 1
    return shown


def hand_share(shot, angle, r0, r1, is_hand):
    """The share of points along a hand (radius r0..r1) that have the hand's colour, each
    point allowed one pixel of slack."""
    px = shot.load()
    hits = total = 0
    for r in range(r0, r1, 4):
        x, y = point(angle, r)
        total += 1
        if any(is_hand(px[x + dx, y + dy]) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            hits += 1
    return hits / total


def yellow(p):
    return p[0] > 200 and p[1] > 200 and p[2] < 80


def black(p):
    return max(p) < 50


def apart(a, b, degrees=12):
    """Whether two hand angles are at least degrees apart."""
    return min((a - b) % 360, (b - a) % 360) >= degrees


def angles(hms):
    h, m, s = (int(v) for v in hms.split(":"))
    h = h - 12 if h > 12 else h
    return h * 30 + m * 0.5, m * 6 + s * 0.1, s * 6


def test_the_clock_of_the_settings_shows_its_marks_and_the_traced_time(programs, saver, tmp_path, shots,
                                                                       background, no_settings):
    clock_settings(no_settings, "[Clock]\r\nVisible=1\r\nSecondVisible=1\r\n")
    show, trace = start_show(programs, saver, tmp_path)
    assert [d for _, d in trace.events("clock")] == ["on"]
    assert harness.wait_for(lambda: len(trace.events("hands")) >= 2, 20, 0.2), "the hands were not redrawn"
    # A shot where the second hand lies over neither other hand (it covers them for a second
    # or two each minute): look until one comes, for a little longer than that.
    end = time.time() + 12
    attempt = 0
    while True:
        shot = harness.screenshot(shots / f"clock{attempt}.png")
        drawn = [d for _, d in trace.events("hands")][-3:]
        assert marks_shown(shot, background) >= 56, f"dial marks missing in {shots}/clock{attempt}.png"
        # The second hand of one of the last traced times; the hour and minute hands of it.
        matches = [t for t in drawn if hand_share(shot, angles(t)[2], 60, 185, yellow) >= 0.6]
        clear = [t for t in matches if all(apart(angles(t)[2], a) for a in angles(t)[:2])]
        if clear:
            hour, minute, _ = angles(clear[-1])
            assert hand_share(shot, hour, 30, 135, black) >= 0.6, f"hour hand of {clear[-1]}"
            assert hand_share(shot, minute, 30, 185, black) >= 0.6, f"minute hand of {clear[-1]}"
            break
        if time.time() > end:
            pytest.fail(f"no second hand clear of the others at the traced times {drawn} in {shots}")
        attempt += 1
        time.sleep(0.3)
    assert show.running()


def test_ctrl_shows_the_clock_and_a_second_ctrl_ends_the_show(programs, saver, tmp_path, shots, background):
    show, trace = start_show(programs, saver, tmp_path)
    shot = harness.screenshot(shots / "before.png")
    assert marks_shown(shot, background) < 30, "a clock before Ctrl"
    harness.xdotool("key", "Control_L")
    assert harness.wait_for(lambda: trace.events("clock") and trace.events("hands"), 10, 0.2), "Ctrl showed no clock"
    assert show.running(), "Ctrl ended the show"
    time.sleep(0.5)
    shot = harness.screenshot(shots / "clock.png")
    assert marks_shown(shot, background) >= 56
    hour, minute, _ = angles(trace.events("hands")[-1][1])
    assert hand_share(shot, hour, 30, 135, black) >= 0.6
    harness.xdotool("key", "Control_L")
    assert show.wait(15) == 0
    assert [d for _, d in trace.events("close")] == ["key"]

"""The show on displays of every size: "/s" covers the primary monitor at the desktop's own
resolution with a borderless window that scales the 640x480 frames into its centred 4:3 area,
with black bars. With [Gamen] Kirikae ticked it switches the display to 640x480 where the
display offers that mode (Xvfb without RandR offers only its own size, as remote sessions,
virtual machines and many laptop panels do) and takes the window path elsewhere, with a line
that says why. Input, password and frames are the show's own."""
import time

import pytest

import harness
from test_show import BACKGROUND, no_settings, password_settings, start_show  # noqa: F401 (fixtures)

SHOW = "TKumoyomiSaverForm"
LOG = harness.SETTINGS_DIR / "DGCarad_DebugLog.txt"

# Screen, the picture's rectangle in it (x, y, w, h; None: the display is switched to
# 640x480), whether the program's folder can be written (when it cannot, the log line goes to
# the settings folder) and whether the switch to 640x480 is ticked.
SCREENS = [
    ((640, 480), None, True, True),
    ((640, 480), (0, 0, 640, 480), True, False),
    ((1280, 1024), (0, 32, 1280, 960), True, True),
    ((1920, 1080), (240, 0, 1440, 1080), False, True),
    ((1024, 768), (0, 0, 1024, 768), True, False),
]


@pytest.fixture(scope="module", params=SCREENS,
                ids=lambda s: "%dx%d" % s[0] + ("-switch" if s[3] else ""))
def screen(request):
    (w, h), picture, writable, switch = request.param
    with harness.own_display("-extension", "RANDR", "-screen", "0", f"{w}x{h}x24"):
        yield (w, h), picture, writable, switch


@pytest.fixture(autouse=True)
def display_setting(screen, no_settings):
    """settei.ini with the switch ticked (and the clock off, as without a file), or none."""
    if screen[3]:
        no_settings.parent.mkdir(parents=True, exist_ok=True)
        no_settings.write_bytes(b"[Clock]\r\nVisible=0\r\n[Gamen]\r\nKirikae=1\r\n")
    return no_settings


def background_scaled(size):
    from PIL import Image

    if not BACKGROUND.exists():
        pytest.skip(f"{BACKGROUND} missing (built with the dist target)")
    return Image.open(BACKGROUND).convert("RGB").resize(size, Image.BILINEAR)


def picture_line(trace):
    return [d for _, d in trace.events("display")]


def show_window():
    return harness.wait_for(lambda: harness.find_window(SHOW), 10)


def test_the_show_fills_the_screen_and_a_key_ends_it(screen, programs, saver, tmp_path, shots):
    (w, h), picture, writable, switch = screen
    px, py, pw, ph = picture or (0, 0, 640, 480)
    log_beside = saver.parent / "DGCarad_DebugLog.txt"
    LOG.unlink(missing_ok=True)
    if not writable:
        log_beside.mkdir()  # as good as a folder the user cannot write
        # The settings folder, as the installer makes it (earlier tests may not have).
        LOG.parent.mkdir(parents=True, exist_ok=True)
    harness.xdotool("mousemove", w // 2, h // 2)
    try:
        show, trace = start_show(programs, saver, tmp_path)
        window = show_window()
        assert (window.x, window.y, window.w, window.h) == (0, 0, w, h)
        if picture is None:
            # The switch where the display offers the mode: nothing logged.
            assert picture_line(trace) == ["full-screen 640x480"]
            assert not log_beside.exists() and not LOG.exists()
        elif not switch:
            # The desktop as it is: the window path, and nothing went wrong.
            assert picture_line(trace) == [f"window {w}x{h} picture {pw}x{ph} at {px},{py}"]
            assert not log_beside.exists() and not LOG.exists()
        else:
            assert picture_line(trace) == [f"window {w}x{h} picture {pw}x{ph} at {px},{py}"]
            # The switch asked for and not possible: the line that says why, beside the
            # program or in the settings folder.
            log = log_beside if writable else LOG
            text = log.read_bytes().decode("cp932")
            assert text.count("\r\n") == 1, text
            assert text.endswith(f"Show in a window, not full screen (the display offers no 640x480 A8R8G8B8 "
                                 f"mode): window {w}x{h} picture {pw}x{ph} at {px},{py}\r\n"), text
            if writable:
                assert not LOG.exists()

        # The scene, scaled: the background picture shows through where nothing is drawn;
        # the bars are black.
        shot = harness.screenshot(shots / "scene.png")
        bars = [(0, 0, w, py), (0, py + ph, w, h), (0, 0, px, h), (px + pw, 0, w, h)]
        for box in bars:
            if box[2] > box[0] and box[3] > box[1]:
                colours = shot.crop(box).getcolors(1 << 16)
                assert colours and max(max(c) for _, c in colours) < 8, f"bar {box} is not black: {shots}"
        picture = shot.crop((px, py, px + pw, py + ph)).resize((640, 480))
        background = background_scaled((640, 480))
        s, b = picture.load(), background.load()
        differ = sum(1 for y in range(0, 480, 4) for x in range(0, 640, 4)
                     if max(abs(p - q) for p, q in zip(s[x, y], b[x, y])) > 40)
        assert differ < 0.35 * 160 * 120, f"the background picture is not on the screen: {shots}"

        # Frames keep coming, paced at one per 25 ms at most (how close they come to 25 ms
        # on a loaded machine is for scripts/bench to measure).
        frames = trace.frames()
        assert harness.wait_for(lambda: trace.frames() >= frames + 40, 20, 0.2), "the show stopped drawing"
        times = [t for t, _ in trace.events("frame")][-40:]
        assert min(b - a for a, b in zip(times, times[1:])) >= 25

        # Moves of up to 10 screen pixels do nothing; a key ends the show.
        for x, y in [(w // 2 + 10, h // 2), (w // 2, h // 2 - 10), (w // 2 - 10, h // 2 + 10)]:
            harness.xdotool("mousemove", x, y)
            time.sleep(0.5)
        assert show.running(), "a move of 10 pixels ended the show"
        harness.xdotool("key", "a")
        assert show.wait(15) == 0
        assert [d for _, d in trace.events("close")] == ["key"]
        assert harness.find_window(SHOW, visible=False) is None
    finally:
        if not writable:
            log_beside.rmdir()
        LOG.unlink(missing_ok=True)


def test_eleven_screen_pixels_end_the_show(screen, programs, saver, tmp_path):
    (w, h), _, _, _ = screen
    harness.xdotool("mousemove", w // 2, h // 2)
    show, trace = start_show(programs, saver, tmp_path)
    harness.xdotool("mousemove", w // 2, h // 2 + 10)
    time.sleep(0.7)
    assert show.running()
    harness.xdotool("mousemove", w // 2, h // 2 + 11)  # screen pixels, not scaled ones
    assert show.wait(15) == 0
    assert [d for _, d in trace.events("close")] == ["mouse"]


def test_only_the_password_ends_the_show(screen, programs, saver, tmp_path,
                                                                     password_settings):
    (w, h), _, _, _ = screen
    harness.xdotool("mousemove", w // 2, h // 2)
    show, trace = start_show(programs, saver, tmp_path)
    harness.xdotool("key", "Escape")
    harness.xdotool("key", "alt+F4")
    harness.xdotool("mousemove", w - 5, h - 5)
    frames = trace.frames()
    assert harness.wait_for(lambda: trace.frames() > frames + 20, 15, 0.2)
    assert show.running(), "the show ended without its password"
    harness.xdotool("key", "Delete")
    harness.xdotool("type", "kumo7")
    assert show.wait(15) == 0
    assert [d for _, d in trace.events("close")] == ["password"]

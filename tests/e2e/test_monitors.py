"""Every monitor covered: on a display with two monitors the show takes the primary one and a
black window covers the other, without taking activation from the show; a key still ends
the show, and the cover goes with it. So too when the primary one has no 640x480 mode and
the show plays in a window over it."""
import time

import pytest

import harness
from test_show import no_settings, password_settings, start_show  # noqa: F401 (fixtures)

SHOW = "TKumoyomiSaverForm"
COVER = "TKumoyomiSaverCover"
WS_EX_TOPMOST, WS_EX_NOACTIVATE = 0x8, 0x8000000


@pytest.fixture
def two_monitors():
    """Wine on a second Xvfb with two screens joined by Xinerama (Wine sees two monitors only
    without RANDR). The session's wineserver belongs to the first display, so it is stopped
    for the test and started again afterwards."""
    with harness.own_display("+xinerama", "-extension", "RANDR", "-screen", "0", "640x480x24",
                             "-screen", "1", "800x600x24"):
        yield


def monitors():
    _, out = harness.run(harness.WIN64 / "e2e_windows.exe", "monitors")
    return [tuple(int(v) for v in line.split("\t")) for line in out.splitlines() if line.count("\t") == 4]


def styles():
    _, out = harness.run(harness.WIN64 / "e2e_windows.exe", "foreground", SHOW)
    lines = [line.split("\t") for line in out.splitlines()]
    foreground = next(int(f[1]) for f in lines if f[0] == "foreground")
    return foreground, {int(f[0]): int(f[1], 16) for f in lines if f[0] != "foreground"}


def test_the_other_monitor_is_black_and_a_key_still_ends_the_show(two_monitors, programs, saver, tmp_path, shots):
    assert len(monitors()) == 2, "Wine does not see two monitors on this display"
    show, trace = start_show(programs, saver, tmp_path)
    time.sleep(1)
    # After the show took the primary monitor.
    others = [(x, y, w, h) for x, y, w, h, primary in monitors() if not primary]
    assert len(others) == 1
    ours = [w for w in harness.windows() if w.cls in (SHOW, COVER)]
    covers = [w for w in ours if w.cls == COVER]
    assert sorted((w.x, w.y, w.w, w.h) for w in covers) == sorted(others)
    assert all(w.visible for w in covers)
    [window] = [w for w in ours if w.cls == SHOW]
    foreground, _ = styles()
    assert foreground == window.hwnd, "the show lost the foreground"
    _, out = harness.run(harness.WIN64 / "e2e_windows.exe", "foreground", COVER)
    cover_styles = [int(line.split("\t")[1], 16) for line in out.splitlines() if not line.startswith("foreground")]
    assert cover_styles and all(s & WS_EX_TOPMOST and s & WS_EX_NOACTIVATE for s in cover_styles)

    # The show still draws above its cover (both at the origin under Xvfb).
    shot = harness.screenshot(shots / "two-monitors.png")
    frames = trace.frames()
    assert harness.wait_for(lambda: trace.frames() > frames + 20, 20, 0.2), "the show stopped drawing"
    colours = shot.crop((0, 0, 640, 480)).getcolors(1 << 20)
    assert colours and len(colours) > 100, "the show is hidden"

    harness.xdotool("key", "space")
    assert show.wait(20) is not None, "the show did not end on a key"
    assert not [w for w in harness.windows() if w.cls in (SHOW, COVER)]


def test_a_mouse_move_over_the_other_monitor_ends_the_show(two_monitors, programs, saver, tmp_path):
    assert len(monitors()) == 2, "Wine does not see two monitors on this display"
    show, trace = start_show(programs, saver, tmp_path)
    assert harness.wait_for(lambda: [w for w in harness.windows() if w.cls == COVER], 10), "no cover window"
    time.sleep(1)
    frames = trace.frames()
    assert harness.wait_for(lambda: trace.frames() > frames + 10, 20, 0.2), "the show stopped drawing"
    assert show.running()
    # Over the cover only, outside the show's 640x480 (both monitors start at the origin):
    # more than 10 pixels from wherever the show saw the pointer first, which is inside it.
    harness.xdotool("mousemove", 700, 550)
    assert show.wait(20) == 0, "a move over the other monitor did not end the show"


def test_with_a_password_moves_over_the_other_monitor_do_not_end_the_show(two_monitors, programs, saver, tmp_path,
                                                                          password_settings):
    assert len(monitors()) == 2, "Wine does not see two monitors on this display"
    show, trace = start_show(programs, saver, tmp_path)
    assert harness.wait_for(lambda: [w for w in harness.windows() if w.cls == COVER], 10), "no cover window"
    for x, y in [(700, 550), (790, 590), (650, 20)]:  # over the cover only
        harness.xdotool("mousemove", x, y)
        time.sleep(0.5)
    harness.xdotool("key", "Escape")
    frames = trace.frames()
    assert harness.wait_for(lambda: trace.frames() > frames + 20, 15, 0.2), "the show stopped drawing"
    assert show.running(), "the show ended without its password"
    harness.xdotool("key", "Delete")  # Escape was typed too: start the typing over
    harness.xdotool("type", "kumo7")
    assert show.wait(15) == 0, "the password did not end the show"
    assert not [w for w in harness.windows() if w.cls in (SHOW, COVER)]


@pytest.fixture
def two_monitors_large_primary():
    """A primary monitor without 640x480 and a larger second one (Xvfb puts both at the
    origin, so the second shows beyond the primary on the right and below)."""
    with harness.own_display("+xinerama", "-extension", "RANDR", "-screen", "0", "1280x1024x24",
                             "-screen", "1", "1600x1200x24"):
        yield


def test_two_monitors_the_primary_without_640x480(two_monitors_large_primary, programs, saver, tmp_path, shots):
    assert len(monitors()) == 2, "Wine does not see two monitors on this display"
    show, trace = start_show(programs, saver, tmp_path)
    assert [d for _, d in trace.events("display")] == ["window 1280x1024 picture 1280x960 at 0,32"]
    time.sleep(1)
    window = harness.find_window(SHOW)
    assert (window.x, window.y, window.w, window.h) == (0, 0, 1280, 1024)
    covers = [w for w in harness.windows() if w.cls == COVER]
    assert [(c.x, c.y, c.w, c.h) for c in covers] == [(0, 0, 1600, 1200)]
    shot = harness.screenshot(shots / "two-monitors.png")
    # The second monitor's part beyond the primary is black; the show is on the primary.
    for box in [(1280, 0, 1600, 1200), (0, 1024, 1600, 1200)]:
        colours = shot.crop(box).getcolors(1 << 16)
        assert colours and max(max(c) for _, c in colours) < 8, f"{box} is not covered: {shots}"
    assert len(shot.crop((0, 32, 1280, 992)).getcolors(1 << 20)) > 100, "the show is hidden"
    harness.xdotool("key", "space")
    assert show.wait(20) == 0
    assert not [w for w in harness.windows() if w.cls in (SHOW, COVER)]

"""The show at the desktop's own size (Xvfb without RandR, so the window path): the frame is
drawn at the size of the centred 4:3 picture, not drawn at 640x480 and stretched, so its texts
are as sharp at 1920x1080 and 3840x2160 as at 640x480; and at any system DPI the texts cover
the same boxes."""
import subprocess

import pytest

import harness
from test_show import start_show

SHOW = "TKumoyomiSaverForm"
# The right part of the Ctrl hint's line in the layout (x0, y0, x1, y1): its text only, clear
# of the panel's edges.
HINT = (420, 451, 634, 465)
HINT_TEXT = (0xD9, 0x19, 0x6C)
# Tile joints of the background beside the pool (layout pixels).
TILES = (2, 30, 60, 130)
SCREENS = {
    (640, 480): (0, 0, 640, 480),
    (1920, 1080): (240, 0, 1440, 1080),
    (3840, 2160): (480, 0, 2880, 2160),
}
# Sharpness of the hint measured at 640x480, for the larger screens to be held against.
MEASURED = {}


def sharpness(image):
    """How sharp the edges in image are: for each row and each column whose range is at least
    half the region's contrast, the largest step between neighbouring pixels over that range,
    averaged (1: every edge a single step; an edge smeared over n pixels gives about 1/n)."""
    grey = image.convert("L")
    w, h = grey.size
    px = grey.load()
    lines = [[px[x, y] for x in range(w)] for y in range(h)] + [[px[x, y] for y in range(h)] for x in range(w)]
    values = [v for line in lines[:h] for v in line]
    contrast = max(values) - min(values)
    ratios = []
    for line in lines:
        spread = max(line) - min(line)
        if spread * 2 < contrast or spread == 0:
            continue
        ratios.append(max(abs(a - b) for a, b in zip(line, line[1:])) / spread)
    assert ratios, "no edges in the region"
    return sum(ratios) / len(ratios)


def layout_box(picture, box):
    """A box of the 640x480 layout in screen pixels of the picture (x, y, w, h)."""
    px, py, pw, _ = picture
    s = pw / 640
    return tuple(round(v * s) + o for v, o in zip(box, (px, py, px, py)))


def shoot(programs, saver, tmp_path, path, env=None):
    tmp_path.mkdir(parents=True, exist_ok=True)
    show, trace = start_show(programs, saver, tmp_path, env)
    try:
        assert harness.wait_for(lambda: harness.find_window(SHOW), 10)
        return harness.screenshot(path), trace
    finally:
        harness.xdotool("key", "a")
        show.wait(30)


def measure(programs, saver, tmp_path, shots, size):
    """The sharpness of the hint's text and of the tile joints, and the run's trace."""
    picture = SCREENS[size]
    shot, trace = shoot(programs, saver, tmp_path, shots / ("%dx%d.png" % size))
    region = shot.crop(layout_box(picture, HINT))
    region.save(shots / ("hint-%dx%d.png" % size))
    return (sharpness(region), sharpness(shot.crop(layout_box(picture, TILES)))), trace


@pytest.mark.parametrize("size", list(SCREENS), ids=lambda s: "%dx%d" % s)
def test_texts_are_as_sharp_at_every_size(size, programs, saver, tmp_path, shots):
    w, h = size
    with harness.own_display("-extension", "RANDR", "-screen", "0", f"{w}x{h}x24"):
        measured, trace = measure(programs, saver, tmp_path, shots, size)
        px, py, pw, ph = SCREENS[size]
        scale = [d for _, d in trace.events("scale")]
        if size == (640, 480):
            assert scale == ["1 picture 640x480"]
        else:
            assert scale == [f"{pw / 640:g} picture {pw}x{ph}"]
    if size == (640, 480):
        MEASURED[size] = measured
    if (640, 480) not in MEASURED:
        with harness.own_display("-extension", "RANDR", "-screen", "0", "640x480x24"):
            MEASURED[(640, 480)], _ = measure(programs, saver, tmp_path / "ref", shots, (640, 480))
    reference = MEASURED[(640, 480)]
    (shots / "sharpness.txt").write_text("".join(
        f"{what} {w}x{h} {m:.3f} 640x480 {r:.3f} ratio {m / r:.3f}\n"
        for what, m, r in zip(("text", "tiles"), measured, reference)))
    # Stretching the 640x480 frame gave 0.46 of it at 1920x1080 and 0.23 at 3840x2160.
    assert measured[0] >= 0.85 * reference[0], f"text {measured} against {reference} at 640x480: {shots}"
    # The pictures are drawn from their larger sources (data_large.qda ships with the saver);
    # the 640x480 ones scaled up gave 0.47 and 0.25 of the 640x480 figure. At 640x480 every
    # grout edge lies on a pixel boundary; at 2.25 or 4.5 most fall inside a pixel, which the
    # measure counts as two smaller steps however sharp the drawing: hence 0.8 here.
    assert measured[1] >= 0.8 * reference[1], f"tiles {measured} against {reference} at 640x480: {shots}"


def hint_box(shot, picture):
    """The bounding box of the hint's text colour about the hint's line (screen pixels)."""
    x0, y0, x1, y1 = layout_box(picture, (300, 440, 640, 475))
    img = shot.crop((x0, y0, x1, y1))
    pixels = img.load()
    found = [(x, y) for y in range(img.size[1]) for x in range(img.size[0])
             if sum(abs(a - b) for a, b in zip(pixels[x, y], HINT_TEXT)) < 90]
    assert found, "no hint text"
    xs, ys = [x for x, _ in found], [y for _, y in found]
    return min(xs) + x0, min(ys) + y0, max(xs) + x0, max(ys) + y0, len(found)


def set_dpi(pixels):
    subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                    "/d", str(pixels), "/f"], env=harness.wine_env(), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, check=True, timeout=120)
    harness.stop_wine()
    subprocess.run(["wineserver", "-w"], env=harness.wine_env(), check=False, timeout=120)
    harness.ensure_wineserver()


def test_the_texts_cover_the_same_boxes_at_every_dpi(programs, saver, tmp_path, shots):
    picture = SCREENS[(1920, 1080)]
    boxes = {}
    with harness.own_display("-extension", "RANDR", "-screen", "0", "1920x1080x24"):
        try:
            for dpi in (96, 120, 144, 192):
                set_dpi(dpi)
                shot, _ = shoot(programs, saver, tmp_path / str(dpi), shots / f"dpi{dpi}.png")
                boxes[dpi] = hint_box(shot, picture)
        finally:
            set_dpi(96)
    (shots / "boxes.txt").write_text("".join(f"{d} {b}\n" for d, b in boxes.items()))
    x0, y0, x1, y1, n = boxes[96]
    for dpi, (a0, b0, a1, b1, m) in boxes.items():
        assert (a0, b0, a1, b1) == (x0, y0, x1, y1), f"at {dpi} DPI the hint covers {boxes[dpi]}, not {boxes[96]}"
        assert abs(m - n) <= n * 0.02, f"at {dpi} DPI the hint's glyphs differ: {boxes}"

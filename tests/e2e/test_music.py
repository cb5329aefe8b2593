"""Background music in the real show under Wine: an MP3 tone in one-file mode is heard and
starts again after its length + 1 s, a folder tree plays its pieces in shuffled cycles (and
one that links back to itself is scanned to its end), the show runs on silently without
VBMP3.dll, and MIDI shows its title or, when MCI cannot open the file, writes one log line and
goes on without music."""
import math
import shutil
import struct
import time
from pathlib import Path

import pytest

import harness
from hanging_share import mounted_hanging_share, only_a_read_left, thread_states
from test_show import BACKGROUND, start_show


def vbmp3_dll():
    for p in (harness.WIN64 / "VBMP3.dll", harness.DIST / "VBMP3.dll", harness.WIN64 / "vbmp3" / "VBMP3.dll"):
        if p.exists():
            return p
    return None


def need_vbmp3():
    dll = vbmp3_dll()
    if dll is None:
        pytest.skip("VBMP3.dll is not built in this tree")
    return dll


def make_mp3(path, freq, seconds, vbr=False):
    return harness.make_mp3(path, freq, seconds, *([["-V", "2"]] if vbr else []))


# One MIDI note: a valid file that MCI opens.
TINY_MIDI = (b"MThd\0\0\0\x06\0\0\0\x01\0\x60" + b"MTrk\0\0\0\x0c" + bytes([0, 0x90, 60, 64, 0x60, 0x80, 60, 64, 0, 0xFF,
                                                                            0x2F, 0]))


@pytest.fixture
def settings():
    """Writes settei.ini (code page 932, CR LF) for one test and puts back what was there."""
    with harness.without_settings() as ini:
        def write(**bgm):
            ini.parent.mkdir(parents=True, exist_ok=True)
            # The clock off (a file without the key would show it), so that nothing else is
            # drawn near the title.
            lines = ["[Clock]", "Visible=0", "[BGM]"] + [f"{k}={v}" for k, v in bgm.items()]
            ini.write_bytes(("\r\n".join(lines) + "\r\n").encode("cp932"))

        yield write


@pytest.fixture
def sound_device(tmp_path):
    """A HOME whose ALSA default device writes each stream that Wine opens (DirectSound's
    and waveOut's) to a file of its own in streams/, named with its rate, channels and
    sample format."""
    home = tmp_path / "home"
    home.mkdir()
    streams = tmp_path / "streams"
    streams.mkdir()
    (home / ".asoundrc").write_text(
        'pcm.!default {\n type file\n slave.pcm "null"\n format "raw"\n'
        # A background reader per stream (its stdin saved first: a background job's own is
        # /dev/null), so that ALSA's pclose does not wait for it.
        ' file "|exec 3<&0; cat <&3 > %s/stream.%%r.%%c.%%f.$$ &"\n}\n' % streams)
    return home, streams


def tone_strength(samples, rate, freq):
    """Goertzel power of freq relative to the block's energy (1.0 for a pure tone)."""
    n = len(samples)
    if n == 0:
        return 0.0
    k = 2 * math.cos(2 * math.pi * freq / rate)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    power = s1 * s1 + s2 * s2 - k * s1 * s2
    energy = sum(x * x for x in samples)
    return 0.0 if energy == 0 else 2 * power / (n * energy)


def stream_samples(path):
    """First-channel samples of a raw stream file and its rate."""
    _, rate, channels, fmt, _ = path.name.split(".")
    rate, channels = int(rate), int(channels)
    raw = path.read_bytes()
    if fmt == "FLOAT_LE":
        width, code = 4, "f"
    elif fmt == "S16_LE":
        width, code = 2, "h"
    elif fmt == "S32_LE":
        width, code = 4, "i"
    else:
        pytest.fail(f"unexpected stream format {fmt}")
    frame = width * channels
    count = len(raw) // frame
    values = struct.unpack("<" + code * (count * channels), raw[:count * frame])
    return list(values[::channels]), rate


def hears_tone(streams, freq):
    """True when some stream holds a block that is mostly the tone freq."""
    for path in streams.glob("stream.*"):
        samples, rate = stream_samples(path)
        block = rate // 10
        for start in range(0, max(0, len(samples) - block), block):
            chunk = samples[start:start + block]
            if max(abs(x) for x in chunk) == 0:
                continue
            if tone_strength(chunk, rate, freq) > 0.8:
                return True
    return False


def title_strip(shot):
    """Pixels of the music title's place at the bottom left: (blue panel, red text) counts."""
    px = shot.load()
    blue = red = 0
    for x in range(5, 120):
        for y in range(451, 463):
            r, g, b = px[x, y]
            if b > 120 and b > r + 60 and b > g + 60:
                blue += 1
            if r > 150 and g < 90 and b < 150:
                red += 1
    return blue, red


def background_at_title(shot):
    from PIL import Image

    bg = Image.open(BACKGROUND).convert("RGB").load()
    px = shot.load()
    return all(max(abs(p - q) for p, q in zip(px[x, y], bg[x, y])) <= 40 for x in range(5, 120) for y in range(451, 463))


@pytest.mark.parametrize("kind,freq", [("cbr", 440), ("vbr", 660)])
def test_an_mp3_plays_in_one_file_mode_and_starts_again(programs, saver, tmp_path, shots, settings, sound_device,
                                                        kind, freq):
    shutil.copy2(need_vbmp3(), saver.parent / "VBMP3.dll")
    # 3.5 s: a playing time of 3 whole seconds, however the encoder pads the end.
    tone = make_mp3(tmp_path / f"tone_{kind}.mp3", freq, 3.5, vbr=kind == "vbr")
    settings(Settei=1, MusicName=harness.windows_path(tone))
    home, streams = sound_device
    show, trace = start_show(programs, saver, tmp_path, env={"HOME": str(home)})
    started = harness.wait_for(lambda: trace.events("music"), 20, 0.2)
    assert started, "the piece did not start"
    assert started[0][1] == harness.windows_path(tone)
    shot = harness.screenshot(shots / f"title_{kind}.png")
    blue, red = title_strip(shot)
    assert blue > 100 and red > 20, f"no red title on a blue strip at (5, 450): {blue} blue, {red} red"

    again = harness.wait_for(lambda: trace.events("music")[1:], 20, 0.3)
    assert again, "the piece did not start again"
    waited = again[0][0] - started[0][0]
    # 3 s of playing time and 1 s of grace, noticed by the next frame (frames are slow on a
    # loaded machine, hence the wide upper bound; a second grace period would be 5000).
    assert 4000 < waited < 4900, waited
    assert again[0][1] == started[0][1]
    assert harness.wait_for(lambda: hears_tone(streams, freq), 10, 1), f"the {freq} Hz tone was not heard"
    assert not hears_tone(streams, freq * 1.5)
    assert show.running()


def test_a_folder_tree_plays_its_pieces_in_shuffled_cycles(programs, saver, tmp_path, settings):
    if vbmp3_dll():
        shutil.copy2(vbmp3_dll(), saver.parent / "VBMP3.dll")
    music = tmp_path / "music"
    (music / "sub").mkdir(parents=True)
    make_mp3(music / "a.mp3", 500, 1)
    make_mp3(music / "sub" / "b.mp3", 700, 1)
    make_mp3(music / "X.MP3", 900, 1)  # not a piece: extensions are compared exactly
    settings(Settei=2, MusicFolda=harness.windows_path(music))
    show, trace = start_show(programs, saver, tmp_path)
    played = harness.wait_for(lambda: [p for _, p in trace.events("music")][:6] if len(trace.events("music")) >= 6
                              else None, 60, 0.5)
    assert played, f"only {trace.events('music')}"
    pieces = {harness.windows_path(music / "a.mp3"), harness.windows_path(music) + "\\sub\\b.mp3"}
    for k in range(3):
        assert set(played[2 * k:2 * k + 2]) == pieces, played
    assert show.running()


def test_a_folder_that_links_back_to_itself_plays_each_piece_once(programs, saver, tmp_path, settings):
    """Symbolic links back to the music folder (junctions on Windows): the scan ends (followed,
    two links at the top make paths without end), the show plays and a key ends it."""
    music = tmp_path / "music"
    (music / "sub").mkdir(parents=True)
    (music / "a.mid").write_bytes(TINY_MIDI)
    (music / "sub" / "b.mid").write_bytes(TINY_MIDI)
    (music / "sub" / "loop").symlink_to("..", target_is_directory=True)
    for name in ("x", "y"):
        (music / name).symlink_to(".", target_is_directory=True)
    settings(Settei=2, MusicFolda=harness.windows_path(music))
    show, trace = start_show(programs, saver, tmp_path)
    started = harness.wait_for(lambda: trace.events("music"), 20, 0.2)
    assert started, "no piece started: the scan did not end"
    pieces = {harness.windows_path(music / "a.mid"), harness.windows_path(music) + "\\sub\\b.mid"}
    assert started[0][1] in pieces, started
    frames = trace.frames()
    assert harness.wait_for(lambda: trace.frames() > frames + 40, 10, 0.2), "the show stopped drawing"
    harness.xdotool("key", "a")
    assert show.wait(15) == 0


def test_without_vbmp3_the_show_runs_on_silently(programs, saver, tmp_path, settings, sound_device):
    assert not (saver.parent / "VBMP3.dll").exists()
    tone = make_mp3(tmp_path / "tone.mp3", 440, 3)
    settings(Settei=1, MusicName=harness.windows_path(tone))
    home, streams = sound_device
    show, trace = start_show(programs, saver, tmp_path, env={"HOME": str(home)})
    # Without the library the piece cannot be opened and its playing time is 0: it is tried
    # again each second, traced each time, and logged once, after one line about the library.
    tried = harness.wait_for(lambda: trace.events("music-error") if len(trace.events("music-error")) >= 3 else None,
                             20, 0.3)
    assert tried, trace.events("music-error")
    assert all(p == harness.windows_path(tone) for _, p in tried)
    assert all(1000 < b[0] - a[0] < 1300 for a, b in zip(tried, tried[1:])), tried
    assert trace.events("music") == []
    frames = trace.frames()
    assert harness.wait_for(lambda: trace.frames() > frames + 40, 10, 0.2)
    assert show.running()
    assert not hears_tone(streams, 440)
    lines = (saver.parent / "DGCarad_DebugLog.txt").read_bytes().decode("cp932").splitlines()
    assert len(lines) == 2, lines
    assert "VBMP3.dll" in lines[0] and "tone.mp3" in lines[1], lines


def test_midi_shows_its_title_or_logs_a_file_mci_cannot_open(programs, saver, tmp_path, shots, settings):
    log = saver.parent / "DGCarad_DebugLog.txt"
    good = tmp_path / "tune.mid"
    good.write_bytes(TINY_MIDI)
    settings(Settei=1, MusicName=harness.windows_path(good))
    show, trace = start_show(programs, saver, tmp_path)
    assert harness.wait_for(lambda: trace.events("music"), 20, 0.2), "the MIDI piece did not start"
    blue, red = title_strip(harness.screenshot(shots / "midi_title.png"))
    assert blue > 100 and red > 20, f"no title: {blue} blue, {red} red"
    assert not log.exists()
    harness.xdotool("key", "a")
    assert show.wait(15) == 0

    bad = tmp_path / "bad.mid"
    bad.write_bytes(b"this is not a MIDI file\r\n")
    settings(Settei=1, MusicName=harness.windows_path(bad))
    trace.path.unlink()
    show, trace = start_show(programs, saver, tmp_path)
    errors = harness.wait_for(lambda: trace.events("music-error"), 20, 0.2)
    assert errors and errors[0][1] == harness.windows_path(bad)
    frames = trace.frames()
    assert harness.wait_for(lambda: trace.frames() > frames + 80, 15, 0.2), "the show stopped"
    assert show.running()
    assert len(trace.events("music-error")) == 1, "opened again"
    assert trace.events("music") == []
    assert background_at_title(harness.screenshot(shots / "midi_refused.png")), "a title is shown"
    raw = log.read_bytes()
    assert raw.endswith(b"\r\n") and raw.count(b"\r\n") == 1
    text = raw.decode("cp932")
    assert "bad.mid" in text and "296" in text, text


@pytest.fixture
def hanging_share(tmp_path):
    with mounted_hanging_share(tmp_path / "share") as share:
        yield share


@pytest.mark.parametrize("what", ["the single MP3", "the single MIDI file", "the music folder"])
def test_music_that_never_answers_holds_neither_frames_nor_keys(programs, saver, tmp_path, shots, settings,
                                                                hanging_share, what):
    if vbmp3_dll():
        shutil.copy2(vbmp3_dll(), saver.parent / "VBMP3.dll")
    if what == "the single MP3":
        settings(Settei=1, MusicName=harness.windows_path(hanging_share / "music" / "a.mp3"))
    elif what == "the single MIDI file":
        settings(Settei=1, MusicName=harness.windows_path(hanging_share / "music" / "a.mid"))
    else:
        settings(Settei=2, MusicFolda=harness.windows_path(hanging_share / "folder"))
    show, trace = start_show(programs, saver, tmp_path)
    # Past the music start at 500 ms, the read it handed over hangs: the frames go on.
    assert harness.wait_for(lambda: trace.lines() and int(trace.lines()[-1][0]) > 1500, 20, 0.2)
    frames = trace.frames()
    time.sleep(2)
    assert trace.frames() > frames + 40, f"the show stopped drawing: {frames} -> {trace.frames()} frames"
    assert trace.events("music") == []
    blue, red = title_strip(harness.screenshot(shots / f"hanging_{what.split()[-1]}.png"))
    assert blue > 100 and red > 20, f"no 「ＢＧＭ設定中...」 title: {blue} blue, {red} red"
    pressed = time.monotonic()
    harness.xdotool("key", "a")
    closed = harness.wait_for(lambda: trace.events("close"), 5, 0.05)
    took = time.monotonic() - pressed
    assert closed and closed[0][1] == "key", trace.events("close")
    print(f"{what}: the key ended the show {took:.3f} s after xdotool pressed it")
    assert took < 1.0, f"the key ended the show {took:.2f} s after it was pressed"
    # The program ends without waiting for the read. Linux keeps the process until the file system
    # answers (a FUSE read once sent waits uninterruptibly), so what is seen is that every thread
    # but the one in the read has gone; then the share goes and the exit code is read.
    assert harness.wait_for(lambda: only_a_read_left(show.proc.pid), 10, 0.1), thread_states(show.proc.pid)
    hanging_share.kill()
    assert show.wait(10) == 0

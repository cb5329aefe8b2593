"""VBMP3.dll under Wine with a real sound device: ALSA's file plugin gives Wine a device whose
output lands in a WAVE file, so what waveOut plays can be measured. MP3s are made at test time
by sox and lame; the helper e2e_vbmp3_play loads the DLL as the saver does."""
import array

import pytest

import harness

HELPER = harness.WIN64 / "e2e_vbmp3_play.exe"


def make_mp3(folder, name, freq, seconds, lame_args):
    return harness.make_mp3(folder / (name + ".mp3"), freq, seconds, lame_args, level=("vol", "0.5"))


def play(mp3, milliseconds, env, *extra):
    """Runs the helper to its end; (exit code, output lines)."""
    code, out = harness.run(HELPER, harness.windows_path(mp3), str(milliseconds), *extra, env=env, timeout=120)
    return code, out.splitlines()


def sound_device(tmp_path):
    """A HOME whose ALSA default device writes to a WAVE file; (env, file)."""
    home = tmp_path / "home"
    home.mkdir()
    out = tmp_path / "heard.wav"
    (home / ".asoundrc").write_text(
        'pcm.!default {\n type file\n slave.pcm "null"\n file "%s"\n format "wav"\n}\n' % out)
    return {"HOME": str(home)}, out


def read_wave(path):
    """(rate, channels, first channel's samples) of a 16-bit PCM WAVE file."""
    data = path.read_bytes()
    fmt = data.index(b"fmt ") + 8
    tag, channels, rate = int.from_bytes(data[fmt:fmt + 2], "little"), data[fmt + 2], \
        int.from_bytes(data[fmt + 4:fmt + 8], "little")
    bits = int.from_bytes(data[fmt + 14:fmt + 16], "little")
    assert (tag, bits) == (1, 16), (tag, bits)
    pcm = data[data.index(b"data") + 8:]
    samples = array.array("h", pcm[:len(pcm) // 2 * 2])
    return rate, channels, samples[::channels]


def frequency(rate, samples):
    """Upward zero crossings per second over the part that is not silence."""
    loud = [i for i, s in enumerate(samples) if abs(s) > 1000]
    assert loud, "only silence was heard"
    part = samples[loud[0]:loud[-1] + 1]
    ups = sum(1 for a, b in zip(part, part[1:]) if a < 0 <= b)
    return ups * rate / len(part), len(part) / rate


@pytest.mark.parametrize("name,freq,lame_args,seconds", [
    ("constant", 440, ["-b", "128"], 3),
    ("variable", 660, ["-V", "4"], 3),
    ("tagged", 440, ["-b", "96", "--add-id3v2", "--tt", "雲の曲", "--pad-id3v2-size", "20000"], 4),
])
def test_the_tone_is_heard_once(tmp_path, name, freq, lame_args, seconds):
    mp3 = make_mp3(tmp_path, name, freq, seconds, lame_args)
    env, out = sound_device(tmp_path)
    # Waits well past the end: a looping player would be heard longer than the piece.
    code, lines = play(mp3, seconds * 1000 + 2500, env)
    assert code == 0, lines
    assert lines == [f"open 1 {seconds}", "play 1", "free 1"], lines
    rate, _, samples = read_wave(out)
    heard_freq, heard_seconds = frequency(rate, samples)
    assert abs(heard_freq - freq) < 5, heard_freq
    assert seconds - 0.1 < heard_seconds < seconds + 0.1, heard_seconds


def test_free_stops_the_sound(tmp_path):
    mp3 = make_mp3(tmp_path, "long", 440, 20, ["-b", "64"])
    env, out = sound_device(tmp_path)
    code, lines = play(mp3, 1000, env)
    assert code == 0 and lines == ["open 1 20", "play 1", "free 1"], lines
    rate, _, samples = read_wave(out)
    _, heard_seconds = frequency(rate, samples)
    assert heard_seconds < 10, heard_seconds  # stopped long before its end


@pytest.mark.parametrize("seconds,extra,expected_lines,heard_range", [
    # Held after a second, then freed 5 s later. Wine hands the file device the sound ahead of
    # time (a 10 s piece freed after 4 s is written whole), so a pause that held nothing would
    # leave 15 s or more of the 20.
    (20, ["pause", "5000"], ["pause 1"], (0.5, 8.0)),
    # Held, then played on: the whole piece once, nothing lost and nothing repeated.
    (3, ["pause", "2000", "4000"], ["pause 1", "restart 1"], (2.9, 3.1)),
])
def test_a_paused_piece_holds_and_plays_on_from_where_it_was(tmp_path, seconds, extra, expected_lines, heard_range):
    mp3 = make_mp3(tmp_path, "held", 440, seconds, ["-b", "128"])
    env, out = sound_device(tmp_path)
    code, lines = play(mp3, 1000, env, *extra)
    assert code == 0 and lines == [f"open 1 {seconds}", "play 1", *expected_lines, "free 1"], (code, lines)
    rate, _, samples = read_wave(out)
    heard_freq, heard_seconds = frequency(rate, samples)
    assert abs(heard_freq - 440) < 5, heard_freq
    assert heard_range[0] < heard_seconds < heard_range[1], heard_seconds


def test_a_caller_that_unloads_without_free_does_not_pull_the_code_away(tmp_path):
    # The player keeps the DLL loaded until the piece ends, so the sound plays on and the
    # program ends cleanly.
    mp3 = make_mp3(tmp_path, "unload", 440, 3, ["-b", "128"])
    env, out = sound_device(tmp_path)
    code, lines = play(mp3, 5000, env, "unload")
    assert code == 0 and lines == ["open 1 3", "play 1", "unloaded"], (code, lines)
    rate, _, samples = read_wave(out)
    heard_freq, heard_seconds = frequency(rate, samples)
    assert abs(heard_freq - 440) < 5 and 2.9 < heard_seconds < 3.1, (heard_freq, heard_seconds)


def test_an_unreadable_file_is_silent(tmp_path):
    bad = tmp_path / "壊れた曲.mp3"
    bad.write_bytes(b"ID3\x04\x00\x00\x7f\x7f\x7f\x7f" + bytes(range(256)) * 40)
    env, out = sound_device(tmp_path)
    code, lines = play(bad, 500, env)
    assert code == 0 and lines == ["open 0 0", "play 0", "free 1"], lines
    assert not out.exists() or not out.read_bytes()[44:].strip(b"\0")

"""End-to-end harness: the real Windows programs under Wine (Japanese locale) in Xvfb.

The tests start the built programs with `start`, look at windows with `windows`, at the
screen with `screenshot`, type and move the mouse with `xdotool`, and read files in the
Wine prefix through `prefix_path`.
"""
import os
import shutil
import subprocess
import time
from contextlib import contextmanager
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WIN64 = Path(os.environ.get("KUMOYOMI_WIN64", ROOT / "build" / "win64"))
SCR_NAME = "くもよみセーバー.scr"
PREFIX = Path(os.environ.get("WINEPREFIX", ROOT / "build" / "wineprefix"))
DIST = WIN64 / "dist"


def wine_env(extra=None):
    env = dict(os.environ)
    env.update(
        WINEPREFIX=str(PREFIX),
        WINEDEBUG=env.get("WINEDEBUG", "-all"),
        WINEDLLOVERRIDES="mscoree,mshtml=",
        LANG="ja_JP.UTF-8",
        LC_ALL="ja_JP.UTF-8",
    )
    if extra:
        env.update(extra)
    return env


def prefix_path(windows_path):
    """The Linux path of a C: path inside the Wine prefix."""
    p = windows_path.replace("\\", "/")
    assert p[:2].upper() == "C:", windows_path
    return PREFIX / "drive_c" / p[3:]


def windows_path(linux_path):
    """The Windows name of a Linux path (Wine maps / to Z:)."""
    return "Z:" + str(Path(linux_path).resolve()).replace("/", "\\")


SETTINGS_DIR = prefix_path(r"C:\MarlinBenchWorks\KumoyomiSaverData")
SETTINGS_INI = SETTINGS_DIR / "settei.ini"


@contextmanager
def without_settings():
    """No settei.ini while the block runs (a test may write one); what was there before is
    put back afterwards."""
    saved = SETTINGS_INI.read_bytes() if SETTINGS_INI.exists() else None
    SETTINGS_INI.unlink(missing_ok=True)
    try:
        yield SETTINGS_INI
    finally:
        SETTINGS_INI.unlink(missing_ok=True)
        if saved is not None:
            SETTINGS_INI.write_bytes(saved)


def native_tool():
    """The developer tool `kumoyomi` of the native tree beside the Windows one; the calling
    test is skipped when it is not built."""
    import pytest

    for tree in (ROOT / "build" / "native", WIN64.parent / WIN64.name.replace("win64", "native")):
        if (tree / "kumoyomi").exists():
            return tree / "kumoyomi"
    pytest.skip("the native tool kumoyomi is not built")


def install_saver(dest):
    """Lays out the saver with its data folder in dest (as the installer would beside the
    Windows directory) and returns the path of the .scr."""
    dest = Path(dest)
    dest.mkdir(parents=True, exist_ok=True)
    scr = dest / SCR_NAME
    shutil.copy2(WIN64 / SCR_NAME, scr)
    data = DIST / "KumoyomiSaverData"
    if data.is_dir():
        shutil.copytree(data, dest / "KumoyomiSaverData", dirs_exist_ok=True)
    return scr


class Program:
    """A Windows program started under Wine."""

    def __init__(self, exe, *args, env=None, cwd=None):
        self.proc = subprocess.Popen(
            ["wine", str(exe), *args],
            env=wine_env(env),
            cwd=cwd,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            stdin=subprocess.DEVNULL,
            text=True,
        )
        self.pending = b""

    def wait(self, timeout):
        """The exit code, or None if it is still running after timeout seconds."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def running(self):
        return self.proc.poll() is None

    def readline(self, timeout):
        """The next line of its standard output (without newline), or None at timeout/end."""
        import select

        # Read the pipe directly: lines already in a file object's buffer would be invisible
        # to select, and a line printed right after another would wait for the next output.
        end = time.time() + timeout
        while b"\n" not in self.pending:
            left = end - time.time()
            if left <= 0:
                return None
            r, _, _ = select.select([self.proc.stdout], [], [], left)
            if r:
                chunk = os.read(self.proc.stdout.fileno(), 4096)
                if not chunk:
                    if not self.pending:
                        return None
                    self.pending += b"\n"
                self.pending += chunk
        line, _, self.pending = self.pending.partition(b"\n")
        return line.decode("utf-8", errors="replace").rstrip("\r")

    def kill(self):
        if self.running():
            self.proc.kill()
            self.proc.wait(timeout=10)


def start(exe, *args, env=None, cwd=None):
    return Program(exe, *args, env=env, cwd=cwd)


def run(exe, *args, timeout=60, env=None):
    """Runs a Windows program to its end; returns (exit code, stdout). Its output goes through a
    file, not a pipe: a Wine service that the program happens to start (explorer.exe /desktop
    after the last window closed, services.exe) keeps a pipe open long after the program ended."""
    import tempfile

    with tempfile.TemporaryFile() as out:
        proc = subprocess.Popen(["wine", str(exe), *args], env=wine_env(env), stdout=out,
                                stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        try:
            code = proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            raise
        out.seek(0)
        return code, out.read().decode("utf-8", errors="replace")


@dataclass
class Window:
    hwnd: int
    pid: int
    parent: int
    owner: int
    visible: bool
    x: int
    y: int
    w: int
    h: int
    cls: str
    title: str


def windows():
    code, out = run(WIN64 / "e2e_windows.exe")
    result = []
    for line in out.splitlines():
        f = line.split("\t")
        if len(f) < 11:
            continue
        result.append(Window(int(f[0]), int(f[1]), int(f[2]), int(f[3]), f[4] == "1", int(f[5]),
                             int(f[6]), int(f[7]), int(f[8]), f[9], f[10]))
    return result


# Windows the system makes for any thread that makes a window of its own.
SYSTEM_CLASSES = {"IME", "MSCTFIME UI"}


def watch(start, exe, *args, env=None):
    """Runs exe (started through start, the programs fixture) while e2e_windows looks for its
    windows without pause; returns (the classes of its windows seen, its last line: "exit <code>",
    "still-running" or "start-failed ...")."""
    # Read line by line: the first program of a session starts Wine's services, which keep
    # its output open after it ends.
    w = start(WIN64 / "e2e_windows.exe", "watch", "30", windows_path(exe), *args, env=env)
    lines = []
    while (line := w.readline(120)) is not None:
        lines.append(line)
        if line.startswith("exit ") or line == "still-running" or line.startswith("start-failed"):
            break
    seen = {l.split(" ", 1)[1] for l in lines if l.startswith("window ")}
    return seen - SYSTEM_CLASSES, lines[-1] if lines else None


def close_windows(cls):
    run(WIN64 / "e2e_windows.exe", "close", cls)


def wait_for(predicate, timeout, interval=0.5):
    """Polls predicate until it returns something true; returns it, or None at timeout."""
    end = time.time() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.time() >= end:
            return None
        time.sleep(interval)


def find_window(cls, visible=True):
    return next((w for w in windows() if w.cls == cls and (w.visible or not visible)), None)


def screenshot(path):
    """A screenshot of the whole X display, saved to path and returned as a PIL image."""
    from PIL import Image

    subprocess.run(["import", "-window", "root", str(path)], check=True, env=os.environ)
    return Image.open(path).convert("RGB")


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, env=os.environ)


def ensure_wineserver(extra=None):
    """Keeps one wineserver running for the whole test session, so that each program
    starts in about a second, and one desktop: Wine closes the desktop a second after the
    last program on it ends, and a program that starts while it closes can be left on a desktop
    of its own, its windows on the screen but out of every other program's reach. A program
    that holds the desktop until the server ends keeps it, as on Windows."""
    subprocess.run(["wineserver", "-p"], env=wine_env(extra), check=False)
    hold_desktop(extra)


def hold_desktop(extra=None):
    """Starts the program that holds the prefix's desktop, unless one holds it already."""
    subprocess.Popen(["wine", str(WIN64 / "e2e_windows.exe"), "keep"], env=wine_env(extra), stdin=subprocess.DEVNULL,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop_wine():
    subprocess.run(["wineserver", "-k"], env=wine_env(), check=False)


def start_xvfb(*screens):
    """An Xvfb on a display number it picks itself (so that test runs side by side never take
    the same one); returns (process, display name) once it accepts clients."""
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), *screens, "-nolisten", "tcp"], pass_fds=(w,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        n = f.readline().strip()
    if not n:
        proc.wait(timeout=10)
        raise RuntimeError(f"Xvfb {' '.join(screens)} did not start")
    return proc, f":{n}"


@contextmanager
def own_display(*screens):
    """Wine on an Xvfb of its own, started with the given screen options (for a larger screen
    or several monitors). The session's wineserver belongs to the first display, so it is
    stopped for the block and started again afterwards."""
    old_display = os.environ["DISPLAY"]
    stop_wine()
    xvfb, os.environ["DISPLAY"] = start_xvfb(*screens)
    ensure_wineserver()
    # The first program starts the prefix's services and the desktop: before the test's own.
    run(WIN64 / "e2e_windows.exe", timeout=300)
    try:
        yield
    finally:
        stop_wine()
        os.environ["DISPLAY"] = old_display
        xvfb.terminate()
        xvfb.wait(timeout=10)
        ensure_wineserver()
        run(WIN64 / "e2e_windows.exe", timeout=300)


def make_mp3(path, freq, seconds, lame_args=("-b", "128", "--cbr"), level=("gain", "-3")):
    """A sine tone of freq Hz as an MP3 file at path, made with sox and lame (stereo, 44.1 kHz,
    16 bits; level is sox's volume effect). Returns path."""
    path = Path(path)
    wav = path.with_suffix(".wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", str(wav), "synth", str(seconds), "sine",
                    str(freq), *level], check=True)
    subprocess.run(["lame", "--quiet", *lame_args, str(wav), str(path)], check=True)
    wav.unlink()
    return path

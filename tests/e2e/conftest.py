import os
import signal
import subprocess
import sys
import time
from pathlib import Path

import pytest

# Run side by side (pytest-xdist), each worker has a display and a Wine prefix of its own: the
# tests change the prefix (settings, fonts) and look at the whole screen. The prefix is a copy
# of the one named by WINEPREFIX (made first if missing); set before harness reads it.
WORKER = os.environ.get("PYTEST_XDIST_WORKER")
SHARED_PREFIX = Path(os.environ.get("WINEPREFIX", Path(__file__).resolve().parents[2] / "build" / "wineprefix"))
if WORKER:
    os.environ["WINEPREFIX"] = str(SHARED_PREFIX.parent / f"{SHARED_PREFIX.name}-{WORKER}")
    os.environ.pop("DISPLAY", None)

sys.path.insert(0, str(Path(__file__).parent))
import harness  # noqa: E402

# Every test, with the fixtures it sets up, fails after this many seconds instead of stalling
# the run: well past the slowest test under Wine on a busy machine.
TEST_TIMEOUT = int(os.environ.get("KUMOYOMI_E2E_TIMEOUT", "900"))


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_protocol(item, nextitem):
    def expire(signum, frame):
        raise TimeoutError(f"{item.nodeid}: no result after {TEST_TIMEOUT} s")

    previous = signal.signal(signal.SIGALRM, expire)
    signal.alarm(TEST_TIMEOUT)
    try:
        yield
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)


def worker_prefix():
    """A fresh copy of the shared prefix for this worker; the shared one is made first, by one
    worker at a time."""
    import fcntl
    import shutil

    SHARED_PREFIX.parent.mkdir(parents=True, exist_ok=True)
    with open(SHARED_PREFIX.parent / f".{SHARED_PREFIX.name}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        shared = harness.wine_env({"WINEPREFIX": str(SHARED_PREFIX)})
        subprocess.run([str(harness.ROOT / "scripts" / "wine-prefix")], env=shared, stdout=subprocess.DEVNULL,
                       check=True)
        # Its server writes the registry as it ends (the Windows tests may just have used it):
        # copied once that is done.
        try:
            subprocess.run(["wineserver", "-w"], env=shared, timeout=30, check=False)
        except subprocess.TimeoutExpired:
            pass
    if harness.PREFIX.exists():
        harness.stop_wine()
        shutil.rmtree(harness.PREFIX)
    shutil.copytree(SHARED_PREFIX, harness.PREFIX, symlinks=True)


@pytest.fixture(scope="session", autouse=True)
def display():
    """The X display: the one scripts/test started, or an Xvfb of our own."""
    proc = None
    if not os.environ.get("DISPLAY"):
        proc, os.environ["DISPLAY"] = harness.start_xvfb("-screen", "0", "640x480x24")
    if WORKER:
        worker_prefix()
    subprocess.run([str(harness.ROOT / "scripts" / "wine-prefix")], env=harness.wine_env(),
                   stdout=subprocess.DEVNULL, check=True)
    harness.ensure_wineserver()
    yield os.environ["DISPLAY"]
    harness.stop_wine()
    if proc:
        proc.terminate()
    if WORKER:
        import shutil

        subprocess.run(["wineserver", "-w"], env=harness.wine_env(), timeout=60, check=False)
        shutil.rmtree(harness.PREFIX, ignore_errors=True)


@pytest.fixture
def programs():
    """Programs a test starts; whatever is still running at its end is killed."""
    started = []

    def start(exe, *args, **kw):
        p = harness.start(exe, *args, **kw)
        started.append(p)
        return p

    yield start
    for p in started:
        p.kill()


@pytest.fixture
def saver(tmp_path):
    """The saver laid out with its data folder in a fresh folder."""
    return harness.install_saver(tmp_path / "saver")


@pytest.fixture
def shots(request):
    """Folder for a test's screenshots: out/e2e/<test name>/ (kept for people to look at)."""
    d = harness.ROOT / "out" / "e2e" / request.node.name.replace("/", "_")
    d.mkdir(parents=True, exist_ok=True)
    return d

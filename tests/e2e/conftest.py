import os
import signal
import subprocess
import sys
import time
from pathlib import Path

import pytest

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


@pytest.fixture(scope="session", autouse=True)
def display():
    """The X display: the one scripts/test started, or an Xvfb of our own."""
    proc = None
    if not os.environ.get("DISPLAY"):
        for n in range(150, 200):
            if not Path(f"/tmp/.X11-unix/X{n}").exists() and not Path(f"/tmp/.X{n}-lock").exists():
                proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                os.environ["DISPLAY"] = f":{n}"
                harness.wait_for(lambda: Path(f"/tmp/.X11-unix/X{n}").exists(), 5, 0.1)
                break
    subprocess.run([str(harness.ROOT / "scripts" / "wine-prefix")], env=harness.wine_env(),
                   stdout=subprocess.DEVNULL, check=True)
    harness.ensure_wineserver()
    yield os.environ["DISPLAY"]
    harness.stop_wine()
    if proc:
        proc.terminate()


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

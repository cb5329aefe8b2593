"""A share whose reads and listings never answer (hanging_fs.py, a FUSE file system), and how
to tell that a program has ended while one of its threads still waits on it."""
import contextlib
import glob
import select
import subprocess
from pathlib import Path

import pytest

HANGING_FS = Path(__file__).with_name("hanging_fs.py")


class HangingShare:
    """music/a.mp3 and music/a.mid: reads never answer; folder/deep/: its listing never answers."""

    def __init__(self, mount, process):
        self.mount, self.process = mount, process

    def __truediv__(self, part):
        return self.mount / part

    def kill(self):
        """The share goes: every read still waiting on it fails."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        subprocess.run(["umount", "-l", str(self.mount)], stderr=subprocess.DEVNULL)


@contextlib.contextmanager
def mounted_hanging_share(mount):
    """Mounts the share at mount (a new folder) for the block; skips where FUSE is missing."""
    if not Path("/dev/fuse").exists():
        pytest.skip("no /dev/fuse")
    probe = subprocess.run(["/usr/bin/python3", "-c", "import sys; sys.path.insert(0, '/usr/lib/python3/dist-packages');"
                            " import fusepy"], capture_output=True)
    if probe.returncode != 0:
        pytest.skip("python3-fusepy is not installed")
    mount = Path(mount)
    mount.mkdir(parents=True)
    fs = subprocess.Popen(["/usr/bin/python3", str(HANGING_FS), str(mount)], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
    share = HangingShare(mount, fs)
    try:
        ready, _, _ = select.select([fs.stdout], [], [], 10)
        if not ready or fs.stdout.readline().strip() != "ready":
            pytest.skip("the FUSE file system did not mount")
        yield share
    finally:
        share.kill()
        mount.rmdir()


def thread_states(pid):
    """(state, kernel wait channel) of each thread of a process."""
    states = []
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            stat = open(task + "/stat", "rb").read()
            states.append((stat.rsplit(b")", 1)[1].split()[0].decode(), open(task + "/wchan").read()))
        except OSError:
            pass
    return states


def only_a_read_left(pid):
    """The process has ended but for threads held in a read of the FUSE file system. (Linux
    keeps a process until such a read answers: a FUSE request once sent waits uninterruptibly.)"""
    return all(state == "Z" or wchan == "request_wait_answer" for state, wchan in thread_states(pid))

#!/usr/bin/python3
"""A file system (FUSE, through Debian's python3-fusepy) whose reads never answer, as a share
asleep does: /music/ lists, stats and opens its pieces at once, but reading one waits for
ever; /folder/ lists one subfolder, deep/, whose listing waits for ever (a folder browser can
show /folder/ itself). Run with Debian's python3 (the
package's module is not on another interpreter's path):

  hanging_fs.py MOUNTPOINT     (foreground; prints "ready" once mounted; end it with SIGKILL
                                and a lazy unmount)
"""
import errno
import os
import stat
import sys
import threading
import time

sys.path.insert(0, "/usr/lib/python3/dist-packages")
import fusepy as fuse  # noqa: E402

PIECES = ("a.mp3", "a.mid")
SIZE = 64 * 1024
FOREVER = threading.Event()


class Hanging(fuse.Operations):
    def getattr(self, path, fh=None):
        now = time.time()
        folder = dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_mtime=now, st_ctime=now, st_atime=now)
        if path in ("/", "/music", "/folder", "/folder/deep"):
            return folder
        if path.startswith("/music/") and path[len("/music/"):] in PIECES:
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=SIZE, st_mtime=now, st_ctime=now,
                        st_atime=now)
        raise fuse.FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        if path == "/folder/deep":
            FOREVER.wait()
        if path == "/folder":
            return [".", "..", "deep"]
        if path == "/music":
            return [".", "..", *PIECES]
        return [".", "..", "music", "folder"]

    def open(self, path, flags):
        return 0

    def read(self, path, size, offset, fh):
        FOREVER.wait()
        return b""


if __name__ == "__main__":
    mount = sys.argv[1]
    threading.Timer(0.5, lambda: (os.path.ismount(mount) and print("ready", flush=True))).start()
    fuse.FUSE(Hanging(), mount, foreground=True, nothreads=False, allow_other=False, direct_io=True)

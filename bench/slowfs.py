#!/usr/bin/python3
"""A read-only pass-through FUSE file system that answers every call late.

usage: slowfs.py SOURCE MOUNTPOINT [--delay-ms N] [--parallel]

Mirrors SOURCE at MOUNTPOINT; each call (getattr, readdir, open, read, statfs, ...) sleeps
N milliseconds (default 100) first, like a slow network or FUSE file system. Runs in the
foreground, single-threaded: one call at a time. With --parallel every call is answered
on a thread of its own, as a network share (NFS, SMB) answers many calls at once, each
late; the kernel then sends as many at once as its callers make. Nothing is cached
between calls (attributes, names and file data are asked for anew). Unmount with
`fusermount3 -u MOUNTPOINT` (or fusermount). Needs python3-fusepy and fuse3.
"""
import argparse
import errno
import os
import time

from fusepy import FUSE, FuseOSError, Operations


class Slow(Operations):
    def __init__(self, root, delay):
        self.root = root
        self.delay = delay

    def __call__(self, op, *args):
        time.sleep(self.delay)
        return super().__call__(op, *args)

    def _full(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._full(path))
        except OSError as e:
            raise FuseOSError(e.errno)
        return {k: getattr(st, k) for k in ("st_mode", "st_nlink", "st_size", "st_uid", "st_gid",
                                            "st_atime", "st_mtime", "st_ctime", "st_ino")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._full(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return os.open(self._full(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)

    def statfs(self, path):
        st = os.statvfs(self._full(path))
        return {k: getattr(st, k) for k in ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail",
                                            "f_ffree", "f_files", "f_flag", "f_frsize", "f_namemax")}


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("source")
    ap.add_argument("mountpoint")
    ap.add_argument("--delay-ms", type=float, default=100)
    ap.add_argument("--parallel", action="store_true", help="answer calls in parallel")
    a = ap.parse_args()
    FUSE(Slow(os.path.abspath(a.source), a.delay_ms / 1000), a.mountpoint, foreground=True,
         nothreads=not a.parallel, ro=True, use_ino=True, attr_timeout=0, entry_timeout=0)

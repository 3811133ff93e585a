#!/usr/bin/env python3
"""Builds a deterministic tree of many small files, for the scale benchmark.

usage: make_scale_tree.py DEST [--files N] [--seed S]

The files go 1,000 to a folder, the folders 25 to a parent. Mostly small files of
distinct content (sizes log-uniform from 16 B to 8 KiB, so small sizes are shared by
many files), 10 % copies of a recent file (groups of two or three), 3 % same-size
look-alikes that differ only in the last byte, 2 % empty files. Re-running with the
same arguments rebuilds the same tree. Prints a one-line summary.
"""
import argparse
import os
import random
import shutil


def build(dest, n, rnd):
    per_folder = 1000
    folders = []
    for i in range((n + per_folder - 1) // per_folder):
        p = os.path.join(dest, f"p{i // 25:03d}", f"d{i:05d}")
        os.makedirs(p, exist_ok=True)
        folders.append(p)
    recent = []  # contents a copy or look-alike may take
    copies = alike = empty = 0
    total = 0
    for k in range(n):
        r = rnd.random()
        if r < 0.10 and recent:
            data = rnd.choice(recent)
            copies += 1
        elif r < 0.13 and recent:
            b = bytearray(rnd.choice(recent))
            b[-1] ^= 0x01
            data = bytes(b)
            alike += 1
        elif r < 0.15:
            data = b""
            empty += 1
        else:
            data = rnd.randbytes(int(2 ** rnd.uniform(4, 13)))
            if rnd.random() < 0.2:
                recent.append(data)
                if len(recent) > 2000:
                    recent.pop(rnd.randrange(len(recent)))
        fd = os.open(os.path.join(folders[k // per_folder], f"f{k:07d}"),
                     os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.write(fd, data)
        os.close(fd)
        total += len(data)
    return (f"scale: {n} files in {len(folders)} folders, {total / 2**20:.0f} MiB, "
            f"copies {copies}, look-alikes {alike}, empty {empty}")


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("dest")
    ap.add_argument("--files", type=int, default=1000000)
    ap.add_argument("--seed", type=int, default=20261216)
    a = ap.parse_args()
    if os.path.exists(a.dest):
        shutil.rmtree(a.dest)
    os.makedirs(a.dest)
    print(build(a.dest, a.files, random.Random(a.seed)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Builds a deterministic tree of files that all have one size, in one of the shapes
that make a same-size grouping quadratic when it compares pair by pair.

usage: make_shapes.py SHAPE DEST [--files N] [--seed S]

  pairs      N/2 records of 4 KiB, each beside its backup (a/ and b/): N/2 groups of two.
  prefix     N files of 256 KiB that share their first 192 KiB; every tenth is a copy
             of the one before it.
  onebyte    N files of 64 KiB of one byte, then 4 bytes that differ from file to file.
  distinct   N different files of 4 KiB.
  identical  N files of 4 KiB, all of one content: one group of N.

The files go 1,000 to a folder. Re-running with the same arguments rebuilds the same
tree. Prints a one-line summary.
"""
import argparse
import os
import random
import shutil

SHAPES = ("pairs", "prefix", "onebyte", "distinct", "identical")


def write(path, data):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        view = memoryview(data)
        while view:
            view = view[os.write(fd, view):]
    finally:
        os.close(fd)


def folder(dest, sub, k):
    p = os.path.join(dest, sub, f"d{k // 1000:04d}")
    os.makedirs(p, exist_ok=True)
    return p


def build(shape, dest, n, rnd):
    groups = 0
    if shape == "pairs":
        for k in range(n // 2):
            data = rnd.randbytes(4096)
            write(os.path.join(folder(dest, "a", k), f"rec{k:07d}"), data)
            write(os.path.join(folder(dest, "b", k), f"rec{k:07d}"), data)
        groups = n // 2
    elif shape == "prefix":
        head = rnd.randbytes(192 * 1024)
        data = b""
        for k in range(n):
            if k % 10 != 9:
                data = head + rnd.randbytes(64 * 1024)
            else:
                groups += 1
            write(os.path.join(folder(dest, "p", k), f"f{k:07d}"), data)
    elif shape == "onebyte":
        head = b"\x00" * 65536
        for k in range(n):
            write(os.path.join(folder(dest, "o", k), f"f{k:07d}"), head + k.to_bytes(4, "big"))
    elif shape == "distinct":
        for k in range(n):
            data = k.to_bytes(8, "big") + rnd.randbytes(4096 - 8)
            write(os.path.join(folder(dest, "d", k), f"f{k:07d}"), data)
    elif shape == "identical":
        data = rnd.randbytes(4096)
        for k in range(n):
            write(os.path.join(folder(dest, "i", k), f"f{k:07d}"), data)
        groups = 1 if n > 1 else 0
    return f"{shape}: {n} files of one size, {groups} groups"


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("shape", choices=SHAPES)
    ap.add_argument("dest")
    ap.add_argument("--files", type=int, default=20000)
    ap.add_argument("--seed", type=int, default=17)
    args = ap.parse_args()
    if os.path.exists(args.dest):
        shutil.rmtree(args.dest)
    os.makedirs(args.dest)
    print(build(args.shape, args.dest, args.files, random.Random(args.seed)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes a PNG from an XPM image (the C form the resources include).

    xpm2png.py IN.xpm OUT.png [SCALE]

Colours are "c #RRGGBB" or "c None" (transparent). Only the standard library is used,
so the build needs nothing beyond python3.
"""
import re
import struct
import sys
import zlib


def read_xpm(path):
    text = open(path, encoding="ascii").read()
    rows = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
    width, height, ncolors, cpp = (int(v) for v in rows[0].split()[:4])
    colours = {}
    for row in rows[1:1 + ncolors]:
        key, rest = row[:cpp], row[cpp:].split()
        value = rest[rest.index("c") + 1]
        if value.lower() == "none":
            colours[key] = (0, 0, 0, 0)
        elif value.startswith("#") and len(value) == 7:
            colours[key] = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5)) + (255,)
        else:
            raise ValueError(f"{path}: colour {value!r} is not #RRGGBB or None")
    pixels = []
    for row in rows[1 + ncolors:1 + ncolors + height]:
        if len(row) != width * cpp:
            raise ValueError(f"{path}: a row of {len(row)} characters, expected {width * cpp}")
        pixels.append([colours[row[i:i + cpp]] for i in range(0, len(row), cpp)])
    if len(pixels) != height:
        raise ValueError(f"{path}: {len(pixels)} rows, expected {height}")
    return width, height, pixels


def write_png(path, width, height, pixels, scale=1):
    raw = bytearray()
    for row in pixels:
        line = bytearray()
        for rgba in row:
            line += bytes(rgba) * scale
        for _ in range(scale):
            raw.append(0)
            raw += line

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width * scale, height * scale, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    width, height, pixels = read_xpm(argv[1])
    write_png(argv[2], width, height, pixels, int(argv[3]) if len(argv) == 4 else 1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

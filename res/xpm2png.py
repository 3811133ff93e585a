#!/usr/bin/env python3
"""Writes a PNG from an XPM image (the C form the resources include).

    xpm2png.py IN.xpm OUT.png [SCALE]
    xpm2png.py IN.xpm OUT.png --size N

SCALE repeats every pixel SCALE times each way. --size N makes an N x N image of a square
XPM: each pixel of it is the average, by area and with alpha weighting, of the image
pixels it covers, so whole-number enlargements stay sharp (every pixel repeated) and
reductions lose no row or column outright.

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


def resample(width, height, pixels, size):
    """The image as size x size pixels, each the area-weighted average of what it covers."""
    if width != height:
        raise ValueError("--size needs a square image")

    def spans(n):
        # For each target pixel: (source index, covered fraction of the target pixel).
        result = []
        for t in range(size):
            lo, hi = t * n / size, (t + 1) * n / size
            parts = []
            i = int(lo)
            while i < hi and i < n:
                cover = min(hi, i + 1) - max(lo, i)
                if cover > 1e-9:
                    parts.append((i, cover * size / n))
                i += 1
            result.append(parts)
        return result

    xs, ys = spans(width), spans(height)
    out = []
    for yparts in ys:
        row = []
        for xparts in xs:
            r = g = b = a = 0.0
            for y, wy in yparts:
                for x, wx in xparts:
                    pr, pg, pb, pa = pixels[y][x]
                    w = wx * wy * pa
                    r, g, b, a = r + pr * w, g + pg * w, b + pb * w, a + wx * wy * pa
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(a)))
        out.append(row)
    return size, size, out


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
    if len(argv) == 5 and argv[3] == "--size":
        width, height, pixels = read_xpm(argv[1])
        write_png(argv[2], *resample(width, height, pixels, int(argv[4])))
        return 0
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    width, height, pixels = read_xpm(argv[1])
    write_png(argv[2], width, height, pixels, int(argv[3]) if len(argv) == 4 else 1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

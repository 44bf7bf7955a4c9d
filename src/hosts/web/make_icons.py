#!/usr/bin/env python3
"""Draws the page's icons: a few joined blocks falling into a dark well.

    make_icons.py OUT_DIR    writes icon-192.png and icon-512.png
"""
import struct
import sys
import zlib

# The picture on a 16 x 16 grid of cells: a letter names a block's colour.
ROWS = [
    "................",
    "................",
    "......MMMM......",
    "......MMMM......",
    "........MM......",
    "........MM......",
    "................",
    "................",
    "................",
    "..CC........GG..",
    "..CC........GG..",
    "..CCYYYY..RRGG..",
    "..CCYYYY..RRGG..",
    "..BBBBYYRRRRGG..",
    "..BBBBYYRRRRGG..",
    "................",
]
COLOURS = {"M": (170, 0, 170), "C": (0, 170, 170), "G": (0, 170, 0), "Y": (255, 255, 85),
           "R": (170, 0, 0), "B": (85, 85, 255)}
WELL = (20, 20, 36)
EDGE = (90, 90, 110)


def pixel(x, y, size):
    cell = size / 16
    col, row = int(x / cell), int(y / cell)
    # The well's walls and floor.
    if col in (1, 14) and row >= 2 or row == 15 and 1 <= col <= 14:
        return EDGE
    name = ROWS[row][col]
    if name == ".":
        return WELL if 2 <= col <= 13 else (0, 0, 0)
    r, g, b = COLOURS[name]
    # A lighter top-left rim on each 2 x 2 block.
    fx, fy = (x / cell) % 2, (y / cell) % 2
    if fx < 0.18 or fy < 0.18:
        return (min(255, r + 70), min(255, g + 70), min(255, b + 70))
    if fx > 1.82 or fy > 1.82:
        return (r // 2, g // 2, b // 2)
    return (r, g, b)


def png(size):
    raw = b"".join(b"\0" + bytes(c for x in range(size) for c in pixel(x, y, size))
                   for y in range(size))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    for size in (192, 512):
        with open(f"{sys.argv[1]}/icon-{size}.png", "wb") as out:
            out.write(png(size))

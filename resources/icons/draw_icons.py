#!/usr/bin/env python3
"""Draws the program's two icons as 32x32, 16-colour .ico files.

    draw_icons.py [--png DIR]

Writes tarvelin.ico (icon 1) and flags.ico (icon 2) beside this script; with
--png, also writes enlarged previews into DIR.  The .ico files are kept in
the repository, so the build never runs this script.
"""

import argparse
import math
import os
import struct
import zlib

SIZE = 32

# The standard 16-colour palette, in its usual order.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, DARK_RED, DARK_GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8, 16)
CLEAR = None  # transparent: AND mask bit set

# A 5x7 pixel font, just the letters the icons use.
GLYPHS = {
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "S": [".###.", "#...#", "#....", ".###.", "....#", "#...#", ".###."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
}


class Canvas:
    def __init__(self):
        self.px = [[CLEAR] * SIZE for _ in range(SIZE)]

    def set(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def hline(self, x0, x1, y, colour):
        self.rect(x0, y, x1, y, colour)

    def vline(self, x, y0, y1, colour):
        self.rect(x, y0, x, y1, colour)

    def text(self, x, y, word, colour, spacing=1):
        for ch in word:
            for row, bits in enumerate(GLYPHS[ch]):
                for col, bit in enumerate(bits):
                    if bit == "#":
                        self.set(x + col, y + row, colour)
            x += len(GLYPHS[ch][0]) + spacing


def inside(cx, cy, r, x, y):
    """Whether pixel (x, y) lies in the circle, sampled at the pixel centre."""
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r


def draw_page(c, x0, y0, x1, y1, fold):
    """A sheet of paper with its top right corner folded over."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            c.set(x, y, WHITE)
    c.hline(x0, x1 - fold, y0, BLACK)
    c.hline(x0, x1, y1, BLACK)
    c.vline(x0, y0, y1, BLACK)
    c.vline(x1, y0 + fold, y1, BLACK)
    for i in range(fold + 1):
        c.hline(x1 - fold + i + 1, x1, y0 + i, CLEAR)  # the corner folded away
        c.hline(x1 - fold + 1, x1 - fold + i - 1, y0 + i, SILVER)  # its back
        c.set(x1 - fold + i, y0 + i, BLACK)
    c.vline(x1 - fold, y0, y0 + fold, BLACK)
    c.hline(x1 - fold, x1, y0 + fold, BLACK)
    # a shadow along the right and bottom edges
    c.vline(x1 + 1, y0 + fold + 1, y1 + 1, GRAY)
    c.hline(x0 + 1, x1 + 1, y1 + 1, GRAY)


def magnifier_icon():
    c = Canvas()
    draw_page(c, 1, 1, 23, 29, 3)
    c.text(3, 3, "EXE", NAVY)
    for y in (13, 15, 24, 26):  # lines of small print
        c.hline(3, 21, y, SILVER)
    cx, cy, r, rim = 12.5, 18.5, 7.8, 1.7
    glass = r - rim
    for y in range(SIZE):
        for x in range(SIZE):
            if inside(cx, cy, glass, x, y):
                edge = not inside(cx, cy, glass - 1.5, x, y)
                c.set(x, y, CYAN if edge and x + y > cx + cy + 3 else WHITE)
            elif inside(cx, cy, r, x, y):
                c.set(x, y, BLACK)
    c.text(7, 15, "SO", BLUE)
    # the handle, running down to the bottom right corner
    for t in range(9):
        x, y = 18 + t, 23 + t
        c.set(x - 1, y, BLACK)
        c.set(x, y, OLIVE)
        c.set(x + 1, y, YELLOW)
        c.set(x + 2, y, OLIVE)
        c.set(x + 3, y, BLACK)
    return c


def outline(c, cloth, colour):
    """Edges every pixel of `cloth` with `colour` where it meets the outside."""
    for x, y in cloth:
        for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            if (nx, ny) not in cloth:
                c.set(nx, ny, colour)


def flag(c, pole_x, top, colour, dark, facing, emblem):
    """A flag waving from a pole; `facing` is +1 for right, -1 for left."""
    width, height = 13, 9
    columns = []  # (x, top, bottom) of each column of cloth
    cloth = set()
    for i in range(width):
        phase = i * 2 * math.pi / 10.0
        y0 = top + round(1.4 * math.sin(phase))
        x = pole_x + facing * (i + 1)
        columns.append((x, y0, y0 + height))
        for y in range(y0, y0 + height + 1):
            cloth.add((x, y))
            c.set(x, y, colour if math.cos(phase) > -0.3 else dark)
    emblem(c, columns)
    outline(c, cloth, BLACK)
    # pole, with a gilt knob on top
    c.vline(pole_x, top - 1, 29, BLACK)
    c.vline(pole_x - facing, top - 1, 29, GRAY)
    c.rect(min(pole_x, pole_x - facing), top - 3, max(pole_x, pole_x - facing), top - 2, YELLOW)


def check_mark(c, columns):
    """A tick that follows the cloth's wave."""
    for n, depth in ((3, 5), (4, 6), (5, 7), (6, 6), (7, 5), (8, 4), (9, 3), (10, 2)):
        x, y0, _ = columns[n]
        c.vline(x, y0 + depth - 1, y0 + depth, WHITE)


def stripe(c, columns):
    """A white band along the middle, which shows the wave."""
    for x, y0, _ in columns:
        c.vline(x, y0 + 4, y0 + 5, WHITE)


def flags_icon():
    c = Canvas()
    flag(c, 4, 5, RED, DARK_RED, +1, check_mark)
    flag(c, 27, 14, BLUE, NAVY, -1, stripe)
    c.hline(0, 31, 31, DARK_GREEN)
    c.hline(1, 30, 30, GREEN)
    return c


def ico_bytes(c):
    """A one-image .ico: 32x32, 4 bits per pixel, with its AND mask."""
    xor_stride, and_stride = SIZE * 4 // 8, 4
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0,
                       (xor_stride + and_stride) * SIZE, 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    xor_rows, and_rows = [], []
    for y in reversed(range(SIZE)):  # a DIB stores its bottom row first
        row = c.px[y]
        xor = bytearray(xor_stride)
        mask = bytearray(and_stride)
        for x, colour in enumerate(row):
            if colour is CLEAR:
                mask[x // 8] |= 0x80 >> (x % 8)
                colour = BLACK
            xor[x // 2] |= colour << (4 if x % 2 == 0 else 0)
        xor_rows.append(bytes(xor))
        and_rows.append(bytes(mask))
    image = info + palette + b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return header + entry + image


def png_bytes(c, scale=8):
    """An enlarged preview on a checkerboard, to see the transparent parts."""
    rows = []
    for y in range(SIZE * scale):
        row = bytearray(b"\x00")
        for x in range(SIZE * scale):
            colour = c.px[y // scale][x // scale]
            if colour is CLEAR:
                light = ((x // 8) + (y // 8)) % 2 == 0
                row += bytes((0xE8, 0xE8, 0xE8) if light else (0xB8, 0xB8, 0xB8))
            else:
                row += bytes(PALETTE[colour])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    side = SIZE * scale
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--png", metavar="DIR", help="also write enlarged previews here")
    args = parser.parse_args()

    here = os.path.dirname(os.path.abspath(__file__))
    icons = {"tarvelin": magnifier_icon(), "flags": flags_icon()}
    for name, canvas in icons.items():
        with open(os.path.join(here, name + ".ico"), "wb") as f:
            f.write(ico_bytes(canvas))
        if args.png:
            os.makedirs(args.png, exist_ok=True)
            with open(os.path.join(args.png, name + ".png"), "wb") as f:
                f.write(png_bytes(canvas))


if __name__ == "__main__":
    main()

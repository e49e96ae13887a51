#!/usr/bin/env python3
"""Draws the program's two icons as 16-colour .ico files.

    draw_icons.py [--png DIR]

Writes tarvelin.ico (icon 1) and flags.ico (icon 2) beside this script; with
--png, also writes enlarged previews into DIR.  Icon 1 is the magnifier at
32x32, the size the program shows, and again at 48, 24, 22 and 16 pixels
for the desktop's icon theme: those are no whole multiple of 32, so they are
drawn at their own size instead of enlarged.  Icon 2 is 32x32 only.  The
.ico files are kept in the repository, so the build never runs this script.
"""

import argparse
import math
import os
import struct
import zlib
from collections import namedtuple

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

# Pixel fonts, just the letters the icons use: 5x7 for 32 pixels, 7x10 for
# 48, and 3x5 for 24 and 22.
FONT = {
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "S": [".###.", "#...#", "#....", ".###.", "....#", "#...#", ".###."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
}
LARGE_FONT = {
    "E": ["#######", "##.....", "##.....", "##.....", "######.",
          "##.....", "##.....", "##.....", "##.....", "#######"],
    "X": ["##...##", "##...##", ".##.##.", ".##.##.", "..###..",
          "..###..", ".##.##.", ".##.##.", "##...##", "##...##"],
    "S": [".#####.", "##...##", "##.....", "##.....", ".#####.",
          ".....##", ".....##", ".....##", "##...##", ".#####."],
    "O": [".#####.", "##...##", "##...##", "##...##", "##...##",
          "##...##", "##...##", "##...##", "##...##", ".#####."],
}
SMALL_FONT = {
    "E": ["###", "#..", "##.", "#..", "###"],
    "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    "S": [".##", "#..", ".#.", "..#", "##."],
    "O": [".#.", "#.#", "#.#", "#.#", ".#."],
}


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[CLEAR] * size for _ in range(size)]

    def set(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def hline(self, x0, x1, y, colour):
        self.rect(x0, y, x1, y, colour)

    def vline(self, x, y0, y1, colour):
        self.rect(x, y0, x, y1, colour)

    def text(self, x, y, word, colour, font=FONT, spacing=1):
        for ch in word:
            for row, bits in enumerate(font[ch]):
                for col, bit in enumerate(bits):
                    if bit == "#":
                        self.set(x + col, y + row, colour)
            x += len(font[ch][0]) + spacing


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


# Where the magnifier icon's parts go at each size it is drawn at:
#   page      the sheet's corners; fold: how far its corner is folded
#   title     where "EXE" starts, in the font given
#   lines     the rows of small print
#   glass     centre, radius, rim; the width of the glint inside the rim and
#             how far below the centre's diagonal it begins
#   label     where "SO" starts, under the glass
#   handle    where it starts, how many steps it runs down to the right, and
#             its colours from left to right
Magnifier = namedtuple("Magnifier", "page fold font title lines glass label handle")

MAGNIFIERS = {
    32: Magnifier(page=(1, 1, 23, 29), fold=3, font=FONT, title=(3, 3), lines=(13, 15, 24, 26),
                  glass=(12.5, 18.5, 7.8, 1.7, 1.5, 3), label=(7, 15),
                  handle=(18, 23, 9, (BLACK, OLIVE, YELLOW, OLIVE, BLACK))),
    48: Magnifier(page=(1, 1, 35, 44), fold=5, font=LARGE_FONT, title=(4, 4), lines=(19, 22, 36, 39),
                  glass=(18.5, 27.5, 11.7, 2.5, 2.2, 4.5), label=(11, 23),
                  handle=(27, 34, 14, (BLACK, OLIVE, YELLOW, YELLOW, YELLOW, OLIVE, BLACK))),
    24: Magnifier(page=(1, 1, 17, 22), fold=2, font=SMALL_FONT, title=(3, 3), lines=(10, 19),
                  glass=(9.5, 14.5, 5.9, 1.3, 1.2, 2), label=(6, 12),
                  handle=(14, 17, 7, (BLACK, OLIVE, YELLOW, OLIVE, BLACK))),
    22: Magnifier(page=(1, 1, 16, 20), fold=2, font=SMALL_FONT, title=(3, 3), lines=(9, 18),
                  glass=(9.5, 13.5, 5.9, 1.3, 1.2, 2), label=(6, 11),
                  handle=(13, 16, 6, (BLACK, OLIVE, YELLOW, OLIVE, BLACK))),
}


def magnifier_icon(size):
    m = MAGNIFIERS[size]
    c = Canvas(size)
    x0, y0, x1, y1 = m.page
    draw_page(c, x0, y0, x1, y1, m.fold)
    c.text(*m.title, "EXE", NAVY, m.font)
    for y in m.lines:
        c.hline(x0 + 2, x1 - 2, y, SILVER)
    cx, cy, r, rim, glint, below = m.glass
    glass = r - rim
    for y in range(size):
        for x in range(size):
            if inside(cx, cy, glass, x, y):
                edge = not inside(cx, cy, glass - glint, x, y)
                c.set(x, y, CYAN if edge and x + y > cx + cy + below else WHITE)
            elif inside(cx, cy, r, x, y):
                c.set(x, y, BLACK)
    c.text(*m.label, "SO", BLUE, m.font)
    # the handle, running down to the bottom right corner
    hx, hy, steps, colours = m.handle
    for t in range(steps):
        for i, colour in enumerate(colours):
            c.set(hx + t - 1 + i, hy + t, colour)
    return c


# At 16 pixels no letter fits, so the magnifier is placed pixel by pixel
# after the 32-pixel drawing: the title becomes a navy rule, the glass a
# ring over two blue lines of print with its glint, the handle one pixel
# narrower.
KEY = {".": CLEAR, "k": BLACK, "w": WHITE, "s": SILVER, "g": GRAY, "n": NAVY,
       "b": BLUE, "c": CYAN, "o": OLIVE, "y": YELLOW}
MAGNIFIER_16 = [
    "kkkkkkkkkk......",
    "kwwwwwwwwsk.....",
    "kwnnnnnnwkkk....",
    "kwwwwwwwwwwkg...",
    "kwwwwwwwwwwkg...",
    "kwwwkkkkwwwkg...",
    "kwwkwwwwkwwkg...",
    "kwkwbbbbwkwkg...",
    "kwkwwwwwwkwkg...",
    "kwkwbbbwckwkg...",
    "kwkwwwwcckwkg...",
    "kwwkwwcckoykg...",
    "kwwwkkkkwkoyk...",
    "kwsssssssskoyk..",
    "kkkkkkkkkkkkoyk.",
    ".gggggggggggkoyk",
]


def picture(rows):
    c = Canvas(len(rows))
    for y, row in enumerate(rows):
        assert len(row) == c.size, f"row {y} is {len(row)} pixels wide"
        for x, key in enumerate(row):
            c.set(x, y, KEY[key])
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
    c = Canvas(32)
    flag(c, 4, 5, RED, DARK_RED, +1, check_mark)
    flag(c, 27, 14, BLUE, NAVY, -1, stripe)
    c.hline(0, 31, 31, DARK_GREEN)
    c.hline(1, 30, 30, GREEN)
    return c


def dib_bytes(c):
    """One image of an .ico: 4 bits per pixel, with its AND mask."""
    side = c.size
    xor_stride = (side * 4 + 31) // 32 * 4  # rows are padded to 32 bits
    and_stride = (side + 31) // 32 * 4
    info = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 4, 0,
                       (xor_stride + and_stride) * side, 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    xor_rows, and_rows = [], []
    for y in reversed(range(side)):  # a DIB stores its bottom row first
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
    return info + palette + b"".join(xor_rows) + b"".join(and_rows)


def ico_bytes(canvases):
    """An .ico holding one image per canvas, in the given order."""
    images = [dib_bytes(c) for c in canvases]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for c, image in zip(canvases, images):
        entries += struct.pack("<BBBBHHII", c.size, c.size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return header + entries + b"".join(images)


def png_bytes(c, scale=8):
    """An enlarged preview on a checkerboard, to see the transparent parts."""
    rows = []
    for y in range(c.size * scale):
        row = bytearray(b"\x00")
        for x in range(c.size * scale):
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

    side = c.size * scale
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--png", metavar="DIR", help="also write enlarged previews here")
    args = parser.parse_args()

    here = os.path.dirname(os.path.abspath(__file__))
    # The 32-pixel image comes first: it is the one the program shows.
    magnifiers = [magnifier_icon(size) for size in MAGNIFIERS] + [picture(MAGNIFIER_16)]
    icons = {"tarvelin": magnifiers, "flags": [flags_icon()]}
    for name, canvases in icons.items():
        with open(os.path.join(here, name + ".ico"), "wb") as f:
            f.write(ico_bytes(canvases))
        if args.png:
            os.makedirs(args.png, exist_ok=True)
            for c in canvases:
                suffix = "" if c.size == 32 else f"-{c.size}"
                with open(os.path.join(args.png, f"{name}{suffix}.png"), "wb") as f:
                    f.write(png_bytes(c, scale=256 // c.size if 256 % c.size == 0 else 10))


if __name__ == "__main__":
    main()

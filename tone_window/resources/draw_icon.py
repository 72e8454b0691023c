#!/usr/bin/env python3
"""Draws the program's icon, a decaying sine on a dark tile, as a 32 x 32, 16-colour .ico.

Run again only to change the picture: python3 draw_icon.py Ondalis.ico
"""
import math
import struct
import sys

SIZE = 32
# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
NAVY, GREY, YELLOW, WHITE = 4, 8, 11, 15


def draw():
    """Returns rows of palette indices (top row first) and rows of transparency flags."""
    pixels = [[NAVY] * SIZE for _ in range(SIZE)]
    transparent = [[False] * SIZE for _ in range(SIZE)]
    # Rounded corners.
    for y in range(SIZE):
        for x in range(SIZE):
            dx = max(3 - x, x - (SIZE - 4), 0)
            dy = max(3 - y, y - (SIZE - 4), 0)
            if dx * dx + dy * dy > 9:
                transparent[y][x] = True
    for x in range(SIZE):
        if not transparent[16][x]:
            pixels[16][x] = GREY
    # Three and a half cycles falling by a factor of ten over the width, two pixels thick.
    previous = None
    for x in range(3, SIZE - 3):
        t = (x - 3) / (SIZE - 7)
        y = round(16 - 12 * (0.001 ** t) ** 0.5 * math.sin(2 * math.pi * 3.5 * t))
        span = range(min(y, previous), max(y, previous) + 1) if previous is not None else [y]
        for yy in span:
            pixels[yy][x] = YELLOW
            pixels[yy][x - 1] = YELLOW
        previous = y
    # A white highlight on the first crest.
    for x in range(4, 7):
        pixels[5][x] = WHITE
    return pixels, transparent


def encode(pixels, transparent):
    xor = b"".join(
        bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2)) for row in reversed(pixels))
    mask = b"".join(
        int("".join("1" if t else "0" for t in row), 2).to_bytes(4, "big") for row in reversed(transparent))
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    return directory + image


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(encode(*draw()))

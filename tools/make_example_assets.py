#!/usr/bin/env python3
"""Draws the images of examples/assets/ as uncompressed TGA files.

Every picture is made here from code, so the examples need nothing from
elsewhere. TGA rows are written bottom row first, as the format's default
origin says; glint uploads them in file order, so texture coordinate t = 0
is the bottom of the picture.

    tools/make_example_assets.py           rewrite the images
    tools/make_example_assets.py --check   fail if a committed image differs
"""

import argparse
import math
import pathlib
import struct
import sys

ASSETS = pathlib.Path(__file__).resolve().parent.parent / "examples" / "assets"

# The atlas cells' colours, left to right along the bottom row of cells, then
# along the top row (the order of texture coordinates).
ATLAS_COLOURS = [
    (230, 40, 40), (40, 200, 60), (50, 90, 230), (240, 220, 40),
    (220, 60, 220), (40, 210, 220), (250, 140, 30), (240, 240, 240),
]


def tga(width, height, pixel):
    """A 32-bit TGA; pixel(x, y) gives (r, g, b, a) with y = 0 at the bottom."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8)
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((b, g, r, a))
    return header + bytes(rows)


def checker(x, y):
    """64 x 64: squares of 8 pixels, orange and teal."""
    return (240, 140, 40, 255) if (x // 8 + y // 8) % 2 == 0 else (30, 160, 170, 255)


def atlas(x, y):
    """128 x 64: 4 x 2 cells of 32 pixels, each a colour inside a dark frame."""
    if x % 32 in (0, 1, 30, 31) or y % 32 in (0, 1, 30, 31):
        return (20, 20, 20, 255)
    return ATLAS_COLOURS[(y // 32) * 4 + x // 32] + (255,)


def star(x, y):
    """64 x 64: a yellow five-pointed star on black, for keying out the black."""
    dx, dy = x - 31.5, y - 31.5
    radius = math.hypot(dx, dy)
    degrees = math.degrees(math.atan2(dy, dx)) - 90
    # The edge runs from a point 30 pixels out to a notch 12 pixels out and
    # back, five times round.
    towards_point = abs((degrees % 72) - 36) / 36
    edge = 12 + 18 * towards_point
    return (250, 210, 40, 255) if radius <= edge else (0, 0, 0, 255)


IMAGES = {
    "checker.tga": (64, 64, checker),
    "atlas.tga": (128, 64, atlas),
    "star.tga": (64, 64, star),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    arguments = parser.parse_args()
    stale = []
    for name, (width, height, pixel) in IMAGES.items():
        data = tga(width, height, pixel)
        path = ASSETS / name
        if arguments.check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(name)
        else:
            path.write_bytes(data)
    if stale:
        print("stale or missing: " + ", ".join(stale) + " (run tools/make_example_assets.py)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

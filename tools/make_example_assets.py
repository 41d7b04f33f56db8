#!/usr/bin/env python3
"""Makes the images and models of examples/assets/.

Every picture is made here from code, so the examples need nothing from
elsewhere. glint reads the TGA origin bit, so either row order gives the
same texture; both are used here. Pictures for textured shapes are written
bottom row first (the format's default origin) and loaded with
flip_vertical, which puts the bottom row at t = 0. Sprite sheets and tile
sets are written top row first and loaded without it, because sprites and
tiles name frames in pixels from the image's top-left corner.

The models are OBJ files: house.obj (three materials, one with a texture
map, in house.mtl) and soup.obj (a sphere whose triangles each repeat their
corners, in a shuffled order, to weld and sort).

    tools/make_example_assets.py           rewrite the files
    tools/make_example_assets.py --check   fail if a committed file differs
"""

import argparse
import math
import pathlib
import random
import sys

from image_files import tga_bytes

ASSETS = pathlib.Path(__file__).resolve().parent.parent / "examples" / "assets"

# The atlas cells' colours, left to right along the bottom row of cells, then
# along the top row (the order of texture coordinates).
ATLAS_COLOURS = [
    (230, 40, 40), (40, 200, 60), (50, 90, 230), (240, 220, 40),
    (220, 60, 220), (40, 210, 220), (250, 140, 30), (240, 240, 240),
]


def tga(width, height, pixel, top_first=False):
    """A 32-bit TGA; pixel(x, y) gives (r, g, b, a), y counted from the
    bottom of the picture. With top_first the top row is written first (and
    the header's descriptor says so)."""
    rows = [bytes(value for x in range(width) for value in pixel(x, y))
            for y in (reversed(range(height)) if top_first else range(height))]
    return tga_bytes(width, height, rows, top_first)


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


HERO_FRAME_WIDTH, HERO_FRAME_HEIGHT = 32, 48
# Where the feet are in each frame of hero.tga: standing, four steps, a jump.
HERO_STRIDES = [(0, 0), (-6, 5), (-2, 2), (5, -6), (2, -2), (-7, 7)]


def hero(x, y):
    """192 x 48: six 32 x 48 frames of a walking robot (steel head with a
    visor, teal hull, orange boots) on a transparent ground."""
    frame, fx = divmod(x, HERO_FRAME_WIDTH)
    back, front = HERO_STRIDES[frame]
    if abs(fx - 16) <= 1 and y >= 46:
        return (255, 130, 175, 255)  # antenna bulb
    if fx == 16 and 44 <= y < 46:
        return (85, 90, 110, 255)  # antenna
    if 9 <= fx < 23 and 33 <= y < 44:
        if 18 <= fx < 21 and 38 <= y < 40:
            return (150, 250, 255, 255)  # eye
        if 11 <= fx < 22 and 37 <= y < 41:
            return (25, 35, 70, 255)  # visor
        return (200, 210, 225, 255)  # head
    if 9 <= fx < 23 and 20 <= y < 32:
        if 20 <= fx < 22 and 26 <= y < 29:
            return (255, 215, 90, 255)  # a light on the hull's front
        return (60, 200, 190, 255)  # hull
    for foot in (back, front):  # legs from the hips (y 20) to the ground (y 0)
        leg_x = 16 + foot * (20 - y) / 20
        if abs(fx - leg_x) <= 2.5 and 0 <= y < 20:
            return (250, 150, 40, 255) if y < 4 else (85, 90, 110, 255)  # boots, legs
    return (0, 0, 0, 0)


TILE_PITCH = 34  # 32 pixels of tile, then two that repeat its last column


def tiles(x, y):
    """136 x 32: four 32 x 32 tiles, 34 pixels apart: unused, turf on rock,
    rock, a sandstone block. The two columns after each tile repeat its
    last one, since tiles are sampled half a pixel to the right of their
    rectangle."""
    tile, tx = divmod(x, TILE_PITCH)
    tx = min(tx, 31)
    if tile == 0:
        return (255, 0, 255, 255)  # number 0 is never drawn
    if tile == 1 and y >= 24:
        return (150, 210, 90, 255)
    if tile in (1, 2):
        return (175, 92, 70, 255) if (tx * 7 + y * 3) % 11 else (130, 62, 58, 255)
    if tx in (0, 31) or y in (0, 31):
        return (70, 50, 55, 255)  # outline
    if tx == 1 or y == 30:
        return (240, 222, 180, 255)  # lit edges (y counts up: 30 is the top)
    if tx == 30 or y == 1:
        return (140, 110, 85, 255)  # shaded edges
    return (205, 178, 130, 255)


def obj_number(value):
    """Six decimals, and no negative zero, so equal points print alike."""
    text = "%.6f" % value
    return "0.000000" if text == "-0.000000" else text


def house():
    """A box with the checker on its walls, a red roof and a green lawn."""
    lines = ["# A house: walls with a texture map, a roof, a lawn.", "mtllib house.mtl"]
    corners = [(x, y, z) for y in (0, 1.2) for z in (1, -1) for x in (-1, 1)]
    lines += ["v %s %s %s" % tuple(map(obj_number, c)) for c in corners]  # 1-8
    lines += ["v 0 2 1", "v 0 2 -1"]  # 9, 10: the ridge
    lines += ["v -3 0 3", "v 3 0 3", "v 3 0 -3", "v -3 0 -3"]  # 11-14: the lawn
    lines += ["vt 0 0", "vt 2 0", "vt 2 1", "vt 0 1"]
    lines += ["vn 0 0 1", "vn 1 0 0", "vn 0 0 -1", "vn -1 0 0", "vn 0 1 0"]
    slope = 1 / math.sqrt(1 + 0.8 ** 2)
    lines += ["vn %s %s 0" % (obj_number(0.8 * slope), obj_number(slope)),
              "vn %s %s 0" % (obj_number(-0.8 * slope), obj_number(slope))]  # 6, 7: roof sides
    lines += ["usemtl walls",
              "f 1/1/1 2/2/1 6/3/1 5/4/1", "f 2/1/2 4/2/2 8/3/2 6/4/2",
              "f 4/1/3 3/2/3 7/3/3 8/4/3", "f 3/1/4 1/2/4 5/3/4 7/4/4"]
    lines += ["usemtl roof", "f 6//6 8//6 10//6 9//6", "f 7//7 5//7 9//7 10//7",
              "f 5//1 6//1 9//1", "f 8//3 7//3 10//3"]
    lines += ["usemtl lawn", "f 11//5 12//5 13//5 14//5"]
    mtl = ["# The house's materials.", "newmtl walls", "Kd 1 1 1", "map_Kd checker.tga",
           "newmtl roof", "Kd 0.8 0.15 0.1", "newmtl lawn", "Kd 0.25 0.6 0.2"]
    return "\n".join(lines) + "\n", "\n".join(mtl) + "\n"


def soup():
    """A unit sphere of 12 bands and 24 sectors, every triangle with corners
    of its own (positions and smooth normals), triangles shuffled."""
    def point(band, sector):
        polar, azimuth = math.pi * band / 12, 2 * math.pi * (sector % 24) / 24
        return (math.sin(polar) * math.cos(azimuth), math.cos(polar), math.sin(polar) * math.sin(azimuth))
    triangles = []
    for band in range(12):
        for sector in range(24):
            a, b = point(band, sector), point(band, sector + 1)
            c, d = point(band + 1, sector), point(band + 1, sector + 1)
            if band > 0:
                triangles.append((a, c, b))
            if band < 11:
                triangles.append((b, c, d))
    random.Random(14).shuffle(triangles)
    lines = ["# A sphere as a triangle soup: %d triangles, each with three corners of its own." % len(triangles)]
    for triangle in triangles:
        for p in triangle:
            lines.append("v %s %s %s" % tuple(map(obj_number, p)))
            lines.append("vn %s %s %s" % tuple(map(obj_number, p)))
    for t in range(len(triangles)):
        lines.append("f %d//%d %d//%d %d//%d" % tuple(3 * t + k // 2 + 1 for k in range(6)))
    return "\n".join(lines) + "\n"


IMAGES = {
    "checker.tga": (64, 64, checker, False),
    "atlas.tga": (128, 64, atlas, False),
    "star.tga": (64, 64, star, False),
    "hero.tga": (6 * HERO_FRAME_WIDTH, HERO_FRAME_HEIGHT, hero, True),
    "tiles.tga": (4 * TILE_PITCH, 32, tiles, True),
}


def files():
    """Every file's name and bytes."""
    result = {name: tga(width, height, pixel, top_first) for name, (width, height, pixel, top_first) in IMAGES.items()}
    house_obj, house_mtl = house()
    result["house.obj"] = house_obj.encode()
    result["house.mtl"] = house_mtl.encode()
    result["soup.obj"] = soup().encode()
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    arguments = parser.parse_args()
    stale = []
    for name, data in files().items():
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

#!/usr/bin/env python3
"""Draws every asset of glint's demo (demo/assets) from code alone.

Nothing is read or downloaded: the images are computed pixel by pixel, the
model and the swatch sphere from their parametric surfaces, the sprite and
the tiles from the small pixel maps below. The output is the same on every
run (the noise and the shuffles use fixed seeds), so the committed files can
be checked against a fresh run:

    tools/make_demo_assets.py            rewrite demo/assets
    tools/make_demo_assets.py --check    fail if a committed asset is stale

What the demo does with them:
    showpiece.obj/.mtl   the 3D model: a tiled floor and a brick pedestal
                         (both normal-mapped), a brass ring and a glass orb.
                         It is written the way simple exporters write: every
                         part in patches with vertices of their own (the
                         patch borders repeat vertices) and the triangles of
                         each part in shuffled order, so welding and cache
                         sorting at start have something to do.
    floor*.png bricks*.png  colour and normal maps of the model
    sky_*.png            the six faces of the sky box cube map
    swatch.obj/.mtl      the sphere that shows each of the 34 named materials
    spark.tga            the particles' point sprite
    hero.tga hero.states the sprite sheet and its animation states
    tiles.tga level.txt  the tile atlas and the level of the 2D strip
    hills.png            the 2D strip's scrolling background
"""

import argparse
import math
import pathlib
import random
import sys

from image_files import png_bytes, tga_bytes

REPO = pathlib.Path(__file__).resolve().parent.parent
ASSETS = REPO / "demo" / "assets"


# ---- Image files ---------------------------------------------------------

def clamp_byte(value):
    return max(0, min(255, int(round(value))))


def image_rows(width, height, pixel, channels):
    """pixel(x, y) -> tuple of floats 0..255, y = 0 the top row."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            row += bytes(clamp_byte(c) for c in pixel(x, y)[:channels])
        rows.append(row)
    return rows


class ValueNoise:
    """Smooth value noise on a periodic lattice (tiles seamlessly)."""

    def __init__(self, seed, period):
        rng = random.Random(seed)
        self.period = period
        self.values = [rng.random() for _ in range(period * period)]

    def lattice(self, i, j):
        p = self.period
        return self.values[(j % p) * p + (i % p)]

    def __call__(self, x, y):
        i, j = math.floor(x), math.floor(y)
        fx, fy = x - i, y - j
        sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        top = self.lattice(i, j) * (1 - sx) + self.lattice(i + 1, j) * sx
        bottom = self.lattice(i, j + 1) * (1 - sx) + self.lattice(i + 1, j + 1) * sx
        return top * (1 - sy) + bottom * sy

    def fractal(self, x, y, octaves=3):
        total, amplitude, norm = 0.0, 1.0, 0.0
        for octave in range(octaves):
            scale = 2 ** octave
            total += amplitude * self(x * scale, y * scale)
            norm += amplitude
            amplitude *= 0.5
        return total / norm


def normal_map_rows(size, height):
    """Tangent-space normal map of a periodic height field height(x, y)
    (y = image row, downwards). The map is loaded flipped, so texture v runs
    up the image: the v slope is minus the row slope."""
    heights = [[height(x, y) for x in range(size)] for y in range(size)]
    strength = 2.5

    def pixel(x, y):
        du = (heights[y][(x + 1) % size] - heights[y][(x - 1) % size]) / 2
        dv = -(heights[(y + 1) % size][x] - heights[(y - 1) % size][x]) / 2
        n = (-du * strength, -dv * strength, 1.0)
        length = math.sqrt(sum(c * c for c in n))
        return tuple((c / length * 0.5 + 0.5) * 255 for c in n)

    return image_rows(size, size, pixel, 3)


# ---- Model textures --------------------------------------------------------

TEXTURE_SIZE = 128


def bricks():
    """Eight courses of bricks 32 px wide, every other course shifted by
    half a brick, in 2 px of mortar."""
    noise = ValueNoise(11, 32)
    course, length, mortar = TEXTURE_SIZE // 8, 32, 2

    def brick_of(x, y):
        row = y // course
        shifted = (x + (length // 2 if row % 2 else 0)) % TEXTURE_SIZE
        return row, shifted // length, shifted % length, y % course

    def height(x, y):
        _, _, bx, by = brick_of(x, y)
        edge = min(bx, length - 1 - bx, by, course - 1 - by)
        if edge < mortar:
            return 0.0
        return min(1.0, 0.5 + 0.25 * (edge - mortar)) + 0.15 * noise.fractal(x / 8, y / 8)

    tint = random.Random(5)
    tints = {(r, c): 0.8 + 0.35 * tint.random() for r in range(8) for c in range(5)}

    def colour(x, y):
        row, column, bx, by = brick_of(x, y)
        grain = noise.fractal(x / 6, y / 6)
        if min(bx, length - 1 - bx, by, course - 1 - by) < mortar:
            grey = 150 + 40 * grain
            return (grey, grey * 0.97, grey * 0.9)
        t = tints[(row, column % 5)] * (0.8 + 0.35 * grain)
        return (170 * t, 72 * t, 52 * t)

    return image_rows(TEXTURE_SIZE, TEXTURE_SIZE, colour, 3), normal_map_rows(TEXTURE_SIZE, height)


def floor_tiles():
    """Four by four bevelled stone tiles in two shades."""
    noise = ValueNoise(23, 32)
    tile = TEXTURE_SIZE // 4

    def height(x, y):
        tx, ty = x % tile, y % tile
        edge = min(tx, tile - 1 - tx, ty, tile - 1 - ty)
        return min(1.0, edge / 4.0) + 0.1 * noise.fractal(x / 5, y / 5)

    def colour(x, y):
        dark = (x // tile + y // tile) % 2
        grain = 0.85 + 0.3 * noise.fractal(x / 7, y / 7)
        base = (92, 96, 110) if dark else (200, 190, 165)
        tx, ty = x % tile, y % tile
        if min(tx, tile - 1 - tx, ty, tile - 1 - ty) == 0:
            return (60, 58, 55)
        return tuple(c * grain for c in base)

    return image_rows(TEXTURE_SIZE, TEXTURE_SIZE, colour, 3), normal_map_rows(TEXTURE_SIZE, height)


# ---- Sky box ---------------------------------------------------------------

SKY_SIZE = 128
SUN = (0.45, 0.09, -0.89)  # low, ahead on the right, where the view shows it


def sky_colour(d, clouds):
    x, y, z = d
    length = math.sqrt(x * x + y * y + z * z)
    x, y, z = x / length, y / length, z / length
    if y < 0:  # far ground fading into haze at the horizon
        haze = math.exp(y * 9)
        ground = (70, 92, 58)
        return tuple(g * (1 - haze) + h * haze for g, h in zip(ground, (190, 205, 215)))
    zenith, horizon = (40, 90, 185), (190, 215, 235)
    t = math.sqrt(y)
    colour = [h * (1 - t) + z_ * t for h, z_ in zip(horizon, zenith)]
    if y > 0.02:  # clouds on a plane above the viewer
        u, v = x / y, z / y
        c = clouds.fractal(u * 0.8 + 10, v * 0.8 + 10, 4)
        cover = max(0.0, (c - 0.55) * 3.0) * min(1.0, y * 6)
        colour = [c_ * (1 - cover) + 245 * cover for c_ in colour]
    sun = sum(a * b for a, b in zip((x, y, z), SUN)) / math.sqrt(sum(s * s for s in SUN))
    glow = max(0.0, sun) ** 200 * 255 + max(0.0, sun) ** 8 * 60
    return tuple(c + glow for c in colour)


def sky_faces():
    """Faces in cube-map order +X, -X, +Y, -Y, +Z, -Z; pixel (column, row)
    of a face looks along the direction OpenGL assigns to that texel."""
    clouds = ValueNoise(3, 64)
    directions = {
        "px": lambda s, t: (1, -t, -s), "nx": lambda s, t: (-1, -t, s),
        "py": lambda s, t: (s, 1, t), "ny": lambda s, t: (s, -1, -t),
        "pz": lambda s, t: (s, -t, 1), "nz": lambda s, t: (-s, -t, -1),
    }
    faces = {}
    for name, direction in directions.items():
        def pixel(x, y, direction=direction):
            s = 2 * (x + 0.5) / SKY_SIZE - 1
            t = 2 * (y + 0.5) / SKY_SIZE - 1
            return sky_colour(direction(s, t), clouds)
        faces[name] = image_rows(SKY_SIZE, SKY_SIZE, pixel, 3)
    return faces


# ---- 2D strip --------------------------------------------------------------

# Sprite frames, 16 x 24 pixels, facing right: a little robot with a visor,
# an antenna and orange boots. Letters are palette entries.
HERO_PALETTE = {
    ".": (0, 0, 0, 0), "k": (28, 30, 48, 255), "t": (60, 200, 190, 255), "d": (30, 130, 140, 255),
    "l": (185, 245, 235, 255), "v": (25, 35, 70, 255), "e": (150, 250, 255, 255), "p": (255, 130, 175, 255),
    "g": (85, 90, 110, 255), "o": (250, 150, 40, 255), "a": (255, 215, 90, 255),
}
HERO_HEAD = [
    "........p.......",
    "........k.......",
    "....kkkkkkkk....",
    "...klltttttdk...",
    "...kltvvvvvvk...",
    "...ktvvvvveek...",
    "...ktvvvvvvvk...",
    "...kdtttttttk...",
    "....kkkkkkkk....",
    "......kggk......",
]
HERO_BODY = [  # arms at the sides
    "....kkkkkkkk....",
    "...kttttttttk...",
    "..gkltaatttdkg..",
    "..gkltaatttdkg..",
    "..gklttttttdkg..",
    "..o.kddddddk.o..",
    ".....kkkkkk.....",
]
HERO_BODY_JUMP = [  # arms raised
    "..o.kkkkkkkk.o..",
    "..gkttttttttkg..",
    "..gkltaatttdkg..",
    "...kltaatttdk...",
    "...klttttttdk...",
    "....kddddddk....",
    ".....kkkkkk.....",
]
HERO_LEGS = {  # seven rows below the body per pose, the boots' soles on the last
    "stand": [".....gg..gg.....", ".....gg..gg.....", ".....gg..gg.....", ".....gg..gg.....",
              "....ooo..ooo....", "....oooo.oooo...", "....kkkk.kkkk..."],
    "walk1": ["....gg....gg....", "....gg.....gg...", "...gg......gg...", "...gg.......gg..",
              "..ooo.......ooo.", "..oooo......oooo", "..kkkk......kkkk"],
    "walk2": [".....gg..gg.....", ".....gg...gg....", "....gg....gg....", "....gg.....gg...",
              "...ooo.....ooo..", "...oooo....oooo.", "...kkkk....kkkk."],
    "walk3": ["......gggg......", "......ggg.......", "......ggg.......", "......ggg.......",
              ".....oooo.......", ".....ooooo......", ".....kkkkk......"],
    "jump": ["....gg....gg....", "...gg......gg...", "..ooo.......gg..", "..oooo.....ooo..",
             "..kkkk.....oooo.", "...........kkkk.", "................"],
}
FRAME_W, FRAME_H = 16, 24
HERO_POSES = ["stand", "stand", "walk1", "walk2", "walk3", "walk2", "jump"]


def hero_frame(pose, blink):
    head = list(HERO_HEAD)
    if blink:
        head[5] = head[5].replace("e", "v")
    body = HERO_BODY_JUMP if pose == "jump" else HERO_BODY
    return head + body + HERO_LEGS[pose]


def hero_sheet():
    """Two rows of seven frames: stand (2), walk (4), jump (1); the second
    row faces left."""
    width, height = FRAME_W * len(HERO_POSES), FRAME_H * 2
    pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]
    for index, pose in enumerate(HERO_POSES):
        frame = hero_frame(pose, blink=(index == 1))
        assert len(frame) == FRAME_H and all(len(line) == FRAME_W for line in frame), pose
        for row, line in enumerate(frame):
            for column, key in enumerate(line):
                colour = HERO_PALETTE[key]
                pixels[row][index * FRAME_W + column] = colour
                pixels[FRAME_H + row][index * FRAME_W + FRAME_W - 1 - column] = colour
    return width, height, [bytearray(sum(row, ())) for row in pixels]


def hero_states():
    def state(keyword, row, first, count, duration, loop):
        lines = [keyword, f"frames_count: {count}", f"frame_duration_time: {duration}", f"loop: {loop}"]
        lines += [f"frame: {FRAME_W * (first + i)} {FRAME_H * row} {FRAME_W} {FRAME_H}" for i in range(count)]
        return "\n".join(lines) + "\n"

    return ("# glint demo: the hero's animation states (frames of hero.tga in pixels)\n"
            + state("SPRITE_STATE_STAND", 0, 0, 2, 0.6, 1)
            + state("SPRITE_STATE_MOVE_RIGHT", 0, 2, 4, 0.12, 1)
            + state("SPRITE_STATE_MOVE_LEFT", 1, 2, 4, 0.12, 1)
            + state("SPRITE_STATE_JUMP_RIGHT", 0, 6, 1, 1.0, 0)
            + state("SPRITE_STATE_JUMP_LEFT", 1, 6, 1, 1.0, 0))


TILE = 16
# The level reader starts a tile's texture rectangle half a texel inside its
# left edge, so a tile magnified with nearest texels reaches half a texel
# past its right edge: each tile is followed in the atlas by two copies of
# its last column, which that edge then samples.
TILE_STRIDE = TILE + 2
# Tile types: 0 empty, 1 turf on rock, 2 rock, 3 carved stone block,
# 4 crystal block, 5 crystal cluster (scenery, not solid), 6 reeds (scenery).
TILE_TYPES = 7
CLEAR = (0, 0, 0, 0)


def rock(x, y, grain):
    """Layered terracotta rock: darker seams every few rows, a few pebbles."""
    if (y + (x // 5) % 2) % 6 == 5:
        return (130 + 20 * grain, 62, 58, 255)
    if (x * 5 + y * 11) % 23 == 0:
        return (220, 145, 105, 255)
    return (175 + 30 * grain, 92 + 15 * grain, 70, 255)


def carved_stone(x, y, grain):
    """A sandstone block, lit from the upper left, with a sunken panel and
    a chipped corner."""
    if x in (0, 15) or y in (0, 15) or (x <= 2 and y >= 13 and x + 15 - y <= 2):
        return (70, 50, 55, 255)
    if x == 1 or y == 1:
        return (240, 222, 180, 255)
    if x == 14 or y == 14:
        return (140, 110, 85, 255)
    if 4 <= x <= 11 and 4 <= y <= 11:  # the panel: shadow on its upper left edge
        if x == 4 or y == 4:
            return (150, 120, 90, 255)
        if x == 11 or y == 11:
            return (235, 215, 170, 255)
        return (190 + 20 * grain, 162 + 15 * grain, 118, 255)
    return (205 + 25 * grain, 178 + 20 * grain, 130 + 10 * grain, 255)


def crystal_block(x, y, grain):
    """A violet crystal set in a dark stone frame."""
    if x in (0, 15) or y in (0, 15):
        return (40, 30, 60, 255)
    if x in (1, 14) or y in (1, 14):
        return (95, 85, 120, 255)
    dx, dy = x - 7.5, y - 7.5
    if abs(dx) / 5 + abs(dy) / 6 <= 1:  # the gem, facets lit from the upper left
        if abs(dx) + abs(dy) < 1.5:
            return (245, 230, 255, 255)
        if dx < 0 and dy < 0:
            return (210, 170, 255, 255)
        if dx < 0 or dy < 0:
            return (160, 100, 235, 255)
        return (105, 60, 185, 255)
    return (55 + 15 * grain, 45 + 15 * grain, 85 + 15 * grain, 255)


# Crystal shards of the scenery tile: centre column, half width, height.
SHARDS = ((4.5, 2.0, 9), (8.5, 2.5, 14), (12.0, 1.8, 7))


def crystal_cluster(x, y):
    for centre, half, height in SHARDS:
        rise = y - (15 - height)  # rows below the shard's tip
        if rise < 0:
            continue
        width = half * min(1.0, rise / 3.0 + 0.25)
        offset = x - centre
        if abs(offset) <= width:
            if abs(offset) < 0.6 and rise > 1:
                return (235, 215, 255, 255)
            return (185, 130, 250, 255) if offset < 0 else (120, 70, 200, 255)
    return CLEAR


def reeds(x, y):
    """Three reeds whose heads glow amber in the dusk."""
    for stem, head in ((3, 5), (8, 2), (12, 6)):
        if x == stem and y > head + 2:
            return (60, 120, 90, 255)
        if x in (stem, stem + 1) and head <= y <= head + 2:
            return (255, 205, 90, 255) if y == head else (225, 150, 60, 255)
    return CLEAR


def tile_pixel(kind, x, y, noise):
    grain = noise.fractal(x / 3 + kind * 7, y / 3)
    if kind == 1:
        edge = 3 + (x * 7 % 3 == 0) + (x % 5 == 1)
        if y < edge:
            return (140 + 30 * grain, 200 + 30 * grain, 90, 255) if y else (205, 240, 150, 255)
        if y == edge:
            return (85, 125, 60, 255)
        return rock(x, y, grain)
    if kind == 2:
        return rock(x, y, grain)
    if kind == 3:
        return carved_stone(x, y, grain)
    if kind == 4:
        return crystal_block(x, y, grain)
    if kind == 5:
        return crystal_cluster(x, y)
    if kind == 6:
        return reeds(x, y)
    return CLEAR


def tile_atlas():
    noise = ValueNoise(41, 16)
    width = TILE_STRIDE * TILE_TYPES
    rows = []
    for y in range(TILE):
        row = bytearray()
        for x in range(width):
            column = min(x % TILE_STRIDE, TILE - 1)
            row += bytes(clamp_byte(c) for c in tile_pixel(x // TILE_STRIDE, column, y, noise))
        rows.append(row)
    return width, TILE, rows


LEVEL_COLUMNS, LEVEL_ROWS = 96, 5


def level_map():
    """Five rows: sky, floating platforms of stone, scenery and steps of
    stone or crystal, turf, rock. Gaps of two columns and steps of one
    tile, all within one jump."""
    rows = [[0] * LEVEL_COLUMNS for _ in range(LEVEL_ROWS)]
    for column in range(LEVEL_COLUMNS):
        rows[3][column], rows[4][column] = 1, 2
    for start in (14, 40, 67):
        for column in (start, start + 1):
            rows[3][column] = rows[4][column] = 0
    for start, length, kind in ((8, 2, 3), (27, 3, 4), (53, 2, 3), (80, 3, 4)):
        for column in range(start, start + length):
            rows[2][column] = kind
    for start, length in ((18, 4), (45, 3), (72, 4)):
        for column in range(start, start + length):
            rows[0][column] = 3
    for column in (4, 22, 35, 60, 88):
        rows[2][column] = 5
    for column in (5, 31, 49, 62, 76, 91):
        rows[2][column] = 6
    return rows


def level_file():
    lines = ["# glint demo: the level of the 2D strip (tiles.tga, 16 x 16 pixel tiles 18 pixels apart)",
             f"tile_types_count: {TILE_TYPES}",
             f"level_size_in_reals: {LEVEL_COLUMNS * TILE} {LEVEL_ROWS * TILE}",
             f"map_size_in_tiles: {LEVEL_COLUMNS} {LEVEL_ROWS}"]
    for kind in range(TILE_TYPES):
        lines += [f"TILE_NUMBER: {kind}", f"frame: {kind * TILE_STRIDE} 0 {TILE} {TILE}"]
    lines.append("BEGIN_MAP")
    lines += [" ".join(str(t) for t in row) for row in level_map()]
    lines.append("END_MAP")
    return "\n".join(lines) + "\n"


# Ruins on the far range, in pixels of the background: broken pillars as
# (left column, width, height above the ridge) and an arch as (left column,
# right column, height).
PILLARS = ((30, 4, 14), (44, 4, 9), (150, 3, 11), (210, 4, 16), (226, 4, 12))
ARCH = (168, 194, 17)


def ruins(x, y, ridge_y):
    """Whether (x, y) is stone of a pillar or of the arch standing on the
    far ridge (ridge_y there)."""
    for left, width, height in PILLARS:
        if left <= x < left + width and y > ridge_y - height:
            return True
    left, right, height = ARCH
    if not left <= x < right:
        return False
    top = ridge_y - height
    if y <= top:
        return False
    radius, dx = (right - left) / 2 - 3, x - (left + right - 1) / 2
    if abs(dx) >= radius:  # the legs
        return True
    opening_top = top + 3 + radius - math.sqrt(radius * radius - dx * dx)  # a round arch
    return y <= opening_top


def hills():
    """The strip's background, 256 x 64, tiling across: a dusk sky with a
    few stars, a far range with ruins on it and a near range."""
    width, height = 256, 64
    noise = ValueNoise(7, 16)
    stars = random.Random(9)
    star_at = {(stars.randrange(width), stars.randrange(24)) for _ in range(40)}

    def ridge(x, scale, base, amplitude):
        return base - amplitude * noise.fractal(x / width * 16 * scale, scale * 3, 3)

    def pixel(x, y):
        far, near = ridge(x, 1, 38, 18), ridge(x, 2, 52, 14)
        if y > near:
            return (85, 60 + 15 * noise(x / 9, y / 9), 115)
        if y > far or ruins(x, y, far):
            return (160, 110, 160)
        if (x, y) in star_at:
            return (255, 250, 220)
        t = y / height
        return (70 + 200 * t, 60 + 140 * t, 150 - 20 * t)

    return width, height, image_rows(width, height, pixel, 3)


def spark():
    size = 16

    def pixel(x, y):
        d = math.hypot(x - 7.5, y - 7.5) / 8
        a = max(0.0, 1 - d) ** 1.5 * 255
        return (255, 255, 255, a)

    return size, size, image_rows(size, size, pixel, 4)


# ---- Models ----------------------------------------------------------------

class ObjWriter:
    """Collects parts, each a list of patches; a patch lists its own
    vertices (position, texture coordinate, normal) and its triangles."""

    def __init__(self):
        self.lines = []
        self.counts = [0, 0, 0]

    def patch(self, vertices, triangles):
        base = self.counts[0]
        for position, uv, normal in vertices:
            self.lines.append("v %s" % " ".join(f"{c:.3f}" for c in position))
        for position, uv, normal in vertices:
            self.lines.append("vt %s" % " ".join(f"{c:.3f}" for c in uv))
        for position, uv, normal in vertices:
            self.lines.append("vn %s" % " ".join(f"{c:.3f}" for c in normal))
        self.counts = [c + len(vertices) for c in self.counts]
        return [tuple(base + 1 + i for i in triangle) for triangle in triangles]

    def part(self, name, material, patches, seed):
        triangles = []
        for vertices, patch_triangles in patches:
            triangles += self.patch(vertices, patch_triangles)
        random.Random(seed).shuffle(triangles)
        self.lines.append(f"g {name}")
        self.lines.append(f"usemtl {material}")
        self.lines += ["f %s" % " ".join(f"{i}/{i}/{i}" for i in t) for t in triangles]

    def text(self, header):
        return "\n".join(header + self.lines) + "\n"


def grid_patches(point, columns, rows, patch_columns, patch_rows):
    """A parametric surface point(u, v) -> (position, uv, normal) on a grid
    of columns x rows quads, cut into patches that repeat their border
    vertices. Triangles wind counter-clockwise seen from the normal's side."""
    patches = []
    for pu in range(0, columns, patch_columns):
        for pv in range(0, rows, patch_rows):
            cu, cv = min(patch_columns, columns - pu), min(patch_rows, rows - pv)
            vertices = [point((pu + i) / columns, (pv + j) / rows) for j in range(cv + 1) for i in range(cu + 1)]
            triangles = []
            for j in range(cv):
                for i in range(cu):
                    a = j * (cu + 1) + i
                    b, c, d = a + 1, a + cu + 1, a + cu + 2
                    triangles += [(a, b, d), (a, d, c)]
            patches.append((vertices, triangles))
    return patches


def box_faces(low, high, uv_scale, cells):
    """The six faces of an axis-aligned box, each a grid of cells x cells
    quads and a patch of its own; texture coordinates in world units times
    uv_scale, v up the side faces."""
    # outward normal, u direction, v direction (axis, sign), with u x v = n
    faces_axes = [((0, 1), (2, -1), (1, 1)), ((0, -1), (2, 1), (1, 1)),
                  ((2, 1), (0, 1), (1, 1)), ((2, -1), (0, -1), (1, 1)),
                  ((1, 1), (0, 1), (2, -1)), ((1, -1), (0, 1), (2, 1))]
    faces = []
    for (axis, sign), (u_axis, u_sign), (v_axis, v_sign) in faces_axes:
        normal = [0.0, 0.0, 0.0]
        normal[axis] = float(sign)

        def point(u, v, axis=axis, sign=sign, u_axis=u_axis, u_sign=u_sign, v_axis=v_axis, v_sign=v_sign,
                  normal=tuple(normal)):
            p = [0.0, 0.0, 0.0]
            p[axis] = high[axis] if sign > 0 else low[axis]
            for a, s, t in ((u_axis, u_sign, u), (v_axis, v_sign, v)):
                p[a] = low[a] + t * (high[a] - low[a]) if s > 0 else high[a] - t * (high[a] - low[a])
            return tuple(p), (p[u_axis] * u_sign * uv_scale, p[v_axis] * v_sign * uv_scale), normal

        faces += grid_patches(point, cells, cells, cells, cells)
    return faces


def outward(patches):
    """Turns every triangle whose corners wind clockwise seen from the side
    its vertex normals point to, so back faces can be culled."""
    for vertices, triangles in patches:
        for index, (a, b, c) in enumerate(triangles):
            pa, pb, pc = (vertices[i][0] for i in (a, b, c))
            e1 = [pb[i] - pa[i] for i in range(3)]
            e2 = [pc[i] - pa[i] for i in range(3)]
            n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
            if sum(n[i] * vertices[a][2][i] for i in range(3)) < 0:
                triangles[index] = (a, c, b)
    return patches


def torus_point(centre, major, minor):
    def point(u, v):
        a, b = 2 * math.pi * u, 2 * math.pi * v
        # the ring stands upright in the x-y plane
        n = (math.cos(a) * math.cos(b), math.sin(a) * math.cos(b), math.sin(b))
        p = (centre[0] + (major + minor * math.cos(b)) * math.cos(a),
             centre[1] + (major + minor * math.cos(b)) * math.sin(a), centre[2] + minor * math.sin(b))
        return p, (u * 6, v), n
    return point


def sphere_point(centre, radius):
    def point(u, v):
        a, b = 2 * math.pi * u, math.pi * v
        n = (math.sin(b) * math.cos(a), math.cos(b), -math.sin(b) * math.sin(a))
        return tuple(c + radius * k for c, k in zip(centre, n)), (u, 1 - v), n
    return point


def showpiece():
    writer = ObjWriter()
    writer.part("floor", "floor", outward(box_faces((-1.6, -0.12, -1.6), (1.6, 0.0, 1.6), 0.5, 2)), 1)
    writer.part("pedestal", "bricks", outward(box_faces((-0.55, 0.0, -0.55), (0.55, 0.95, 0.55), 0.9, 3)), 2)
    writer.part("ring", "brass", outward(grid_patches(torus_point((0, 1.5, 0), 0.42, 0.08), 32, 10, 8, 10)), 3)
    writer.part("orb", "glass", outward(grid_patches(sphere_point((0, 1.5, 0), 0.24), 20, 10, 5, 5)), 4)
    obj = writer.text(["# glint demo model, made by tools/make_demo_assets.py", "mtllib showpiece.mtl"])
    mtl = "\n".join([
        "# glint demo materials, made by tools/make_demo_assets.py",
        "newmtl floor", "Ka 0.35 0.35 0.35", "Kd 1 1 1", "Ks 0.25 0.25 0.25", "Ns 24",
        "map_Kd floor.png", "map_Kn floor_normal.png", "",
        "newmtl bricks", "Ka 0.35 0.35 0.35", "Kd 1 1 1", "Ks 0.15 0.15 0.15", "Ns 12",
        "map_Kd bricks.png", "map_Kn bricks_normal.png", "",
        "newmtl brass", "Ka 0.33 0.22 0.03", "Kd 0.78 0.57 0.11", "Ks 0.99 0.94 0.81", "Ns 28", "",
        "newmtl glass", "Ka 0.1 0.2 0.2", "Kd 0.45 0.85 0.8", "Ks 1 1 1", "Ns 90", "d 0.55", "",
    ])
    return obj, mtl


def swatch():
    writer = ObjWriter()
    writer.part("sphere", "swatch", outward(grid_patches(sphere_point((0, 0, 0), 1.0), 20, 12, 20, 12)), 0)
    obj = writer.text(["# glint demo: the sphere of the material strip", "mtllib swatch.mtl"])
    return obj, "newmtl swatch\nKd 1 1 1\n"


# ---- Output ----------------------------------------------------------------

def assets():
    files = {}
    for name, (colour, normal) in (("bricks", bricks()), ("floor", floor_tiles())):
        files[f"{name}.png"] = png_bytes(TEXTURE_SIZE, TEXTURE_SIZE, colour, 3)
        files[f"{name}_normal.png"] = png_bytes(TEXTURE_SIZE, TEXTURE_SIZE, normal, 3)
    for name, rows in sky_faces().items():
        files[f"sky_{name}.png"] = png_bytes(SKY_SIZE, SKY_SIZE, rows, 3)
    obj, mtl = showpiece()
    files["showpiece.obj"], files["showpiece.mtl"] = obj.encode(), mtl.encode()
    obj, mtl = swatch()
    files["swatch.obj"], files["swatch.mtl"] = obj.encode(), mtl.encode()
    width, height, rows = hero_sheet()
    files["hero.tga"] = tga_bytes(width, height, rows, top_first=True)
    files["hero.states"] = hero_states().encode()
    width, height, rows = tile_atlas()
    files["tiles.tga"] = tga_bytes(width, height, rows, top_first=True)
    files["level.txt"] = level_file().encode()
    width, height, rows = hills()
    files["hills.png"] = png_bytes(width, height, rows, 3)
    width, height, rows = spark()
    files["spark.tga"] = tga_bytes(width, height, rows, top_first=True)
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="fail if a committed asset differs")
    parser.add_argument("--output", type=pathlib.Path, default=ASSETS)
    arguments = parser.parse_args()
    files = assets()
    if arguments.check:
        stale = [name for name, data in files.items()
                 if not (arguments.output / name).exists() or (arguments.output / name).read_bytes() != data]
        for name in stale:
            print(f"stale: {arguments.output / name}")
        return 1 if stale else 0
    arguments.output.mkdir(parents=True, exist_ok=True)
    for name, data in sorted(files.items()):
        (arguments.output / name).write_bytes(data)
    print(f"{len(files)} files in {arguments.output}, {sum(len(d) for d in files.values())} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())

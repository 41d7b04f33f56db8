#!/usr/bin/env python3
"""Builds glint's 8x16 code page 1250 bitmap font from the efont h16 font.

The glyphs come from h16.pcf.gz of the Debian package xfonts-efont-unicode
(/efont/ The Electronic Font Open Laboratory, BSD-3-Clause; the notice ships
in LICENSES/efont-unicode.txt). Every code 32..255 is mapped through Python's
cp1250 codec to a Unicode character and that character's h16 glyph is placed
in an 8x16 cell: row 0 at the bottom, baseline (where capitals stand) on row
2, descenders in rows 0 and 1, bit 7 of a row byte the leftmost column.

    tools/make_font_table.py                 rewrite src/text/render_text_cp1250.cpp
    tools/make_font_table.py --check         fail if the committed table is stale
    tools/make_font_table.py --sheet F.png   also draw every glyph into a PNG

The script checks the result (four reference glyphs byte for byte, the empty
glyphs, capitals on rows 2..11, descenders down to row 0, accents above row
11, the point budget of the renderer) and exits with status 1 if any check
fails, without writing the table.
"""

import argparse
import gzip
import pathlib
import struct
import sys
import unicodedata

from image_files import png_bytes

REPO = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_FONT = pathlib.Path("/usr/share/fonts/X11/misc/h16.pcf.gz")
DEFAULT_OUTPUT = REPO / "src" / "text" / "render_text_cp1250.cpp"

FIRST_CODE = 32
GLYPH_COUNT = 224
CELL_WIDTH = 8
CELL_HEIGHT = 16
BASELINE_ROW = 2
CAPITAL_TOP_ROW = 11
# The renderer's scratch array holds this many points; pixels beyond are lost.
POINT_BUDGET = 4455

# Codes drawn as nothing: space, DEL, the five codes cp1250 leaves undefined,
# the no-break space and 172.
EMPTY_CODES = frozenset({32, 127, 129, 131, 136, 144, 152, 160, 172})

# Glyphs fixed byte for byte, rows from the bottom.
REFERENCE_GLYPHS = {
    65: "00 00 42 42 42 42 7e 42 42 24 24 18 00 00 00 00",   # A
    112: "40 40 5c 62 42 42 42 42 62 5c 00 00 00 00 00 00",  # p
    163: "00 00 7e 40 40 40 c0 60 50 48 40 40 00 00 00 00",  # Ł
    185: "03 04 3a 46 42 42 3e 02 42 3c 00 00 00 00 00 00",  # ą
}

DESCENDER_LETTERS = "gjpqy"
# Combining marks that sit above the letter they decorate.
MARKS_ABOVE = frozenset({0x0300, 0x0301, 0x0302, 0x0306, 0x0307, 0x0308, 0x030A, 0x030B, 0x030C})

# PCF table types and format bits (X11 pcf format).
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_COMPRESSED_METRICS = 0x100
PCF_BYTE_ORDER_MSB = 1 << 2
PCF_BIT_ORDER_MSB = 1 << 3
PCF_NO_GLYPH = 0xFFFF


class PcfError(Exception):
    pass


class PcfGlyph:
    """One glyph: its bearings and ascent, and its rows top-down as strings of
    '#' and '.' spanning the ink box (left bearing to right bearing)."""

    def __init__(self, left_bearing, right_bearing, ascent, descent, rows):
        self.left_bearing = left_bearing
        self.right_bearing = right_bearing
        self.ascent = ascent
        self.descent = descent
        self.rows = rows


class PcfReader:
    """The subset of a PCF font needed here: metrics, bitmaps, encodings."""

    def __init__(self, data):
        if data[:4] != b"\x01fcp":
            raise PcfError("not a PCF font")
        self.data = data
        (count,) = struct.unpack_from("<i", data, 4)
        self.tables = {}
        for index in range(count):
            table_type, _, _, offset = struct.unpack_from("<iiii", data, 8 + 16 * index)
            self.tables[table_type] = offset
        self.metrics = self._read_metrics()
        self.bitmaps = self._read_bitmaps()
        self.encoding = self._read_encoding()

    def _table(self, table_type):
        if table_type not in self.tables:
            raise PcfError(f"missing table {table_type:#x}")
        offset = self.tables[table_type]
        (table_format,) = struct.unpack_from("<i", self.data, offset)
        order = ">" if table_format & PCF_BYTE_ORDER_MSB else "<"
        return table_format, order, offset + 4

    def _read_metrics(self):
        table_format, order, pos = self._table(PCF_METRICS)
        metrics = []
        if table_format & PCF_COMPRESSED_METRICS:
            (count,) = struct.unpack_from(order + "h", self.data, pos)
            pos += 2
            for _ in range(count):
                fields = struct.unpack_from("5B", self.data, pos)
                metrics.append(tuple(value - 0x80 for value in fields))
                pos += 5
        else:
            (count,) = struct.unpack_from(order + "i", self.data, pos)
            pos += 4
            for _ in range(count):
                metrics.append(struct.unpack_from(order + "5h", self.data, pos))
                pos += 12
        return metrics  # (left bearing, right bearing, width, ascent, descent)

    def _read_bitmaps(self):
        table_format, order, pos = self._table(PCF_BITMAPS)
        (count,) = struct.unpack_from(order + "i", self.data, pos)
        pos += 4
        offsets = struct.unpack_from(order + f"{count}i", self.data, pos)
        pos += 4 * count
        sizes = struct.unpack_from(order + "4i", self.data, pos)
        pos += 16
        self.row_pad = 1 << (table_format & 3)
        self.msb_bit_first = bool(table_format & PCF_BIT_ORDER_MSB)
        self.scan_unit = 1 << ((table_format >> 4) & 3)
        self.msb_byte_first = bool(table_format & PCF_BYTE_ORDER_MSB)
        self.bitmap_data = self.data[pos:pos + sizes[table_format & 3]]
        if len(self.bitmap_data) != sizes[table_format & 3]:
            raise PcfError("bitmaps cut short")
        return offsets

    def _read_encoding(self):
        _, order, pos = self._table(PCF_BDF_ENCODINGS)
        min2, max2, min1, max1, _default = struct.unpack_from(order + "5h", self.data, pos)
        pos += 10
        columns = max2 - min2 + 1
        count = columns * (max1 - min1 + 1)
        indices = struct.unpack_from(order + f"{count}H", self.data, pos)

        def glyph_index(code):
            byte1, byte2 = code >> 8, code & 0xFF
            if not (min1 <= byte1 <= max1 and min2 <= byte2 <= max2):
                return None
            index = indices[(byte1 - min1) * columns + (byte2 - min2)]
            return None if index == PCF_NO_GLYPH else index

        return glyph_index

    def _row_bytes(self, start, length):
        raw = bytearray(self.bitmap_data[start:start + length])
        # Bytes are stored in scan units; bring each unit to most significant first.
        if self.scan_unit > 1 and not self.msb_byte_first:
            for unit in range(0, length, self.scan_unit):
                raw[unit:unit + self.scan_unit] = raw[unit:unit + self.scan_unit][::-1]
        return raw

    def glyph(self, code_point):
        index = self.encoding(code_point)
        if index is None:
            return None
        left, right, _, ascent, descent = self.metrics[index]
        width = right - left
        stride = (width + 7) // 8
        stride = (stride + self.row_pad - 1) // self.row_pad * self.row_pad
        rows = []
        for row in range(ascent + descent):
            raw = self._row_bytes(self.bitmaps[index] + row * stride, stride)
            bits = []
            for column in range(width):
                byte = raw[column // 8]
                bit = 7 - column % 8 if self.msb_bit_first else column % 8
                bits.append("#" if byte >> bit & 1 else ".")
            rows.append("".join(bits))
        return PcfGlyph(left, right, ascent, descent, rows)


def place_in_cell(glyph, code):
    """The glyph as 16 row bytes from the bottom, origin at the cell's left."""
    cell = [0] * CELL_HEIGHT
    for top_down, row in enumerate(glyph.rows):
        cell_row = BASELINE_ROW + glyph.ascent - 1 - top_down
        for column, pixel in enumerate(row):
            if pixel != "#":
                continue
            x = glyph.left_bearing + column
            if not (0 <= x < CELL_WIDTH and 0 <= cell_row < CELL_HEIGHT):
                raise PcfError(f"code {code}: pixel ({x}, {cell_row}) outside the 8x16 cell")
            cell[cell_row] |= 0x80 >> x
    return cell


def cp1250_character(code):
    try:
        return bytes([code]).decode("cp1250")
    except UnicodeDecodeError:
        return None


def build_table(font):
    glyphs = []
    for code in range(FIRST_CODE, FIRST_CODE + GLYPH_COUNT):
        character = cp1250_character(code)
        if code in EMPTY_CODES or character is None:
            glyphs.append([0] * CELL_HEIGHT)
            continue
        glyph = font.glyph(ord(character))
        if glyph is None:
            raise PcfError(f"code {code}: no glyph for U+{ord(character):04X} in the font")
        glyphs.append(place_in_cell(glyph, code))
    return glyphs


# ---------------------------------------------------------------- checks

def lit_rows(cell):
    return [row for row, bits in enumerate(cell) if bits]


def glyph_of(glyphs, code):
    return glyphs[code - FIRST_CODE]


def has_mark_above(character):
    decomposition = unicodedata.decomposition(character).split()
    return any(int(part, 16) in MARKS_ABOVE for part in decomposition if not part.startswith("<"))


def check_table(glyphs):
    """Every failed check as one line of text."""
    failures = []
    for code, expected in REFERENCE_GLYPHS.items():
        wanted = [int(byte, 16) for byte in expected.split()]
        if glyph_of(glyphs, code) != wanted:
            actual = " ".join(f"{byte:02x}" for byte in glyph_of(glyphs, code))
            failures.append(f"code {code}: rows {actual}, expected {expected}")
    for code in range(FIRST_CODE, FIRST_CODE + GLYPH_COUNT):
        blank = not lit_rows(glyph_of(glyphs, code))
        if blank != (code in EMPTY_CODES):
            failures.append(f"code {code}: {'blank' if blank else 'not blank'}, expected the opposite")
    for letter in "ABCDEFGHIJKLMNOPRSTUVWXYZ":  # Q's tail may dip below the baseline
        rows = lit_rows(glyph_of(glyphs, ord(letter)))
        if (rows[0], rows[-1]) != (BASELINE_ROW, CAPITAL_TOP_ROW):
            failures.append(f"{letter}: rows {rows[0]}..{rows[-1]}, capitals take rows 2..11")
    for letter in DESCENDER_LETTERS:
        if lit_rows(glyph_of(glyphs, ord(letter)))[0] != 0:
            failures.append(f"{letter}: its descender does not reach row 0")
    for code in range(FIRST_CODE, FIRST_CODE + GLYPH_COUNT):
        character = cp1250_character(code)
        if character and character.isupper() and has_mark_above(character):
            if lit_rows(glyph_of(glyphs, code))[-1] <= CAPITAL_TOP_ROW:
                failures.append(f"code {code} {character}: no accent above row {CAPITAL_TOP_ROW}")
    points = sum(bin(bits).count("1") for cell in glyphs for bits in cell)
    if points > POINT_BUDGET:
        failures.append(f"{points} lit pixels, the renderer stores at most {POINT_BUDGET}")
    return failures


# ---------------------------------------------------------------- output

def describe(code):
    character = cp1250_character(code)
    if code in EMPTY_CODES or character is None:
        name = unicodedata.name(character, "") if character else ""
        return f"{code} (empty{', ' + name if name else ''})"
    # A backslash at the end of a // comment would continue it onto the next line.
    shown = "" if character == "\\" or not character.isprintable() else character + " "
    return f"{code} {shown}{unicodedata.name(character)}"


def table_source(glyphs):
    points = sum(bin(bits).count("1") for cell in glyphs for bits in cell)
    lines = [
        "// Generated by tools/make_font_table.py from the efont h16 font",
        "// (xfonts-efont-unicode, BSD-3-Clause: see LICENSES/efont-unicode.txt).",
        "// Do not edit; change the script and run it again.",
        "//",
        "// 224 glyphs for codes 32..255 of code page 1250, 16 row bytes each, the",
        "// bottom row first; bit 7 is the leftmost column. "
        f"{points} lit pixels in all.",
        '#include "render_text_cp1250.h"',
        "",
        "const uint8_t font8x16CP1250[3584] = {",
    ]
    for index, cell in enumerate(glyphs):
        row_bytes = ", ".join(f"0x{bits:02x}" for bits in cell)
        lines.append(f"    {row_bytes}, // {describe(FIRST_CODE + index)}")
    lines.append("};")
    return "\n".join(lines) + "\n"


def write_png(path, width, height, pixels):
    """pixels: rows top-down of (r, g, b) tuples."""
    rows = [bytes(value for pixel in row for value in pixel) for row in pixels]
    pathlib.Path(path).write_bytes(png_bytes(width, height, rows, 3))


def write_sheet(path, glyphs, scale=4, columns=16):
    """All glyphs on a grid, 16 to a row (codes 32..47 in the first row); the
    baseline row and the capital top row are tinted so the layout shows."""
    grid_rows = (len(glyphs) + columns - 1) // columns
    cell_w, cell_h = CELL_WIDTH * scale + 1, CELL_HEIGHT * scale + 1
    width, height = columns * cell_w + 1, grid_rows * cell_h + 1
    border, ink = (150, 150, 150), (0, 0, 0)
    paper, guide = (255, 255, 255), (215, 230, 255)
    pixels = [[border] * width for _ in range(height)]
    for index, cell in enumerate(glyphs):
        left = 1 + (index % columns) * cell_w
        top = 1 + (index // columns) * cell_h
        for y in range(CELL_HEIGHT * scale):
            row = CELL_HEIGHT - 1 - y // scale
            background = guide if row in (BASELINE_ROW, CAPITAL_TOP_ROW) else paper
            for x in range(CELL_WIDTH * scale):
                lit = cell[row] & (0x80 >> (x // scale))
                pixels[top + y][left + x] = ink if lit else background
    write_png(path, width, height, pixels)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", type=pathlib.Path, default=DEFAULT_FONT, help="h16.pcf.gz to read")
    parser.add_argument("--output", type=pathlib.Path, default=DEFAULT_OUTPUT, help="C++ table to write")
    parser.add_argument("--check", action="store_true", help="only compare with the existing output")
    parser.add_argument("--sheet", type=pathlib.Path, help="PNG sheet of all glyphs to write")
    args = parser.parse_args()

    try:
        font = PcfReader(gzip.open(args.font).read())
        glyphs = build_table(font)
    except (OSError, PcfError, struct.error) as error:
        print(f"{args.font}: {error}", file=sys.stderr)
        return 1
    failures = check_table(glyphs)
    for failure in failures:
        print(f"check failed: {failure}", file=sys.stderr)
    if failures:
        return 1
    if args.sheet:
        write_sheet(args.sheet, glyphs)
    source = table_source(glyphs)
    if args.check:
        if not args.output.exists() or args.output.read_text(encoding="utf-8") != source:
            print(f"{args.output} is not what the script generates; run it again", file=sys.stderr)
            return 1
        return 0
    args.output.write_text(source, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""The image files the tools write and read: uncompressed 32-bit TGA files
and 8-bit PNG files, without any library beyond Python's own."""

import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def tga_bytes(width, height, rows, top_first):
    """An uncompressed 32-bit TGA file. rows: in file order, each a
    bytes-like of width * 4 values red, green, blue, alpha. top_first sets the
    header's top-left origin bit, which glint reads: either order gives the
    same texture."""
    descriptor = 8 | (0x20 if top_first else 0)
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, descriptor)
    body = bytearray()
    for row in rows:
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            body += bytes((b, g, r, a))
    return header + bytes(body)


def png_bytes(width, height, rows, channels):
    """An 8-bit PNG file of 3 (RGB) or 4 (RGBA) channels. rows: top row
    first, each a bytes-like of width * channels values."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = {3: 2, 4: 6}[channels]
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return PNG_SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def png_pixels(data):
    """(width, height, channels, rows) of an 8-bit, non-interlaced RGB or
    RGBA PNG file's bytes; rows top row first, each a bytearray of
    width * channels values. Other PNG files raise ValueError."""
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG file")
    position, idat, header = len(PNG_SIGNATURE), bytearray(), None
    while position + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        position += 12 + length
    if header is None:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        raise ValueError("only 8-bit, non-interlaced RGB and RGBA PNG files are read")
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(bytes(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        row = bytearray(raw[start + 1:start + 1 + stride])
        unfilter(raw[start], row, previous, channels)
        rows.append(row)
        previous = row
    return width, height, channels, rows


def unfilter(kind, row, previous, channels):
    """Undoes one row's PNG filter in place, given the row above."""
    if kind == 1:
        for i in range(channels, len(row)):
            row[i] = (row[i] + row[i - channels]) & 0xFF
    elif kind == 2:
        for i in range(len(row)):
            row[i] = (row[i] + previous[i]) & 0xFF
    elif kind == 3:
        for i in range(len(row)):
            left = row[i - channels] if i >= channels else 0
            row[i] = (row[i] + (left + previous[i]) // 2) & 0xFF
    elif kind == 4:
        for i in range(len(row)):
            left = row[i - channels] if i >= channels else 0
            up_left = previous[i - channels] if i >= channels else 0
            row[i] = (row[i] + paeth(left, previous[i], up_left)) & 0xFF
    elif kind != 0:
        raise ValueError(f"unknown PNG filter {kind}")


def paeth(left, up, up_left):
    estimate = left + up - up_left
    distances = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
    if distances[0] <= distances[1] and distances[0] <= distances[2]:
        return left
    return up if distances[1] <= distances[2] else up_left

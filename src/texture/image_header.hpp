// Internal: the width and height an image declares, read from its header before any decoder allocates for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glint {

// What the first bytes of an image say about it. Only the size is read; what
// a loader accepts (powers of two, the largest texture) is the loader's own
// rule, applied to `width` and `height`.
struct ImageHeader {
    enum class Status {
        // A header was read (PNG, JPEG, BMP, GIF, QOI, WebP, PNM, and TGA
        // for a file named so): `width` and `height` are what it declares,
        // possibly 0 or far beyond any texture, and what SDL2_image would
        // make a surface of. `damage` is set too when the pixel data in the
        // file is too short for that size (a PNG's "IDAT" data, a
        // Huffman-coded JPEG's scans, the rows of an uncompressed BMP, PNM
        // or TGA, a QOI or run-length TGA's data by its best ratio): the
        // decoder would fail, or fill the missing pixels with grey or the
        // last colour, always after allocating the whole image. A caller's
        // own size rules, if they refuse the image too, come first.
        sized,
        // Not a format whose header is read here (TIFF, SVG and the
        // others), a header this does not follow (a JPEG whose frame header
        // comes after its first scan or twice), or not a regular file: no
        // size is known, and the decoder is the judge.
        unknown,
        // A PNG whose chunks run past the end of the file: no decoder would
        // load it. `damage` says so.
        damaged,
    };
    Status status = Status::unknown;
    uint32_t width = 0;
    uint32_t height = 0;
    const char *damage = nullptr;
};

// The header of the file at `filename` (null gives `unknown`). Reads only
// the headers: the JPEG markers up to the first scan and the PNG chunk
// headers, seeking over their data. A name ending in ".tga" in any case is
// read as TGA, as SDL2_image decides by it.
ImageHeader read_image_header(const char *filename);
// The same for an image held in memory, by its bytes alone (never TGA).
ImageHeader read_image_header(const void *data, size_t size);
// The header of TGA bytes held in memory, which carry no signature: `unknown`
// unless the fields that tell the layout have values the TGA decoder takes
// (which other formats' first bytes may have too: read only bytes that no
// other header told).
ImageHeader read_tga_image_header(const void *data, size_t size);

} // namespace glint

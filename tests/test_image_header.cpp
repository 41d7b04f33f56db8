// The image size read from PNG and JPEG headers, in memory and from files,
// before any decoder sees them.

#include "image_files.h"
#include "texture/image_header.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace glint_test;
using glint::ImageHeader;
using Status = ImageHeader::Status;

namespace {

// A JPEG's first bytes: the start, an application segment of `app_length`
// bytes with stray bytes and fill bytes after it, a frame header of three
// components sampled alike, then a scan of `scan_bytes` bytes.
std::string jpeg_start(uint8_t frame_marker, uint16_t width, uint16_t height, size_t scan_bytes, size_t app_length = 16)
{
    std::string bytes("\xff\xd8\xff\xe0", 4);
    // The segment length is stored high byte first and counts its own two bytes, hence the filler
    // of `app_length` - 2 bytes. The default 16 gives 00 10 and 14 letters; a length below 2 would
    // wrap around.
    bytes += char(app_length >> 8);
    bytes += char(app_length & 0xff);
    bytes += std::string(app_length - 2, 'a');
    // "junk" belongs to no segment, and a reader has to skip it. Of the three ff bytes, two are
    // fill and the last one forms the marker together with `frame_marker`.
    bytes += "junk\xff\xff\xff";
    bytes += char(frame_marker);
    // Length 17 covers itself (2), the precision (1), height and width (4), the component count
    // (1) and three components of 3 bytes. The 08 is the bits per sample.
    bytes += std::string("\x00\x11\x08", 3);
    // Height comes before width: 640 x 480 is written as 01 e0 02 80, followed by the count of
    // three components.
    bytes += {char(height >> 8), char(height & 0xff), char(width >> 8), char(width & 0xff), 3};
    bytes += std::string("\x01\x11\x00\x02\x11\x00\x03\x11\x00", 9);
    // A `scan_bytes` of 0 leaves out the scan marker too. The filler 55 contains no ff, so nothing
    // in the scan can look like another marker.
    return scan_bytes ? bytes + "\xff\xda" + std::string(scan_bytes, '\x55') : bytes;
}

// A WebP file's first chunk, `type` ("VP8X", "VP8L" or "VP8 "), holding
// `data` padded to 10 bytes.
std::string webp_start(const char *type, const std::string &data)
{
    // Twelve bytes of file header, then the chunk's type, its length (10, low byte first) and its
    // data. The size test keeps the unsigned subtraction from wrapping. VP8X and VP8L data hold
    // each side less one: in VP8X, ff 3f 00 is 16383, for a width of 16384; in VP8L, two 14-bit
    // fields hold 1023 and 63, for 1024 x 64. "VP8 " stores the sides as they are: 00 01 is 256.
    return std::string("RIFF\x40\0\0\0WEBP", 12) + type + std::string("\x0a\0\0\0", 4) + data +
           std::string(data.size() < 10 ? 10 - data.size() : 0, '\0');
}

// What one input should yield. `damaged_data` speaks of files whose size was read but whose data
// cannot fill it; rows with the status `damaged` leave it false, as the check expects a damage
// text for that status anyway.
struct HeaderCase {
    const char *name;
    std::string bytes;
    Status status;
    uint32_t width, height;
    bool damaged_data;
};

// Three outcomes are told apart: `sized` gives a size, perhaps with a damage text; `damaged` gives
// a damage text and 0 x 0; `unknown` gives neither. A size of 0 x 7 still counts as `sized`:
// judging whether it is usable is left to the caller.
TEST(ImageHeader, TellsTheDeclaredSizeOrWhyNot)
{
    // Four rows of a filter byte and four RGBA pixels, 68 bytes in all. The 16-bit row of the
    // table reuses them where 4 x (1 + 32) = 132 would be needed, and still expects no damage.
    const std::string rows = zlib_stored(std::string(4 * (1 + 4 * 4), '\0'));
    const std::string whole_png = png_bytes({4, 4, 8, 6}, rows);
    // The JPEG rows rest on a minimum of one bit for each 8 x 8 block: 640 x 480 has 80 x 60 =
    // 4800 blocks, or 600 bytes, so a scan of 600 passes and one of 590 is damaged. Arithmetic
    // coding can go below a bit a block, so there 10 bytes are accepted. BMP rows are padded to
    // four bytes, which makes three 24-bit pixels take 12.
    const HeaderCase cases[] = {
        {"PNG", whole_png, Status::sized, 4, 4, false},
        {"PNG of 0 x 7", png_bytes({0, 7, 8, 6}, rows), Status::sized, 0, 7, false},
        {"PNG of 65535 x 65535, a few rows", png_bytes({65535, 65535, 8, 2}, rows), Status::sized, 65535, 65535, true},
        {"PNG of 4 x 4 at 16 bits a channel, data for 8 bits", png_bytes({4, 4, 16, 6}, rows), Status::sized, 4, 4,
         false},
        {"PNG cut in a chunk", whole_png.substr(0, whole_png.size() - 5), Status::damaged, 0, 0, false},
        {"PNG signature only", whole_png.substr(0, 8), Status::damaged, 0, 0, false},
        {"baseline JPEG", jpeg_start(0xc0, 640, 480, 600), Status::sized, 640, 480, false},
        {"baseline JPEG, a scan too short for a bit a block", jpeg_start(0xc0, 640, 480, 590), Status::sized, 640, 480,
         true},
        {"progressive JPEG after a long segment, a short scan", jpeg_start(0xc2, 65296, 65496, 600, 60000),
         Status::sized, 65296, 65496, true},
        {"arithmetic-coded JPEG, a short scan", jpeg_start(0xc9, 640, 480, 10), Status::sized, 640, 480, false},
        {"JPEG frame without a scan", jpeg_start(0xc0, 8, 8, 0), Status::sized, 8, 8, true},
        {"JPEG with a table where a frame would be", jpeg_start(0xc4, 1, 1, 10), Status::unknown, 0, 0, false},
        {"JPEG scan before any frame", jpeg_start(0xda, 1, 1, 10), Status::unknown, 0, 0, false},
        {"JPEG start only", "\xff\xd8", Status::unknown, 0, 0, false},
        {"BMP", bmp_bytes(3, 2, 24, std::string(2 * 12, 'p')), Status::sized, 3, 2, false},
        {"BMP with rows top first", bmp_bytes(3, -2, 32, std::string(2 * 12, 'p')), Status::sized, 3, 2, false},
        {"BMP of 16384 x 16384, 64 bytes of pixels", bmp_bytes(16384, 16384, 32, std::string(64, 'p')), Status::sized,
         16384, 16384, true},
        {"BMP of a negative width", bmp_bytes(-3, 2, 24, std::string(24, 'p')), Status::unknown, 0, 0, false},
        {"BMP of 16384 x 16384, 64 bytes, compression 4",
         [] {
             std::string bytes = bmp_bytes(16384, 16384, 32, std::string(64, 'p'));
             // Byte 30 is the low byte of the compression field: 14 bytes of file header plus 16
             // into the info header. Data this short is expected to be reported for this kind as
             // well.
             bytes[30] = 4;
             return bytes;
         }(),
         Status::sized, 16384, 16384, true},
        {"run-length BMP of 16384 x 16384, 2 bytes",
         [] {
             // The length 2 is spelled out because the data starts with a zero byte. In run-length
             // coding, 0 followed by 1 ends the bitmap.
             std::string bytes = bmp_bytes(16384, 16384, 8, std::string("\0\1", 2));
             // Compression 1 is 8-bit run-length coding, where a few bytes may stand for any
             // number of pixels, so a short file is not proof of damage.
             bytes[30] = 1;
             return bytes;
         }(),
         Status::sized, 16384, 16384, false},
        {"BMP cut in its info header", bmp_bytes(3, 2, 24, "").substr(0, 29), Status::damaged, 0, 0, false},
        {"BMP cut in its file header", "BM\x36\0\0", Status::damaged, 0, 0, false},
        {"GIF: the first frame's size after an extension, not the screen's",
         std::string("GIF89a\x08\0\x08\0\x80\0\0"
                     "\0\0\0\xff\xff\xff"
                     "\x21\xf9\x04\0\0\0\0\0"
                     "\x2c\0\0\0\0\x04\0\x02\0\0"
                     "\x02\x02\x44\x01\0\x3b",
                     43),
         Status::sized, 4, 2, false},
        {"GIF of 65535 x 65535 without its frame's data",
         std::string("GIF87a\xff\xff\xff\xff\0\0\0"
                     "\x2c\0\0\0\0\xff\xff\xff\xff\0",
                     23),
         Status::sized, 65535, 65535, false},
        {"GIF cut in an extension", std::string("GIF89a\x08\0\x08\0\0\0\0\x21\xfe\x10zz", 18), Status::unknown, 0, 0,
         false},
        {"QOI", qoi_bytes(8, 4, "\xfd"), Status::sized, 8, 4, false},
        {"QOI of 16384 x 16384, one run", qoi_bytes(16384, 16384, "\xfd"), Status::sized, 16384, 16384, true},
        {"extended WebP", webp_start("VP8X", std::string("\0\0\0\0\xff\x3f\0\x0f\0\0", 10)), Status::sized, 16384, 16,
         false},
        {"lossless WebP", webp_start("VP8L", std::string("\x2f\xff\xc3\x0f\0", 5)), Status::sized, 1024, 64, false},
        {"lossy WebP", webp_start("VP8 ", std::string("\0\0\0\x9d\x01\x2a\x00\x01\x40\x00", 10)), Status::sized, 256,
         64, false},
        {"binary PPM", "P6\n# a comment\n 3 2\n255\n" + std::string(18, 'p'), Status::sized, 3, 2, false},
        {"binary PPM of 16384 x 16384, a row", "P6 16384 16384 255\n" + std::string(3 * 16384, 'p'), Status::sized,
         16384, 16384, true},
        // 3 x 4293443238 x 1432163965 bytes are 4394 more than 2 to the 64th.
        {"binary PPM whose raster size passes 64 bits", "P6 4293443238 1432163965 255\n" + std::string(4400, 'p'),
         Status::sized, 4293443238u, 1432163965u, true},
        {"bitmap PBM", "P4\n9 2\n" + std::string(4, 'p'), Status::sized, 9, 2, false},
        {"text PGM", "P2\n2 2\n255\n1 2 3 4\n", Status::sized, 2, 2, false},
        {"text PPM of 16384 x 16384, a few samples", "P3 16384 16384 255\n1 2 3 4 5 6\n", Status::sized, 16384, 16384,
         true},
        {"PNM without its height", "P6\n3\n", Status::unknown, 0, 0, false},
        {"PPM whose numbers end in any byte, as the decoder reads them",
         "P6\n# c\n\n25122222\xb6"
         "11 2\n255\n",
         Status::sized, 25122222, 11, true},
        {"PPM ending in its width's digits", "P6 16", Status::unknown, 0, 0, false},
        {"PPM of 4 x 4 whose numbers end in any byte", "P6 4x4;255." + std::string(48, 'p'), Status::sized, 4, 4,
         false},
        {"PBM with nothing between its kind and its width", "P4091701;9999#" + std::string(8, 'p'), Status::sized,
         91701, 9999, true},
        {"PPM without its largest sample", "P6 16384 16384 ", Status::sized, 16384, 16384, true},
        {"TGA, unnamed", tga_bytes(Image::pattern(2, 2, 4)), Status::unknown, 0, 0, false},
        {"nothing", "", Status::unknown, 0, 0, false},
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // mkstemp writes the chosen name over the X's, so this must be a writable array, made
        // afresh for each case. The name has no extension, which leaves the reader only the bytes
        // to go by.
        char path[] = "/tmp/glint-header-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        // The stream takes over the descriptor, and fclose below closes both. It must come before
        // the reads, since the bytes may still sit in the stream's buffer until then.
        FILE *file = fdopen(fd, "wb");
        ASSERT_EQ(fwrite(c.bytes.data(), 1, c.bytes.size(), file), c.bytes.size());
        fclose(file);
        // The same bytes are read from memory and through the path, and both must give the same
        // answer.
        for (const ImageHeader &header :
             {glint::read_image_header(c.bytes.data(), c.bytes.size()), glint::read_image_header(path)}) {
            EXPECT_EQ(header.status, c.status);
            EXPECT_EQ(header.width, c.width);
            EXPECT_EQ(header.height, c.height);
            EXPECT_EQ(header.damage != nullptr, c.status == Status::damaged || c.damaged_data);
        }
        remove(path);
    }
    // With a single argument this is the overload taking a path: a null path is answered with
    // `unknown`.
    EXPECT_EQ(glint::read_image_header(nullptr).status, Status::unknown);
}

// SDL2_image reads every file named "*.tga", in any case, as TGA: its header
// is read by the name, whatever the bytes.
TEST(ImageHeader, FilesNamedTgaAreReadAsTga)
{
    // No status column: each of these must come out as `sized`. A packet byte of ff means a run of
    // 128 pixels, so 4 bytes fill 128 x 1, but 16384 x 16384 needs 2097152 such packets. In the
    // PNG row, TGA's width and height at offsets 12 to 15 fall on the letters "IHDR", which read
    // low byte first give 0x4849 and 0x5244.
    const struct {
        const char *name;
        std::string bytes;
        uint32_t width, height;
        bool damaged_data;
    } cases[] = {
        {"whole", tga_bytes(Image::pattern(3, 2, 3)), 3, 2, false},
        {"of 16384 x 16384, 64 bytes of pixels", tga_bytes(TgaHeader{0, 2, 16384, 16384, 32}, std::string(64, 'x')),
         16384, 16384, true},
        {"run-length coded, a packet for 128 pixels",
         tga_bytes(TgaHeader{0, 10, 128, 1, 24}, "\xff"
                                                 "bgr"),
         128, 1, false},
        {"run-length coded, a packet for 16384 x 16384",
         tga_bytes(TgaHeader{0, 10, 16384, 16384, 24}, "\xff"
                                                       "bgr"),
         16384, 16384, true},
        {"PNG bytes", png_bytes({4, 4, 8, 6}, zlib_stored(std::string(4 * 17, '\0'))), 0x4849, 0x5244, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // mkstemp wants its X's at the end of the name and could not add a suffix; the process id
        // keeps parallel runs apart instead. The mixed case of ".TgA" is part of what is tested.
        const std::string path = std::string("/tmp/glint-header-") + std::to_string(getpid()) + ".TgA";
        FILE *file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(fwrite(c.bytes.data(), 1, c.bytes.size(), file), c.bytes.size());
        fclose(file);
        const ImageHeader header = glint::read_image_header(path.c_str());
        EXPECT_EQ(header.status, Status::sized);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.damage != nullptr, c.damaged_data);
        remove(path.c_str());
    }
    // A directory has no header to read and must give `unknown`.
    EXPECT_EQ(glint::read_image_header("/").status, Status::unknown);
}

} // namespace

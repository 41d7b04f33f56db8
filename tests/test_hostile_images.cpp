// Small image files declaring huge images: every loader that reads images
// (textures, atlases, cube-map faces, maps named by MTL files) refuses them
// with its usual message, and the process's peak resident memory stays
// where it was: nothing is allocated for the declared size.

#include "gl_test.h"
#include "image_files.h"
#include "object3d.h"
#include "texture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

using namespace glint_test;

namespace {

// Builds small image files whose headers declare huge, empty or unsupported sizes, and checks that
// each loading route refuses them without memory growing to match. The helpers first assemble the
// bytes of each format, and the table in the test pairs them with the text expected on standard
// error. Every case is loaded once for its message; then the peak resident size is reset and the
// file goes through all four loaders while the peak is measured. The good picture has to be saved
// and the decoders warmed up before the first measured load.
constexpr size_t kMiB = 1024 * 1024;
// Far below the declared sizes: 30000 x 30000 RGBA pixels would take about 3433 MiB, so even one
// buffer of that size breaks the bound, while small working buffers do not.
constexpr size_t kPeakGrowthBound = 8 * kMiB;

GLint largest_texture()
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return largest;
}

// `rows` rows of `width` pixels of `bytes_per_pixel` bytes, each with its
// filter byte, for a PNG's image data.
std::string png_rows(int rows, uint32_t width, int bytes_per_pixel)
{
    // Zero bytes serve both as filter type 0 (no filtering) and as pixel data. Three RGB rows of
    // 65535 pixels come to 3 x (1 + 196605) = 589818 bytes; a width of 0 still leaves one filter
    // byte a row.
    return std::string(size_t(rows) * (1 + size_t(width) * size_t(bytes_per_pixel)), '\0');
}

std::string png_with_a_few_rows(uint32_t width, uint32_t height, int bytes_per_pixel)
{
    // PNG colour type 6 is RGB with alpha and type 2 is plain RGB, so any pixel size other than 4
    // is declared as RGB.
    const uint8_t colour_type = bytes_per_pixel == 4 ? 6 : 2;
    // The data holds three rows whatever `height` says; that mismatch is what the loaders have to
    // notice.
    return png_bytes({width, height, 8, colour_type}, zlib_stored(png_rows(3, width, bytes_per_pixel)));
}

// A real JPEG whose frame header is made to declare `width` x `height`.
std::string jpeg_declaring(const TempDir &dir, uint16_t width, uint16_t height)
{
    std::string bytes = read_whole_file(save_jpg(Image::pattern(8, 8, 3), dir.file("source.jpg")));
    // ff c0 marks a baseline frame header. After the marker come two bytes of length and one of
    // sample precision, so the height sits at offsets 5 and 6 and the width at 7 and 8, high byte
    // first. A height of 65496 is written as ff d8.
    const size_t frame = bytes.find("\xff\xc0");
    EXPECT_NE(frame, std::string::npos);
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xff);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xff);
    return bytes;
}

// A GIF whose one frame declares `width` x `height`, with a few bytes of
// image data.
std::string gif_declaring(uint16_t width, uint16_t height)
{
    std::string bytes("GIF89a");
    // GIF stores its numbers low byte first, the reverse of JPEG.
    const auto put_u16 = [&bytes](uint16_t value) { bytes += {char(value & 0xff), char(value >> 8)}; };
    put_u16(width);
    put_u16(height);
    // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
    // The 14 bytes are three of screen flags, six for the two colours, and the frame's separator
    // with its left and top.
    bytes += std::string("\x80\0\0"
                         "\0\0\0\xff\xff\xff"
                         "\x2c\0\0\0\0",
                         14); // two colours, a frame at 0, 0
    put_u16(width);
    put_u16(height);
    return bytes + std::string("\0\x02\x02\x44\x01\0\x3b", 7); // the frame's data, the end
}

// A little-endian TIFF of one 8-bit grey strip of `width` x `height`, with
// 64 bytes of it.
std::string tiff_declaring(uint32_t width, uint32_t height)
{
    // "II" and 42 (the asterisk) mark a little-endian TIFF; the next four bytes place the
    // directory at offset 8, directly after this header.
    std::string bytes("II*\0\x08\0\0\0", 8);
    const auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char(value >> (8 * i) & 0xff);
    };
    // TIFF tags in the ascending order the format asks for; type 3 is a 16-bit value and type 4 a
    // 32-bit one. Tag 273 gives the strip's offset: 8 bytes of header, 2 of entry count, 8 entries
    // of 12 bytes and 4 for the next directory make 110. Adding an entry changes that sum and the
    // count written below. The strip size is a 32-bit product: 32768 x 32768 gives 1073741824,
    // which fits.
    const struct {
        uint16_t tag, type;
        uint32_t value;
    } entries[] = {{256, 4, width},
                   {257, 4, height},
                   {258, 3, 8},
                   {259, 3, 1}, // sizes, depth, no compression
                   {262, 3, 1},
                   {273, 4, 8 + 2 + 8 * 12 + 4},
                   {278, 4, height},          // grey, strip, its rows
                   {279, 4, width * height}}; // its bytes
    put(8, 2);
    for (const auto &entry : entries) {
        put(entry.tag, 2);
        put(entry.type, 2);
        put(1, 4);
        // A 16-bit value is also written as four bytes; low byte first, it lands in the first two
        // bytes of the field, where TIFF expects it.
        put(entry.value, 4);
    }
    put(0, 4); // no next directory
    return bytes + std::string(64, '\x80');
}

// One file to refuse. The extension in `file_name` matters, since a decoder may be picked by it,
// and `message` may also hold "{over}", which the test replaces itself.
struct HostileImage {
    const char *name;
    const char *file_name;
    std::string bytes;
    std::string message; // on standard error from load_texture; "{path}" and "{largest}" expanded
};

class HostileImages : public GlContextTest {
protected:
    TempDir dir;

    // Loads `path` the four ways; checks each refused it.
    void expect_every_loader_refuses(const std::string &path)
    {
        t_texture texture{};
        EXPECT_EQ(load_texture(&texture, path.c_str(), GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 1, 1), 0);
        EXPECT_EQ(texture.texture, 0u);
        // Non-fatal checks let the remaining loaders run after one fails, so an atlas that was
        // wrongly returned is still released below.
        t_texturemap *atlas =
            load_texturemap_from_file(path.c_str(), 4, 4, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 0);
        EXPECT_EQ(atlas, nullptr);
        free_texturemap(atlas);
        const std::string good = dir.file("good.png");
        // Only the sixth face is bad, so one refused image among five good ones must be enough to
        // refuse the whole cube map.
        const std::array<const char *, 6> faces{good.c_str(), good.c_str(), good.c_str(),
                                                good.c_str(), good.c_str(), path.c_str()};
        capture_stdout([&] { EXPECT_EQ(loadCubemap(faces.data()), 0u); });
        // The material file is written next to the image and names it without its directory:
        // "/tmp/x/big.jpg" becomes "big.jpg". Without a slash, rfind gives npos, and adding 1
        // wraps to 0, which keeps the whole name.
        const std::string map_name = path.substr(path.rfind('/') + 1);
        dir.write("m.mtl", "newmtl a\nmap_Kd " + map_name + "\n");
        t_object3d *object = object3d_load_from_obj_file(
            dir.write("model.obj", "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n").c_str(), 0);
        // A refused map does not refuse the model: the object still loads, and only its texture
        // name is 0. This assertion leaves the helper alone, not the test that called it.
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object3d_get_material_map(object, 0, OBJ_KD), 0u);
        object3d_free(object);
    }
};

TEST_F(HostileImages, AreRefusedWithoutAllocatingTheirDeclaredSize)
{
    const GLint largest = largest_texture();
    const auto over_largest = uint32_t(largest) * 2;
    // The cube-map check builds this same path for its five good faces, so the file must exist
    // before the helper first runs.
    const std::string good = save_png(Image::pattern(4, 4, 3), dir.file("good.png"));
    const std::string could_not_load = "Could not load image file [{path}]; Error: ";
    const std::string too_short = "Image data is too short for the image size\n";
    const HostileImage cases[] = {
        {"JPEG declaring 65296 x 65496", "big.jpg", jpeg_declaring(dir, 65296, 65496),
         "Image dimensions [65296 x 65496] are not of power of 2\n"},
        {"PNG declaring 30000 x 30000 RGBA, a few rows", "rgba.png", png_with_a_few_rows(30000, 30000, 4),
         "Image dimensions [30000 x 30000] are not of power of 2\n"},
        {"PNG declaring 65535 x 65535 RGB", "rgb.png", png_with_a_few_rows(65535, 65535, 3),
         "Image dimensions [65535 x 65535] are not of power of 2\n"},
        {"PNG declaring the largest texture, RGBA, a few rows", "largest.png",
         png_with_a_few_rows(uint32_t(largest), uint32_t(largest), 4),
         could_not_load + "PNG image data is too short for the image size\n"},
        {"TGA declaring 65535 x 65535, 64 bytes of pixels", "big.tga",
         tga_bytes(TgaHeader{0, 2, 65535, 65535, 32}, std::string(64, 'x')), ""},
        {"PNG declaring twice the largest texture", "over.png", png_with_a_few_rows(over_largest, over_largest, 4),
         could_not_load + "Image dimensions [{over} x {over}] are larger than the largest texture [{largest}]\n"},
        {"JPEG declaring twice the largest texture", "over.jpg",
         jpeg_declaring(dir, uint16_t(over_largest), uint16_t(over_largest)),
         could_not_load + "Image dimensions [{over} x {over}] are larger than the largest texture [{largest}]\n"},
        {"JPEG declaring the largest texture", "largest.jpg", jpeg_declaring(dir, uint16_t(largest), uint16_t(largest)),
         could_not_load + "JPEG image data is too short for the image size\n"},
        {"BMP declaring the largest texture, 64 bytes of pixels", "largest.bmp",
         bmp_bytes(largest, largest, 32, std::string(64, 'p')), could_not_load + too_short},
        {"QOI declaring the largest texture, one run", "largest.qoi",
         qoi_bytes(uint32_t(largest), uint32_t(largest), "\xfd"), could_not_load + too_short},
        {"PPM declaring the largest texture, a row", "largest.ppm",
         "P6 " + std::to_string(largest) + " " + std::to_string(largest) + " 255\n" +
             std::string(size_t(largest) * 3, 'p'),
         could_not_load + too_short},
        {"TGA for SDL2_image (by its name) declaring the largest texture", "largest.TGA",
         tga_bytes(TgaHeader{0, 2, uint16_t(largest), uint16_t(largest), 32}, std::string(64, 'x')),
         could_not_load + too_short},
        {"GIF declaring 65535 x 65535", "big.gif", gif_declaring(65535, 65535),
         "Image dimensions [65535 x 65535] are not of power of 2\n"},
        {"TIFF declaring 32768 x 32768 (decoded within the bound)", "big.tif", tiff_declaring(32768, 32768),
         could_not_load + "Image needs more memory than the largest texture [{largest}]\n"},
        {"PNG declaring 0 x 8", "empty.png", png_with_a_few_rows(0, 8, 4),
         could_not_load + "Image dimensions [0 x 8] are empty\n"},
    };
    // The decoders' own first-use costs (their code, their tables) come
    // before the measured loads.
    capture_stderr([&] {
        expect_every_loader_refuses(dir.write("warm.png", png_with_a_few_rows(65535, 65535, 3)));
        expect_every_loader_refuses(dir.write("warm.jpg", jpeg_declaring(dir, 65296, 65496)));
    });
    for (const HostileImage &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.file_name, c.bytes);
        std::string message = c.message;
        // Each key is replaced until none is left; the loop ends because the values are digits and
        // cannot contain a key. With a largest texture of 16384, "[{over} x {over}]" becomes
        // "[32768 x 32768]". "{path}" is left for expand_message.
        for (const auto &[key, value] : {std::pair<std::string, std::string>{"{over}", std::to_string(over_largest)},
                                         {"{largest}", std::to_string(largest)}})
            for (size_t at; (at = message.find(key)) != std::string::npos;)
                message.replace(at, key.size(), value);
        t_texture texture{};
        // The library's line comes last; a decoder may warn before it.
        EXPECT_THAT(
            capture_stderr([&] {
                // This load comes before the peak is reset, so what a format's decoder sets up on
                // first use stays out of the measurement, also for formats the warm-up did not
                // touch.
                EXPECT_EQ(load_texture(&texture, path.c_str(), GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 1, 1), 0);
            }),
            testing::EndsWith(expand_message(message, path)));
        // The peak is a high-water mark: without a reset, growth below an earlier, higher peak
        // would go unseen.
        reset_peak_resident();
        const size_t resident_before = peak_resident_bytes();
        capture_stderr([&] { expect_every_loader_refuses(path); });
        const size_t peak = peak_resident_bytes();
        EXPECT_LT(peak, resident_before + kPeakGrowthBound)
            << "peak grew by " << (peak - resident_before) / kMiB << " MiB";
        // A refusal must not leave a GL error behind for the next case to pick up.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

} // namespace

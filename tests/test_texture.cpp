// Image files into OpenGL textures: the SDL2_image path (PNG, JPEG), the
// engine's TGA path, their failure messages, flips, mipmaps, and atlases.
#include "gl_test.h"
#include "image_files.h"

#include "texture.h"

#include <SDL2/SDL.h>

#include <cstdlib>

using namespace glint_test;

namespace {

// The tests run with a current OpenGL context and a directory of their own, so the same file name
// can be used in several tests. Most checks query the texture bound to GL_TEXTURE_2D and thus rely
// on a load leaving its texture bound.
class Texture : public GlContextTest {
protected:
    TempDir dir;
};

// Loads with the filters and wraps that leave level 0 alone.
int32_t load_plain(t_texture *texture, const std::string &path, uint8_t flip = 0)
{
    // The last two arguments are the mipmap switch and the flip. GL_NEAREST does not refer to
    // further levels, so the texture is complete with level 0 alone.
    return load_texture(texture, path.c_str(), GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, flip);
}

GLint texture_parameter(GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint level_parameter(int level, GLenum name)
{
    // A level that was not created reports a width of 0, which is how the tests tell whether a
    // mipmap chain exists.
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

// Texel (x, y) of RGBA read-back data, texel row 0 being the first row
// uploaded.
Rgba texel(const std::vector<uint8_t> &texels, int width, int x, int y)
{
    // Four bytes per texel, rows without padding: texel (3, 2) of a texture 4 wide starts at byte
    // (2 * 4 + 3) * 4 = 44.
    const uint8_t *p = &texels[size_t(y * width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

// What image pixel (x, y) must read back as.
Rgba expected(const Image &image, int x, int y)
{
    const uint8_t *p = image.pixel(x, y);
    // A texture without an alpha channel reads back as opaque, so images of three bytes per pixel
    // expect an alpha of 255.
    return Rgba{p[0], p[1], p[2], image.bytes_per_pixel == 4 ? p[3] : uint8_t(255)};
}

// Compares the bound texture with the image texel by texel. With `flipped`, texture row y must
// hold image row height - 1 - y, so in a texture 8 high row 0 is matched with image row 7.
void expect_texels_equal_image(const Image &image, bool flipped = false)
{
    const auto texels = read_texture_rgba(GL_TEXTURE_2D);
    // The size is asserted first because the loops below index the data by the image's dimensions
    // and would read beyond a smaller result.
    ASSERT_EQ(texels.size(), size_t(image.width) * size_t(image.height) * 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(texel(texels, image.width, x, y), expected(image, x, flipped ? image.height - 1 - y : y))
                << "texel " << x << ", " << y;
}

// The next texture name OpenGL would hand out; a load that generated no name
// leaves it where it was.
GLuint next_texture_name()
{
    GLuint name = 0;
    // The generated name is not deleted, so a call uses up one name. Two calls with nothing
    // generated in between give consecutive numbers, which the refusal tests check as before + 1.
    glGenTextures(1, &name);
    return name;
}

TEST_F(Texture, LoadsPngOfFourBytesPerPixelAsRgba)
{
    const Image image = Image::pattern(256, 128, 4);
    const std::string path = save_png(image, dir.file("wall.png"));
    t_texture texture{};
    // SDL counts its live allocations. An equal count after the load means that the decoded
    // surface was freed and no other SDL memory was kept.
    const int allocations = SDL_GetNumAllocations();
    std::string err = capture_stderr([&] { EXPECT_EQ(load_plain(&texture, path), 1); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(SDL_GetNumAllocations(), allocations) << "the surface is released";
    EXPECT_NE(texture.texture, 0u);
    EXPECT_EQ(texture.original_width, 256u);
    EXPECT_EQ(texture.original_height, 128u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The new texture stays bound after the load, and the level and texel checks that follow
    // depend on it.
    EXPECT_EQ(GLuint(bound), texture.texture);
    EXPECT_EQ(level_parameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
    expect_texels_equal_image(image);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &texture.texture);
}

// One and two pixel wide rows of 3 bytes end short of a 4-byte boundary; SDL
// pads them and the upload must follow that padding.
TEST_F(Texture, LoadsPngOfThreeBytesPerPixelAsRgbWhateverTheRowLength)
{
    // Rows of 3 and 6 bytes are padded to 4 and 8, while 12 and 192 need no padding. The widths
    // are powers of two because this path refuses others.
    for (int width : {1, 2, 4, 64}) {
        SCOPED_TRACE(width);
        const Image image = Image::pattern(width, 4, 3);
        const std::string path = dir.file("rgb.png");
        save_png(image, path);
        t_texture texture{};
        ASSERT_EQ(load_plain(&texture, path), 1);
        EXPECT_EQ(level_parameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
        expect_texels_equal_image(image);
        glDeleteTextures(1, &texture.texture);
    }
}

TEST_F(Texture, LoadsJpeg)
{
    Image image = Image::pattern(32, 16, 3);
    for (size_t i = 0; i < image.pixels.size(); i += 3) { // one flat colour survives the compression
        image.pixels[i] = 200;
        image.pixels[i + 1] = 40;
        image.pixels[i + 2] = 90;
    }
    const std::string path = dir.file("photo.jpg");
    save_jpg(image, path);
    t_texture texture{};
    ASSERT_EQ(load_plain(&texture, path), 1);
    EXPECT_EQ(texture.original_width, 32u);
    EXPECT_EQ(texture.original_height, 16u);
    EXPECT_EQ(level_parameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
    const auto texels = read_texture_rgba(GL_TEXTURE_2D);
    const Rgba centre = texel(texels, 32, 16, 8);
    // JPEG is lossy, so even the flat colour may come back slightly changed, and a difference of
    // up to 4 per channel is accepted.
    EXPECT_NEAR(centre.r, 200, 4);
    EXPECT_NEAR(centre.g, 40, 4);
    EXPECT_NEAR(centre.b, 90, 4);
    glDeleteTextures(1, &texture.texture);
}

TEST_F(Texture, FlipsSdlImagesWhenAsked)
{
    const Image image = Image::pattern(4, 8, 4);
    const std::string path = dir.file("rows.png");
    save_png(image, path);
    for (uint8_t flip : {0, 1}) {
        SCOPED_TRACE(int(flip));
        t_texture texture{};
        ASSERT_EQ(load_plain(&texture, path, flip), 1);
        // The pattern is compared in both directions, so a loader that ignored the flag or applied
        // it unasked would fail one of the two rounds.
        expect_texels_equal_image(image, flip == 1);
        glDeleteTextures(1, &texture.texture);
    }
}

TEST_F(Texture, SetsFiltersWrapsAndMipmapsAsAsked)
{
    const std::string path = dir.file("mip.png");
    save_png(Image::pattern(16, 8, 4), path);
    for (uint8_t with_mipmap : {0, 1}) {
        SCOPED_TRACE(int(with_mipmap));
        t_texture texture{};
        // The four parameters differ from one another, so a mix-up of the minifying and magnifying
        // filter or of the two wrap directions would show in the checks below.
        ASSERT_EQ(load_texture(&texture, path.c_str(), GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE,
                               GL_MIRRORED_REPEAT, with_mipmap, 0),
                  1);
        EXPECT_EQ(texture_parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(texture_parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(texture_parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(texture_parameter(GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
        // The last level of a 16 x 8 chain is 1 x 1, level 4.
        EXPECT_EQ(level_parameter(4, GL_TEXTURE_WIDTH), with_mipmap ? 1 : 0);
        glDeleteTextures(1, &texture.texture);
    }
}

TEST_F(Texture, ProcessImageCallbackChangesPixelsBeforeUpload)
{
    const std::string path = dir.file("tinted.png");
    save_png(Image::pattern(4, 4, 4), path);
    t_texture texture{};
    // The callback works on the decoded surface before the upload. It returns 1 to let the load
    // continue; 0 makes the load fail.
    auto make_red = [](SDL_Surface *surface) -> int32_t {
        auto *bytes = static_cast<uint8_t *>(surface->pixels);
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x) {
                // Rows are stepped by the pitch, not by width times 4, because SDL may pad them.
                // The factor 4 is right only because the file was saved with four bytes per pixel.
                uint8_t *p = bytes + y * surface->pitch + x * 4;
                p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
            }
        return 1;
    };
    ASSERT_EQ(load_texture_with_processing_image(&texture, path.c_str(), GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT,
                                                 0, 0, make_red),
              1);
    const auto texels = read_texture_rgba(GL_TEXTURE_2D);
    // The last texel of the last row is checked, which shows that the change reached the end of
    // the image.
    EXPECT_EQ(texel(texels, 4, 3, 3), (Rgba{255, 0, 0, 255}));
    glDeleteTextures(1, &texture.texture);
}

// Returning 0 makes the load give up after the image has been decoded, so the surface has to be
// released on that way out too.
int32_t refuse_image(SDL_Surface *) { return 0; }

// Every refusal of the SDL2_image path: its exact message, result 0, the
// record untouched, no texture name generated and the decoded surface
// released (SDL counts its own allocations).
TEST_F(Texture, SdlImageFailuresReportTheirCauseAndCreateNoTexture)
{
    // The cases stop at different stages: decoding, the size check, the pixel format and the
    // callback. The paletted image is 8 x 8 so that it passes the size check and reaches the
    // format check. The file odd.TGA is 3 x 3, a size the TGA path would accept, so the
    // power-of-two message proves that the extension is compared with regard to case.
    const struct {
        const char *name;
        std::string path;
        const char *message;
        t_process_image_callback process_image = nullptr;
    } cases[] = {
        {"missing file", dir.file("missing.jpg"), "Could not load image file [{path}]; Error: {sdl}\n"},
        {"not an image", dir.write("junk.png", "this is no image at all"),
         "Could not load image file [{path}]; Error: {sdl}\n"},
        {"width not a power of two", save_png(Image::pattern(300, 128, 4), dir.file("wall.png")),
         "Image dimensions [300 x 128] are not of power of 2\n"},
        {"height not a power of two", save_png(Image::pattern(64, 3, 3), dir.file("strip.png")),
         "Image dimensions [64 x 3] are not of power of 2\n"},
        {"one byte per pixel", save_paletted_png(8, 8, dir.file("paletted.png")), "Unknown file format [{path}]\n"},
        {"wider than OpenGL takes", save_png(Image::pattern(65536, 1, 3), dir.file("wide_strip.png")),
         "Could not load image file [{path}]; Error: {sdl}\n"},
        {"callback refuses", save_png(Image::pattern(4, 4, 4), dir.file("ok.png")), "Error during processing image\n",
         refuse_image},
        {"upper-case TGA goes to SDL2_image", dir.write("odd.TGA", tga_bytes(Image::pattern(3, 3, 4))),
         "Image dimensions [3 x 3] are not of power of 2\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The record starts with recognisable values, so a failed load that cleared or partly
        // filled it would be noticed.
        t_texture texture{7, 11, 13};
        const GLuint before = next_texture_name();
        // The count is taken after the image files have been prepared, so that allocations made
        // for them do not enter the comparison.
        const int allocations = SDL_GetNumAllocations();
        int32_t result = -1;
        const std::string err = capture_stderr([&] {
            // Mipmaps and the flip are both requested, yet the result must be the same as for a
            // plain load that fails.
            result = load_texture_with_processing_image(&texture, c.path.c_str(), GL_NEAREST, GL_NEAREST, GL_REPEAT,
                                                        GL_REPEAT, 1, 1, c.process_image);
        });
        EXPECT_EQ(result, 0);
        // The table holds a template; expand_message turns it into the full text for this path
        // before the comparison.
        EXPECT_EQ(err, expand_message(c.message, c.path));
        EXPECT_EQ(SDL_GetNumAllocations(), allocations);
        EXPECT_EQ(texture.texture, 7u);
        EXPECT_EQ(texture.original_width, 11u);
        EXPECT_EQ(texture.original_height, 13u);
        // One name was drawn before the load. If the load had generated and kept one of its own,
        // the next would be before + 2.
        EXPECT_EQ(next_texture_name(), before + 1);
    }
}

TEST_F(Texture, NullNameIsReportedNotDecoded)
{
    t_texture texture{};
    const std::string err = capture_stderr([&] { EXPECT_EQ(load_texture(&texture, nullptr, 0, 0, 0, 0, 0, 0), 0); });
    // The message is still printed for a null name, with "(null)" in the place of the path.
    EXPECT_EQ(err, "Could not load image file [(null)]; Error: Parameter 'file' is invalid\n");
    EXPECT_EQ(texture.texture, 0u);
}

// 24-bit rows of 3 and 5 pixels are 9 and 15 bytes long: read with the usual
// 4-byte alignment they would shift every row and run past the pixels.
TEST_F(Texture, LoadsTgaOfAnyWidthFromBgrBytesAndRestoresUnpackAlignment)
{
    for (int bytes_per_pixel : {3, 4})
        for (int width : {3, 5, 300}) {
            SCOPED_TRACE(testing::Message() << bytes_per_pixel << " bytes, width " << width);
            const Image image = Image::pattern(width, 7, bytes_per_pixel);
            const std::string path = dir.write("sky.tga", tga_bytes(image, 5));
            // An alignment other than the default of 4 distinguishes putting back the host's value
            // from simply setting the default.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
            t_texture texture{};
            // The flip is requested on purpose. The comparison below expects the rows in image
            // order, so this path has to ignore it.
            std::string err = capture_stderr([&] { EXPECT_EQ(load_plain(&texture, path, 1), 1); });
            EXPECT_EQ(err, "");
            EXPECT_EQ(texture.original_width, uint64_t(width));
            EXPECT_EQ(texture.original_height, 7u);
            EXPECT_EQ(level_parameter(0, GL_TEXTURE_INTERNAL_FORMAT), bytes_per_pixel == 4 ? GL_RGBA : GL_RGB);
            expect_texels_equal_image(image); // never flipped on this path
            GLint alignment = 0;
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            EXPECT_EQ(alignment, 8);
            glDeleteTextures(1, &texture.texture);
        }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// A host that uploads its own pixels with a row length, skips and a pixel
// unpack buffer of its own: both paths upload the file's pixels as they are
// and give the host its settings back (the SDL2_image path leaves the
// alignment at 4).
TEST_F(Texture, HostUnpackSettingsAreSetAsideForTheUploadAndPutBack)
{
    const Image image = Image::pattern(5, 4, 3);
    const Image square = Image::pattern(4, 4, 3);
    // The two paths need different images: the 5 x 4 one has rows of 15 bytes, which suits the TGA
    // path, while the SDL2_image path requires powers of two.
    const struct {
        const char *name;
        std::string path;
        const Image &image;
        bool flipped; // by the flip asked for
        GLint alignment_after;
    } cases[] = {
        {"TGA", dir.write("sky.tga", tga_bytes(image)), image, false, 8},
        {"PNG", save_png(square, dir.file("wall.png")), square, true, 4},
    };
    GLuint host_buffer = 0;
    glGenBuffers(1, &host_buffer);
    // While a buffer is bound here, OpenGL takes the pixel pointer of an upload as an offset into
    // that buffer. The loader must unbind it for the upload and bind it again afterwards.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, host_buffer);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 4096, nullptr, GL_STREAM_DRAW);
    const std::pair<GLenum, GLint> host_settings[] = {
        {GL_UNPACK_ROW_LENGTH, 13}, {GL_UNPACK_SKIP_ROWS, 2}, {GL_UNPACK_SKIP_PIXELS, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are made anew for each case, because the previous round cleared them and
        // the SDL2_image path leaves the alignment at 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
        for (const auto &[name, value] : host_settings)
            glPixelStorei(name, value);
        t_texture texture{};
        // The flip is requested for both files, but only the PNG comes out flipped, as the table
        // states.
        ASSERT_EQ(load_plain(&texture, c.path, 1), 1);
        for (const auto &[name, value] : host_settings) {
            GLint now = -1;
            glGetIntegerv(name, &now);
            EXPECT_EQ(now, value) << "setting " << name;
        }
        GLint alignment = 0, buffer = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer);
        EXPECT_EQ(alignment, c.alignment_after);
        EXPECT_EQ(GLuint(buffer), host_buffer);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The host's buffer and settings are cleared only after they have been checked, and the
        // texels are then compared with default settings. The buffer is bound again below for the
        // next case.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        for (const auto &[name, value] : host_settings)
            glPixelStorei(name, 0);
        expect_texels_equal_image(c.image, c.flipped);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, host_buffer);
        glDeleteTextures(1, &texture.texture);
    }
    // The bindings and the alignment return to the OpenGL defaults here, so nothing of the
    // simulated host remains.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteBuffers(1, &host_buffer);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TEST_F(Texture, TgaPathSetsParametersAndMipmaps)
{
    const std::string path = dir.write("mip.tga", tga_bytes(Image::pattern(8, 2, 4)));
    t_texture texture{};
    ASSERT_EQ(load_texture(&texture, path.c_str(), GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_MIRRORED_REPEAT,
                           GL_CLAMP_TO_EDGE, 1, 0),
              1);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    // A chain from 8 x 2 goes 4 x 1, 2 x 1, 1 x 1, so level 3 is the last one.
    EXPECT_EQ(level_parameter(3, GL_TEXTURE_WIDTH), 1);
    glDeleteTextures(1, &texture.texture);
}

// Every refusal of the TGA path: silent, result 0, the record untouched, no
// texture name generated, and never handed on to SDL2_image.
TEST_F(Texture, TgaRefusalsAreSilentAndCreateNoTexture)
{
    // Sixteen bytes are exactly 2 x 2 pixels of 32 bits. Cases with that size fail for the reason
    // in their name and not for lack of data, while 2 x 3 pixels would need 24 bytes.
    const std::string four_pixels(16, '\x7f');
    int files = 0;
    // Builds a file from a header and the four pixels and cuts it after `keep` bytes; by default
    // nothing is cut. The counter gives each file its own name, as the whole table is built before
    // the first load.
    auto tga = [&](const TgaHeader &header, size_t keep = std::string::npos) {
        return dir.write("bad" + std::to_string(++files) + ".tga", tga_bytes(header, four_pixels).substr(0, keep));
    };
    // A TGA header is 18 bytes long, so keeping 17 cuts it. Type 2 is uncompressed true colour and
    // type 10 its run-length encoded form. At 65535 x 65535 the pixels would take about 17
    // thousand million bytes, which no longer fits in 32 bits. The last case shows that ".tga"
    // anywhere in the name selects this path, even when the file is a PNG.
    const struct {
        const char *name;
        std::string path;
    } cases[] = {
        {"run-length encoded", tga({0, 10, 2, 2, 32})},
        {"header cut short", tga({0, 2, 2, 2, 32}, 17)},
        {"fewer pixels than the header says", tga({0, 2, 2, 3, 32})},
        {"huge sizes in a small file", tga({0, 2, 65535, 65535, 32})},
        {"image ID longer than the file", tga({255, 2, 1, 1, 32}, 40)},
        {"width 0", tga({0, 2, 0, 2, 32})},
        {"height 0", tga({0, 2, 2, 0, 32})},
        {"16 bits", tga({0, 2, 2, 2, 16})},
        {"8 bits", tga({0, 2, 2, 2, 8})},
        {"4 bits", tga({0, 2, 2, 2, 4})},
        {"empty file", tga({}, 0)},
        {"missing file", dir.file("absent.tga")},
        {"a PNG whose name contains .tga", save_png(Image::pattern(4, 4, 4), dir.file("ship.tga.png"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        t_texture texture{7, 11, 13};
        const GLuint before = next_texture_name();
        int32_t result = -1;
        const std::string err = capture_stderr([&] { result = load_plain(&texture, c.path); });
        EXPECT_EQ(result, 0);
        // Had the file been handed on to SDL2_image, a message about the failed image would appear
        // here.
        EXPECT_EQ(err, "");
        EXPECT_EQ(texture.texture, 7u);
        EXPECT_EQ(texture.original_width, 11u);
        EXPECT_EQ(texture.original_height, 13u);
        EXPECT_EQ(next_texture_name(), before + 1);
    }
}

TEST_F(Texture, FromFileReturnsARecordWhateverTheResult)
{
    const std::string path = dir.file("ok.png");
    save_png(Image::pattern(8, 8, 4), path);
    // The record is allocated by the function and released with free_texture, which also deletes
    // the OpenGL texture in it.
    t_texture *loaded = load_texture_from_file(path.c_str(), GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->texture, 0u);
    EXPECT_EQ(loaded->original_width, 8u);
    // The name has to be copied first, since the record cannot be read after free_texture.
    const GLuint name = loaded->texture;
    free_texture(loaded);
    EXPECT_FALSE(glIsTexture(name));

    t_texture *missing = nullptr;
    capture_stderr([&] {
        missing = load_texture_from_file_with_processing_image(dir.file("missing.png").c_str(), GL_NEAREST, GL_NEAREST,
                                                               GL_REPEAT, GL_REPEAT, 0, 0, nullptr);
    });
    // A failed load still gives a record, so a caller must test its texture name for 0 rather than
    // the pointer for null, and must free the record either way.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->texture, 0u);
    EXPECT_EQ(missing->original_width, 0u);
    EXPECT_EQ(missing->original_height, 0u);
    free_texture(missing);
    free_texture(nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// ---- atlases ----

struct AtlasCase {
    int width, height;
    // The cell size asked for; 0 stands for the full extent of the image in that direction.
    uint64_t sub_width, sub_height;
    // The cell size that must be recorded and the number of whole cells that fit.
    uint64_t cell_width, cell_height, cols, rows;
};

TEST_F(Texture, AtlasCountsWholeCells)
{
    // The division drops what does not fill a cell: 256 / 48 gives 5 columns and leaves 16 pixels
    // over. A cell wider than the image is accepted and gives 0 columns, so code that divides by
    // cols has to expect 0.
    const AtlasCase cases[] = {
        {256, 64, 32, 32, 32, 32, 8, 2},   {256, 64, 0, 0, 256, 64, 1, 1},  {256, 64, 48, 48, 48, 48, 5, 1},
        {256, 64, 512, 16, 512, 16, 0, 4}, {256, 64, 0, 16, 256, 16, 1, 4}, {64, 256, 64, 0, 64, 256, 1, 1},
    };
    for (const AtlasCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " by " << c.sub_width << "x" << c.sub_height);
        const std::string path = dir.file("sheet.png");
        save_png(Image::pattern(c.width, c.height, 4), path);
        t_texturemap *atlas = load_texturemap_from_file(path.c_str(), c.sub_width, c.sub_height, GL_NEAREST, GL_NEAREST,
                                                        GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, 0);
        ASSERT_NE(atlas, nullptr);
        EXPECT_NE(atlas->texture.texture, 0u);
        EXPECT_EQ(atlas->texture.original_width, uint64_t(c.width));
        EXPECT_EQ(atlas->texture.original_height, uint64_t(c.height));
        // The record holds the size in use, not the request: a request of 0 on an image 256 wide
        // is stored as 256.
        EXPECT_EQ(atlas->original_sub_width, c.cell_width);
        EXPECT_EQ(atlas->original_sub_height, c.cell_height);
        EXPECT_EQ(atlas->cols, c.cols);
        EXPECT_EQ(atlas->rows, c.rows);
        // The name is kept aside to check afterwards that freeing the atlas deleted its texture as
        // well.
        const GLuint name = atlas->texture.texture;
        free_texturemap(atlas);
        EXPECT_FALSE(glIsTexture(name));
    }
}

TEST_F(Texture, AtlasFromTgaOfAnySizeIgnoresFlip)
{
    const Image image = Image::pattern(300, 64, 3);
    const std::string path = dir.write("tiles.tga", tga_bytes(image));
    t_texturemap *atlas =
        load_texturemap_from_file(path.c_str(), 100, 0, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 1);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->cols, 3u);
    EXPECT_EQ(atlas->rows, 1u);
    EXPECT_EQ(atlas->original_sub_height, 64u);
    expect_texels_equal_image(image);
    free_texturemap(atlas);
}

TEST_F(Texture, AtlasPassesTheTextureArgumentsThrough)
{
    // An image of 8 x 4 has a chain down to 1 x 1 at level 3, so the mipmap switch can be checked
    // together with the filters, wraps and flip.
    const Image image = Image::pattern(8, 4, 4);
    t_texturemap *atlas =
        load_texturemap_from_file(save_png(image, dir.file("sheet.png")).c_str(), 4, 4, GL_LINEAR_MIPMAP_NEAREST,
                                  GL_LINEAR, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, 1, 1);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->cols, 2u);
    EXPECT_EQ(atlas->rows, 1u);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(level_parameter(3, GL_TEXTURE_WIDTH), 1);
    expect_texels_equal_image(image, true);
    free_texturemap(atlas);
}

int32_t crop_to_nothing(SDL_Surface *surface)
{
    // The callback reports success, so the load itself goes on and the refusal has to come from
    // the atlas code. With a requested cell height of 0 the cell would be 0 rows high, and
    // counting rows would divide by it.
    surface->h = 0;
    return 1;
}

TEST_F(Texture, AtlasRefusalsReturnNullAndKeepNoTexture)
{
    const std::string wide = dir.file("wide.png");
    save_png(Image::pattern(300, 64, 4), wide);
    t_texturemap *atlas = nullptr;
    std::string err = capture_stderr([&] {
        atlas = load_texturemap_from_file(wide.c_str(), 0, 0, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 0);
    });
    EXPECT_EQ(atlas, nullptr);
    EXPECT_EQ(err, "Image dimensions [300 x 64] are not of power of 2\n");

    // An image left without rows by its callback has no cells to divide into.
    const std::string square = dir.file("square.png");
    save_png(Image::pattern(4, 4, 4), square);
    // The name drawn here is the one before the load's own, so before + 1 is the name the load is
    // expected to generate.
    const GLuint before = next_texture_name();
    atlas = load_texturemap_from_file_with_processing_image(square.c_str(), 0, 0, GL_NEAREST, GL_NEAREST, GL_REPEAT,
                                                            GL_REPEAT, 0, 0, crop_to_nothing);
    EXPECT_EQ(atlas, nullptr);
    EXPECT_FALSE(glIsTexture(before + 1)); // generated for the load, then deleted

    err = capture_stderr([&] {
        atlas = load_texturemap_from_file_with_processing_image(square.c_str(), 1, 1, GL_NEAREST, GL_NEAREST, GL_REPEAT,
                                                                GL_REPEAT, 0, 0, refuse_image);
    });
    // A failed texture load gives a null atlas, unlike load_texture_from_file, which returns a
    // record even then.
    EXPECT_EQ(atlas, nullptr);
    EXPECT_EQ(err, "Error during processing image\n");
    free_texturemap(nullptr);
}

} // namespace

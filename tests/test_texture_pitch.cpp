// Surfaces whose rows lie further apart than SDL's own 4-byte rounding, as
// other SDL2_image builds and converters hand them out, upload right through
// every path: textures, atlases and cube-map faces.
//
// This program's IMG_Load comes first for the library: it decodes with the
// real SDL2_image and, while a test asks for it, returns the same pixels in a
// surface whose pitch has the extra bytes asked for.
#include "gl_test.h"
#include "image_files.h"

#include "texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <dlfcn.h>

#include <array>
#include <cstring>

using namespace glint_test;

namespace {

int extra_pitch_bytes = 0;

// `decoded`'s pixels in a new surface of the same format whose pitch is
// `extra` bytes longer than its rows; `decoded` is released.
SDL_Surface *with_longer_pitch(SDL_Surface *decoded, int extra)
{
    const int row_bytes = decoded->w * decoded->format->BytesPerPixel;
    // Wide enough for the extra bytes; the surface is then narrowed to the
    // image, keeping the rows apart by the pitch set here.
    SDL_Surface *padded = SDL_CreateRGBSurfaceWithFormat(0, decoded->w + 4, decoded->h, decoded->format->BitsPerPixel,
                                                         decoded->format->format);
    if (!padded || padded->pitch < row_bytes + extra)
        abort();
    padded->w = decoded->w;
    padded->pitch = row_bytes + extra;
    memset(padded->pixels, 0xEE, size_t(padded->pitch) * size_t(padded->h));
    for (int y = 0; y < decoded->h; ++y)
        memcpy(static_cast<uint8_t *>(padded->pixels) + y * padded->pitch,
               static_cast<const uint8_t *>(decoded->pixels) + y * decoded->pitch, size_t(row_bytes));
    SDL_FreeSurface(decoded);
    return padded;
}

} // namespace

extern "C" SDL_Surface *IMG_Load(const char *file)
{
    using Load = SDL_Surface *(*)(const char *);
    static const auto real_load = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "IMG_Load"));
    SDL_Surface *decoded = real_load(file);
    return decoded && extra_pitch_bytes ? with_longer_pitch(decoded, extra_pitch_bytes) : decoded;
}

namespace {

struct Padding {
    int bytes_per_pixel;
    int extra_bytes; // a whole number of pixels or not
};
const Padding kPaddings[] = {{3, 3}, {3, 4}, {3, 1}, {4, 4}, {4, 12}, {4, 2}};

class TexturePitch : public GlContextTest, public testing::WithParamInterface<Padding> {
protected:
    void SetUp() override
    {
        GlContextTest::SetUp();
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    void TearDown() override { extra_pitch_bytes = 0; }

    // A pattern image saved as a PNG of the parameter's pixel size, decoded
    // into padded surfaces from now on.
    std::string padded_image(const Image &image, const std::string &name)
    {
        const std::string path = save_png(image, dir.file(name));
        extra_pitch_bytes = GetParam().extra_bytes;
        return path;
    }

    TempDir dir;
};

// `target` holds `image` texel for texel, and the unpack state is as the
// loaders leave it.
void expect_uploaded(GLenum target, const Image &image)
{
    expect_texture_holds(target, image);
    GLint alignment = 0, row_length = -1;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
    EXPECT_EQ(alignment, 4);
    EXPECT_EQ(row_length, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(TexturePitch, TextureRowsFollowThePitch)
{
    const Image image = Image::pattern(8, 4, GetParam().bytes_per_pixel);
    const std::string path = padded_image(image, "wall.png");
    for (uint8_t flip : {0, 1}) {
        SCOPED_TRACE(int(flip));
        t_texture texture{};
        ASSERT_EQ(load_texture(&texture, path.c_str(), GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, flip), 1);
        Image expected = image;
        if (flip)
            for (int y = 0; y < image.height; ++y)
                memcpy(&expected.pixels[size_t(y * image.width * image.bytes_per_pixel)],
                       image.pixel(0, image.height - 1 - y), size_t(image.width * image.bytes_per_pixel));
        expect_uploaded(GL_TEXTURE_2D, expected);
        glDeleteTextures(1, &texture.texture);
    }
}

TEST_P(TexturePitch, AtlasRowsFollowThePitch)
{
    const Image image = Image::pattern(16, 8, GetParam().bytes_per_pixel);
    const std::string path = padded_image(image, "sheet.png");
    t_texturemap *atlas =
        load_texturemap_from_file(path.c_str(), 4, 4, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->cols, 4u);
    EXPECT_EQ(atlas->rows, 2u);
    expect_uploaded(GL_TEXTURE_2D, image);
    free_texturemap(atlas);
}

TEST_P(TexturePitch, CubeMapFaceRowsFollowThePitch)
{
    std::array<Image, 6> faces;
    std::array<std::string, 6> paths;
    std::array<const char *, 6> names;
    for (size_t i = 0; i < 6; ++i) {
        faces[i] = Image::pattern(5, 5, GetParam().bytes_per_pixel);
        for (uint8_t &byte : faces[i].pixels)
            byte = uint8_t(byte + 40 * i);
        paths[i] = save_png(faces[i], dir.file("face" + std::to_string(i) + ".png"));
        names[i] = paths[i].c_str();
    }
    extra_pitch_bytes = GetParam().extra_bytes;
    const uint32_t cube_map = loadCubemap(names.data());
    ASSERT_NE(cube_map, 0u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "face " << i);
        expect_uploaded(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(i), faces[i]);
    }
    glDeleteTextures(1, &cube_map);
}

INSTANTIATE_TEST_SUITE_P(Paddings, TexturePitch, testing::ValuesIn(kPaddings),
                         [](const testing::TestParamInfo<Padding> &info) {
                             return std::to_string(info.param.bytes_per_pixel) + "BytesPerPixelAnd" +
                                    std::to_string(info.param.extra_bytes) + "ExtraBytes";
                         });

} // namespace

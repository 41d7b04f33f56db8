// Cube maps from six files, and the textured-shape program's own build and
// release outside the engine's start-up.
#include "gl_test.h"
#include "image_files.h"

#include "engine.h"
#include "shaders.h"
#include "texture.h"

#include <SDL2/SDL.h>

#include <array>

using namespace glint_test;

namespace {

// Checks loadCubemap against files written on the spot: six images are generated, saved as PNGs in
// a temporary directory and handed over as C strings in face order, and the result is then queried
// through GL. The failure cases swap one path for a bad one and check the return value, the
// messages and what stays allocated. On success the loader leaves its cube map bound, and the face
// and parameter queries depend on that because they never bind it themselves. A second group calls
// init_texture_stuff and cleanup_texture_stuff directly, so those tests carry out both steps
// themselves.
class Cubemap : public GlContextTest {
protected:
    TempDir dir;

    // Six faces of `size` x `size` pixels, each its own pattern shifted by
    // the face index, so a face uploaded to the wrong target shows.
    std::array<Image, 6> faces(int size, int bytes_per_pixel) const
    {
        std::array<Image, 6> images;
        for (int i = 0; i < 6; ++i) {
            images[size_t(i)] = Image::pattern(size, size, bytes_per_pixel);
            // The sum wraps modulo 256: a byte of 100 in face 5 becomes 300, stored as 44. The
            // shifts 0, 40, 80, 120, 160 and 200 stay distinct after wrapping, so no two faces are
            // equal.
            for (uint8_t &byte : images[size_t(i)].pixels)
                byte = uint8_t(byte + 40 * i);
        }
        return images;
    }

    std::array<std::string, 6> save_faces(const std::array<Image, 6> &images) const
    {
        std::array<std::string, 6> paths;
        for (int i = 0; i < 6; ++i)
            paths[size_t(i)] = save_png(images[size_t(i)], dir.file("face" + std::to_string(i) + ".png"));
        return paths;
    }
};

// The pointers borrow from `paths`, which must outlive them and stay unchanged. A temporary result
// passed straight to loadCubemap lives only until that call's full expression ends.
std::array<const char *, 6> c_strings(const std::array<std::string, 6> &paths)
{
    std::array<const char *, 6> names;
    for (size_t i = 0; i < 6; ++i)
        names[i] = paths[i].c_str();
    return names;
}

GLint cube_parameter(GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, name, &value);
    return value;
}

// Every face of the bound cube map holds its image, texel for texel.
void expect_faces(const std::array<Image, 6> &images, GLint internal_format)
{
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "face " << i);
        // The six face targets are consecutive enum values in the order +X, -X, +Y, -Y, +Z, -Z, so
        // index 2 is +Y.
        const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(i);
        GLint format = 0;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(format, internal_format);
        expect_texture_holds(target, images[size_t(i)]);
    }
}

TEST_F(Cubemap, SixFacesOfThreeBytesBecomeRgbFacesWithClampedLinearSampling)
{
    // Rows of 3 pixels are 9 bytes, padded to 12 by SDL: the upload must
    // follow the padding whatever alignment was left in the context.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto images = faces(3, 3);
    const auto paths = save_faces(images);
    uint32_t cube_map = 0;
    const std::string out = capture_stdout([&] { cube_map = loadCubemap(c_strings(paths).data()); });
    EXPECT_EQ(out, "");
    ASSERT_NE(cube_map, 0u);
    EXPECT_EQ(image2d, nullptr);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(GLuint(bound), cube_map);
    expect_faces(images, GL_RGB);
    EXPECT_EQ(cube_parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(cube_parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(cube_parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(cube_parameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(cube_parameter(GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
    // GL keeps an error until it is asked for, so one check here covers the calls before it too.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &cube_map);
}

TEST_F(Cubemap, FacesOfFourBytesBecomeRgbaFaces)
{
    // Rows of 8 pixels are 32 bytes, already a multiple of 4, so row padding plays no part in this
    // case.
    const auto images = faces(8, 4);
    const auto paths = save_faces(images);
    const uint32_t cube_map = loadCubemap(c_strings(paths).data());
    ASSERT_NE(cube_map, 0u);
    expect_faces(images, GL_RGBA);
    glDeleteTextures(1, &cube_map);
}

// A cube map is complete only when its faces share one format: a face of
// other channels than the first is stored as the first is, its colour kept.
TEST_F(Cubemap, FacesOfOtherChannelsThanTheFirstAreStoredAsTheFirst)
{
    for (const int first_bytes : {3, 4}) {
        SCOPED_TRACE(testing::Message() << first_bytes << "-byte first face");
        auto images = faces(4, first_bytes);
        const int other_bytes = 7 - first_bytes;
        const Image other = Image::pattern(4, 4, other_bytes);
        auto paths = save_faces(images);
        paths[4] = save_png(other, dir.file("other.png"));
        // What face 4 holds: its colour, with the alpha of an RGBA first face
        // opaque.
        Image held = Image::pattern(4, 4, first_bytes);
        for (size_t p = 0; p < 16; ++p)
            for (int c = 0; c < first_bytes; ++c)
                held.pixels[p * size_t(first_bytes) + size_t(c)] =
                    c < 3 ? other.pixels[p * size_t(other_bytes) + size_t(c)] : 255;
        images[4] = held;
        const uint32_t cube_map = loadCubemap(c_strings(paths).data());
        ASSERT_NE(cube_map, 0u);
        expect_faces(images, first_bytes == 3 ? GL_RGB : GL_RGBA);
        glDeleteTextures(1, &cube_map);
    }
}

// TGA faces are SDL2_image's too: the engine's reader would refuse this
// run-length-encoded one (image type 10: one packet of 4 equal pixels).
TEST_F(Cubemap, TgaFacesAreDecodedBySdlImage)
{
    auto paths = save_faces(faces(2, 4));
    paths[2] = dir.write("face2.tga", tga_bytes(TgaHeader{0, 10, 2, 2, 32}, std::string("\x83\x10\x20\x30\xff", 5)));
    const uint32_t cube_map = loadCubemap(c_strings(paths).data());
    ASSERT_NE(cube_map, 0u);
    GLint width = 0;
    // Index 2, the face replaced by the TGA file, is the +Y face.
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 2);
    glDeleteTextures(1, &cube_map);
}

// The faces before the failing one were uploaded into a texture that is then
// deleted; the message names the failing face, every surface is released and
// image2d is null again.
TEST_F(Cubemap, FailingFaceIsReportedAndTheTextureDeleted)
{
    const struct {
        const char *name;
        int face;
        std::string path;
        const char *out;
        const char *err;
    } cases[] = {
        {"missing fourth face", 3, dir.file("missing.png"), "Błąd podczas ładowania pliku tekstury {path}: {sdl}\n",
         ""},
        {"first face not an image", 0, dir.write("junk.png", "no image here"),
         "Błąd podczas ładowania pliku tekstury {path}: {sdl}\n", ""},
        {"null sixth face", 5, "", "Błąd podczas ładowania pliku tekstury (null): Parameter 'file' is invalid\n", ""},
        {"paletted second face", 1, save_paletted_png(4, 4, dir.file("paletted.png")), "",
         "Unknown file format [{path}]\n"},
        {"third face of another size", 2, save_png(Image::pattern(8, 8, 3), dir.file("larger.png")),
         "Błąd podczas ładowania pliku tekstury {path}: Image dimensions [8 x 8] differ from the first face's [4 x "
         "4]\n",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto paths = save_faces(faces(4, 3));
        paths[size_t(c.face)] = c.path;
        auto names = c_strings(paths);
        if (c.path.empty())
            names[size_t(c.face)] = nullptr;

        GLuint probe = 0;
        glGenTextures(1, &probe);
        const int allocations = SDL_GetNumAllocations();
        uint32_t cube_map = 1234;
        std::string out, err;
        err = capture_stderr([&] { out = capture_stdout([&] { cube_map = loadCubemap(names.data()); }); });
        EXPECT_EQ(cube_map, 0u);
        EXPECT_EQ(out, expand_message(c.out, c.path));
        EXPECT_EQ(err, expand_message(c.err, c.path));
        EXPECT_EQ(image2d, nullptr);
        EXPECT_EQ(SDL_GetNumAllocations(), allocations) << "every decoded face released";
        EXPECT_FALSE(glIsTexture(probe + 1)) << "the generated name is deleted";
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
        EXPECT_EQ(bound, 0);
        glDeleteTextures(1, &probe);
    }
}

class TexturedShapeProgram : public GlContextTest {};

TEST_F(TexturedShapeProgram, IsBuiltCurrentAndReleasedWithItsShaders)
{
    ASSERT_EQ(init_texture_stuff(), 1);
    // Copied before the release, so the old names can still be asked about and compared with the
    // global afterwards.
    const GLuint program = engine_program[2], vertex = texture_vertex_shader, fragment = texture_fragment_shader;
    ASSERT_TRUE(glIsProgram(program));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), program);
    // The location is -1 for a uniform the linked program does not use, so this also catches one
    // that was declared but dropped.
    for (const char *uniform : {"tex", "set_alpha", "alpha", "u_mvp_matrix"})
        EXPECT_GE(glGetUniformLocation(program, uniform), 0) << uniform;
    EXPECT_EQ(glGetAttribLocation(program, "in_position"), 0);
    EXPECT_EQ(glGetAttribLocation(program, "in_tex_coord"), 1);

    // GL only marks a current program for deletion and keeps it, with its attached shaders, until
    // it is no longer in use. Without this line glIsProgram would still be true after the cleanup.
    glUseProgram(0);
    cleanup_texture_stuff();
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsShader(vertex));
    EXPECT_FALSE(glIsShader(fragment));
    EXPECT_EQ(engine_program[2], program) << "names are left as they were";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TexturedShapeProgram, CleanupWithNothingBuiltDoesNothing)
{
    // Cleanup leaves old names in these globals, so an earlier test in the same process may have
    // left some; they are zeroed here explicitly.
    engine_program[2] = texture_vertex_shader = texture_fragment_shader = 0;
    cleanup_texture_stuff();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

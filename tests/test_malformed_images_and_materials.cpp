// Malformed input for the readers that load textures, one table each: the
// MTL reader with its map lines, load_texture on both paths (the engine's
// TGA reader and SDL2_image), atlases and cube-map faces. Every case gets its
// defined result: a texture or none, no OpenGL error, no texture name left
// behind by a failed load.

#include "gl_test.h"
#include "image_files.h"
#include "malformed_files.h"
#include "object3d.h"
#include "object3d/object3d.hpp"
#include "texture.h"

#include "engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sys/stat.h>

using namespace glint_test;

namespace {

// Lies outside the real results 0 and 1, so it cannot be mistaken for one.
constexpr int kAny = -1; // a result the case does not fix

class MalformedImages : public GlContextTest {
protected:
    TempDir dir;

    // A real 8 x 8 PNG, cut or patched by the cases.
    std::string png() const { return read_whole_file(save_png(Image::pattern(8, 8, 4), dir.file("real.png"))); }
    // JPEG stores no alpha, hence three channels where the PNG has four.
    std::string jpeg() const { return read_whole_file(save_jpg(Image::pattern(8, 8, 3), dir.file("real.jpg"))); }

    // The next texture name OpenGL would hand out.
    static GLuint next_texture_name()
    {
        // Generating a name and deleting it at once leaves it free again, so the call only looks
        // at the counter. Tests take this value before a load and hand it to live_textures_from
        // afterwards.
        GLuint name = 0;
        glGenTextures(1, &name);
        glDeleteTextures(1, &name);
        return name;
    }

    // The textures alive among the names handed out from `first` on.
    static int live_textures_from(GLuint first)
    {
        int live = 0;
        // With first = 5 and a load that left texture 5 behind, the next name is 6 and the loop
        // finds one live texture. glIsTexture is true only for names that have been bound, so a
        // name merely reserved does not count.
        for (GLuint name = first, end = next_texture_name(); name < end; ++name)
            live += glIsTexture(name) == GL_TRUE;
        return live;
    }
};

// ---- MTL -----------------------------------------------------------------------

struct MtlCase {
    // Identifies the row in failure output through SCOPED_TRACE.
    const char *name;
    std::string text;
    const char *material_name; // null: the material stays unnamed
    int diffuse_map;           // 1: OBJ_KD has a texture, 0: none
    float red;                 // OBJ_KD's red, NAN for any
};

TEST_F(MalformedImages, MaterialFilesGiveTheirMaterialOrTheDefaults)
{
    // A real image beside the material file, so that a row without a texture shows that the map
    // line was not taken, not that the image was absent.
    save_png(Image::pattern(4, 4, 4), dir.file("t.png"));
    // A directory with an image's name: the path exists, but there are no pixels to read from it.
    mkdir(dir.file("folder.png").c_str(), 0700);
    const std::string long_name(5000, 'n');
    // 0.8 is the red expected wherever no Kd line sets one. With CR line ends the whole file is a
    // single newmtl line, so Kd and map_Kd are never seen. "Kd 1 0" still sets red to 1 although
    // the line breaks off. The row with a NUL passes its length because a plain literal would end
    // at that byte. A number beyond the float range, such as the 41 nines, comes out as infinity.
    const MtlCase cases[] = {
        {"empty file", "", nullptr, 0, 0.8f},
        {"binary garbage", garbage_bytes(20000, 11), nullptr, kAny, NAN},
        {"garbage after the material", "newmtl a\nKd 1 0 0\n" + garbage_bytes(5000, 12), "a", kAny, NAN},
        {"truncated in a colour", "newmtl a\nKd 1 0", "a", 0, 1.0f},
        {"truncated in a map name", "newmtl a\nmap_Kd t.pn", "a", 0, 0.8f},
        {"CR line ends: one line", "newmtl a\rKd 1 0 0\rmap_Kd t.png\r", "a", 0, 0.8f},
        {"CRLF line ends", "newmtl a\r\nKd 1 0 0\r\nmap_Kd t.png\r\n", "a", 1, 1.0f},
        {"NUL ends a line's text", std::string("newmtl a\nKd 1 0 0\0 junk\nmap_Kd t.png\n", 36), "a", 1, 1.0f},
        {"a map line far longer than the buffer", "newmtl a\nmap_Kd " + long_name + "t.png\n", "a", 0, 0.8f},
        {"a map path longer than any path", "newmtl a\nmap_Kd " + std::string(3000, 'd') + "/t.png\n", "a", 0, 0.8f},
        {"a material name longer than the buffer", "newmtl " + long_name + "\nKd 1 0 0\n", nullptr, 0, 0.8f},
        {"nan, inf, 1e39", "newmtl a\nKd nan inf 1e39\nd -0\nmap_Kd -s nan inf 1e39 -o -0 -inf 1e39 t.png\n", "a", 1,
         NAN},
        {"huge numbers", "newmtl a\nKd 99999999999999999999999999999999999999999 0 0\n", "a", 0, INFINITY},
        {"options without values", "newmtl a\nmap_Kd -s -o -clamp\n", "a", 0, 0.8f},
        {"a directory as the map", "newmtl a\nmap_Kd folder.png\n", "a", 0, 0.8f},
        {"a missing map", "newmtl a\nmap_Kd missing.png\n", "a", 0, 0.8f},
        {"keywords without arguments", "newmtl\nnewmtl a\nKd\nd\nTr\nNs\nmap_Kd\n", "a", 0, 0.8f},
    };
    for (const MtlCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Rewritten for each case before the model is loaded, since model.obj always names m.mtl.
        dir.write("m.mtl", c.text);
        // Has to be read before the load, so that every texture the load creates has this name or
        // a later one.
        const GLuint first_free = next_texture_name();
        t_object3d *object = object3d_load_from_obj_file(
            dir.write("model.obj", "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n").c_str(), 0);
        ASSERT_NE(object, nullptr);
        // The single usemtl in the model gives one material slot whatever m.mtl holds, which makes
        // index 0 valid in all the checks below.
        ASSERT_EQ(object->materials.items_count, 1u);
        const char *name = object3d_get_material_name(object, 0);
        if (c.material_name) {
            // EXPECT_STREQ alone would report a null name as a mere difference; the ASSERT ends
            // the test before the name is compared.
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.material_name);
        } else {
            EXPECT_EQ(name, nullptr);
        }
        // Runs for every case, also those whose outcome is open: garbage may happen to form a map
        // line, but a property then holds 0 or a live texture, never a stale name.
        for (int p = 0; p < OBJ_PROP_COUNT; ++p) {
            const uint32_t map = object3d_get_material_map(object, 0, p);
            EXPECT_TRUE(map == 0 || glIsTexture(map)) << "property " << p;
        }
        if (c.diffuse_map != kAny) {
            // Both sides are reduced to true or false, because the texture's number depends on the
            // driver.
            EXPECT_EQ(object3d_get_material_map(object, 0, OBJ_KD) != 0, c.diffuse_map == 1);
        }
        // NAN marks a colour left open. It is unequal even to itself, so only isnan can recognise
        // it.
        if (!std::isnan(c.red)) {
            float colour[4];
            object3d_get_material_color(object, 0, OBJ_KD, colour);
            // Exact comparison is intended: the values come straight from the text or the
            // defaults, and infinity equals infinity.
            EXPECT_EQ(colour[0], c.red);
        }
        // glGetError also clears the error it returns, so an error recorded in one case does not
        // show up again in the next.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        object3d_free(object);
        // Counted after object3d_free, since the object owns its maps until then and they would be
        // found alive.
        EXPECT_EQ(live_textures_from(first_free), 0) << "every texture is deleted with the object";
    }
}

// ---- load_texture ------------------------------------------------------------------

struct ImageCase {
    const char *name;
    // The bytes may contradict the name: "j.tga" holds a JPEG and "t.png" a TGA, which shows what
    // a path does with foreign data.
    const char *file_name; // ".tga" names take the engine's TGA path
    std::string bytes;
    int result; // 1, 0 or kAny
};

// A 3 x 5 PNG whose "tRNS" chunk claims more bytes than the file holds and
// fails its CRC: the decoder, left to itself, never returns on it.
constexpr char kChunkPastItsEnd[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
                                    "\x00\x00\x00\x03\x00\x00\x00\x05\x08\x06\x00\x00\x00\x80\x71\x56"
                                    "\xa2\x00\x00\x00\x29\x74\x52\x4e\x53\x08\x99\x63\x66\x50\xf5\xca"
                                    "\x9f\xb2\x7c\xe7\x99\x7b\x1f\x99\xa7\x31\x71\x23\x01\x22\x30\x00"
                                    "\x91\xbb\x08\x22\x8c\x14\x2a\x35\x00\x42\x60\x82";

TEST_F(MalformedImages, ImageFilesGiveATextureOrNone)
{
    // Valid files made once; the rows cut or patch copies of these bytes.
    const std::string png_bytes = png(), jpeg_bytes = jpeg();
    // A power of two wider than OpenGL takes (every implementation's limit
    // is far below it), in a few hundred bytes.
    const std::string wide_png = read_whole_file(save_png(Image::pattern(65536, 1, 3), dir.file("wide_source.png")));
    // A PNG starts with 8 signature bytes and a 25-byte IHDR chunk. 20 bytes therefore end inside
    // IHDR, and 41 bytes keep IHDR plus the length and type of the next chunk, so garbage takes
    // the place of that chunk's data. The TGA of 4 x 4 pixels needs 18 + 64 = 82 bytes and is cut
    // at 40. A size of 65535 x 65535 at 4 bytes a pixel is about 17 GB, far beyond 32 bits. Rows
    // with kAny still have to pass the error and leak checks.
    const ImageCase cases[] = {
        {"binary garbage as PNG", "g.png", garbage_bytes(20000, 21), 0},
        {"binary garbage as TGA", "g.tga", garbage_bytes(20000, 22), 0},
        {"empty PNG", "e.png", "", 0},
        {"empty TGA", "e.tga", "", 0},
        {"PNG signature only", "s.png", png_bytes.substr(0, 8), 0},
        {"PNG cut in its header", "h.png", png_bytes.substr(0, 20), 0},
        {"PNG cut in its pixels", "p.png", png_bytes.substr(0, png_bytes.size() / 2), 0},
        {"PNG chunk running past the end, damaged", "r.png", std::string(kChunkPastItsEnd, sizeof kChunkPastItsEnd - 1),
         0},
        {"PNG with garbage pixels", "q.png", png_bytes.substr(0, 41) + garbage_bytes(300, 23), 0},
        {"JPEG markers only", "m.jpg", jpeg_bytes.substr(0, 4), 0},
        {"JPEG cut in its pixels", "j.jpg", jpeg_bytes.substr(0, jpeg_bytes.size() / 2), kAny},
        {"JPEG bytes in a TGA name", "j.tga", jpeg_bytes, 0},
        {"TGA bytes in a PNG name", "t.png", tga_bytes(Image::pattern(4, 4, 4)), kAny},
        {"TGA cut in its pixels", "c.tga", tga_bytes(Image::pattern(4, 4, 4)).substr(0, 40), 0},
        {"TGA of huge sizes", "h.tga", tga_bytes(TgaHeader{0, 2, 65535, 65535, 32}, std::string(64, 'x')), 0},
        {"TGA of depth 255", "d.tga", tga_bytes(TgaHeader{0, 2, 2, 2, 255}, std::string(256, 'x')), 0},
        {"TGA of NUL pixels", "n.tga", tga_bytes(TgaHeader{0, 2, 2, 2, 24}, std::string(12, '\0')), 1},
        {"PNG wider than any texture", "wide.png", wide_png, 0},
        {"TGA wider than any texture", "wide.tga", tga_bytes(Image::pattern(65535, 1, 3)), 0},
    };
    for (const ImageCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.file_name, c.bytes);
        // Each file goes through both entry points, and a file refused as a texture must be
        // refused as an atlas too.
        for (bool atlas : {false, true}) {
            SCOPED_TRACE(atlas ? "atlas" : "texture");
            // Read again for each entry point, so a leak is charged to the load that caused it.
            const GLuint first_free = next_texture_name();
            int32_t result = -1;
            GLuint name = 0;
            capture_stderr([&] {
                if (atlas) {
                    t_texturemap *map = load_texturemap_from_file(path.c_str(), 2, 2, GL_NEAREST, GL_NEAREST, GL_REPEAT,
                                                                  GL_REPEAT, 1, 1);
                    // The atlas loader answers with a pointer; turning it into 0 or 1 lets one
                    // column of the table serve both loaders.
                    result = map != nullptr;
                    name = map ? map->texture.texture : 0;
                    EXPECT_TRUE(!map || (map->cols > 0 && map->rows > 0));
                    free_texturemap(map);
                } else {
                    // Zeroed, so a name other than 0 after the call can only come from
                    // load_texture.
                    t_texture texture{};
                    result = load_texture(&texture, path.c_str(), GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 1, 1);
                    name = texture.texture;
                    // A result of 1 and a texture name go together: no name after a failure, no
                    // success without one.
                    EXPECT_EQ(name != 0, result == 1);
                    // After a failed load the name is 0, which glDeleteTextures ignores by
                    // definition, so no branch is needed.
                    glDeleteTextures(1, &texture.texture);
                }
            });
            EXPECT_TRUE(c.result == kAny || result == c.result) << "result " << result;
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            EXPECT_EQ(live_textures_from(first_free), 0) << "no texture is left behind";
        }
    }
}

TEST_F(MalformedImages, ADirectoryOrAFifoIsNoImage)
{
    mkdir(dir.file("folder.png").c_str(), 0700);
    mkdir(dir.file("folder.tga").c_str(), 0700);
    // The two endings pick the two readers, SDL2_image and the engine's TGA reader.
    for (const char *name : {"folder.png", "folder.tga"}) {
        t_texture texture{};
        capture_stderr([&] {
            EXPECT_EQ(
                load_texture(&texture, dir.file(name).c_str(), GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 0), 0);
        });
        // Checked besides the result, so a failed load cannot leave a name in the caller's
        // structure.
        EXPECT_EQ(texture.texture, 0u) << name;
    }
    const std::string png_bytes = png();
    // The streams carry well-formed images. Whether a reader accepts a stream is left open; only
    // the agreement of result and texture name, and the absence of an OpenGL error, are fixed.
    for (const char *name : {"stream.png", "stream.tga"}) {
        SCOPED_TRACE(name);
        t_texture texture{};
        int32_t result = -1;
        // The content follows the ending of the name, so each reader is fed its own format.
        with_fifo(dir.file(name),
                  std::string(name).find(".tga") != std::string::npos ? tga_bytes(Image::pattern(4, 4, 4)) : png_bytes,
                  [&] {
                      capture_stderr([&] {
                          result = load_texture(&texture, dir.file(name).c_str(), GL_NEAREST, GL_NEAREST, GL_REPEAT,
                                                GL_REPEAT, 0, 0);
                      });
                  });
        EXPECT_EQ(texture.texture != 0, result == 1);
        glDeleteTextures(1, &texture.texture);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// ---- Cube maps -------------------------------------------------------------------

TEST_F(MalformedImages, AMalformedCubeFaceFailsTheCubeMap)
{
    // Square and three channels, so this image gives no cause for failure and each outcome belongs
    // to the one bad face.
    const std::string good = save_png(Image::pattern(4, 4, 3), dir.file("good.png"));
    mkdir(dir.file("folder.png").c_str(), 0700);
    const std::string png_bytes = png();
    // The last two rows are intact images that do not fit a cube map: one has a single byte per
    // pixel, the other is 8 x 4 where a face has to be square.
    const struct {
        const char *name;
        std::string path;
    } faces[] = {
        {"binary garbage", dir.write("garbage.png", garbage_bytes(5000, 31))},
        {"empty file", dir.write("empty.png", "")},
        {"cut in its header", dir.write("cut.png", png_bytes.substr(0, 20))},
        {"a directory", dir.file("folder.png")},
        {"a path longer than any path", dir.file(std::string(5000, 'p') + ".png")},
        {"one byte per pixel", save_paletted_png(4, 4, dir.file("paletted.png"))},
        {"not square", save_png(Image::pattern(8, 4, 3), dir.file("oblong.png"))},
    };
    for (const auto &f : faces) {
        SCOPED_TRACE(f.name);
        // The bad face stands last, behind five good ones, so a failure has to take back the whole
        // cube map. The array holds bare pointers into `good` and `f.path`, which both outlive the
        // call.
        std::array<const char *, 6> paths{good.c_str(), good.c_str(), good.c_str(),
                                          good.c_str(), good.c_str(), f.path.c_str()};
        const GLuint first_free = next_texture_name();
        // Starts at 1, so the 0 expected below must have been returned by loadCubemap.
        uint32_t cube_map = 1;
        capture_stdout([&] { capture_stderr([&] { cube_map = loadCubemap(paths.data()); }); });
        EXPECT_EQ(cube_map, 0u);
        // No face's pixels may stay reachable through the engine's image2d pointer once the load
        // has failed.
        EXPECT_EQ(image2d, nullptr);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(live_textures_from(first_free), 0) << "the cube map is deleted";
    }
}

} // namespace

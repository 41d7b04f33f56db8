// Malformed input, one table per reader that needs no OpenGL context: the OBJ
// reader (without maps), text_file_read and read_tga. Truncated files,
// binary garbage, empty files, CR and CRLF line ends, NUL bytes, lines far
// longer than the buffers, huge counts and sizes, indices of 0, negative,
// beyond the data and beyond 32 bits, nan, inf, 1e39 and -0, paths longer
// than the buffers, a directory or a FIFO as the file: each gets its defined
// result and nothing else (AddressSanitizer and valgrind watch the rest).

#include "gl_test.h"
#include "image_files.h"
#include "image_utils.h"
#include "internal/object3d.hpp"
#include "malformed_files.h"
#include "object3d.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace glint_test;

namespace {

constexpr int64_t kAny = -1; // a count the case does not fix

// ---- OBJ ---------------------------------------------------------------------

const char kTriangle[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

struct ObjCase {
    const char *name;
    std::string text;
    int64_t vertices, polygons, lines;
};

// The polygons (or lines) of all surfaces.
uint64_t count_in_surfaces(const t_object3d &object, t_mem_buffer t_object3d_surface::*list)
{
    uint64_t count = 0;
    for (uint64_t s = 0; s < object.surfaces.items_count; ++s)
        count += (object3d_surfaces(&object)[s].*list).items_count;
    return count;
}

// Whatever the file, every polygon, line and corner record refers to a
// vertex that exists.
void expect_consistent(const t_object3d &object)
{
    const uint64_t vertices = object.vertices.items_count;
    const auto *records = static_cast<const t_object3d_iset *>(object.cached_iv.buffer);
    for (uint64_t i = 0; i < object.cached_iv.items_count; ++i)
        ASSERT_LT(uint64_t(int64_t(records[i].vi)), vertices) << "corner record " << i;
    for (uint64_t s = 0; s < object.surfaces.items_count; ++s) {
        const t_object3d_surface &surface = object3d_surfaces(&object)[s];
        for (uint64_t p = 0; p < surface.polygons.items_count; ++p)
            for (uint32_t v : object3d_polygons(&surface)[p].vertex_indices)
                ASSERT_LT(v, vertices);
        for (uint64_t l = 0; l < surface.lines.items_count; ++l)
            for (uint32_t v : object3d_lines(&surface)[l].vertex_indices)
                ASSERT_LT(v, vertices);
    }
}

void expect_counts(const t_object3d *object, const ObjCase &c)
{
    ASSERT_NE(object, nullptr);
    expect_consistent(*object);
    const auto expect_count = [](uint64_t count, int64_t expected, const char *what) {
        if (expected != kAny) {
            EXPECT_EQ(count, uint64_t(expected)) << what;
        }
    };
    expect_count(object->vertices.items_count, c.vertices, "vertices");
    expect_count(count_in_surfaces(*object, &t_object3d_surface::polygons), c.polygons, "polygons");
    expect_count(count_in_surfaces(*object, &t_object3d_surface::lines), c.lines, "lines");
}

TEST(MalformedObj, EveryFileGivesAConsistentObject)
{
    const std::string triangle = kTriangle;
    // The first 2047 bytes of a long face line are one piece: "f 1 2 3" and
    // 1020 more corners of position 1, which reuse its vertex.
    const std::string long_face = "f 1 2 3" + [] {
        std::string corners;
        for (int i = 0; i < 5000; ++i)
            corners += " 1";
        return corners;
    }() + "\n";
    const ObjCase cases[] = {
        {"empty file", "", 0, 0, 0},
        {"binary garbage", garbage_bytes(20000, 1), kAny, kAny, kAny},
        {"garbage after a model", triangle + "f 1 2 3\n" + garbage_bytes(5000, 2), kAny, kAny, kAny},
        {"truncated in a face", triangle + "f 1 2", 2, 0, 0},
        {"truncated in a number", triangle + "f 1 2 3", 3, 1, 0},
        {"truncated in a position", "v 0 0 0\nv 1 0 0\nv 0 1", 0, 0, 0},
        {"CR line ends: one line", "v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\r", 0, 0, 0},
        {"CRLF line ends", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\nl 1 2\r\n", 3, 1, 1},
        {"NUL ends a line's text", triangle + std::string("f 1 2\0 3\nf 1 2 3\n", 17), 3, 1, 0},
        {"NUL bytes only", std::string(3000, '\0'), 0, 0, 0},
        {"a face line far longer than the buffer", triangle + long_face, 3, 1021, 0},
        {"a comment far longer than the buffer", "#" + std::string(100000, 'x') + "\n" + triangle + "f 1 2 3\n", 3,
         1, 0},
        {"index 0", triangle + "f 0 2 3\n", 3, 1, 0},
        {"negative indices", triangle + "f -1 -2 -3\n", 3, 1, 0},
        {"negative beyond the data", triangle + "f 1 2 -4\nl -9 1\n", 4, 1, 1},
        {"beyond the data", triangle + "f 1 2 4\nf 1/9/9 2/9/9 3/9/9\n", 6, 2, 0},
        {"beyond 32 bits", triangle + "f 4294967297 2 3\nf 99999999999999999999 2 3\nf -2147483649 2 3\n", kAny, 3,
         0},
        {"INT_MIN and INT_MAX", triangle + "f -2147483648 2147483647 3\n", 3, 1, 0},
        {"huge smoothing group", triangle + "s 99999999999999999999\nf 1 2 3\ns -5\nf 1 2 3\n", kAny, 2, 0},
        {"nan, inf, 1e39, -0", "v nan inf 1e39\nv -0 -inf -1e39\nv 0 1 0\nvn nan 0 0\nf 1//1 2//1 3//1\n", 3, 1, 0},
        {"a path longer than the buffers", "mtllib " + std::string(5000, 'm') + ".mtl\nusemtl x\n" + triangle +
                                               "f 1 2 3\n", 3, 1, 0},
        {"corners that are not numbers", triangle + "f a b c\nf 1/ 2/ 3/\nf /1 /2 /3\nf 1//// 2 3\n", kAny, kAny, 0},
        {"keywords without arguments", "v\nvt\nvn\nf\nl\ns\nusemtl\nmtllib\ng\no\n", 0, 0, 0},
    };
    TempDir dir;
    for (const ObjCase &c : cases) {
        SCOPED_TRACE(c.name);
        t_object3d *object = object3d_load_from_obj_file(dir.write("model.obj", c.text).c_str(), 0);
        expect_counts(object, c);
        object3d_free(object);
    }
}

TEST(MalformedObj, ExtremeNumbersAreReadAsTheCLibraryReadsThem)
{
    TempDir dir;
    t_object3d *object = object3d_load_from_obj_file(
        dir.write("model.obj", "v nan inf 1e39\nv -0 -inf -1e39\nv 0 1 0\nf 1 2 3\n").c_str(), 0);
    ASSERT_EQ(object->vertices.items_count, 3u);
    const t_object3d_vertex *vertices = object3d_vertices(object);
    EXPECT_TRUE(std::isnan(vertices[0].coords[0]));
    EXPECT_EQ(vertices[0].coords[1], INFINITY);
    EXPECT_EQ(vertices[0].coords[2], INFINITY) << "1e39 is beyond the float range";
    EXPECT_EQ(vertices[1].coords[0], 0.0f);
    EXPECT_TRUE(std::signbit(vertices[1].coords[0])) << "-0 keeps its sign";
    EXPECT_EQ(vertices[1].coords[1], -INFINITY);
    EXPECT_EQ(vertices[1].coords[2], -INFINITY);
    object3d_free(object);
}

TEST(MalformedObj, ADirectoryOrAFifoIsReadAsWhatItDelivers)
{
    TempDir dir;
    // A directory opens but delivers nothing: an empty object.
    for (const std::string &path : {dir.path(), dir.path() + "/"}) {
        t_object3d *object = object3d_load_from_obj_file(path.c_str(), 0);
        expect_counts(object, {"directory", "", 0, 0, 0});
        object3d_free(object);
    }
    // A FIFO is read as the stream it is, on the loading thread alone.
    std::string model = kTriangle;
    for (int i = 0; i < 20000; ++i)
        model += "f 1 2 3\n"; // more than the size from which regular files are scanned on threads
    const std::string fifo = dir.file("model.fifo");
    t_object3d *object = nullptr;
    with_fifo(fifo, model, [&] { object = object3d_load_from_obj_file(fifo.c_str(), 0); });
    expect_counts(object, {"FIFO", "", 3, 20000, 0});
    object3d_free(object);
    // A material file that is a directory has no materials.
    object = object3d_load_from_obj_file(
        dir.write("model.obj", "mtllib .\nusemtl a\n" + std::string(kTriangle) + "f 1 2 3\n").c_str(), 0);
    expect_counts(object, {"directory as the material file", "", 3, 1, 0});
    EXPECT_EQ(object3d_get_material_name(object, 0), nullptr);
    object3d_free(object);
}

// ---- text_file_read ------------------------------------------------------------

TEST(MalformedText, TextFileReadGivesTheBytesOrNull)
{
    const struct {
        const char *name;
        std::string bytes;
    } files[] = {
        {"binary garbage", garbage_bytes(10000, 3)},
        {"NUL bytes", std::string("a\0b\0\0c", 6)},
        {"CR line ends", "a\rb\r"},
        {"CRLF line ends", "a\r\nb\r\n"},
        {"a line far longer than any buffer", std::string(1 << 20, 'x')},
        {"no line end", "last"},
    };
    TempDir dir;
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        char *text = text_file_read(dir.write("file.txt", f.bytes).c_str());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text, f.bytes.size()), f.bytes) << "the bytes as they are, whatever they are";
        EXPECT_EQ(text[f.bytes.size()], '\0');
        free(text);
    }
    EXPECT_EQ(text_file_read(dir.write("empty.txt", "").c_str()), nullptr);
    EXPECT_EQ(text_file_read(dir.path().c_str()), nullptr) << "a directory";
    EXPECT_EQ(text_file_read((dir.path() + "/" + std::string(5000, 'n')).c_str()), nullptr) << "a path too long";
    char *text = reinterpret_cast<char *>(1);
    const std::string fifo = dir.file("text.fifo");
    with_fifo(fifo, "streamed text", [&] { text = text_file_read(fifo.c_str()); });
    EXPECT_EQ(text, nullptr) << "a FIFO has no size to read";
}

// ---- read_tga ------------------------------------------------------------------

TEST(MalformedTga, ReadTgaGivesThePixelsOrNull)
{
    const std::string pixels_4x4 = std::string(4 * 4 * 4, 'p');
    const struct {
        const char *name;
        std::string bytes;
        bool read;
    } files[] = {
        {"binary garbage", garbage_bytes(5000, 4), false},
        {"garbage after a true-colour header", tga_bytes(TgaHeader{0, 2, 255, 255, 32}, garbage_bytes(5000, 5)), false},
        {"empty file", "", false},
        {"truncated header", tga_bytes(TgaHeader{0, 2, 4, 4, 32}, "").substr(0, 10), false},
        {"truncated pixels", tga_bytes(TgaHeader{0, 2, 4, 4, 32}, pixels_4x4.substr(1)), false},
        {"image ID longer than the file", tga_bytes(TgaHeader{255, 2, 1, 1, 32}, "").substr(0, 30), false},
        {"huge sizes", tga_bytes(TgaHeader{0, 2, 65535, 65535, 255}, pixels_4x4), false},
        {"depth 0", tga_bytes(TgaHeader{0, 2, 4, 4, 0}, pixels_4x4), false},
        {"NUL bytes as pixels", tga_bytes(TgaHeader{0, 2, 4, 4, 32}, std::string(64, '\0')), true},
        {"CR and LF as pixels", tga_bytes(TgaHeader{0, 2, 2, 2, 24}, "\r\n\r\n\r\n\r\n\r\n\r\n"), true},
        {"extra bytes after the pixels", tga_bytes(TgaHeader{0, 2, 4, 4, 32}, pixels_4x4 + garbage_bytes(100, 6)), true},
    };
    TempDir dir;
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        int32_t width = 0, height = 0, depth = 0;
        uint8_t *pixels = read_tga(dir.write("image.tga", f.bytes).c_str(), &width, &height, &depth);
        EXPECT_EQ(pixels != nullptr, f.read);
        if (pixels) {
            const std::string payload = f.bytes.substr(18, size_t(width * height * (depth / 8)));
            EXPECT_EQ(memcmp(pixels, payload.data(), payload.size()), 0);
        }
        free(pixels);
    }
    int32_t width = 0, height = 0, depth = 0;
    EXPECT_EQ(read_tga((dir.path() + "/" + std::string(5000, 'n')).c_str(), &width, &height, &depth), nullptr);
    const std::string fifo = dir.file("image.fifo");
    uint8_t *pixels = reinterpret_cast<uint8_t *>(1);
    with_fifo(fifo, tga_bytes(TgaHeader{0, 2, 4, 4, 32}, pixels_4x4),
              [&] { pixels = read_tga(fifo.c_str(), &width, &height, &depth); });
    EXPECT_EQ(pixels, nullptr) << "a FIFO's length cannot be told before reading";
}

} // namespace

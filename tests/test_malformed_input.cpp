// Malformed input, one table per reader that needs no OpenGL context: the OBJ
// reader (without maps), text_file_read, read_tga, the sprite state reader
// and the level reader (on atlases that hold only their image size). Truncated files,
// binary garbage, empty files, CR and CRLF line ends, NUL bytes, lines far
// longer than the buffers, huge counts and sizes, indices of 0, negative,
// beyond the data and beyond 32 bits, nan, inf, 1e39 and -0, paths longer
// than the buffers, a directory or a FIFO as the file: each gets its defined
// result and nothing else (AddressSanitizer and valgrind watch the rest).

#include "image_files.h"
#include "image_utils.h"
#include "malformed_files.h"
#include "object3d.h"
#include "object3d/object3d.hpp"
#include "object3d_consistency.h"
#include "platform2d.h"
#include "sprite2d.h"
#include "test_support.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace glint_test;

namespace {

// Signed and 64 bits wide, so -1 stays apart from every real count; it must be tested for before a
// value is cast to uint64_t.
constexpr int64_t kAny = -1; // a count the case does not fix

// ---- OBJ ---------------------------------------------------------------------

const char kTriangle[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

struct ObjCase {
    const char *name;
    std::string text;
    // Vertices are the distinct corners that faces and lines use, not the "v" lines: positions
    // that no element refers to give 0.
    int64_t vertices, polygons, lines;
};

// The ASSERT leaves only this helper, not the calling test; it keeps the checks below from reading
// through a null object.
void expect_counts(const t_object3d *object, const ObjCase &c)
{
    ASSERT_NE(object, nullptr);
    // Holds for every case, so rows whose counts are all kAny still test something.
    expect_consistent(*object);
    // The kAny test comes before the cast, as -1 would turn into the largest uint64_t.
    const auto expect_count = [](uint64_t count, int64_t expected, const char *what) {
        if (expected != kAny) {
            EXPECT_EQ(count, uint64_t(expected)) << what;
        }
    };
    expect_count(object->vertices.items_count, c.vertices, "vertices");
    // An object may spread its elements over several surfaces, so the counts are sums over all of
    // them; the member pointer picks which element is counted.
    expect_count(count_in_surfaces(*object, &t_object3d_surface::polygons), c.polygons, "polygons");
    expect_count(count_in_surfaces(*object, &t_object3d_surface::lines), c.lines, "lines");
}

TEST(MalformedObj, EveryFileGivesAConsistentObject)
{
    // A std::string copy, so the rows can append to it with +.
    const std::string triangle = kTriangle;
    // The first 2047 bytes of a long face line are one piece: "f 1 2 3" and
    // 1020 more corners of position 1, which reuse its vertex.
    const std::string long_face = "f 1 2 3" + [] {
        // "f 1 2 3" takes 7 of the 2047 bytes, and the other 2040 hold 1020 corners of " 1". The
        // face thus has 1023 corners, and as a fan that makes 1023 - 2 = 1021 triangles, the count
        // in the table. Later pieces start with " 1", which is no keyword, and add nothing.
        std::string corners;
        for (int i = 0; i < 5000; ++i)
            corners += " 1";
        return corners;
    }() + "\n";
    // "f 1 2" creates its two vertices but no polygon. With CR line ends the text is one "v" line,
    // so nothing uses a vertex. "f 1 2 4" and "f 1/9/9 2/9/9 3/9/9" give 3 + 3 = 6 vertices,
    // because a corner with other texture and normal indices is a vertex of its own. Indices that
    // are 0 or out of range do not drop a face: the polygon is still counted. The row with a NUL
    // passes its length, 17, because a plain literal would stop at that byte.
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
        {"a comment far longer than the buffer", "#" + std::string(100000, 'x') + "\n" + triangle + "f 1 2 3\n", 3, 1,
         0},
        {"index 0", triangle + "f 0 2 3\n", 3, 1, 0},
        {"negative indices", triangle + "f -1 -2 -3\n", 3, 1, 0},
        {"negative beyond the data", triangle + "f 1 2 -4\nl -9 1\n", 4, 1, 1},
        {"beyond the data", triangle + "f 1 2 4\nf 1/9/9 2/9/9 3/9/9\n", 6, 2, 0},
        {"beyond 32 bits", triangle + "f 4294967297 2 3\nf 99999999999999999999 2 3\nf -2147483649 2 3\n", kAny, 3, 0},
        {"INT_MIN and INT_MAX", triangle + "f -2147483648 2147483647 3\n", 3, 1, 0},
        {"huge smoothing group", triangle + "s 99999999999999999999\nf 1 2 3\ns -5\nf 1 2 3\n", kAny, 2, 0},
        {"nan, inf, 1e39, -0", "v nan inf 1e39\nv -0 -inf -1e39\nv 0 1 0\nvn nan 0 0\nf 1//1 2//1 3//1\n", 3, 1, 0},
        {"a path longer than the buffers",
         "mtllib " + std::string(5000, 'm') + ".mtl\nusemtl x\n" + triangle + "f 1 2 3\n", 3, 1, 0},
        {"corners that are not numbers", triangle + "f a b c\nf 1/ 2/ 3/\nf /1 /2 /3\nf 1//// 2 3\n", kAny, kAny, 0},
        {"keywords without arguments", "v\nvt\nvn\nf\nl\ns\nusemtl\nmtllib\ng\no\n", 0, 0, 0},
    };
    TempDir dir;
    // The same file name is overwritten for each case, so a load has to finish before the next
    // text is written.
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
    // Ends the test before vertices[0] and vertices[1] are read if the face did not give its three
    // vertices.
    ASSERT_EQ(object->vertices.items_count, 3u);
    // The face "f 1 2 3" creates the vertices in the order of its corners, so index 0 is the first
    // "v" line and index 1 the second.
    const t_object3d_vertex *vertices = object3d_vertices(object);
    // NaN compares unequal to everything, itself included, so equality could not check it.
    EXPECT_TRUE(std::isnan(vertices[0].coords[0]));
    EXPECT_EQ(vertices[0].coords[1], INFINITY);
    EXPECT_EQ(vertices[0].coords[2], INFINITY) << "1e39 is beyond the float range";
    // -0 equals 0 in a comparison, so this line passes for either sign; signbit below tells them
    // apart.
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
        // Only the name and the three counts matter here; the text stays empty because the input
        // is the directory itself.
        expect_counts(object, {"directory", "", 0, 0, 0});
        object3d_free(object);
    }
    // A FIFO is read as the stream it is, on the loading thread alone.
    std::string model = kTriangle;
    // Each line is 8 bytes, so the model is 160000 bytes of faces behind 24 bytes of positions.
    for (int i = 0; i < 20000; ++i)
        model += "f 1 2 3\n"; // more than the size from which regular files are scanned on threads
    const std::string fifo = dir.file("model.fifo");
    t_object3d *object = nullptr;
    // The load runs inside the callback, while the FIFO exists and has the model to deliver.
    with_fifo(fifo, model, [&] { object = object3d_load_from_obj_file(fifo.c_str(), 0); });
    // All 20000 faces name the same three corners, so the vertex count stays at 3; a lost or
    // doubled part of the stream would show in the polygons.
    expect_counts(object, {"FIFO", "", 3, 20000, 0});
    object3d_free(object);
    // A material file that is a directory has no materials.
    object = object3d_load_from_obj_file(
        dir.write("model.obj", "mtllib .\nusemtl a\n" + std::string(kTriangle) + "f 1 2 3\n").c_str(), 0);
    // "mtllib ." names the directory that holds the model. The geometry is kept in full although
    // the material file yields nothing.
    expect_counts(object, {"directory as the material file", "", 3, 1, 0});
    // The slot made by "usemtl a" remains, but it has no name because no material was read for it.
    EXPECT_EQ(object3d_get_material_name(object, 0), nullptr);
    object3d_free(object);
}

// ---- text_file_read ------------------------------------------------------------

TEST(MalformedText, TextFileReadGivesTheBytesOrNull)
{
    // The row with NUL bytes passes the length 6, since a plain literal would end after the "a".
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
        // Compared over the known length: strlen would stop at the first NUL in the data. Line
        // ends count too, so CR and CRLF have to arrive untranslated.
        EXPECT_EQ(std::string(text, f.bytes.size()), f.bytes) << "the bytes as they are, whatever they are";
        // One byte past the content there has to be a terminator, which lets callers treat
        // ordinary text as a C string.
        EXPECT_EQ(text[f.bytes.size()], '\0');
        // The buffer belongs to the caller and is released with free().
        free(text);
    }
    // An empty file gives null, not an empty string, so callers see the same answer as for a file
    // that cannot be read.
    EXPECT_EQ(text_file_read(dir.write("empty.txt", "").c_str()), nullptr);
    EXPECT_EQ(text_file_read(dir.path().c_str()), nullptr) << "a directory";
    EXPECT_EQ(text_file_read((dir.path() + "/" + std::string(5000, 'n')).c_str()), nullptr) << "a path too long";
    // A pointer that is not null and is never followed: the null checked below can then only come
    // from text_file_read.
    char *text = reinterpret_cast<char *>(1);
    const std::string fifo = dir.file("text.fifo");
    with_fifo(fifo, "streamed text", [&] { text = text_file_read(fifo.c_str()); });
    EXPECT_EQ(text, nullptr) << "a FIFO has no size to read";
}

// ---- read_tga ------------------------------------------------------------------

TEST(MalformedTga, ReadTgaGivesThePixelsOrNull)
{
    // The full payload of a 4 x 4 image at 4 bytes a pixel, 64 bytes.
    const std::string pixels_4x4 = std::string(4 * 4 * 4, 'p');
    // A header of 255 x 255 pixels at 32 bits asks for 260100 bytes and gets 5000. The truncated
    // image is a single byte short, 63 of 64, which tests the exact limit. An image ID of 255
    // bytes cannot fit in a file cut at 30. Bytes beyond the pixels are no reason to refuse a
    // file.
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
        {"extra bytes after the pixels", tga_bytes(TgaHeader{0, 2, 4, 4, 32}, pixels_4x4 + garbage_bytes(100, 6)),
         true},
    };
    TempDir dir;
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        int32_t width = 0, height = 0, depth = 0;
        uint8_t *pixels = read_tga(dir.write("image.tga", f.bytes).c_str(), &width, &height, &depth);
        // Both directions count: a bad file must give null, and a good one must not.
        EXPECT_EQ(pixels != nullptr, f.read);
        if (pixels) {
            // Pixels start behind the 18-byte header, as the rows that are read have no image ID.
            // The reported sizes give the length, 4 * 4 * (32 / 8) = 64 for a 4 x 4 image, which
            // leaves out the 100 extra bytes of the last row.
            const std::string payload = f.bytes.substr(18, size_t(width * height * (depth / 8)));
            // The pixels have to arrive in the order of the file, with no channels swapped and no
            // rows turned over.
            EXPECT_EQ(memcmp(pixels, payload.data(), payload.size()), 0);
        }
        // free accepts null, so refused files need no branch.
        free(pixels);
    }
    int32_t width = 0, height = 0, depth = 0;
    EXPECT_EQ(read_tga((dir.path() + "/" + std::string(5000, 'n')).c_str(), &width, &height, &depth), nullptr);
    const std::string fifo = dir.file("image.fifo");
    uint8_t *pixels = reinterpret_cast<uint8_t *>(1);
    // The stream carries a complete, valid image, so the null result is due to the FIFO and not to
    // its content.
    with_fifo(fifo, tga_bytes(TgaHeader{0, 2, 4, 4, 32}, pixels_4x4),
              [&] { pixels = read_tga(fifo.c_str(), &width, &height, &depth); });
    EXPECT_EQ(pixels, nullptr) << "a FIFO's length cannot be told before reading";
}

// ---- Sprite state files ------------------------------------------------------------

// The engine's screen: one world unit per window pixel.
class Malformed2d : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_screen(640, 480, 0, 640, 0, 480);
        // The atlas is no OpenGL texture, just a size of 64 x 32 pixels; that is enough for the
        // readers to work without a context.
        atlas.texture.original_width = 64;
        atlas.texture.original_height = 32;
    }

    TempDir dir;
    // A member of the fixture, lent to each sprite and level; the braces zero every field that
    // SetUp does not fill.
    t_texturemap atlas{};
};

// Frames and sizes are signed here, unlike the fields they are compared with, to leave room for
// kAny.
struct SpriteCase {
    const char *name;
    std::string text;
    int state;          // the state looked at
    int64_t frames;     // its frames_count
    int64_t first_size; // size_w of its frame 0 (0: unchanged)
};

// A sprite's fields may hold anything a file gives, but never more frames
// than its slots; animating it and taking its coordinates stays in them.
void expect_sprite_sound(t_sprite2d *sprite)
{
    // 16 is the number of frame slots in a state. Checked first, because the animation below walks
    // through frames_count entries.
    for (const t_sprite_state &state : sprite->sprite_state)
        ASSERT_LE(state.frames_count, 16u);
    // 40 steps of 0.05 make two seconds of animation, divided among eight calls that change the
    // state.
    for (int step = 0; step < 40; ++step) {
        // The states requested at steps 0, 5, 10 and so on are -1, 2, 5, 8, 11, 14, 0 and 3: at
        // step 30, 6 * 3 % 17 - 1 = 0. The first request, -1, lies below the first state, so an
        // index out of range is part of the test.
        if (step % 5 == 0)
            set_sprite_state(sprite, step / 5 * 3 % 17 - 1, 0, 0);
        sprite_update(sprite, 0.05f);
        ASSERT_NE(get_sprite_coords_with_texture(sprite), nullptr);
    }
}

TEST_F(Malformed2d, StateFilesGiveTheirStatesAndNothingElse)
{
    const std::string stand = "SPRITE_STATE_STAND\n";
    // Counts end up between 0 and 16, so -1 and the 23-digit number both give 16. "frame: 0 0 8"
    // lacks its fourth number and leaves frame 0 unchanged. "frame: a b c d" uses up slot 0, so
    // the 8 of the next line is not found there. The 1023 x's fill a piece of the read buffer
    // exactly, and the key behind them starts the next piece and is read as a line of its own.
    const SpriteCase cases[] = {
        {"empty file", "", 0, 0, 0},
        {"binary garbage", garbage_bytes(20000, 41), 0, kAny, kAny},
        {"garbage after a state", stand + "frames_count: 1\nframe: 0 0 8 8\n" + garbage_bytes(5000, 42), 0, kAny, kAny},
        {"truncated in a frame", stand + "frames_count: 2\nframe: 0 0 8", 0, 2, 0},
        {"truncated in a key", stand + "frames_count: 2\nfram", 0, 2, 0},
        {"CR line ends: one line", "SPRITE_STATE_STAND\rframes_count: 1\rframe: 0 0 8 8\r", 0, 0, 0},
        {"CRLF line ends", "SPRITE_STATE_STAND\r\nframes_count: 1\r\nframe: 0 0 8 8\r\n", 0, 1, 8},
        {"NUL ends a line's text", stand + std::string("frames_count: 1\0 7\nframe: 0 0 8 8\n", 33), 0, 1, 8},
        {"a line far longer than the buffer",
         stand + "frames_count: 1\n" + std::string(5000, 'x') + "\nframe: 0 0 8 8\n", 0, 1, 8},
        {"a key in the second piece of a long line", stand + std::string(1023, 'x') + "frames_count: 3\n", 0, 3, 0},
        {"huge frame counts",
         stand + "frames_count: 99999999999999999999999\n" +
             [] {
                 // 40 frames for 16 slots, with widths 1 to 40. Frame 0 must keep the width 1,
                 // which shows that the lines from the 17th on do not wrap round and overwrite it.
                 std::string frames;
                 for (int i = 0; i < 40; ++i)
                     frames += "frame: 0 0 " + std::to_string(i + 1) + " 8\n";
                 return frames;
             }(),
         0, 16, 1},
        {"negative frame count", stand + "frames_count: -1\nframe: 0 0 8 8\n", 0, 16, 8},
        {"frame index beyond the slots", stand + "frames_count: 2\ncurrent_frame: 2147483647\nframe: 0 0 8 8\n", 0, 2,
         8},
        {"negative frame index", stand + "frames_count: 2\ncurrent_frame: -2147483648\nframe: 0 0 8 8\n", 0, 2, 8},
        {"frame numbers beyond 64 bits", stand + "frames_count: 1\nframe: 0 0 99999999999999999999999 8\n", 0, 1, -1},
        {"nan, inf, 1e39, -0",
         stand + "frames_count: 1\nframe_duration_time: nan\nframe: 0 0 8 8\n"
                 "SPRITE_STATE_RUN_RIGHT\nframes_count: 2\nframe_duration_time: -0\n"
                 "SPRITE_STATE_RUN_LEFT\nframes_count: 2\nframe_duration_time: 1e39\n"
                 "SPRITE_STATE_ROLL_LEFT\nframes_count: 2\nframe_duration_time: -inf\n",
         0, 1, 8},
        {"frame numbers that do not parse", stand + "frames_count: 2\nframe: a b c d\nframe: 0 0 8 8\n", 0, 2, 0},
        {"keys without values", stand + "frames_count:\nframe:\nloop:\ncurrent_frame:\n", 0, 0, 0},
    };
    for (const SpriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The sprite borrows the fixture's atlas, so freeing it at the end of the loop has to
        // leave the atlas usable for the next case.
        t_sprite2d *sprite = create_sprite2d_with_texturemap(0, 0, 0, &atlas);
        init_sprite_states(sprite, dir.write("states.txt", c.text).c_str());
        const t_sprite_state &state = sprite->sprite_state[c.state];
        if (c.frames != kAny) {
            EXPECT_EQ(state.frames_count, uint64_t(c.frames));
        }
        if (c.first_size != kAny) {
            EXPECT_EQ(state.frame_sizes[0].size_w, uint64_t(c.first_size));
        }
        // Comes after the checks of the file's values, because it changes the sprite's state and
        // advances its frames.
        expect_sprite_sound(sprite);
        free_sprite2d(sprite);
    }
}

TEST_F(Malformed2d, StateFilesThatAreNoFilesChangeNothing)
{
    const std::string states = "SPRITE_STATE_STAND\nframes_count: 1\nframe: 0 0 8 8\n";
    // One path opens but holds no data, the other is too long to open; either way the new sprite
    // keeps its zero frames.
    for (const std::string &path : {dir.path(), dir.path() + "/" + std::string(5000, 'n')}) {
        t_sprite2d *sprite = create_sprite2d_with_texturemap(0, 0, 0, &atlas);
        init_sprite_states(sprite, path.c_str());
        EXPECT_EQ(sprite->sprite_state[0].frames_count, 0u);
        free_sprite2d(sprite);
    }
    t_sprite2d *sprite = create_sprite2d_with_texturemap(0, 0, 0, &atlas);
    const std::string fifo = dir.file("states.fifo");
    // Unlike text_file_read, which refuses a FIFO, the state reader needs no size in advance and
    // takes the lines as they come.
    with_fifo(fifo, states, [&] { init_sprite_states(sprite, fifo.c_str()); });
    EXPECT_EQ(sprite->sprite_state[0].frames_count, 1u) << "a FIFO is read as the stream it is";
    EXPECT_EQ(sprite->sprite_state[0].frame_sizes[0].size_w, 8u);
    free_sprite2d(sprite);
}

// ---- Level files ---------------------------------------------------------------------

struct LevelCase {
    const char *name;
    std::string text;
    int64_t types;               // tile_types_count
    int64_t width, height;       // map size in tiles
    std::vector<uint32_t> tiles; // the tile array, when the case fixes it
    float map_width;             // NAN for any
};

// Whatever the file: a type table exactly when types are counted, a tile
// array exactly when the map has a size within the limit.
void expect_level_sound(const t_platform2d &platform)
{
    // Comparing two conditions demands both directions: no table without types, and no counted
    // types without a table.
    EXPECT_EQ(platform.tile_types_count == 0, platform.tile_types_properties == nullptr);
    EXPECT_LE(platform.tile_types_count, 255u);
    // Widened before the multiplication. In 32 bits, 65536 * 65537 would wrap to 65536 and pass
    // for a small map.
    const uint64_t cells = uint64_t(platform.map_size_in_tiles_width) * platform.map_size_in_tiles_height;
    EXPECT_EQ(platform.tiles != nullptr, cells > 0) << cells << " cells";
    // The limit is 4096 * 4096 = 2^24 cells; the row with 4097 x 4096 exceeds it by a single
    // column.
    EXPECT_LE(cells, uint64_t(1) << 24);
}

TEST_F(Malformed2d, LevelFilesGiveTheirLevelAndNothingElse)
{
    // Both types are 16 pixels wide, and a window pixel is one world unit, so three such tiles
    // give the map_width of 48 in the table.
    const std::string types = "tile_types_count: 2\nTILE_NUMBER: 0\nframe: 0 0 16 16\nTILE_NUMBER: 1\n"
                              "frame: 16 0 16 16\n";
    const std::string minimal = types + "map_size_in_tiles: 3 1\nBEGIN_MAP\n0 1 0\nEND_MAP\n";
    // An empty list stands for tiles that are not compared; the loop below tests for it.
    const std::vector<uint32_t> any;
    // The map width adds up the widths of a row's tiles. In the CRLF row type 0 has no frame, so
    // "1 1 0" gives 16 + 16 + 0 = 32. Tile numbers without a type stay in the array but add no
    // width: "9 4294967295 -1 1" gives 16. Cells the file does not reach are 0, as in the map cut
    // after "0 1". A type count of 4294967298 is 2^32 + 2 and wraps to 2. Map rows ahead of the
    // size are lost, which leaves {0, 0}.
    const LevelCase cases[] = {
        {"empty file", "", 0, 0, 0, any, 0},
        {"binary garbage", garbage_bytes(20000, 51), kAny, kAny, kAny, any, NAN},
        {"garbage after the map", minimal + garbage_bytes(5000, 52), 2, 3, 1, {0, 1, 0}, 48},
        {"truncated in the map",
         types + "map_size_in_tiles: 3 2\nBEGIN_MAP\n1 1 1\n0 1",
         2,
         3,
         2,
         {1, 1, 1, 0, 1, 0},
         48},
        {"truncated in a frame line", "tile_types_count: 2\nTILE_NUMBER: 1\nframe: 16 0 16", 2, 0, 0, any, 0},
        {"CR line ends: one line", "tile_types_count: 2\rmap_size_in_tiles: 3 1\rBEGIN_MAP\r0 1 0\r", 2, 0, 0, any, 0},
        {"CRLF line ends",
         "tile_types_count: 2\r\nTILE_NUMBER: 1\r\nframe: 16 0 16 16\r\n"
         "map_size_in_tiles: 3 1\r\nBEGIN_MAP\r\n1 1 0\r\nEND_MAP\r\n",
         2,
         3,
         1,
         {1, 1, 0},
         32},
        {"NUL ends a line's text",
         types + std::string("map_size_in_tiles: 3 1\0 9 9\nBEGIN_MAP\n0 1\0 1\n", 41),
         2,
         3,
         1,
         {0, 1, 0},
         48},
        {"a line far longer than the buffer",
         types + std::string(5000, 'x') + "\nmap_size_in_tiles: 1 1\n",
         2,
         1,
         1,
         {0},
         16},
        {"a map row far longer than the map",
         types + "map_size_in_tiles: 2 1\nBEGIN_MAP\n" +
             [] {
                 std::string row;
                 // 3000 numbers for a row of two tiles: the surplus must neither be stored nor
                 // widen the map.
                 for (int i = 0; i < 3000; ++i)
                     row += "1 ";
                 return row;
             }() +
             "\n",
         2,
         2,
         1,
         {1, 1},
         32},
        {"type count above 255", "tile_types_count: 256\nTILE_NUMBER: 1\nframe: 0 0 16 16\n", 0, 0, 0, any, 0},
        {"type count of 0", "tile_types_count: 0\nmap_size_in_tiles: 1 1\nBEGIN_MAP\n0\n", 0, 1, 1, {0}, 0},
        {"type count beyond 32 bits, wrapped as %u does", "tile_types_count: 4294967298\n", 2, 0, 0, any, 0},
        {"map beyond 2^24 cells", types + "map_size_in_tiles: 4097 4096\nBEGIN_MAP\n1\n", 2, 0, 0, any, 0},
        {"map beyond 32 bits of cells", types + "map_size_in_tiles: 65536 65537\n", 2, 0, 0, any, 0},
        {"tile numbers beyond the types",
         types + "map_size_in_tiles: 4 1\nBEGIN_MAP\n9 4294967295 -1 1\n",
         2,
         4,
         1,
         {9, 4294967295u, 4294967295u, 1},
         16},
        {"TILE_NUMBER beyond the types",
         "tile_types_count: 2\nTILE_NUMBER: 2\nframe: 0 0 16 16\n"
         "TILE_NUMBER: -1\nframe: 0 0 16 16\nmap_size_in_tiles: 1 1\n",
         2,
         1,
         1,
         {0},
         0},
        {"frame numbers beyond 64 bits",
         "tile_types_count: 1\nTILE_NUMBER: 0\nframe: 0 0 99999999999999999999999 16\n"
         "map_size_in_tiles: 1 1\n",
         1,
         1,
         1,
         {0},
         NAN},
        {"nan, inf, 1e39, -0", types + "level_size_in_reals: nan 1e39\nlevel_size_in_reals: -0 inf\n", 2, 0, 0, any, 0},
        {"keys without values", "tile_types_count:\nmap_size_in_tiles:\nTILE_NUMBER:\nframe:\nBEGIN_MAP\n", 0, 0, 0,
         any, 0},
        {"the map before its size", types + "BEGIN_MAP\n1 1\nmap_size_in_tiles: 2 1\n", 2, 2, 1, {0, 0}, 32},
    };
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(c.name);
        t_platform2d *platform = load_platform2d_from_file(dir.write("level.txt", c.text).c_str(), &atlas);
        // A level object is expected for every text, even an empty one, so a bad file shows in the
        // fields and not in the pointer.
        ASSERT_NE(platform, nullptr);
        // The general rules come first; they also cover garbage, where the table fixes no values.
        expect_level_sound(*platform);
        const auto expect_field = [](uint64_t value, int64_t expected, const char *what) {
            if (expected != kAny) {
                EXPECT_EQ(value, uint64_t(expected)) << what;
            }
        };
        expect_field(platform->tile_types_count, c.types, "types");
        expect_field(platform->map_size_in_tiles_width, c.width, "width");
        expect_field(platform->map_size_in_tiles_height, c.height, "height");
        // The copy reads as many cells as the row lists, so a list may not be longer than width
        // times height. A missing tile array is not overlooked here, as expect_level_sound has
        // already compared it with the map size.
        if (!c.tiles.empty() && platform->tiles) {
            EXPECT_EQ(std::vector<uint32_t>(platform->tiles, platform->tiles + c.tiles.size()), c.tiles);
        }
        // NAN means the width is not checked; a test with == would never recognise it.
        if (!std::isnan(c.map_width)) {
            EXPECT_EQ(platform->map_width, c.map_width);
        }
        free_platform2d(platform);
    }
}

TEST_F(Malformed2d, LevelFilesThatAreNoFilesGiveEmptyLevels)
{
    for (const std::string &path : {dir.path(), dir.path() + "/" + std::string(5000, 'n')}) {
        t_platform2d *platform = load_platform2d_from_file(path.c_str(), &atlas);
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->tile_types_count, 0u);
        // With no map size read there are no cells, and so no array is allocated.
        EXPECT_EQ(platform->tiles, nullptr);
        free_platform2d(platform);
    }
    t_platform2d *platform = nullptr;
    const std::string fifo = dir.file("level.fifo");
    // The types have no frames here; the test looks only at the map size to show that the stream
    // was read.
    with_fifo(fifo, "tile_types_count: 2\nmap_size_in_tiles: 3 1\nBEGIN_MAP\n0 1 0\n",
              [&] { platform = load_platform2d_from_file(fifo.c_str(), &atlas); });
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->map_size_in_tiles_width, 3u) << "a FIFO is read as the stream it is";
    free_platform2d(platform);
}

} // namespace

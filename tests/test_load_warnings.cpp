// The load warnings: off by default, and once turned on, one line through the
// log hook for every load of an OBJ, MTL, TGA, level, sprite state or shader
// file that gives an empty result without a message of its own.
#include "engine_test.h"
#include "image_files.h"
#include "owned.h"

#include "glint_log.h"
#include "object3d.h"
#include "platform2d.h"
#include "shaders.h"
#include "sprite2d.h"
#include "texture.h"

#include <functional>
#include <string>
#include <vector>

using namespace glint_test;

namespace {

// The text is copied into a std::string, so a message can be compared after the log call that
// delivered it has returned.
struct Message {
    glint_log_stream stream;
    std::string text;
};

// The last argument is the pointer registered with the hook. It must be the vector that
// messages_of passes, since the cast checks nothing.
void keep_message(glint_log_stream stream, const char *message, void *messages)
{
    static_cast<std::vector<Message> *>(messages)->push_back({stream, message});
}

// The messages that `load` sends through the log hook.
std::vector<Message> messages_of(const std::function<void()> &load)
{
    std::vector<Message> messages;
    // The hook points at a local vector, so it is unset before the function returns; a later log
    // call would otherwise write to a vector that is gone.
    glint_set_log_callback(keep_message, &messages);
    load();
    glint_set_log_callback(nullptr, nullptr);
    return messages;
}

struct FailedLoad {
    const char *name;
    std::string path;   // the file named in the warning
    std::string reason; // its reason
    std::function<void()> load;
};

class LoadWarnings : public EngineTest {
protected:
    // The switch outlives a single test. Resetting it here also covers a test that stops at an
    // ASSERT before reaching its own reset, so the default that the first test relies on holds in
    // whatever order the tests run.
    void TearDown() override { glint_set_load_warnings(0); }

    // Writes the input files at once but runs no load: each row carries a closure for messages_of
    // to call later. The closures hold their paths by value because the locals here are gone by
    // then.
    std::vector<FailedLoad> failed_loads()
    {
        const std::string missing = dir_.file("missing");
        const std::string missing_tga = dir_.file("missing.tga");
        // Two lines, neither starting with a keyword, so the same file serves as junk for the OBJ,
        // level and sprite state readers.
        const std::string junk = dir_.write("junk.bin", "\x01\x02junk\nnot a keyword here\n");
        const std::string empty = dir_.write("empty.glsl", "");
        // Defines "other" while b.obj asks for "wood": the material file opens, yet the wanted
        // material is not in it.
        const std::string no_material = dir_.write("other.mtl", "newmtl other\nKd 1 0 0\n");
        const std::string face = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
        // The triangle is complete and lost.mtl is never written, so the one message expected is
        // about the material file and not about the OBJ.
        const std::string without_mtl = dir_.write("a.obj", "mtllib lost.mtl\nusemtl wood\n" + face + "f 1 2 3\n");
        const std::string with_mtl = dir_.write("b.obj", "mtllib other.mtl\nusemtl wood\n" + face + "f 1 2 3\n");
        // A valid atlas, so that in the sprite rows only the state file can cause a message.
        const std::string atlas = dir_.write("atlas.tga", tga_bytes(Image::pattern(4, 4, 4)));
        // 64 bytes are what 4 x 4 pixels of 32 bits need, which leaves the image type 10 as the
        // only reason to refuse the file.
        const std::string rle = dir_.write("rle.tga", tga_bytes(TgaHeader{0, 10, 4, 4, 32}, std::string(64, '\0')));
        // 2 x 2 pixels of 16 bits take exactly these 8 bytes, so the depth is refused and not the
        // length.
        const std::string deep = dir_.write("deep.tga", tga_bytes(TgaHeader{0, 2, 2, 2, 16}, std::string(8, '\0')));
        // 10 bytes where the header announces 4 * 4 * 4 = 64.
        const std::string cut = dir_.write("cut.tga", tga_bytes(TgaHeader{0, 2, 4, 4, 32}, std::string(10, '\0')));
        const auto obj = [](const std::string &path) {
            return [path] { object3d_free(object3d_load_from_obj_file(path.c_str(), 0)); };
        };
        const auto tga = [](const std::string &path) {
            return [path] { free_texture(load_texture_from_file(path.c_str(), GL_NEAREST, GL_NEAREST, 0, 0, 0, 0)); };
        };
        const auto level = [](const std::string &path) {
            return [path] { free_platform2d(load_platform2d_from_file(path.c_str(), nullptr)); };
        };
        const auto states = [atlas](const std::string &path) {
            return [atlas, path] {
                Owned<t_sprite2d, free_sprite2d> sprite(create_sprite2d(0, 0, 0, atlas.c_str()));
                init_sprite_states(sprite.get(), path.c_str());
            };
        };
        // One path serves as both the vertex and the fragment shader, and the test still expects a
        // single message for the pair.
        const auto shader = [](const std::string &path) {
            return [path] {
                uint32_t vertex = 0, fragment = 0, program = 0;
                create_default_shaders_from_files_and_create_and_link_program(path.c_str(), path.c_str(), &vertex,
                                                                              &fragment, &program);
            };
        };
        const std::string no_file = "No such file or directory";
        // The part of a name before its first comma is not just a label: the test below builds the
        // expected message from it, so a new row has to start with the file kind as the warning
        // spells it.
        return {
            {"OBJ, missing", missing, no_file, obj(missing)},
            {"OBJ, junk", junk, "no faces or lines", obj(junk)},
            {"OBJ, a directory", dir_.path(), "no faces or lines", obj(dir_.path())},
            {"OBJ through object3d_load_from_file, missing", missing, no_file,
             [missing] { object3d_free(object3d_load_from_file(missing.c_str(), 0, 0)); }},
            {"MTL, missing", dir_.file("lost.mtl"), no_file, obj(without_mtl)},
            {"MTL, without the material", no_material, "no material \"wood\"", obj(with_mtl)},
            {"TGA, missing", missing_tga, no_file, tga(missing_tga)},
            {"TGA, junk", dir_.write("short.tga", "TGA"), "shorter than the 18-byte header",
             tga(dir_.file("short.tga"))},
            {"TGA, compressed", rle, "image type 10, not uncompressed true colour (2)", tga(rle)},
            {"TGA, 16 bits", deep, "depth 16, not 24 or 32 bits", tga(deep)},
            {"TGA, cut short", cut, "fewer bytes than the header's pixels, or not a regular file", tga(cut)},
            {"level, missing", missing, no_file, level(missing)},
            {"level, junk", junk, "no tile to draw (tile types, a map size and map rows)", level(junk)},
            {"sprite state, missing", missing, no_file, states(missing)},
            {"sprite state, junk", junk, "no state line (SPRITE_STATE_STAND, ...)", states(junk)},
            {"shader, missing", missing, no_file, shader(missing)},
            {"shader, empty", empty, "empty", shader(empty)},
            {"shader, a directory", dir_.path(), "Is a directory", shader(dir_.path())},
        };
    }

    TempDir dir_;
};

TEST_F(LoadWarnings, OffByDefaultTheFailedLoadsSayNothing)
{
    for (const FailedLoad &load : failed_loads())
        EXPECT_TRUE(messages_of(load.load).empty()) << load.name;
}

TEST_F(LoadWarnings, OnEachFailedLoadSendsOneLineNamingTheFileAndTheReason)
{
    glint_set_load_warnings(1);
    for (const FailedLoad &load : failed_loads()) {
        const std::vector<Message> messages = messages_of(load.load);
        // An ASSERT, because messages[0] is read next and an empty vector has no such element.
        ASSERT_EQ(messages.size(), 1u) << load.name;
        EXPECT_EQ(messages[0].stream, GLINT_LOG_STDERR) << load.name;
        // "OBJ through object3d_load_from_file, missing" is cut at the comma, then at " through",
        // which leaves "OBJ". In "level, missing" there is no " through": find gives npos and
        // substr keeps the whole "level".
        const std::string kind = std::string(load.name).substr(0, std::string(load.name).find(','));
        EXPECT_EQ(messages[0].text, "glint: " + kind.substr(0, kind.find(" through")) + " file \"" + load.path +
                                        "\" not loaded: " + load.reason + "\n")
            << load.name;
    }
    glint_set_load_warnings(0);
    EXPECT_TRUE(messages_of(failed_loads()[0].load).empty()) << "turned off again";
}

// A load that succeeds says nothing, warnings on or off.
TEST_F(LoadWarnings, LoadsThatSucceedSayNothing)
{
    glint_set_load_warnings(1);
    const std::string mtl = dir_.write("ok.mtl", "newmtl wood\nKd 1 0 0\n");
    // Each reason for a warning is absent here: the OBJ has a face, its material file exists, and
    // that file defines the "wood" the face uses.
    const std::string obj = dir_.write("ok.obj", "mtllib ok.mtl\nusemtl wood\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string tga = dir_.write("ok.tga", tga_bytes(Image::pattern(4, 4, 3)));
    EXPECT_TRUE(messages_of([&] { object3d_free(object3d_load_from_obj_file(obj.c_str(), 0)); }).empty());
    EXPECT_TRUE(messages_of([&] {
                    free_texture(load_texture_from_file(tga.c_str(), GL_NEAREST, GL_NEAREST, 0, 0, 0, 0));
                }).empty());
}

} // namespace

// Loading and freeing every kind of resource a thousand times (a textured
// multi-material model with its GPU buffers, a textured glTF model, an atlas, a cube map, a sprite
// with its own atlas and a state file, a level with its atlas, a particle
// system uploaded and drawn) leaves the process as it found it: resident memory within a small bound, and the same
// number of live OpenGL textures, buffers and vertex arrays.
#include "gl_test.h"
#include "glint_gltf.h"
#include "gltf_files.h"
#include "image_files.h"

#include "object3d.h"
#include "particle_system.h"
#include "platform2d.h"
#include "sprite2d.h"
#include "texture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace glint_test;

namespace {

constexpr int kRounds = 1000;
// Room for the allocator's and the driver's own bookkeeping; a leak of a few
// kilobytes per round (a texture's pixels, a model's lists) shows above it.
constexpr size_t kResidentBound = size_t(4) << 20;

const char kPointVertexShader[] = "#version 150\nin vec3 a_position;\n"
                                  "void main() { gl_Position = vec4(a_position, 1.0); }\n";
const char kPointFragmentShader[] = "#version 150\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

class Repetition : public GlContextTest {
protected:
    TempDir dir;

    // A model of three materials, each with maps from the three image paths
    // (PNG, JPEG, the engine's TGA), with GPU buffers.
    std::string textured_model() const
    {
        save_png(Image::pattern(16, 16, 4), dir.file("wood.png"));
        save_jpg(Image::pattern(8, 8, 3), dir.file("stone.jpg"));
        dir.write("metal.tga", tga_bytes(Image::pattern(4, 2, 3)));
        dir.write("model.mtl", "newmtl wood\nKd 1 1 1\nmap_Kd wood.png\nmap_Ks stone.jpg\n"
                               "newmtl stone\nmap_Kd -clamp on stone.jpg\nmap_Ka metal.tga\n"
                               "newmtl metal\nd 0.5\nmap_Kd -s 2 2 1 metal.tga\nmap_Kn wood.png\n");
        return dir.write("model.obj", "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\n"
                                      "vt 1 1\nvn 0 0 1\nusemtl wood\nf 1/1/1 2/2/1 3/3/1\nusemtl stone\n"
                                      "s 1\nf 1/1 3/3 4/2\nusemtl metal\nf 1 2 3 4\nl 1 2 3\n");
    }

    // A .glb of two triangles whose material maps a PNG of its own binary
    // chunk as base colour and normal map.
    std::string textured_gltf() const
    {
        const std::string png = read_whole_file(save_png(Image::pattern(12, 6, 4), dir.file("in_glb.png")));
        GltfData data;
        data.add<float>({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
        data.add<float>({0, 0, 1, 0, 0, 1, 1, 1});
        const size_t image = data.add_bytes(png.data(), png.size());
        const std::string json =
            "{\"asset\":{\"version\":\"2.0\"},\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],"
            "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1},\"mode\":5,"
            "\"material\":0}]}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":4,"
            "\"type\":\"VEC3\"},{\"bufferView\":1,\"componentType\":5126,\"count\":4,\"type\":\"VEC2\"}],"
            "\"bufferViews\":[{\"buffer\":0,\"byteLength\":48},{\"buffer\":0,\"byteOffset\":48,\"byteLength\":32},"
            "{\"buffer\":0,\"byteOffset\":" +
            std::to_string(image) + ",\"byteLength\":" + std::to_string(png.size()) +
            "}],\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}},"
            "\"normalTexture\":{\"index\":0}}],\"textures\":[{\"source\":0}],"
            "\"images\":[{\"bufferView\":2,\"mimeType\":\"image/png\"}]}";
        return write_gltf(dir, "model.glb", json, data, GltfLayout::glb);
    }
};

TEST_F(Repetition, AThousandLoadsAndFreesLeaveMemoryAndOpenGlNamesAsTheyWere)
{
    set_screen(kWidth, kHeight, 0, kWidth, 0, kHeight);
    const std::string model = textured_model();
    const std::string gltf = textured_gltf();
    const std::string sheet = save_png(Image::pattern(64, 32, 4), dir.file("sheet.png"));
    const std::string states = dir.write("states.txt", "SPRITE_STATE_STAND\nframes_count: 2\nframe: 0 0 16 16\n"
                                                       "frame: 16 0 16 16\nSPRITE_STATE_RUN_RIGHT\nloop: 1\n"
                                                       "frames_count: 1\nframe: 32 0 16 32\n");
    const std::string level = dir.write("level.txt", "tile_types_count: 3\nTILE_NUMBER: 1\nframe: 0 0 16 16\n"
                                                     "TILE_NUMBER: 2\nframe: 16 0 16 16\nmap_size_in_tiles: 4 2\n"
                                                     "BEGIN_MAP\n1 2 0 1\n2 2 1 0\nEND_MAP\n");
    const GLuint point_program = build_program(kPointVertexShader, kPointFragmentShader);
    std::array<std::string, 6> face_paths;
    std::array<const char *, 6> faces;
    for (size_t i = 0; i < 6; ++i) {
        face_paths[i] = save_png(Image::pattern(8, 8, 3), dir.file("face" + std::to_string(i) + ".png"));
        faces[i] = face_paths[i].c_str();
    }
    const struct {
        const char *name;
        std::function<void()> load_and_free;
    } resources[] = {
        {"textured multi-material model",
         [&] {
             t_object3d *object = object3d_load_from_obj_file(model.c_str(), 0);
             ASSERT_EQ(object->materials.items_count, 3u);
             ASSERT_NE(object3d_get_material_map(object, 0, OBJ_KD), 0u);
             ASSERT_EQ(object3d_init_buffers(object), 1);
             object3d_free(object);
         }},
        {"textured glTF model",
         [&] {
             t_object3d *object = glint_load_gltf(gltf.c_str());
             ASSERT_NE(object, nullptr);
             ASSERT_NE(object3d_get_material_map(object, 0, OBJ_KN), 0u);
             ASSERT_EQ(object3d_init_buffers(object), 1);
             object3d_free(object);
         }},
        {"atlas",
         [&] {
             t_texturemap *atlas =
                 load_texturemap_from_file(sheet.c_str(), 16, 16, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 1, 1);
             ASSERT_NE(atlas, nullptr);
             free_texturemap(atlas);
         }},
        {"cube map",
         [&] {
             uint32_t cube_map = loadCubemap(faces.data());
             ASSERT_NE(cube_map, 0u);
             glDeleteTextures(1, &cube_map);
         }},
        {"sprite with a state file",
         [&] {
             t_sprite2d *sprite = create_sprite2d(10, 100, 0, sheet.c_str());
             ASSERT_NE(sprite, nullptr);
             init_sprite_states(sprite, states.c_str());
             ASSERT_EQ(sprite->sprite_state[0].frames_count, 2u);
             sprite_update(sprite, 0.5f);
             free_sprite2d(sprite);
         }},
        {"level",
         [&] {
             t_texturemap *tiles =
                 load_texturemap_from_file(sheet.c_str(), 16, 16, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 1);
             ASSERT_NE(tiles, nullptr);
             t_platform2d *platform = load_platform2d_from_file(level.c_str(), tiles);
             ASSERT_NE(platform, nullptr);
             ASSERT_EQ(platform->map_size_in_tiles_width, 4u);
             free_platform2d(platform);
             free_texturemap(tiles);
         }},
        {"particle system",
         [&] {
             particle_system *particles = particle_system_create(2000);
             ASSERT_NE(particles, nullptr);
             particle_emiter *emitter = particle_emiter_create(0, 0, 0, 0, 1, 0, 1, 0.5f, 0, 0.3f, 0.2f);
             ASSERT_NE(emitter, nullptr);
             particle_emiter_add_particles(emitter, particles, 0, 500);
             // What a host does each frame: its program, the system's arrays.
             glUseProgram(point_program);
             glBindVertexArray(particles->vertex_array);
             glBindBuffer(GL_ARRAY_BUFFER, particles->vertex_buffer);
             particle_system_bind_data(particles, point_program);
             particle_system_draw(particles);
             glBindVertexArray(0);
             glUseProgram(0);
             free(emitter);
             particle_system_free(particles);
         }},
    };
    for (const auto &resource : resources) {
        SCOPED_TRACE(resource.name);
        // The first rounds fill the allocator's and the driver's caches.
        for (int round = 0; round < 20; ++round) {
            resource.load_and_free();
            glFinish();
        }
        const LiveGlNames names_before = live_gl_names();
        const size_t resident_before = resident_bytes_in_use();
        for (int round = 0; round < kRounds; ++round) {
            resource.load_and_free();
            // As at a host's frame end, the driver finishes what it was
            // given, and lets go of the storage of what was deleted.
            glFinish();
        }
        EXPECT_EQ(live_gl_names(), names_before);
        const size_t resident_after = resident_bytes_in_use();
        EXPECT_LT(resident_after, resident_before + kResidentBound)
            << "grew by " << (resident_after - resident_before) / 1024 << " KiB";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    glDeleteProgram(point_program);
}

} // namespace

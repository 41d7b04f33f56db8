// Calls into the library in a process that never starts the engine and never
// loads GLEW: every function that needs OpenGL says so in one line and fails,
// and a model still loads, without its textures.
#include "image_files.h"
#include "object3d_test.h"
#include "test_support.h"

#include "glint.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace glint_test;

namespace {

// Builds the whole expected report, newline included, so a test can compare captured output by
// equality. For "load_shader" it is "load_shader: OpenGL is not ready (start the engine first)"
// plus a line break.
std::string not_ready(const std::string &function)
{
    return function + ": OpenGL is not ready (start the engine first)\n";
}

// The name serves twice: it labels a failing row and it is the function name the report must start
// with. It therefore has to match the spelling the library prints.
struct EntryPoint {
    const char *name;
    // Calls the function and tells whether it returned its failure value.
    std::function<bool()> call_fails;
};

class BeforeStartUp : public ::testing::Test {
protected:
    // Must stay declared before png: members are initialised in declaration order, and png is
    // saved into this directory. GoogleTest builds a new fixture object for each test, so the two
    // files are made afresh each time.
    TempDir dir;
    // A real image: without the check, its upload and mipmaps would be the
    // first OpenGL calls.
    std::string png = save_png(Image::pattern(4, 4, 4), dir.file("map.png"));
};

// Runs a table of calls one after another on shared arguments. Each row must print exactly its own
// line and give its failure value, so a row also has to leave the shared object and texture usable
// for the next.
TEST_F(BeforeStartUp, EveryOpenGLEntryPointReportsAndFails)
{
    // Borrowed from png, so png must not be changed while the table is in use.
    const char *path = png.c_str();
    const float quad[12] = {};
    const float uv[8] = {};
    // Zeroed so that the load_texture row can tell whether a refused load stored a texture handle.
    t_texture texture{};
    t_object3d *object = object3d_create();
    add_surface(object, -1);
    const char *faces[6] = {path, path, path, path, path, path};
    // Rows for functions without a result return true after the call, so for them only the printed
    // line is tested. Lambdas marked [&] refer to the locals above and to the fixture, which is
    // fine because the table is used only inside this test.
    const EntryPoint entry_points[] = {
        {"load_shader", [] { return load_shader(GL_VERTEX_SHADER, "no.glsl") == 0; }},
        {"load_shader_from_memory", [] { return load_shader_from_memory(GL_VERTEX_SHADER, "void main(){}") == 0; }},
        {"link_and_validate_program", [] { return link_and_validate_program(1) == 0; }},
        {"print_shader_info_log",
         [] {
             print_shader_info_log(1);
             return true;
         }},
        {"print_program_info_log",
         [] {
             print_program_info_log(1);
             return true;
         }},
        {"create_default_shaders_from_sources_and_create_and_link_program",
         [] {
             // The handles start at 0, and p is read after the call because && evaluates left to
             // right. A program handle written despite the failure would make the row false.
             uint32_t v = 0, f = 0, p = 0;
             return create_default_shaders_from_sources_and_create_and_link_program(
                        plain_vertex_shader_glsl, plain_fragment_shader_glsl, &v, &f, &p) == 0 &&
                    p == 0;
         }},
        {"create_default_shaders_from_files_and_create_and_link_program",
         [] {
             uint32_t v = 0, f = 0, p = 0;
             return create_default_shaders_from_files_and_create_and_link_program("a.glsl", "b.glsl", &v, &f, &p) == 0;
         }},
        {"init_draw_text", [] { return init_draw_text() == 0; }},
        {"glint_model_draw",
         [&] {
             const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             return glint_model_draw(object, identity, identity, nullptr) == 0;
         }},
        {"glint_text_area",
         [] {
             float width = 0, height = 0;
             return glint_text_area(14, &width, &height) == 0;
         }},
        {"draw_text",
         [] {
             draw_text(0, 0, "text", 16, 1, 1, 1, 1);
             return true;
         }},
        {"load_texture",
         [&] {
             return load_texture(&texture, path, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 0) == 0 &&
                    texture.texture == 0;
         }},
        {"load_texture",
         [&] {
             // Repeats load_texture with a mipmap filter and the last two arguments set to 1,
             // since the refusal must not depend on the options. Both rows carry the same name, so
             // their failure traces look alike.
             return load_texture(&texture, path, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 1, 1) == 0;
         }},
        {"load_texture_with_processing_image",
         [&] {
             return load_texture_with_processing_image(&texture, path, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 1,
                                                       0, nullptr) == 0;
         }},
        {"load_texture_from_file",
         [&] { return load_texture_from_file(path, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 1, 0) == nullptr; }},
        {"load_texture_from_file_with_processing_image",
         [&] {
             return load_texture_from_file_with_processing_image(path, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 1,
                                                                 0, nullptr) == nullptr;
         }},
        {"load_texturemap_from_file",
         [&] {
             return load_texturemap_from_file(path, 2, 2, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 0) ==
                    nullptr;
         }},
        {"load_texturemap_from_file_with_processing_image",
         [&] {
             return load_texturemap_from_file_with_processing_image(path, 2, 2, GL_NEAREST, GL_NEAREST, GL_REPEAT,
                                                                    GL_REPEAT, 0, 0, nullptr) == nullptr;
         }},
        {"loadCubemap", [&] { return loadCubemap(faces) == 0; }},
        {"init_texture_stuff", [] { return init_texture_stuff() == 0; }},
        {"render_texture_on_shape",
         [&] {
             // The sizes are in bytes: 12 floats give 48 and 8 floats give 32. Capturing by
             // reference keeps quad and uv as arrays; through a pointer, sizeof would give the
             // pointer's size. The null pointer is paired with size 0.
             render_texture_on_shape(&texture, quad, sizeof quad, nullptr, 0, uv, sizeof uv);
             return true;
         }},
        {"render_texture_on_shape_with_alpha",
         [&] {
             render_texture_on_shape_with_alpha(&texture, quad, sizeof quad, nullptr, 0, uv, sizeof uv, 1, 0.5f);
             return true;
         }},
        {"object3d_init_buffers", [&] { return object3d_init_buffers(object) == 0; }},
        {"object3d_render",
         [&] {
             object3d_render(object);
             return true;
         }},
        {"object3d_render_surface",
         [&] {
             object3d_render_surface(object, 0);
             return true;
         }},
        {"object3d_render_material",
         [&] {
             object3d_render_material(object, 0);
             return true;
         }},
        {"create_sprite2d", [&] { return create_sprite2d(0, 0, 0, path) == nullptr; }},
        {"render_sprite",
         [&] {
             // With a null path the sprite can be made without OpenGL, unlike the create_sprite2d
             // row above, which passes a real image. The capture covers all four calls, so
             // creating, initialising and freeing must stay silent and only render_sprite may
             // report.
             t_sprite2d *sprite = create_sprite2d(0, 0, 0, nullptr);
             init_static_sprite(sprite, 1, 1, 0, 0, 1, 1);
             render_sprite(sprite);
             free_sprite2d(sprite);
             return true;
         }},
        {"render_platform",
         [&] {
             // Two null arguments give a level to draw without any file. Loading and freeing it
             // must print nothing, because the row expects the single line from render_platform.
             t_platform2d *level = load_platform2d_from_file(nullptr, nullptr);
             render_platform(level);
             free_platform2d(level);
             return true;
         }},
        {"particle_system_create", [] { return particle_system_create(4) == nullptr; }},
        {"particle_system_set_uniforms",
         [&] {
             particle_system_set_uniforms(1, quad, 0, 0);
             return true;
         }},
        {"particle_system_bind_data",
         [&] {
             float slots[10] = {};
             // Put together by hand because particle_system_create refuses to work here, as the
             // row above checks. The slots live on the stack, so there is nothing to free.
             particle_system unbuffered{slots, 1, 1, 0, 0, 0};
             particle_system_bind_data(&unbuffered, 1);
             return true;
         }},
        {"particle_system_draw",
         [&] {
             float slots[10] = {};
             particle_system unbuffered{slots, 1, 1, 0, 0, 0};
             particle_system_draw(&unbuffered);
             return true;
         }},
        {"glint_begin_frame",
         [] {
             glint_begin_frame();
             return true;
         }},
        {"glint_save_screenshot", [&] { return glint_save_screenshot(dir.file("shot.png").c_str()) == 0; }},
    };
    for (const EntryPoint &entry : entry_points) {
        // All rows share the same expectations below, so without this trace a failure would not
        // say which function it belongs to.
        SCOPED_TRACE(entry.name);
        // capture_stderr hands back only the text, so the lambda passes the call's result out
        // through this variable.
        bool failed = false;
        // Equality catches silence as well as a second line, for example when an inner function
        // reports again after the outer one.
        EXPECT_EQ(capture_stderr([&] { failed = entry.call_fails(); }), not_ready(entry.name));
        EXPECT_TRUE(failed);
    }
    // Checked after all rows, including object3d_init_buffers and the render calls, and before the
    // object is freed. Handles still at 0 show that no row recorded a buffer it could not have
    // made.
    EXPECT_EQ(object->vertex_array, 0u);
    EXPECT_EQ(object->vertex_buffer, 0u);
    object3d_free(object);
}

// The counterpart of the table above: releasing functions must accept that nothing exists and
// return without the not-ready line, so shutdown code can call them whether or not start-up
// happened.
TEST_F(BeforeStartUp, ReleasingWhatWasNeverMadeIsSilent)
{
    const std::string output = capture_stderr([] {
        cleanup_draw_text();
        cleanup_texture_stuff();
        free_texture(nullptr);
        free_texturemap(nullptr);
        cleanup_engine();
    });
    EXPECT_EQ(output, "");
}

TEST_F(BeforeStartUp, ModelLoadsWithoutItsTextures)
{
    // The image named here exists beside the material file, so a missing texture can only come
    // from OpenGL not being ready.
    dir.write("model.mtl", "newmtl painted\nKd 0.5 0.25 1\nmap_Kd map.png\n");
    // One triangle that uses the material, which leads the loader from the model to the material
    // file and on to its image.
    const std::string obj = dir.write("model.obj", "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                                   "usemtl painted\nf 1 2 3\n");
    t_object3d *model = nullptr;
    const std::string output = capture_stderr([&] { model = object3d_load_from_obj_file(obj.c_str(), 0); });
    // Stops the test here on null, since the lines below read through the pointer.
    ASSERT_NE(model, nullptr);
    // The line names load_texture, not the model loader, and appears once because the material has
    // one map.
    EXPECT_EQ(output, not_ready("load_texture"));
    ASSERT_EQ(model->materials.items_count, 1u);
    EXPECT_EQ(object3d_get_material_map(model, 0, OBJ_KD), 0u);
    // The file name is kept although the upload failed, and it is the full path: the loader has
    // joined "map.png" to the model's directory.
    EXPECT_EQ(std::string(material_at(model, 0)->properties[OBJ_KD].texture_filename), png);
    float kd[4];
    object3d_get_material_color(model, 0, OBJ_KD, kd);
    // Index 1 is the second number of "Kd 0.5 0.25 1". 0.25 is exact in binary, so plain equality
    // works.
    EXPECT_EQ(kd[1], 0.25f);
    object3d_free(model);
}

} // namespace

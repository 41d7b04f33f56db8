// Drawing a model with the built-in lit program, built on first use and released with the engine.
#include "glint_model.h"

#include "core/gl_ready.hpp"
#include "mathext.h"
#include "object3d/model_program.hpp"
#include "object3d/object3d.hpp"
#include "shaders.h"
#include "util/log.hpp"

#include <GL/glew.h>

namespace {

// These three numbers have to match the layout(location = ...) qualifiers in kVertexShader. A
// change on one side only would feed an attribute to the wrong input.
constexpr int32_t kPositionLocation = 0;
constexpr int32_t kNormalLocation = 1;
constexpr int32_t kTexCoordLocation = 2;

// A corner counts as having a normal when the squared length of in_normal is above 0. The flag is
// interpolated over the triangle: with corners 1, 1 and 0 the centre gets 0.667, which is under
// the fragment shader's 0.999, so the face's own normal is used there. The eye-space position is
// handed on because that normal is made from its derivatives.
const char *const kVertexShader = "#version 330\n"
                                  "layout(location = 0) in vec3 in_position;\n"
                                  "layout(location = 1) in vec3 in_normal;\n"
                                  "layout(location = 2) in vec2 in_tex_coord;\n"
                                  "uniform mat4 u_model_view;\n"
                                  "uniform mat4 u_projection;\n"
                                  "uniform mat3 u_normal_matrix;\n"
                                  "out vec3 v_normal;\n"
                                  "out vec2 v_tex_coord;\n"
                                  "out vec3 v_eye_position;\n"
                                  "out float v_has_normal;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    v_has_normal = dot(in_normal, in_normal) > 0.0 ? 1.0 : 0.0;\n"
                                  "    v_normal = u_normal_matrix * in_normal;\n"
                                  "    v_tex_coord = in_tex_coord;\n"
                                  "    vec4 eye_position = u_model_view * vec4(in_position, 1.0);\n"
                                  "    v_eye_position = eye_position.xyz;\n"
                                  "    gl_Position = u_projection * eye_position;\n"
                                  "}\n";

// A triangle with a corner without a normal is lit by its own normal: the
// cross product of how its eye-space position changes across the window,
// which faces the viewer, turned round on back faces so that it follows the
// winding. The ambient share and the diffuse share add up to 1 for a face
// turned straight to the light.
const char *const kFragmentShader = "#version 330\n"
                                    "uniform vec4 u_kd;\n"
                                    "uniform sampler2D u_kd_map;\n"
                                    "uniform mat4 u_kd_map_matrix;\n"
                                    "uniform int u_has_kd_map;\n"
                                    "uniform vec3 u_light_dir;\n"
                                    "in vec3 v_normal;\n"
                                    "in vec2 v_tex_coord;\n"
                                    "in vec3 v_eye_position;\n"
                                    "in float v_has_normal;\n"
                                    "out vec4 out_color;\n"
                                    "void main()\n"
                                    "{\n"
                                    "    vec4 texel = vec4(1.0);\n"
                                    "    if (u_has_kd_map == 1)\n"
                                    "        texel = texture(u_kd_map, (u_kd_map_matrix * vec4(v_tex_coord, 0.0, "
                                    "1.0)).xy);\n"
                                    "    vec3 normal = v_normal;\n"
                                    "    if (v_has_normal < 0.999) {\n"
                                    "        normal = cross(dFdx(v_eye_position), dFdy(v_eye_position));\n"
                                    "        if (!gl_FrontFacing)\n"
                                    "            normal = -normal;\n"
                                    "    }\n"
                                    "    float light = 1.0;\n"
                                    "    if (dot(normal, normal) > 0.0)\n"
                                    "        light = 0.25 + 0.75 * max(dot(normalize(normal), "
                                    "normalize(u_light_dir)), 0.0);\n"
                                    "    out_color = vec4(u_kd.rgb * texel.rgb * light, u_kd.a * texel.a);\n"
                                    "}\n";

// The GL names are 0 while nothing is built. The uniform locations start at -1, which glUniform
// calls silently ignore.
struct ModelProgram {
    uint32_t program = 0;
    uint32_t vertex_shader = 0;
    uint32_t fragment_shader = 0;
    // Keeps a failed build from being tried again on each draw; only glint::release_model_program
    // clears it.
    bool build_failed = false;
    GLint model_view = -1;
    GLint projection = -1;
    GLint normal_matrix = -1;
    GLint light_dir = -1;
    GLint kd = -1;
    GLint kd_map = -1;
    GLint kd_map_matrix = -1;
    GLint has_kd_map = -1;
};

// The one instance, shared by all draws. Its names mean something only in the GL context they were
// made in.
ModelProgram model_program;

bool build_model_program()
{
    ModelProgram &p = model_program;
    if (!create_default_shaders_from_sources_and_create_and_link_program(
            kVertexShader, kFragmentShader, &p.vertex_shader, &p.fragment_shader, &p.program)) {
        // Releasing resets the whole struct, build_failed included, so the flag is set afterwards.
        // In the other order it would be lost and the next draw would compile again.
        glint::release_model_program();
        p.build_failed = true;
        return false;
    }
    // Locations exist only once the program is linked. A name that differs from the one in the
    // shader text gives -1, and the uniform then keeps its old value without an error.
    p.model_view = glGetUniformLocation(p.program, "u_model_view");
    p.projection = glGetUniformLocation(p.program, "u_projection");
    p.normal_matrix = glGetUniformLocation(p.program, "u_normal_matrix");
    p.light_dir = glGetUniformLocation(p.program, "u_light_dir");
    p.kd = glGetUniformLocation(p.program, "u_kd");
    p.kd_map = glGetUniformLocation(p.program, "u_kd_map");
    p.kd_map_matrix = glGetUniformLocation(p.program, "u_kd_map_matrix");
    p.has_kd_map = glGetUniformLocation(p.program, "u_has_kd_map");
    return true;
}

bool model_program_ready()
{
    if (model_program.program)
        return true;
    // The flag is tested first, so after a failure this returns false without compiling anything.
    return !model_program.build_failed && build_model_program();
}

// Changing the vertex locations discards the object's GPU copies, so they
// are only set when they differ.
void use_model_program_locations(t_object3d *object)
{
    // The vertex shader has no tangent input, hence the -1 for tangents.
    if (object->tangent_loc != -1 || object->normal_loc != kNormalLocation ||
        object->tex_coord_loc != kTexCoordLocation || object->position_loc != kPositionLocation)
        object3d_set_vertex_locations(object, -1, kNormalLocation, kTexCoordLocation, kPositionLocation);
    // Every property is set, not just the diffuse one: a location the object still held for
    // another program would point at some unrelated uniform of this one.
    for (int32_t p = 0; p < OBJ_PROP_COUNT; p++) {
        if (p == OBJ_KD)
            object3d_set_property_locations(object, p, model_program.kd, model_program.kd_map,
                                            model_program.kd_map_matrix);
        else
            object3d_set_property_locations(object, p, -1, -1, -1);
    }
}

void upload_matrix4(GLint location, const float *row_major)
{
    // GL reads matrices column by column, so the row-major input is transposed here and GL_FALSE
    // is passed below. The x translation, row_major[3], ends up in uploaded[12].
    float uploaded[16];
    transpose_matrix(uploaded, row_major, 4);
    glUniformMatrix4fv(location, 1, GL_FALSE, uploaded);
}

// glUniform calls write to the program in use, so model_program has to be current when this is
// called.
void upload_transformations(const float *model_view, const float *projection, const float *light_dir)
{
    upload_matrix4(model_program.model_view, model_view);
    upload_matrix4(model_program.projection, projection);
    float normal_matrix[9], uploaded[9];
    // Normals get a 3 by 3 matrix of their own, derived from the model-view matrix, so that they
    // end in eye space, where light_dir is compared with them.
    calc_normal_matrix(normal_matrix, model_view);
    transpose_matrix(uploaded, normal_matrix, 3);
    glUniformMatrix3fv(model_program.normal_matrix, 1, GL_FALSE, uploaded);
    // In eye space the viewer looks along -z, so (0, 0, 1) points back at the viewer. A face
    // turned straight to it gets 0.25 + 0.75 * 1 = 1, one tilted by 60 degrees 0.25 + 0.75 * 0.5 =
    // 0.625.
    static const float kFromTheViewer[3] = {0, 0, 1};
    glUniform3fv(model_program.light_dir, 1, light_dir ? light_dir : kFromTheViewer);
}

bool surface_has_diffuse_map(const t_object3d *object, const t_object3d_surface &surface)
{
    // A surface whose index is negative or past the materials counts as having no map, and the
    // array below is not touched.
    if (surface.material_index < 0 || uint64_t(surface.material_index) >= object->materials.items_count)
        return false;
    return object3d_materials(object)[surface.material_index].properties[OBJ_KD].texture_map.texture != 0;
}

} // namespace

void glint::release_model_program()
{
    // Each name is tested before use, so this also cleans up after a build that stopped halfway,
    // and a second call does nothing.
    ModelProgram &p = model_program;
    if (p.program) {
        // glDeleteShader only marks a shader that is still attached to a program, so both are
        // detached first.
        glDetachShader(p.program, p.vertex_shader);
        glDetachShader(p.program, p.fragment_shader);
        glDeleteProgram(p.program);
    }
    if (p.vertex_shader)
        glDeleteShader(p.vertex_shader);
    if (p.fragment_shader)
        glDeleteShader(p.fragment_shader);
    // Back to the initial state, with build_failed cleared too, so the next draw builds the
    // program anew.
    p = ModelProgram{};
}

// Returns 1 once the surfaces have been drawn and 0 when an argument or the program is lacking.
// light_dir may be null.
uint8_t glint_model_draw(t_object3d *object, const float *model_view, const float *projection, const float *light_dir)
{
    if (!object || !model_view || !projection) {
        glint::log_text(GLINT_LOG_STDERR, "glint_model_draw: no object or no matrix\n");
        return 0;
    }
    // The order matters: building the program makes GL calls, so GL has to be ready before
    // model_program_ready runs.
    if (!glint::gl_ready(__func__) || !model_program_ready())
        return 0;
    // Has to come before object3d_init_buffers, since a change of locations discards the GPU
    // copies that the drawing below needs.
    use_model_program_locations(object);
    glUseProgram(model_program.program);
    upload_transformations(model_view, projection, light_dir);
    object3d_init_buffers(object);
    glBindVertexArray(object->vertex_array);
    const t_object3d_surface *surfaces = object3d_surfaces(object);
    for (int32_t s = 0; s < int32_t(object->surfaces.items_count); s++) {
        // Set again for each surface, as neighbours may differ in material. With 0 the shader
        // takes a white texel and the colour is u_kd times the light alone.
        glUniform1i(model_program.has_kd_map, surface_has_diffuse_map(object, surfaces[s]));
        object3d_render_surface(object, s);
    }
    // Leaves no vertex array and no program bound; what the caller had bound before is not
    // restored.
    glBindVertexArray(0);
    glUseProgram(0);
    return 1;
}

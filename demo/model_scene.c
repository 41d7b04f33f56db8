/* The demo's 3D scene. The object reader does the loading (materials and
 * their texture maps included); the demo brings the shader and tells the
 * object where its attributes and uniforms are, then object3d_render draws
 * every surface with its own material. */
#include "model_scene.h"

#include <glint/glint.h>

#include <GL/glew.h>

#include <stdio.h>

static const char *kVertexShader =
    "#version 150\n"
    "in vec3 position;\n"
    "in vec3 normal;\n"
    "in vec2 tex_coord;\n"
    "uniform mat4 mvp;\n"
    "uniform mat4 modelview;\n"
    "uniform mat3 normal_matrix;\n"
    "uniform mat4 kd_matrix;\n"
    "out vec3 eye_normal;\n"
    "out vec3 eye_position;\n"
    "out vec2 uv;\n"
    "void main()\n"
    "{\n"
    "    eye_normal = normal_matrix * normal;\n"
    "    eye_position = (modelview * vec4(position, 1.0)).xyz;\n"
    "    uv = (kd_matrix * vec4(tex_coord, 0.0, 1.0)).xy;\n"
    "    gl_Position = mvp * vec4(position, 1.0);\n"
    "}\n";

/* Blinn-Phong with one light over the viewer's left shoulder. A material
 * without a diffuse map has texture 0 on its unit, which samples as black,
 * so the diffuse colour is the colour plus the map: the textured material
 * sets "Kd 0 0 0" and takes its colour from the map alone. */
static const char *kFragmentShader =
    "#version 150\n"
    "uniform vec4 ka;\n"
    "uniform vec4 kd;\n"
    "uniform vec4 ks;\n"
    "uniform vec4 ns;\n"
    "uniform sampler2D kd_map;\n"
    "in vec3 eye_normal;\n"
    "in vec3 eye_position;\n"
    "in vec2 uv;\n"
    "out vec4 colour;\n"
    "void main()\n"
    "{\n"
    "    vec3 n = normalize(eye_normal);\n"
    "    vec3 l = normalize(vec3(-0.5, 0.8, 0.6));\n"
    "    vec3 h = normalize(l + normalize(-eye_position));\n"
    "    vec3 albedo = kd.rgb + texture(kd_map, uv).rgb;\n"
    "    float diffuse = max(dot(n, l), 0.0);\n"
    "    float specular = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), ns.x) : 0.0;\n"
    "    colour = vec4(ka.rgb * albedo + diffuse * albedo + specular * ks.rgb, 1.0);\n"
    "}\n";

static t_object3d *model;
static GLuint program;

static GLuint build_program(void)
{
    GLuint vertex = load_shader_from_memory(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = load_shader_from_memory(GL_FRAGMENT_SHADER, kFragmentShader);
    GLuint linked = 0;
    if (vertex && fragment) {
        linked = glCreateProgram();
        glAttachShader(linked, vertex);
        glAttachShader(linked, fragment);
        if (!link_and_validate_program(linked)) {
            glDeleteProgram(linked);
            linked = 0;
        }
    }
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return linked;
}

/* The object learns where the program wants each value. */
static void connect_model_to_program(void)
{
    object3d_set_vertex_locations(model, -1, glGetAttribLocation(program, "normal"),
                                  glGetAttribLocation(program, "tex_coord"), glGetAttribLocation(program, "position"));
    object3d_set_property_locations(model, OBJ_KD, glGetUniformLocation(program, "kd"),
                                    glGetUniformLocation(program, "kd_map"), glGetUniformLocation(program, "kd_matrix"));
    object3d_set_property_locations(model, OBJ_KA, glGetUniformLocation(program, "ka"), -1, -1);
    object3d_set_property_locations(model, OBJ_KS, glGetUniformLocation(program, "ks"), -1, -1);
    object3d_set_property_locations(model, OBJ_NS, glGetUniformLocation(program, "ns"), -1, -1);
}

static void print_model(const char *obj_path)
{
    float bound[6] = {0};
    object3d_get_bound(model, bound);
    printf("%s: %lu vertices, %lu surfaces, %lu materials, bounds (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f)\n",
           obj_path, (unsigned long)model->vertices.items_count, (unsigned long)model->surfaces.items_count,
           (unsigned long)model->materials.items_count, bound[0], bound[1], bound[2], bound[3], bound[4], bound[5]);
    for (int32_t m = 0; m < (int32_t)model->materials.items_count; m++) {
        const char *name = object3d_get_material_name(model, m);
        printf("  material %s: diffuse map %s\n", name ? name : "(unnamed)",
               object3d_get_material_map(model, m, OBJ_KD) ? "loaded" : "none");
    }
}

int model_scene_load(const char *obj_path)
{
    model = object3d_load_from_obj_file(obj_path, 0);
    program = build_program();
    if (!model || !program || model->surfaces.items_count == 0) {
        printf("could not load %s\n", obj_path);
        return 0;
    }
    connect_model_to_program();
    print_model(obj_path);
    return 1;
}

/* Row-major matrices go up transposed, with the transpose flag off. */
static void upload_matrix4(const char *name, const float *matrix)
{
    float transposed[16];
    transpose_matrix(transposed, matrix, 4);
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, transposed);
}

void model_scene_draw(float angle, int x, int y, int width, int height)
{
    if (!model || !program)
        return;
    float projection[16], view[16], turn[16], tilt[16], world[16], modelview[16], mvp[16], normals[9], normals_t[9];
    get_perspective_matrix(projection, 40, (float)width / (float)height, 0.1f, 20);
    get_translation_matrix4x4(view, 0, 0, -4.2f);
    get_rotation_y_matrix4x4(turn, angle);
    get_rotation_x_matrix4x4(tilt, 0.45f);
    mult_matrices4x4(world, tilt, turn);
    mult_matrices4x4(modelview, view, world);
    mult_matrices4x4(mvp, projection, modelview);
    calc_normal_matrix(normals, modelview);
    transpose_matrix(normals_t, normals, 3);

    glViewport(x, y, width, height);
    glUseProgram(program);
    upload_matrix4("mvp", mvp);
    upload_matrix4("modelview", modelview);
    glUniformMatrix3fv(glGetUniformLocation(program, "normal_matrix"), 1, GL_FALSE, normals_t);
    object3d_render(model);
    glUseProgram(0);
}

void model_scene_free(void)
{
    object3d_free(model);
    model = NULL;
    if (program)
        glDeleteProgram(program);
    program = 0;
}

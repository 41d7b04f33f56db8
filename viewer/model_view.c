/* glint_view: drawing a model seen from an orbiting eye.
 *
 * The model is drawn by object3d_render with a program of the viewer's own:
 * the surface's Kd colour, times its diffuse map where it has one, lit by a
 * light at the eye. Both faces are lit, so models with mixed windings look
 * right; a vertex without a normal (lines, or faces of a file without "vn"
 * lines and smoothing) shows its colour unlit. */
#include "model_view.h"

#include "model_info.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* Draws a model with its own shader program, from an eye that circles the model's bounding sphere.
   Setting up builds the program, tells the model its locations, frames the model and uploads the
   normals as line segments. Input then changes only yaw, pitch and distance in the view, and each
   draw derives the matrices afresh from them. Surfaces come first, then the optional normals, both
   through the same program. All of it needs a current GL context, and the model must outlive the
   view, which borrows it. */
static const char *kVertexShader = "#version 150\n"
                                   "in vec3 position;\n"
                                   "in vec3 normal;\n"
                                   "in vec2 tex_coord;\n"
                                   "uniform mat4 mvp;\n"
                                   "uniform mat3 normal_matrix;\n"
                                   "uniform mat4 kd_matrix;\n"
                                   "out vec3 eye_normal;\n"
                                   "out vec2 uv;\n"
                                   "void main()\n"
                                   "{\n"
                                   "    eye_normal = normal_matrix * normal;\n"
                                   "    uv = (kd_matrix * vec4(tex_coord, 0.0, 1.0)).xy;\n"
                                   "    gl_Position = mvp * vec4(position, 1.0);\n"
                                   "}\n";

/* has_map tells whether the surface's material has a diffuse map; without
 * one the colour is Kd alone. */
static const char *kFragmentShader = "#version 150\n"
                                     "uniform vec4 kd;\n"
                                     "uniform sampler2D kd_map;\n"
                                     "uniform bool has_map;\n"
                                     "uniform vec3 light;\n"
                                     "in vec3 eye_normal;\n"
                                     "in vec2 uv;\n"
                                     "out vec4 colour;\n"
                                     "void main()\n"
                                     "{\n"
                                     "    vec3 albedo = kd.rgb;\n"
                                     "    if (has_map)\n"
                                     "        albedo *= texture(kd_map, uv).rgb;\n"
                                     "    float shade = 1.0;\n"
                                     "    float length_of_normal = length(eye_normal);\n"
                                     "    if (length_of_normal > 1e-6) {\n"
                                     "        vec3 n = eye_normal / length_of_normal;\n"
                                     "        shade = 0.25 + 0.75 * abs(dot(n, light));\n"
                                     "    }\n"
                                     "    colour = vec4(albedo * shade, kd.a);\n"
                                     "}\n";

/* Shared by framing and projection: the distance that fits the sphere is only right while both use
   the same angle. */
static const float kFieldOfView = 45; /* degrees, vertical */

/* Returns 0 on failure, which model_view_init tests. No program is left in use, so each draw has
   to select it again. */
static GLuint build_program(void)
{
    uint32_t vertex = 0, fragment = 0, program = 0;
    const int built = create_default_shaders_from_sources_and_create_and_link_program(kVertexShader, kFragmentShader,
                                                                                      &vertex, &fragment, &program);
    glDeleteShader(vertex); /* attached shaders go with the program */
    glDeleteShader(fragment);
    /* A program object can exist although building it failed; it is deleted so that the caller has
       only 0 to check. */
    if (!built && program) {
        glDeleteProgram(program);
        program = 0;
    }
    glUseProgram(0);
    return program;
}

/* The object learns where the program wants each value. */
static void connect_model(const model_view *view)
{
    const GLuint program = view->program;
    /* GL reports -1 for an attribute the program does not have. The locations belong to this
       linked program, so a rebuilt program would need this call again. */
    object3d_set_vertex_locations(view->model, -1, glGetAttribLocation(program, "normal"),
                                  glGetAttribLocation(program, "tex_coord"), glGetAttribLocation(program, "position"));
    object3d_set_property_locations(view->model, OBJ_KD, glGetUniformLocation(program, "kd"),
                                    glGetUniformLocation(program, "kd_map"),
                                    glGetUniformLocation(program, "kd_matrix"));
}

/* One segment per vertex with a normal, from the vertex along its normal,
 * a tenth of the model's radius long. */
static void build_normals(model_view *view)
{
    const t_mem_buffer *vertices = &view->model->vertices;
    float *points = malloc((vertices->items_count * 6 + 1) * sizeof(float)); /* never 0 bytes */
    /* Without memory the view still works: normals_points stays 0 from model_view_init, so drawing
       the normals draws nothing. */
    if (!points)
        return;
    /* Needs the radius, so model_view_frame must have run. With radius 3 a segment is 0.3 long:
       from (1, 2, 2) along (0, 0, 1) it ends at (1, 2, 2.3). */
    const float length = view->radius / 10;
    GLsizei count = 0;
    for (uint64_t i = 0; i < vertices->items_count; ++i) {
        const t_object3d_vertex *vertex = (const t_object3d_vertex *)vertices->buffer + i;
        const float *n = vertex->normal_vector, *p = vertex->coords;
        if (n[0] == 0 && n[1] == 0 && n[2] == 0)
            continue;
        /* `count` is in points of three floats, two points to a segment. After two segments it is
           4, and the next one starts at float 12. Skipped vertices leave no gap. */
        float *segment = points + (size_t)count * 3;
        for (int axis = 0; axis < 3; ++axis) {
            segment[axis] = p[axis];
            segment[axis + 3] = p[axis] + n[axis] * length;
        }
        count += 2;
    }
    glGenVertexArrays(1, &view->normals_vertex_array);
    glBindVertexArray(view->normals_vertex_array);
    glGenBuffers(1, &view->normals_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, view->normals_buffer);
    /* Uploads only what was filled in. With 5 vertices of which 3 have normals, 31 floats are
       allocated, count is 6 and 18 floats go up. */
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)count * 3 * sizeof(float), points, GL_STATIC_DRAW);
    const GLint position = glGetAttribLocation(view->program, "position");
    if (position >= 0) {
        /* Records the buffer bound to GL_ARRAY_BUFFER in the bound vertex array, so both must be
           bound by now; drawing later needs the vertex array alone. */
        glVertexAttribPointer((GLuint)position, 3, GL_FLOAT, GL_FALSE, 0, 0);
        glEnableVertexAttribArray((GLuint)position);
    }
    glBindVertexArray(0);
    view->normals_points = count;
    free(points);
}

/* On failure returns 0 with no GL objects held; the model stays the caller's either way. The order
   matters: connecting the model needs the program, and the normals need both the program and the
   radius that framing sets. */
int model_view_init(model_view *view, t_object3d *model)
{
    *view = (model_view){.model = model};
    view->program = build_program();
    if (!view->program) {
        fprintf(stderr, "glint_view: the viewer's shader program did not build\n");
        return 0;
    }
    connect_model(view);
    model_view_frame(view);
    build_normals(view);
    return 1;
}

/* Names that were never created are 0, which GL's delete calls ignore. The model is not released,
   and the GL context must still exist, so call this before the engine is cleaned up. */
void model_view_free(model_view *view)
{
    glDeleteBuffers(1, &view->normals_buffer);
    glDeleteVertexArrays(1, &view->normals_vertex_array);
    glDeleteProgram(view->program);
    *view = (model_view){0};
}

void model_view_frame(model_view *view)
{
    model_bounding_sphere(view->model, view->centre, &view->radius);
    view->yaw = 90; /* the eye on +z, looking down -z */
    view->pitch = 0;
    float facing[3];
    if (model_facing_direction(view->model, facing)) {
        /* The eye where the faces look; straight up or down keeps the yaw. */
        const float to_degrees = 180 / 3.14159265f;
        if (fabsf(facing[0]) + fabsf(facing[2]) > 1e-6f)
            view->yaw = atan2f(facing[2], facing[0]) * to_degrees;
        model_view_turn(view, 0, asinf(facing[1]) * to_degrees);
    }
    const float half_angle = kFieldOfView / 2 * 3.14159265f / 180;
    view->distance = view->radius / sinf(half_angle) * 1.05f;
}

/* Degrees, added to the present angles. Pitch stops short of 90, where the view direction would be
   parallel to the fixed up vector and the look-at matrix would lose its sideways axis: 80 plus 20
   gives 89. */
void model_view_turn(model_view *view, float yaw, float pitch)
{
    view->yaw += yaw;
    view->pitch += pitch;
    if (view->pitch > 89)
        view->pitch = 89;
    if (view->pitch < -89)
        view->pitch = -89;
}

/* Pixels to degrees: a drag of 100 pixels turns 40 degrees. Dragging right moves the eye left, so
   the model seems to follow the mouse; dragging down raises the eye. */
void model_view_orbit(model_view *view, float dx, float dy) { model_view_turn(view, dx * 0.4f, dy * 0.4f); }

/* Each step scales the distance, so steps add up and undo one another: 1 gives 0.9 times, -1 about
   1.11 times, 0 no change. Scaling also keeps the eye from passing through the centre. */
void model_view_zoom(model_view *view, float steps) { view->distance *= powf(0.9f, steps); }

/* Row-major matrices go up transposed, with the transpose flag off. */
static void upload_matrix(const char *name, const float *matrix, int size, GLuint program)
{
    /* Room for the 4x4 case; a 3x3 matrix uses the first 9 floats. glUniform calls act on the
       program in use, so `program` must already be selected. */
    float transposed[16];
    transpose_matrix(transposed, matrix, size);
    const GLint location = glGetUniformLocation(program, name);
    if (size == 4)
        glUniformMatrix4fv(location, 1, GL_FALSE, transposed);
    else
        glUniformMatrix3fv(location, 1, GL_FALSE, transposed);
}

static void eye_matrices(const model_view *view, float aspect, float mvp[16], float normals[9])
{
    const float to_radians = 3.14159265f / 180;
    const float yaw = view->yaw * to_radians, pitch = view->pitch * to_radians;
    /* Unit vector from the centre to the eye. Yaw 90 with pitch 0 gives (0, 0, 1), the front view;
       yaw 0 gives (1, 0, 0). */
    const float out[3] = {cosf(pitch) * cosf(yaw), sinf(pitch), cosf(pitch) * sinf(yaw)};
    float eye[3], front[3];
    for (int axis = 0; axis < 3; ++axis) {
        eye[axis] = view->centre[axis] + out[axis] * view->distance;
        front[axis] = -out[axis];
    }
    const float up[3] = {0, 1, 0};
    float look[16], projection[16];
    get_look_at_matrix(look, eye, front, up);
    /* Near and far planes hug the bounding sphere; inside it, the near plane
     * stays a small fraction of the distance. */
    float near_plane = view->distance - view->radius * 1.1f;
    /* The near plane must stay positive for a perspective matrix. With radius 1 and distance 2.744
       it is 1.644; zoomed in to 0.957 the difference is -0.143, so 0.00957 is used. */
    if (near_plane < view->distance * 0.01f)
        near_plane = view->distance * 0.01f;
    get_perspective_matrix(projection, kFieldOfView, aspect, near_plane, view->distance + view->radius * 1.1f);
    /* The projection is applied after the look-at matrix. The model has no transform of its own,
       so the look-at matrix alone also gives the normal matrix. */
    mult_matrices4x4(mvp, projection, look);
    calc_normal_matrix(normals, look);
}

/* object3d_render's steps, surface by surface, so that the program learns
 * whether each surface's material has a diffuse map. */
static void draw_surfaces(const model_view *view)
{
    t_object3d *model = view->model;
    const GLint has_map = glGetUniformLocation(view->program, "has_map");
    /* Must come before vertex_array is read for binding below. */
    object3d_init_buffers(model);
    glBindVertexArray(model->vertex_array);
    for (int32_t s = 0; s < (int32_t)model->surfaces.items_count; ++s) {
        const int32_t material = ((const t_object3d_surface *)model->surfaces.buffer)[s].material_index;
        /* A surface may carry an index outside the materials. The && below then skips the map
           lookup, and the surface is drawn as having no map. */
        const int known = material >= 0 && material < (int32_t)model->materials.items_count;
        glUniform1i(has_map, known && object3d_get_material_map(model, material, OBJ_KD) != 0);
        object3d_render_surface(model, s);
    }
    glBindVertexArray(0);
}

/* Reuses the surface program with a fixed yellow and no map. This vertex array supplies positions
   only, so the shader's normal comes from GL's current attribute value, zero unless set elsewhere,
   and the lines show unlit. */
static void draw_normals(const model_view *view)
{
    glUniform1i(glGetUniformLocation(view->program, "has_map"), 0);
    glUniform4f(glGetUniformLocation(view->program, "kd"), 1.0f, 0.85f, 0.1f, 1.0f);
    glBindVertexArray(view->normals_vertex_array);
    glDrawArrays(GL_LINES, 0, view->normals_points);
    glBindVertexArray(0);
}

void model_view_draw(const model_view *view, int width, int height)
{
    float mvp[16], normals[9];
    eye_matrices(view, height > 0 ? (float)width / (float)height : 1, mvp, normals);
    glUseProgram(view->program);
    upload_matrix("mvp", mvp, 4, view->program);
    upload_matrix("normal_matrix", normals, 3, view->program);
    /* In eye space, like the normals it meets, so the light turns with the eye. A surface facing
       the eye has normal (0, 0, 1): the product is 0.89 and the shade 0.25 + 0.75 * 0.89, about
       0.92. The shader's abs gives (0, 0, -1) the same. */
    glUniform3f(glGetUniformLocation(view->program, "light"), -0.27f, 0.36f, 0.89f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, view->wireframe ? GL_LINE : GL_FILL);
    draw_surfaces(view);
    /* Polygon mode is global GL state: left on GL_LINE, it would also apply to the overlay text
       drawn after the model. */
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (view->show_normals)
        draw_normals(view);
    glDisable(GL_BLEND);
    glUseProgram(0);
}

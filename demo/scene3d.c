/* The demo's 3D part.
 *
 * The model comes from the OBJ reader with its materials and their colour
 * and normal maps (the reader computes the tangents); the demo brings the
 * lighting program, tells the object where its attributes and uniforms are,
 * and draws the surfaces one by one so it can tell the program which maps a
 * material has. The same program lights the swatch sphere with the colours
 * of each entry of the material table. */
#include "scene3d.h"

#include "gl_helpers.h"
#include "layout.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Blinn-Phong with one light, in eye space. The normal map turns the
 * normal within the frame of the vertex normal and the tangent that the
 * reader computed (the tangent follows the texture's u, the bitangent n x t
 * its v). */
static const char *kLitVertexShader = "#version 150\n"
                                      "in vec3 position;\n"
                                      "in vec3 normal;\n"
                                      "in vec3 tangent;\n"
                                      "in vec2 tex_coord;\n"
                                      "uniform mat4 mvp;\n"
                                      "uniform mat4 modelview;\n"
                                      "uniform mat3 normal_matrix;\n"
                                      "uniform mat4 kd_matrix;\n"
                                      "uniform mat4 kn_matrix;\n"
                                      "out vec3 eye_normal;\n"
                                      "out vec3 eye_tangent;\n"
                                      "out vec3 eye_position;\n"
                                      "out vec2 kd_uv;\n"
                                      "out vec2 kn_uv;\n"
                                      "void main()\n"
                                      "{\n"
                                      "    eye_normal = normal_matrix * normal;\n"
                                      "    eye_tangent = normal_matrix * tangent;\n"
                                      "    eye_position = (modelview * vec4(position, 1.0)).xyz;\n"
                                      "    kd_uv = (kd_matrix * vec4(tex_coord, 0.0, 1.0)).xy;\n"
                                      "    kn_uv = (kn_matrix * vec4(tex_coord, 0.0, 1.0)).xy;\n"
                                      "    gl_Position = mvp * vec4(position, 1.0);\n"
                                      "}\n";

/* With a normal map, the tangent is first made perpendicular to the normal again, because
   interpolation across a triangle bends the two apart. Each map component goes from 0..1 to -1..1,
   so a texel of (0.5, 0.5, 1) gives m = (0, 0, 1) and leaves n as it was. Without a colour map the
   texel is white, so kd and ka count alone. The exponent is held at 1 or more, and faces turned
   from the light get no highlight. The alpha is kd.a, which the blending in scene3d_draw uses. */
static const char *kLitFragmentShader =
    "#version 150\n"
    "uniform vec4 ka;\n"
    "uniform vec4 kd;\n"
    "uniform vec4 ks;\n"
    "uniform vec4 ns;\n"
    "uniform sampler2D kd_map;\n"
    "uniform sampler2D kn_map;\n"
    "uniform int has_kd_map;\n"
    "uniform int has_kn_map;\n"
    "uniform vec3 light;\n"
    "in vec3 eye_normal;\n"
    "in vec3 eye_tangent;\n"
    "in vec3 eye_position;\n"
    "in vec2 kd_uv;\n"
    "in vec2 kn_uv;\n"
    "out vec4 colour;\n"
    "void main()\n"
    "{\n"
    "    vec3 n = normalize(eye_normal);\n"
    "    if (has_kn_map != 0) {\n"
    "        vec3 t = normalize(eye_tangent - n * dot(n, eye_tangent));\n"
    "        vec3 m = texture(kn_map, kn_uv).rgb * 2.0 - 1.0;\n"
    "        n = normalize(mat3(t, cross(n, t), n) * m);\n"
    "    }\n"
    "    vec3 texel = has_kd_map != 0 ? texture(kd_map, kd_uv).rgb : vec3(1.0);\n"
    "    vec3 l = normalize(light);\n"
    "    vec3 h = normalize(l + normalize(-eye_position));\n"
    "    float diffuse = max(dot(n, l), 0.0);\n"
    "    float specular = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), max(ns.x, 1.0)) : 0.0;\n"
    "    vec3 lit = ka.rgb * texel + diffuse * kd.rgb * texel + specular * ks.rgb;\n"
    "    colour = vec4(lit, kd.a);\n"
    "}\n";

/* The sky box: a cube around the eye, drawn at the far plane. */
static const char *kSkyVertexShader = "#version 150\n"
                                      "in vec3 position;\n"
                                      "uniform mat4 view_projection;\n"
                                      "out vec3 direction;\n"
                                      "void main()\n"
                                      "{\n"
                                      "    direction = position;\n"
                                      "    gl_Position = (view_projection * vec4(position, 1.0)).xyww;\n"
                                      "}\n";

/* The interpolated cube position serves as the lookup direction without being normalised, since a
   cube map lookup depends only on where the vector points, not on its length. */
static const char *kSkyFragmentShader = "#version 150\n"
                                        "uniform samplerCube sky;\n"
                                        "in vec3 direction;\n"
                                        "out vec4 colour;\n"
                                        "void main() { colour = texture(sky, direction); }\n";

/* State shared by the functions below: scene3d_load fills it and scene3d_free zeroes it. The
   uniform locations belong to the program in lit, so they have to be looked up again whenever that
   program is rebuilt. */
static struct {
    t_object3d *model, *swatch;
    GLuint lit, sky_program, sky_cube, sky_vertex_array, sky_buffer;
    /* Locations of the lit program's uniforms that the demo sets itself:
     * which maps a surface has, and the colours of each swatch. */
    GLint has_kd_map, has_kn_map, ka, kd, ks, ns;
} scene;

/* A direction towards the light, not a position. Its length is not 1, and the fragment shader
   normalises it. */
static const float kLight[3] = {-0.45f, 0.75f, 0.55f}; /* world space: over the viewer's left shoulder */

/* Looked up at start, not at each of the 34 swatches of every frame. */
static void find_lit_uniforms(void)
{
    /* connect_to_lit_program copies several of these locations into the objects, so this lookup
       has to come first. A uniform that the linker dropped gives -1, which the glUniform calls
       silently ignore. */
    scene.has_kd_map = glGetUniformLocation(scene.lit, "has_kd_map");
    scene.has_kn_map = glGetUniformLocation(scene.lit, "has_kn_map");
    scene.ka = glGetUniformLocation(scene.lit, "ka");
    scene.kd = glGetUniformLocation(scene.lit, "kd");
    scene.ks = glGetUniformLocation(scene.lit, "ks");
    scene.ns = glGetUniformLocation(scene.lit, "ns");
}

/* Tells an object where the lit program wants each value. `with_materials`
 * feeds the object's own material colours and maps; the swatch's colours
 * come from the material table instead. */
static void connect_to_lit_program(t_object3d *object, int with_materials)
{
    GLuint p = scene.lit;
    object3d_set_vertex_locations(object, glGetAttribLocation(p, "tangent"), glGetAttribLocation(p, "normal"),
                                  glGetAttribLocation(p, "tex_coord"), glGetAttribLocation(p, "position"));
    if (!with_materials)
        return;
    object3d_set_property_locations(object, OBJ_KD, scene.kd, glGetUniformLocation(p, "kd_map"),
                                    glGetUniformLocation(p, "kd_matrix"));
    /* The shader has no colour uniform for the normal map, so the first location is -1 and only
       the sampler and its texture matrix are connected. The colours further down are the reverse
       case: a uniform but no map and no matrix. */
    object3d_set_property_locations(object, OBJ_KN, -1, glGetUniformLocation(p, "kn_map"),
                                    glGetUniformLocation(p, "kn_matrix"));
    object3d_set_property_locations(object, OBJ_KA, scene.ka, -1, -1);
    object3d_set_property_locations(object, OBJ_KS, scene.ks, -1, -1);
    object3d_set_property_locations(object, OBJ_NS, scene.ns, -1, -1);
}

static void describe_model(demo_model_info *info)
{
    const t_object3d *m = scene.model;
    info->materials = (int)m->materials.items_count;
    /* Counts material slots that hold a map, not distinct images: a texture used by two materials
       adds 2. */
    info->textures = 0;
    for (int32_t i = 0; i < info->materials; i++) {
        for (int32_t p = 0; p < OBJ_PROP_COUNT; p++)
            info->textures += object3d_get_material_map(m, i, p) != 0;
    }
    /* The sum over the surfaces also sets the size of the array in weigh_model, so this function
       has to run before that one. Each polygon counts as one triangle, and weigh_model likewise
       reads three corners from each. */
    info->triangles = 0;
    const t_object3d_surface *surfaces = m->surfaces.buffer;
    for (uint64_t s = 0; s < m->surfaces.items_count; s++)
        info->triangles += (int)surfaces[s].polygons.items_count;
    float bound[6] = {0};
    object3d_get_bound(m, bound);
    printf("showpiece.obj: %d vertices (%d welded), %d triangles, %d surfaces, %d materials, %d texture maps, "
           "bounds (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f)\n",
           info->vertices_loaded, info->vertices_welded, info->triangles, (int)m->surfaces.items_count, info->materials,
           info->textures, bound[0], bound[1], bound[2], bound[3], bound[4], bound[5]);
}

/* The file repeats the vertices along its patches' borders and lists its
 * triangles in no useful order: weld the repeats, then order the triangles
 * for the vertex cache, before the first drawing uploads the lists. */
static void prepare_model(demo_model_info *info)
{
    t_object3d *m = scene.model;
    /* The counts and ratios are taken between the steps because both steps change the object in
       place. Welding comes before sorting since the cache works on vertex indices: two copies of
       one corner are two misses. Two triangles sharing an edge but no indices cost 6 misses, a
       ratio of 3; welded they have 4 vertices and cost 4, a ratio of 2. */
    info->vertices_loaded = (int)m->vertices.items_count;
    info->miss_ratio_loaded = object3d_acmr(m, DEMO_CACHE_SIZE);
    object3d_uniq(m, 1e-4f, 0.999f, 0);
    info->vertices_welded = (int)m->vertices.items_count;
    info->miss_ratio_welded = object3d_acmr(m, DEMO_CACHE_SIZE);
    object3d_sort(m, DEMO_CACHE_SIZE);
    info->miss_ratio_sorted = object3d_acmr(m, DEMO_CACHE_SIZE);
    printf("vertex cache of %d entries: %.3f misses per triangle as loaded, %.3f welded, %.3f sorted\n",
           DEMO_CACHE_SIZE, info->miss_ratio_loaded, info->miss_ratio_welded, info->miss_ratio_sorted);
}

/* One point mass per triangle: its area, at its centroid. */
static void weigh_model(demo_model_info *info)
{
    const t_object3d *m = scene.model;
    /* Sized by the total from describe_model, which runs over the same surfaces and polygons as
       the loops below, so n ends equal to info->triangles. If the allocation fails, the area and
       centre stay at the zeros that scene3d_load wrote, and loading goes on. */
    point_mass *masses = malloc((size_t)info->triangles * sizeof *masses);
    if (!masses)
        return;
    const t_object3d_vertex *vertices = m->vertices.buffer;
    const t_object3d_surface *surfaces = m->surfaces.buffer;
    int32_t n = 0;
    for (uint64_t s = 0; s < m->surfaces.items_count; s++) {
        const t_object3d_polygon *polygons = surfaces[s].polygons.buffer;
        for (uint64_t p = 0; p < surfaces[s].polygons.items_count; p++, n++) {
            const float *a = vertices[polygons[p].vertex_indices[0]].coords;
            const float *b = vertices[polygons[p].vertex_indices[1]].coords;
            const float *c = vertices[polygons[p].vertex_indices[2]].coords;
            float ab[3], ac[3], cross[3];
            vector3_sub_fv(b, a, ab);
            vector3_sub_fv(c, a, ac);
            vector3_vector_product_fv(ab, ac, cross);
            init_point_mass(&masses[n]);
            /* The cross product of two edges is as long as the area of their parallelogram, and
               the triangle is half of it. Corners (0,0,0), (2,0,0) and (0,1,0) give a cross
               product of (0,0,2), so the mass is 1 and the centroid (2/3, 1/3, 0). */
            masses[n].mass = 0.5f * vector3_magnitude_fv(cross);
            masses[n].design_position =
                vector3_new((a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3);
        }
    }
    vector3 centre;
    /* Weighting by area keeps the centre independent of how finely a region is split: a patch cut
       into many small triangles weighs the same as one cut into a few large ones. */
    calculate_point_mass_params(masses, n, &info->area, &centre);
    /* Copies from x onwards, which relies on x, y and z lying one after another in vector3. */
    memcpy(info->centre_of_mass, &centre.x, sizeof info->centre_of_mass);
    printf("surface area %.2f, its centre (%.2f, %.2f, %.2f)\n", info->area, centre.x, centre.y, centre.z);
    free(masses);
}

static t_object3d *load_model(const char *assets, const char *name)
{
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", assets, name);
    t_object3d *object = object3d_load_from_obj_file(path, 0);
    /* An object without surfaces is treated as a failed load, so the caller gets either NULL or an
       object with at least one surface. scene3d_draw_swatches depends on this when it draws
       surface 0 unchecked. The caller owns the result, and scene3d_free releases it. */
    if (object && object->surfaces.items_count == 0) {
        object3d_free(object);
        object = NULL;
    }
    if (!object)
        printf("could not load %s\n", path);
    return object;
}

static GLuint load_sky(const char *assets)
{
    /* The order is that of OpenGL's cube map faces: +x, -x, +y, -y, +z, -z. Swapping two names
       would put those pictures on the wrong sides of the sky. */
    static const char *faces[6] = {"px", "nx", "py", "ny", "pz", "nz"};
    char paths[6][4096];
    const char *face_paths[6];
    for (int i = 0; i < 6; i++) {
        snprintf(paths[i], sizeof paths[i], "%s/sky_%s.png", assets, faces[i]);
        face_paths[i] = paths[i];
    }
    return loadCubemap(face_paths);
}

static void make_sky_cube(void)
{
    /* Two triangles per face of the cube from -1 to 1; seen from inside. */
    static const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                        {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
    /* The bits of a corner's index give its signs: bit 0 is x, bit 1 is y and bit 2 is z, set for
       +1. Corner 5, binary 101, is (1, -1, 1). The first face lists 1, 5, 3 and 7, the four
       corners with x = 1. */
    static const int faces[6][4] = {{1, 5, 3, 7}, {4, 0, 6, 2}, {2, 3, 6, 7}, {4, 5, 0, 1}, {5, 4, 7, 6}, {0, 1, 2, 3}};
    float vertices[36 * 3];
    int n = 0;
    for (int f = 0; f < 6; f++) {
        /* Splits each face along the diagonal between its second and third corners. The first
           face, {1, 5, 3, 7}, becomes the triangles 1, 5, 3 and 3, 5, 7, which wind the same way.
           Six faces of six vertices make the 36 that draw_sky asks for. */
        const int order[6] = {0, 1, 2, 2, 1, 3};
        for (int k = 0; k < 6; k++) {
            memcpy(&vertices[n], corners[faces[f][order[k]]], sizeof corners[0]);
            n += 3;
        }
    }
    demo_make_position_array(scene.sky_program, vertices, sizeof vertices, &scene.sky_vertex_array, &scene.sky_buffer);
}

int scene3d_load(const char *assets, demo_model_info *info)
{
    memset(info, 0, sizeof *info);
    /* Each piece is stored in scene as it is made, so after a failure those that did load stay
       there for scene3d_free. demo_flat_init is reached only when all the others have succeeded. */
    scene.lit = demo_build_program(kLitVertexShader, kLitFragmentShader);
    scene.sky_program = demo_build_program(kSkyVertexShader, kSkyFragmentShader);
    scene.model = load_model(assets, "showpiece.obj");
    scene.swatch = load_model(assets, "swatch.obj");
    scene.sky_cube = load_sky(assets);
    if (!scene.lit || !scene.sky_program || !scene.model || !scene.swatch || !scene.sky_cube || !demo_flat_init())
        return 0;
    /* The order matters: the uniform locations are needed by connect_to_lit_program, welding must
       come before the counts so that they describe the mesh that is drawn, and weigh_model needs
       the triangle count from describe_model. */
    find_lit_uniforms();
    prepare_model(info);
    describe_model(info);
    weigh_model(info);
    connect_to_lit_program(scene.model, 1);
    connect_to_lit_program(scene.swatch, 0);
    make_sky_cube();
    return 1;
}

static void view_rectangle(int *x, int *y, int *width, int *height)
{
    *x = 0;
    *y = DEMO_VIEW_Y;
    *width = DEMO_WIDTH;
    *height = DEMO_VIEW_HEIGHT;
}

static void projection_for(const t_camera *camera, float *projection)
{
    /* The aspect ratio is that of the 3D view, not of the whole window. The sky, the model and the
       mouse ray all take their projection from here, so a change of planes or aspect keeps them in
       step. */
    get_perspective_matrix(projection, camera->fov, (float)DEMO_WIDTH / (float)DEMO_VIEW_HEIGHT, 0.05f, 50.0f);
}

static void model_matrix(float angle, float *model) { get_rotation_y_matrix4x4(model, angle); }

void scene3d_model_view_projection(const t_camera *camera, float model_angle, float *mvp)
{
    /* The rightmost matrix acts first: a point is turned with the model, then moved into eye
       space, then projected. scene3d_draw passes this same product to the mouse ray and the
       highlight, so both match the model on screen. */
    float projection[16], view[16], model[16], view_projection[16];
    projection_for(camera, projection);
    get_camera_look_at_matrix(view, camera);
    model_matrix(model_angle, model);
    mult_matrices4x4(view_projection, projection, view);
    mult_matrices4x4(mvp, view_projection, model);
}

static void draw_sky(const t_camera *camera, demo_draws *draws)
{
    float projection[16], view[16], view_projection[16];
    projection_for(camera, projection);
    get_camera_look_at_matrix(view, camera);
    /* In these row-major matrices the elements 3, 7 and 11 are the translation column. With an
       unturned camera at z = 4, view[11] is -4; clearing it puts the eye back at the cube's
       centre. */
    view[3] = view[7] = view[11] = 0; /* the sky turns with the camera but never comes closer */
    mult_matrices4x4(view_projection, projection, view);
    glDepthMask(GL_FALSE);
    /* The vertex shader outputs w as z, so the sky's depth after the divide is exactly 1. That
       equals a cleared depth buffer and would fail under GL_LESS. With depth writes off, the cube
       leaves no depth behind for the model to be tested against. */
    glDepthFunc(GL_LEQUAL);
    glUseProgram(scene.sky_program);
    demo_set_matrix4(scene.sky_program, "view_projection", view_projection);
    glUniform1i(glGetUniformLocation(scene.sky_program, "sky"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, scene.sky_cube);
    glBindVertexArray(scene.sky_vertex_array);
    glDrawArrays(GL_TRIANGLES, 0, 36);
    draws->sky++;
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    /* Later draws count on these two: the model needs depth writes to hide its own far parts, and
       a glClear of the depth buffer also has no effect while the mask is off. */
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

/* Uploads the matrices and the light of one object's draw. */
static void set_lit_transform(const float *projection, const float *view, const float *model)
{
    /* The zero in w makes the light a direction, so the view matrix turns it without shifting it.
       Only the view is applied, not the model matrix, so the light stays put in the world while
       the model turns. */
    float modelview[16], mvp[16], normals[9], light[4], world_light[4] = {kLight[0], kLight[1], kLight[2], 0};
    mult_matrices4x4(modelview, view, model);
    mult_matrices4x4(mvp, projection, modelview);
    calc_normal_matrix(normals, modelview);
    transform_vector(light, view, world_light, 4);
    /* The program stays bound on return. draw_surfaces and scene3d_draw_swatches set their
       uniforms right after this call and depend on that; their callers or they themselves unbind
       it at the end. */
    glUseProgram(scene.lit);
    demo_set_matrix4(scene.lit, "mvp", mvp);
    demo_set_matrix4(scene.lit, "modelview", modelview);
    demo_set_matrix3(scene.lit, "normal_matrix", normals);
    glUniform3fv(glGetUniformLocation(scene.lit, "light"), 1, light);
}

/* Draws the surfaces one by one, telling the program which maps the
 * surface's material has (an absent map is texture 0, which samples as
 * black). Translucent surfaces come last (the reader ordered them), drawn
 * blended. */
static int draw_surfaces(t_object3d *object)
{
    object3d_init_buffers(object);
    glBindVertexArray(object->vertex_array);
    int draws = 0;
    const t_object3d_surface *surfaces = object->surfaces.buffer;
    for (int32_t s = 0; s < (int32_t)object->surfaces.items_count; s++) {
        const int32_t material = surfaces[s].material_index;
        /* A surface may carry an index outside the material list. Both flags are then 0 and no map
           is asked for, so the shader falls back to a white texel and the plain vertex normal. */
        const int valid = material >= 0 && material < (int32_t)object->materials.items_count;
        glUniform1i(scene.has_kd_map, valid && object3d_get_material_map(object, material, OBJ_KD) != 0);
        glUniform1i(scene.has_kn_map, valid && object3d_get_material_map(object, material, OBJ_KN) != 0);
        object3d_render_surface(object, s);
        /* Polygons and lines count as separate draws: a surface with only triangles adds 1, one
           with both adds 2, and an empty one adds nothing. */
        draws += (surfaces[s].polygons.items_count > 0) + (surfaces[s].lines.items_count > 0);
    }
    glBindVertexArray(0);
    return draws;
}

/* The ray through a window pixel, in the model's coordinates. */
static int pixel_ray(const float *mvp, int mouse_x, int mouse_y, vector3 *origin, vector3 *direction)
{
    int vx, vy, vw, vh;
    view_rectangle(&vx, &vy, &vw, &vh);
    /* The half aims at the pixel's centre. In a view 100 pixels wide starting at 0, pixel 0 gives
       2 * 0.5 / 100 - 1 = -0.99 and pixel 99 gives 0.99. For y, the mouse counts down from the
       window's top while the view counts up from its bottom, hence the subtraction from
       DEMO_HEIGHT. */
    const float nx = 2.0f * ((float)mouse_x + 0.5f - (float)vx) / (float)vw - 1.0f;
    const float ny = 2.0f * ((float)(DEMO_HEIGHT - mouse_y) - 0.5f - (float)vy) / (float)vh - 1.0f;
    float inverse[16];
    /* A pixel outside the 3D view or a matrix without an inverse gives no ray, and origin and
       direction are then left unset. */
    if (nx < -1 || nx > 1 || ny < -1 || ny > 1 || !inverse_matrix_4x4(inverse, mvp))
        return 0;
    /* The same pixel is taken on the near plane (z = -1) and on the far plane (z = 1). The inverse
       matrix returns homogeneous points, so each has to be divided by its own w to become a
       position in the model. */
    const float near_clip[4] = {nx, ny, -1, 1}, far_clip[4] = {nx, ny, 1, 1};
    float near_point[4], far_point[4];
    transform_vector(near_point, inverse, near_clip, 4);
    transform_vector(far_point, inverse, far_clip, 4);
    *origin = vector3_new(near_point[0] / near_point[3], near_point[1] / near_point[3], near_point[2] / near_point[3]);
    const vector3 end =
        vector3_new(far_point[0] / far_point[3], far_point[1] / far_point[3], far_point[2] / far_point[3]);
    /* The direction is not normalised: it reaches from the near plane to the far plane, so
       distances along it run from 0 to 1 within the visible depth. */
    vector3_sub(&end, origin, direction);
    return 1;
}

/* Distance along the ray (in units of its direction's length) to the plane
 * of a triangle that check_if_picked_triangle reported hit. */
static float hit_distance(const vector3 *v0, const vector3 *v1, const vector3 *v2, const vector3 *o, const vector3 *d)
{
    vector3 e1, e2, n, to_v0;
    vector3_sub(v1, v0, &e1);
    vector3_sub(v2, v0, &e2);
    vector3_vector_product(&e1, &e2, &n);
    vector3_sub(v0, o, &to_v0);
    /* Solves n . (o + t d - v0) = 0 for t. With a triangle in the plane z = 0, an origin at z = 4
       and a direction of z = -8, this is -4 / -8 = 0.5. The length and sign of n cancel out, so it
       needs no normalising. A ray parallel to the plane would divide by zero, which is why the hit
       test comes first. */
    return vector3_scalar_product(&n, &to_v0) / vector3_scalar_product(&n, d);
}

/* Finds the nearest triangle that the ray meets; returns 1 and its corners. */
static int pick_triangle(const vector3 *origin, const vector3 *direction, demo_pick *pick, float corners[9])
{
    const t_object3d *m = scene.model;
    const t_object3d_vertex *vertices = m->vertices.buffer;
    const t_object3d_surface *surfaces = m->surfaces.buffer;
    /* Infinity stands for no hit yet, so the first hit always replaces it and the return value
       needs no separate flag. Every triangle is tested, since a later one may lie in front; pick
       and corners are written only on a hit. */
    float nearest = INFINITY;
    for (uint64_t s = 0; s < m->surfaces.items_count; s++) {
        const t_object3d_polygon *polygons = surfaces[s].polygons.buffer;
        for (uint64_t p = 0; p < surfaces[s].polygons.items_count; p++) {
            vector3 v[3];
            for (int k = 0; k < 3; k++) {
                const float *c = vertices[polygons[p].vertex_indices[k]].coords;
                v[k] = vector3_new(c[0], c[1], c[2]);
            }
            if (!check_if_picked_triangle(&v[0], &v[1], &v[2], origin, direction))
                continue;
            const float distance = hit_distance(&v[0], &v[1], &v[2], origin, direction);
            /* Of two triangles at equal distance, such as neighbours hit on their shared edge, the
               one found first is kept. */
            if (distance >= nearest)
                continue;
            nearest = distance;
            pick->material = object3d_get_material_name(m, surfaces[s].material_index);
            /* Counts within its own surface, in the order that object3d_sort left, so the number
               identifies a triangle only together with its surface. */
            pick->polygon = (int)p;
            for (int k = 0; k < 3; k++)
                memcpy(&corners[3 * k], &v[k].x, 3 * sizeof(float));
        }
    }
    return nearest < INFINITY;
}

static void draw_highlight(const float *mvp, const float corners[9], demo_draws *draws)
{
    static const float fill[4] = {1.0f, 0.1f, 0.85f, 0.8f}, edge[4] = {1, 1, 1, 1};
    glEnable(GL_POLYGON_OFFSET_FILL);
    /* The fill lies exactly on a triangle already in the depth buffer. The negative offset pulls
       it slightly towards the viewer, so rounding cannot make it flicker against the surface
       below. */
    glPolygonOffset(-2, -2);
    glDepthFunc(GL_LEQUAL);
    demo_flat_draw(GL_TRIANGLES, corners, 3, mvp, fill);
    glDisable(GL_POLYGON_OFFSET_FILL);
    /* The polygon offset for fills does not apply to lines, so the outline is drawn without the
       depth test and stays whole even where other parts cover its edges. */
    glDisable(GL_DEPTH_TEST);
    demo_flat_draw(GL_LINE_LOOP, corners, 3, mvp, edge);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    draws->highlight += 2;
}

void scene3d_draw(const t_camera *camera, float model_angle, int mouse_x, int mouse_y, demo_pick *pick,
                  demo_draws *draws)
{
    int vx, vy, vw, vh;
    view_rectangle(&vx, &vy, &vw, &vh);
    glViewport(vx, vy, vw, vh);
    /* The sky goes first so that translucent surfaces have it behind them to blend with, and while
       culling is still off, since its cube is seen from inside. */
    draw_sky(camera, draws);

    float projection[16], view[16], model[16], mvp[16];
    projection_for(camera, projection);
    get_camera_look_at_matrix(view, camera);
    model_matrix(model_angle, model);
    scene3d_model_view_projection(camera, model_angle, mvp);

    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    set_lit_transform(projection, view, model);
    draws->model += draw_surfaces(scene.model);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);

    vector3 origin, direction;
    float corners[9];
    /* Cleared on each call so that a material from an earlier frame does not remain when the mouse
       leaves the model. */
    pick->material = NULL;
    if (pixel_ray(mvp, mouse_x, mouse_y, &origin, &direction) && pick_triangle(&origin, &direction, pick, corners))
        draw_highlight(mvp, corners, draws);
    glDisable(GL_BLEND);
}

void scene3d_pedestal_pixel(const t_camera *camera, float model_angle, int *x, int *y)
{
    float mvp[16];
    scene3d_model_view_projection(camera, model_angle, mvp);
    const float point[4] = {0.12f, 0.5f, 0.55f, 1}; /* on the front face, z = 0.55 */
    float clip[4];
    /* The way back from pixel_ray: a model point is projected, divided by w and scaled from -1..1
       to pixels. A quotient of 0 in x lands at half of DEMO_WIDTH. The y result is subtracted from
       DEMO_HEIGHT to count from the top, as mouse positions do. */
    transform_vector(clip, mvp, point, 4);
    *x = (int)((clip[0] / clip[3] + 1) * 0.5f * DEMO_WIDTH);
    *y = DEMO_HEIGHT - (int)(DEMO_VIEW_Y + (clip[1] / clip[3] + 1) * 0.5f * DEMO_VIEW_HEIGHT);
}

void scene3d_draw_swatches(demo_draws *draws)
{
    /* glClear ignores the viewport, so without the scissor it would wipe the whole window, the 3D
       view included. Depth is cleared along with colour so that nothing drawn earlier in the band
       can hide the spheres. */
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, DEMO_SWATCH_Y, DEMO_WIDTH, DEMO_SWATCH_BAND_HEIGHT);
    glClearColor(0.1f, 0.1f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    float projection[16], view[16], model[16];
    get_perspective_matrix(projection, 30, 1, 0.1f, 10);
    get_translation_matrix4x4(view, 0, 0, -4.1f);
    get_identity_matrix(model);
    /* One transform serves all the swatches, as only the viewport and the colours change from one
       to the next. The aspect ratio of 1 above matches the square cells. */
    set_lit_transform(projection, view, model);
    /* With both flags off, the texel is white and the sphere shows the table's colours unmixed. */
    glUniform1i(scene.has_kd_map, 0);
    glUniform1i(scene.has_kn_map, 0);
    glEnable(GL_CULL_FACE);
    object3d_init_buffers(scene.swatch);
    glBindVertexArray(scene.swatch->vertex_array);
    /* Centres the row of cells in the band: a band of 40 pixels with cells of 30 would leave 5
       below and 5 above. */
    const int margin = (DEMO_SWATCH_BAND_HEIGHT - DEMO_SWATCH_CELL) / 2;
    for (int32_t i = 0; i < DEMO_SWATCH_COUNT; i++) {
        glViewport(DEMO_SWATCH_X + i * DEMO_SWATCH_CELL, DEMO_SWATCH_Y + margin, DEMO_SWATCH_CELL, DEMO_SWATCH_CELL);
        glUniform4fv(scene.ka, 1, get_material(i, 0));
        glUniform4fv(scene.kd, 1, get_material(i, 1));
        glUniform4fv(scene.ks, 1, get_material(i, 2));
        /* Only the first value behind this pointer is read, and it goes into x, the one component
           of ns that the shader uses. The three colours above are read as four floats each. */
        glUniform4f(scene.ns, *get_material(i, 3), 0, 0, 0);
        object3d_render_surface(scene.swatch, 0);
        draws->swatches++;
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glUseProgram(0);
}

void scene3d_free(void)
{
    object3d_free(scene.model);
    object3d_free(scene.swatch);
    glDeleteProgram(scene.lit); /* name 0 is ignored */
    glDeleteProgram(scene.sky_program);
    glDeleteTextures(1, &scene.sky_cube);
    demo_free_position_array(&scene.sky_vertex_array, &scene.sky_buffer);
    demo_flat_free();
    /* Comes last because it forgets the handles that the calls above need. Afterwards each name is
       0 and each pointer is null, so scene3d_load can fill the struct afresh. */
    memset(&scene, 0, sizeof scene);
}

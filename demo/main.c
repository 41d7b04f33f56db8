/* glint demo: a tour of the library, one function per feature.
 *
 * For now it prints what the math library, the camera, the mass properties
 * and the text helpers compute; later features add their own show_* step. */
#include "glint.h"

#include <stdio.h>
#include <string.h>

static void section(const char *title) { printf("\n== %s ==\n", title); }

static void show_vectors(void)
{
    section("vectors");
    vector3 x = vector3_new(1, 0, 0), y = vector3_new(0, 1, 0), z;
    vector3_vector_product(&x, &y, &z);
    printf("x cross y:\n");
    dump_vector3(&z.x);

    vector3 v = vector3_new(3, 4, 0);
    printf("|(3, 4, 0)| = %.2f, normalised:\n", vector3_magnitude(&v));
    vector3_normalize(&v);
    dump_vector3(&v.x);
    printf("(3, 4, 0) . (0.6, 0.8, 0) = %.2f\n", vector3_scalar_product(&(vector3){3, 4, 0}, &v));
}

/* A model matrix: scale by 2, then turn 90 degrees about z, then move by (1, 2, 3). */
static void build_model_matrix(float *model)
{
    float translation[16], rotation[16], scale[16], turned[16];
    get_translation_matrix4x4(translation, 1, 2, 3);
    get_rotation_z_matrix4x4(rotation, 3.14159265f / 2);
    get_scale_matrix4x4(scale, 2, 2, 2);
    mult_matrices4x4(turned, rotation, scale);
    mult_matrices4x4(model, translation, turned);
}

static void show_matrix_product(void)
{
    section("matrix product: translation * rotation_z(90) * scale(2)");
    float model[16];
    build_model_matrix(model);
    dump_matrix4x4(model);
    const float corner[4] = {1, 0, 0, 1};
    float moved[4];
    transform_vector(moved, model, corner, 4);
    printf("(1, 0, 0) goes to:\n");
    dump_vector4(moved);
}

static void show_inverse(void)
{
    section("inverse of that matrix, and the product with it");
    float model[16], inverse[16], product[16];
    build_model_matrix(model);
    if (!inverse_matrix_4x4(inverse, model)) {
        printf("singular\n");
        return;
    }
    dump_matrix4x4(inverse);
    mult_matrices4x4(product, model, inverse);
    printf("model * inverse:\n");
    dump_matrix4x4(product);
}

static void show_camera(void)
{
    section("camera at (0, 0, 3) turned to yaw -90: view matrix");
    const float position[3] = {0, 0, 3}, front[3] = {0, 0, -1}, world_up[3] = {0, 1, 0};
    t_camera camera;
    init_camera(&camera, position, front, world_up, 0, 0, 2.5f, 0.1f, 45);
    camera_rotate(&camera, -900, 0, 1); /* a mouse offset of -900 at sensitivity 0.1 */
    update_camera_vectors(&camera);
    float view[16];
    get_camera_look_at_matrix(view, &camera);
    dump_matrix4x4(view);

    camera_move(&camera, CAMERA_FORWARD, 0.4f);
    printf("after one step forward the eye is at:\n");
    dump_vector3(camera.position);
}

static void show_point_mass_body(void)
{
    section("point-mass body: masses 1 and 3 at (0, 0, 0) and (4, 0, 0)");
    point_mass body[2];
    init_point_mass(&body[0]);
    init_point_mass(&body[1]);
    body[0].mass = 1;
    body[1].mass = 3;
    body[1].design_position = vector3_new(4, 0, 0);
    float total_mass, tensor[9];
    vector3 cg;
    calculate_point_mass_params(body, 2, &total_mass, &cg);
    calculate_inertia_tensor(tensor, body, 2);
    printf("total mass %.2f, centre of gravity:\n", total_mass);
    dump_vector3(&cg.x);
    printf("inertia tensor:\n");
    dump_matrix3x3(tensor);
}

static void show_text_utilities(void)
{
    section("text helpers");
    char line[] = "  usemtl hull \t\r\n";
    printf("trim: '%s'\n", trim(line));
    char path[] = "models/ship/ship.obj";
    dirpath(path);
    printf("dirpath of models/ship/ship.obj: '%s'\n", path);
    fflush(stdout); /* keep the order of the two streams on a terminal */
    print_log("print_log writes to standard error: %d", 42);
}

int main(void)
{
    printf("glint demo\n");
    show_vectors();
    show_matrix_product();
    show_inverse();
    show_camera();
    show_point_mass_body();
    show_text_utilities();
    return 0;
}

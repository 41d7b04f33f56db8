/* A host program built against an installed glint: it calls into the math
 * library and the mass properties, so linking is proven, not just compiling. */
#include <glint/glint.h>
#include <stdio.h>

int main(void)
{
    vector3 x = vector3_new(1, 0, 0), y = vector3_new(0, 1, 0), z;
    vector3_vector_product(&x, &y, &z);

    point_mass body[2];
    init_point_mass(&body[0]);
    init_point_mass(&body[1]);
    body[0].mass = body[1].mass = 1;
    body[0].design_position = vector3_new(-1, 0, 0);
    body[1].design_position = vector3_new(1, 0, 0);
    float total_mass, tensor[9];
    vector3 cg;
    calculate_point_mass_params(body, 2, &total_mass, &cg);
    calculate_inertia_tensor(tensor, body, 2);

    if (z.z != 1 || total_mass != 2 || tensor[4] != 2) {
        puts("consumer computed wrong values");
        return 1;
    }
    puts("consumer linked");
    return 0;
}

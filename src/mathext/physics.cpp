// Mass properties of point masses: total mass, centre of gravity, inertia tensor.
#include "physics.h"

// Sums masses and mass-weighted positions to find the centre of gravity, then builds the inertia
// tensor about that point. The order of calls matters: calculate_point_mass_params stores each
// position relative to the centre in corrected_position, which calculate_inertia_tensor reads.
void init_point_mass(point_mass *pm) { *pm = point_mass{}; }

void calculate_point_mass_params(point_mass *pm, int32_t pm_count, float *total_mass, vector3 *cg)
{
    float mass = 0;
    vector3 moment = vector3_new(0, 0, 0);
    for (int32_t i = 0; i < pm_count; ++i) {
        mass += pm[i].mass;
        vector3 weighted = pm[i].design_position;
        vector3_mul(&weighted, pm[i].mass);
        vector3_add(&moment, &weighted, &moment);
    }
    // The moment becomes the centre here; a total mass of 0 makes this 0 / 0, so NaN.
    vector3_div(&moment, mass);
    *total_mass = mass;
    *cg = moment;
    for (int32_t i = 0; i < pm_count; ++i)
        vector3_sub(&pm[i].design_position, &moment, &pm[i].corrected_position);
}

void calculate_inertia_tensor(float *inertia_tensor, const point_mass *pm, int32_t pm_count)
{
    float ixx = 0, iyy = 0, izz = 0, ixy = 0, ixz = 0, iyz = 0;
    for (int32_t i = 0; i < pm_count; ++i) {
        const float m = pm[i].mass;
        const float x = pm[i].corrected_position.x, y = pm[i].corrected_position.y, z = pm[i].corrected_position.z;
        const vector3 &local = pm[i].local_inertia;
        // The parallel axis theorem: squared distance from the axis times mass, plus the body's
        // own inertia.
        ixx += (z * z + y * y) * m + local.x;
        iyy += (x * x + z * z) * m + local.y;
        izz += (y * y + x * x) * m + local.z;
        ixy += (y * x) * m;
        ixz += (z * x) * m;
        iyz += (z * y) * m;
    }
    const float tensor[9] = {ixx, -ixy, -ixz, -ixy, iyy, -iyz, -ixz, -iyz, izz};
    for (int i = 0; i < 9; ++i)
        inertia_tensor[i] = tensor[i];
}

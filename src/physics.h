/* Mass properties of a rigid body made of point masses: total mass, centre
 * of gravity, positions relative to it, and the inertia tensor about it.
 * All arithmetic is single precision; the host owns the point array. */
#ifndef GLINT_PHYSICS_H
#define GLINT_PHYSICS_H

#include "glint_api.h"
#include "mathext.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

typedef struct point_mass {
    float mass;
    vector3 design_position;    /* in the body's design coordinates, set by the host */
    vector3 corrected_position; /* relative to the centre of gravity, computed */
    vector3 local_inertia;      /* the point's own moments about x, y, z, set by the host */
} point_mass;

/* Sets every field of *pm to 0. */
GLINT_API void init_point_mass(point_mass *pm);

/* Sums the masses of the pm_count points into *total_mass, stores their
 * mass-weighted mean position in *cg and each point's position relative to it
 * in its corrected_position. With no points or a total mass of 0 the centre
 * and the corrected positions are NaN (0 / 0). */
GLINT_API void calculate_point_mass_params(point_mass *pm, int32_t pm_count, float *total_mass, vector3 *cg);

/* The symmetric 3x3 inertia tensor about the centre of gravity, row-major
 * into inertia_tensor[9]:
 *   Ixx -Ixy -Ixz / -Ixy Iyy -Iyz / -Ixz -Iyz Izz
 * with Ixx = sum((y*y + z*z)*m + lx), Ixy = sum(x*y*m) and so on over the
 * corrected positions; local_inertia adds to the diagonal only. Call it
 * after calculate_point_mass_params on the same points. No points give all
 * zeros. */
GLINT_API void calculate_inertia_tensor(float *inertia_tensor, const point_mass *pm, int32_t pm_count);

GLINT_END_DECLS

#endif

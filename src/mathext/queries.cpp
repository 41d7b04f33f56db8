// Small geometric queries: point in convex polygon, linear interpolation, face
// normals and the ray-triangle pick test.
#include "mathext.h"
#include "mathext/unit_length.hpp"

#include <cmath>

namespace {

float cross_z(float ex, float ey, float wx, float wy) { return ex * wy - ey * wx; }

// Coefficients (u0, u1, u2) of the corners for a point of the triangle's plane:
// the point is inside or on the boundary when u0 is in [0, 1], u1 >= 0 and
// u0 + u1 <= 1 (for coefficients that sum to 1, that is all three >= 0).
template <typename Real> bool coefficients_inside(Real u0, Real u1)
{
    return !(u0 < 0 || u0 > 1 || u1 < 0 || u0 + u1 > 1);
}

struct Vec3d {
    double x, y, z;
};

Vec3d to_double(const vector3 &v) { return {v.x, v.y, v.z}; }
Vec3d operator-(const Vec3d &a, const Vec3d &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3d operator+(const Vec3d &a, const Vec3d &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3d operator*(const Vec3d &a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const Vec3d &a, const Vec3d &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3d cross(const Vec3d &a, const Vec3d &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The pick test for a triangle whose corner matrix cannot be inverted (its
// plane passes through or near the origin, or it is tiny): the hit point is
// written relative to v0 as v0 + u1 (v1 - v0) + u2 (v2 - v0), which needs no
// inverse. In double precision, so that tiny triangles keep their accuracy.
bool ray_hits_triangle_relative_to_v0(const vector3 &v0, const vector3 &v1, const vector3 &v2, const vector3 &o,
                                      const vector3 &d)
{
    const Vec3d corner = to_double(v0);
    const Vec3d e1 = to_double(v1) - corner, e2 = to_double(v2) - corner, dir = to_double(d);
    const Vec3d n = cross(e1, e2);
    const double facing = dot(n, dir), area_squared = dot(n, n);
    if (facing == 0.0 || area_squared == 0.0)
        return false;
    const Vec3d from_corner = to_double(o) - corner;
    const Vec3d hit = from_corner + dir * (-dot(n, from_corner) / facing);
    const double u1 = dot(cross(hit, e2), n) / area_squared;
    const double u2 = dot(cross(e1, hit), n) / area_squared;
    return coefficients_inside(1.0 - u1 - u2, u1);
}

} // namespace

int8_t is_point_inside_polygon2(const point2 *polygon_vertices, int32_t polygon_vertices_count, const point2 *point)
{
    for (int32_t i = 0; i < polygon_vertices_count; ++i) {
        const point2 &from = polygon_vertices[i];
        const point2 &to = polygon_vertices[(i + 1) % polygon_vertices_count];
        if (cross_z(to.x - from.x, to.y - from.y, point->x - from.x, point->y - from.y) < 0.0f)
            return 0; // strictly right of the edge
    }
    return 1;
}

float get_interpolated_value(float Ax, float Ay, float Bx, float By, float Cx)
{
    const float t = (Cx - Ax) / (Bx - Ax);
    return (By - Ay) * t + Ay;
}

// In double precision, where the products of float differences are exact, so
// that only corners in one line give a zero cross product, and normalised
// without the vector tolerance, so that a triangle of millimetres gets a unit
// normal as one of metres does.
void get_normal_fv(const float *p1, const float *p2, const float *p3, float *result)
{
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = double(p1[i]) - double(p2[i]);
        b[i] = double(p1[i]) - double(p3[i]);
    }
    const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    glint::scale_to_unit_length(cross, result);
}

void get_normal(const point3 *p1, const point3 *p2, const point3 *p3, vector3 *result)
{
    get_normal_fv(&p1->x, &p2->x, &p3->x, &result->x);
}

uint8_t check_if_picked_triangle(const vector3 *v0, const vector3 *v1, const vector3 *v2, const vector3 *o,
                                 const vector3 *d)
{
    vector3 edge1, edge2, n;
    vector3_sub(v1, v0, &edge1);
    vector3_sub(v2, v0, &edge2);
    vector3_vector_product(&edge1, &edge2, &n);

    const float front_facing = -vector3_scalar_product(&n, d);
    const float dist = (vector3_scalar_product(&n, o) - vector3_scalar_product(v0, &n)) / front_facing;
    // A ray parallel to the plane (front_facing 0) gives an infinite or NaN
    // distance, as does one too close to parallel to meet it in float: a miss.
    if (!std::isfinite(dist) || dist < 0.0f)
        return 0;

    vector3 along = *d, p;
    vector3_mul(&along, dist);
    vector3_add(o, &along, &p);

    // Columns v0, v1, v2: inverse * p gives the coefficients of the corners.
    const float corners[9] = {v0->x, v1->x, v2->x, v0->y, v1->y, v2->y, v0->z, v1->z, v2->z};
    float inverse[9];
    if (!inverse_matrix_3x3(inverse, corners))
        return ray_hits_triangle_relative_to_v0(*v0, *v1, *v2, *o, *d) ? 1 : 0;
    float uvw[3];
    transform_vector(uvw, inverse, &p.x, 3);
    return coefficients_inside(uvw[0], uvw[1]) ? 1 : 0;
}

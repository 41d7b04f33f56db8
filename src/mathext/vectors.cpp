// Three-component vector arithmetic, on vector3 records and on float[3].
//
// The record functions hand their vectors to the float-array ones: a vector3
// is laid out exactly like float[3], so both families share one set of
// formulas.
#include "mathext.h"
#include "mathext/unit_length.hpp"

#include <cstdio>

// Computes component by component into storage the caller supplies. The sums, products and
// quotients are written out here, while length, tolerant normalisation and cross product come from
// the templates in unit_length.hpp. The two scale_to_unit_length functions which that header
// declares are defined here as well. They differ from the vector3 normalisation in that they apply
// no tolerance.
static_assert(sizeof(vector3) == 3 * sizeof(float), "vector3 must be laid out like float[3]");
static_assert(sizeof(vector2) == 2 * sizeof(float), "vector2 must be laid out like float[2]");

namespace {

// The array functions index this pointer from 0 to 2, which relies on the record having no
// padding, as asserted above.
float *as_floats(vector3 *v) { return &v->x; }
const float *as_floats(const vector3 *v) { return &v->x; }

} // namespace

// ---- float arrays -------------------------------------------------------------

void vector3_set_f(float *v, float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void vector3_set_fv(float *v, const float *v_source) { vector3_set_f(v, v_source[0], v_source[1], v_source[2]); }

// The squares are formed in float, so a component of 1e20 already overflows and gives an infinite
// length.
float vector3_magnitude_fv(const float *v) { return glint::vector_length(v[0], v[1], v[2]); }

// (3, 0, 4) becomes (0.6, 0, 0.8). A vector shorter than the tolerance is not scaled, but its
// components are then all below the tolerance too, so it ends as zero.
void vector3_normalize_fv(float *v) { glint::normalize_with_tolerance(v); }

void glint::scale_to_unit_length(const double v[3], float out[3])
{
    // Squares of float-sized values neither overflow nor vanish in double, so even very long or
    // very short vectors get a usable length.
    const double length = vector_length(v[0], v[1], v[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(unit_component(v[i], length));
}

void glint::scale_to_unit_length(float v[3])
{
    // The two-argument form must not overlap its input; this copy lets v serve as both source and
    // result.
    const double wide[3] = {v[0], v[1], v[2]};
    scale_to_unit_length(wide, v);
}

// Each element is read before it is written, so v_in and v_out may be the same, as vector3_neg_fv
// needs.
void vector3_reverse_fv(const float *v_in, float *v_out)
{
    for (int i = 0; i < 3; ++i)
        v_out[i] = -v_in[i];
}

void vector3_add_fv(const float *v1_in, const float *v2_in, float *v_out)
{
    for (int i = 0; i < 3; ++i)
        v_out[i] = v1_in[i] + v2_in[i];
}

void vector3_sub_fv(const float *v1_in, const float *v2_in, float *v_out)
{
    for (int i = 0; i < 3; ++i)
        v_out[i] = v1_in[i] - v2_in[i];
}

void vector3_mul_fv(float *v, float s)
{
    for (int i = 0; i < 3; ++i)
        v[i] *= s;
}

// The divisor is not checked: s = 0 gives infinite or NaN components.
void vector3_div_fv(float *v, float s)
{
    for (int i = 0; i < 3; ++i)
        v[i] /= s;
}

void vector3_neg_fv(float *v) { vector3_reverse_fv(v, v); }

void vector3_mul_vector3_fv(float *output, const float *v1, const float *v2)
{
    for (int i = 0; i < 3; ++i)
        output[i] = v1[i] * v2[i];
}

void vector3_vector_product_fv(const float *v1_in, const float *v2_in, float *v_out)
{
    // The order of the operands sets the sign: x cross y gives +z, y cross x gives -z.
    glint::cross_product(v1_in, v2_in, v_out);
}

float vector3_scalar_product_fv(const float *v1, const float *v2)
{
    return v1[0] * v2[0] + v1[1] * v2[1] + v1[2] * v2[2];
}

float vector3_triple_scalar_product_fv(const float *u, const float *v, const float *w)
{
    // This is u dotted with v cross w, the signed volume of the box they span. It is 0 for vectors
    // in one plane, and swapping two of them flips the sign.
    return u[0] * (v[1] * w[2] - v[2] * w[1]) + u[1] * (v[2] * w[0] - v[0] * w[2]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

// ---- records --------------------------------------------------------------------

vector3 vector3_new(float x, float y, float z) { return vector3{x, y, z}; }

void vector3_set(vector3 *v, float x, float y, float z) { vector3_set_f(as_floats(v), x, y, z); }

float vector3_magnitude(const vector3 *v) { return vector3_magnitude_fv(as_floats(v)); }

void vector3_normalize(vector3 *v) { vector3_normalize_fv(as_floats(v)); }

void vector3_reverse(const vector3 *v_in, vector3 *v_out) { vector3_reverse_fv(as_floats(v_in), as_floats(v_out)); }

void vector3_add(const vector3 *v1_in, const vector3 *v2_in, vector3 *v_out)
{
    vector3_add_fv(as_floats(v1_in), as_floats(v2_in), as_floats(v_out));
}

void vector3_sub(const vector3 *v1_in, const vector3 *v2_in, vector3 *v_out)
{
    vector3_sub_fv(as_floats(v1_in), as_floats(v2_in), as_floats(v_out));
}

void vector3_mul(vector3 *v, float s) { vector3_mul_fv(as_floats(v), s); }

void vector3_div(vector3 *v, float s) { vector3_div_fv(as_floats(v), s); }

void vector3_neg(vector3 *v) { vector3_neg_fv(as_floats(v)); }

void vector3_vector_product(const vector3 *v1_in, const vector3 *v2_in, vector3 *v_out)
{
    vector3_vector_product_fv(as_floats(v1_in), as_floats(v2_in), as_floats(v_out));
}

float vector3_scalar_product(const vector3 *v1, const vector3 *v2)
{
    return vector3_scalar_product_fv(as_floats(v1), as_floats(v2));
}

float vector3_triple_scalar_product(const vector3 *u, const vector3 *v, const vector3 *w)
{
    return vector3_triple_scalar_product_fv(as_floats(u), as_floats(v), as_floats(w));
}

// ---- printers -------------------------------------------------------------------

void dump_vector3(const float *vector) { printf("%.2f\n%.2f\n%.2f\n", vector[0], vector[1], vector[2]); }

void dump_vector4(const float *vector)
{
    printf("%.2f\n%.2f\n%.2f\n%.2f\n", vector[0], vector[1], vector[2], vector[3]);
}

void dump_coords_3d(const float *coords, uint64_t coords_size)
{
    // coords_size counts bytes, not floats, and an incomplete triple is dropped: 40 bytes hold 10
    // floats, so 3 triples are printed and the last float is left out.
    const uint64_t triples = coords_size / sizeof(float) / 3;
    printf("[\n");
    for (uint64_t t = 0; t < triples; ++t) {
        const float *c = coords + 3 * t;
        printf("x: %.2f,  y: %.2f,  z: %.2f\n", c[0], c[1], c[2]);
    }
    printf("]\n");
}

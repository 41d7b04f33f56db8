/* mathext: vectors, row-major matrices, projections, inverses and small
 * geometric queries.
 *
 * Everything works in single-precision floats on memory that the caller owns;
 * nothing allocates, keeps state or reports errors, and apart from the dump_*
 * printers nothing prints. Results are reproducible bit for bit: where a step
 * is done in double precision (square roots, sines and cosines, the 4x4
 * inverse) the comment says so.
 *
 * Vectors come in two families with the same formulas: the record family takes
 * `vector3` records by address, the `_fv` family (and vector3_set_f) takes the
 * address of any three consecutive floats, read as x, y, z, so it works on a
 * float[3] field of a record or on a slice of a vertex array. A `vector3` has
 * exactly the layout of float[3].
 *
 * Matrices are bare float arrays: 16 floats for 4x4, 9 for 3x3, 4 for 2x2,
 * n*n for the functions that take an order n. They are ROW-MAJOR: element
 * (row r, column c) of an n x n matrix is at index n*r + c, so a 4x4 transform
 * keeps its translation at indices 3, 7 and 11. Vectors are columns, M
 * transforms p into M*p, and mult_matrices(out, A, B) is A*B (B applies
 * first). OpenGL expects the transpose of this layout: transpose_matrix into a
 * separate array and upload that with the transpose flag GL_FALSE.
 *
 * Rotation angles are radians; the field of view of get_perspective_matrix is
 * degrees.
 *
 * Overlap: unless a comment says that an output may be one of the inputs, the
 * output must be an array of its own. Those functions write their output
 * element by element while still reading the inputs, so an overlapping output
 * silently gives wrong values. */
#ifndef GLINT_MATHEXT_H
#define GLINT_MATHEXT_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* ---- vectors -------------------------------------------------------------- */

typedef struct vector2 {
    float x;
    float y;
} vector2;
typedef vector2 point2; /* the same record, used for positions */

typedef struct vector3 {
    float x;
    float y;
    float z;
} vector3;
typedef vector3 point3; /* the same record, used for positions */

/* Record family. For every function below except vector3_vector_product the
 * output may be the same vector as an input: each output component depends only
 * on the same component of the inputs. */

/* (x, y, z) by value. */
GLINT_API vector3 vector3_new(float x, float y, float z);
/* v = (x, y, z). */
GLINT_API void vector3_set(vector3 *v, float x, float y, float z);
/* The length of v: the sum of squares (x*x + y*y) + z*z in float, its square
 * root taken in double precision and rounded to float. */
GLINT_API float vector3_magnitude(const vector3 *v);
/* Scales v to unit length in place. A vector shorter than 1e-4 (the zero
 * vector included) becomes (0, 0, 0), never an infinity or a NaN; afterwards
 * every component of magnitude strictly below 1e-4 is set to exactly 0, so the
 * length of the result may differ from 1 by that much. */
GLINT_API void vector3_normalize(vector3 *v);
/* v_out = -v_in. */
GLINT_API void vector3_reverse(const vector3 *v_in, vector3 *v_out);
/* v_out = v1_in + v2_in. */
GLINT_API void vector3_add(const vector3 *v1_in, const vector3 *v2_in, vector3 *v_out);
/* v_out = v1_in - v2_in. */
GLINT_API void vector3_sub(const vector3 *v1_in, const vector3 *v2_in, vector3 *v_out);
/* v = v * s, in place. */
GLINT_API void vector3_mul(vector3 *v, float s);
/* v = v / s, in place. s = 0 gives the infinities or NaNs of the division. */
GLINT_API void vector3_div(vector3 *v, float s);
/* v = -v, in place. */
GLINT_API void vector3_neg(vector3 *v);
/* v_out = v1_in x v2_in, the right-handed cross product:
 * (y1*z2 - z1*y2, z1*x2 - x1*z2, x1*y2 - y1*x2), so x cross y = z.
 * v_out must be distinct from both inputs. */
GLINT_API void vector3_vector_product(const vector3 *v1_in, const vector3 *v2_in, vector3 *v_out);
/* The dot product x1*x2 + y1*y2 + z1*z2. */
GLINT_API float vector3_scalar_product(const vector3 *v1, const vector3 *v2);
/* u . (v x w) = u.x*(v.y*w.z - v.z*w.y) + u.y*(v.z*w.x - v.x*w.z)
 *             + u.z*(v.x*w.y - v.y*w.x). */
GLINT_API float vector3_triple_scalar_product(const vector3 *u, const vector3 *v, const vector3 *w);

/* Float-array family: every argument is the address of three floats and the
 * formula is that of the record function of the same name; the same overlap
 * rules hold. */

/* v = (x, y, z). */
GLINT_API void vector3_set_f(float *v, float x, float y, float z);
/* v = v_source. */
GLINT_API void vector3_set_fv(float *v, const float *v_source);
/* vector3_magnitude on three floats. */
GLINT_API float vector3_magnitude_fv(const float *v);
/* vector3_normalize on three floats. */
GLINT_API void vector3_normalize_fv(float *v);
/* vector3_reverse on three floats. */
GLINT_API void vector3_reverse_fv(const float *v_in, float *v_out);
/* vector3_add on three floats. */
GLINT_API void vector3_add_fv(const float *v1_in, const float *v2_in, float *v_out);
/* vector3_sub on three floats. */
GLINT_API void vector3_sub_fv(const float *v1_in, const float *v2_in, float *v_out);
/* vector3_mul on three floats. */
GLINT_API void vector3_mul_fv(float *v, float s);
/* vector3_div on three floats. */
GLINT_API void vector3_div_fv(float *v, float s);
/* vector3_neg on three floats. */
GLINT_API void vector3_neg_fv(float *v);
/* The component-wise product output = (v1[0]*v2[0], v1[1]*v2[1], v1[2]*v2[2]).
 * Note that the output comes first here. It may be one of the inputs. */
GLINT_API void vector3_mul_vector3_fv(float *output, const float *v1, const float *v2);
/* vector3_vector_product on three floats; v_out must be distinct from both
 * inputs. */
GLINT_API void vector3_vector_product_fv(const float *v1_in, const float *v2_in, float *v_out);
/* vector3_scalar_product on three floats. */
GLINT_API float vector3_scalar_product_fv(const float *v1, const float *v2);
/* vector3_triple_scalar_product on three floats. */
GLINT_API float vector3_triple_scalar_product_fv(const float *u, const float *v, const float *w);

/* Printers, to standard output. */

/* The three floats one per line, "%.2f\n" each. */
GLINT_API void dump_vector3(const float *vector);
/* The four floats one per line, "%.2f\n" each. */
GLINT_API void dump_vector4(const float *vector);
/* A line "[", then "x: %.2f,  y: %.2f,  z: %.2f\n" (two blanks after each
 * comma) for each whole triple of floats in the coords_size bytes at coords,
 * then a line "]". Bytes past the last whole triple are not read. */
GLINT_API void dump_coords_3d(const float *coords, uint64_t coords_size);

/* ---- matrices ------------------------------------------------------------- */

/* output = matrix1 * matrix2 for n x n matrices (n = matrix_size). Each element
 * is accumulated in float from 0 in increasing k; n <= 0 writes nothing.
 * output_matrix must not overlap either input. */
GLINT_API void mult_matrices(float *output_matrix, const float *matrix1, const float *matrix2, int32_t matrix_size);
/* output = m1 * m2 for 4x4 matrices, unrolled; bit for bit the result of
 * mult_matrices with n = 4. output_matrix must not overlap either input. */
GLINT_API void mult_matrices4x4(float *output_matrix, const float *m1, const float *m2);
/* Multiplies the matrix_rows x matrix_cols elements of input_matrix (stored row
 * after row) by scalar into the same indices of output_matrix and touches
 * nothing else. The output may be the input (in-place scaling). */
GLINT_API void mult_matrix_and_scalar(float *output_matrix, const float *input_matrix, float scalar,
                                      int32_t matrix_cols, int32_t matrix_rows);
/* mat[0]*mat[3] - mat[1]*mat[2]. */
GLINT_API float mat2x2_det(const float *mat);
/* With the elements a b c / d e f / g h i in storage order:
 * a*e*i + b*f*g + c*d*h - c*e*g - b*d*i - a*f*h, summed left to right. */
GLINT_API float mat3x3_det(const float *mat);
/* The upper-left 3x3 block of a 4x4 matrix. The output must not overlap the
 * input. */
GLINT_API void mat3x3_from_mat4x4(float *out_mat3x3, const float *in_mat4x4);
/* The same as mat3x3_from_mat4x4 (output first as well). */
GLINT_API void mat4x4_to_mat3x3(float *output_mat3x3, const float *input_mat4x4);
/* output_vector = input_matrix * input_vector for order n = vec_matrix_size
 * (n floats out, n*n matrix, n floats in), accumulated like mult_matrices;
 * n <= 0 writes nothing. output_vector must not overlap either input. */
GLINT_API void transform_vector(float *output_vector, const float *input_matrix, const float *input_vector,
                                int32_t vec_matrix_size);
/* output[n*i + j] = input[n*j + i] for n = matrix_size. output_matrix must not
 * overlap input_matrix (transpose into a separate array). */
GLINT_API void transpose_matrix(float *output_matrix, const float *input_matrix, int32_t matrix_size);

/* Builders: each writes all 16 elements (9 for the 3x3 identity). */

/* The 4x4 identity. */
GLINT_API void get_identity_matrix(float *output_matrix);
/* The 3x3 identity. */
GLINT_API void get_identity_matrix3x3(float *output_matrix);
/* Rotations by angle radians, counter-clockwise when looking from the positive
 * axis towards the origin; cos and sin are taken in double precision from the
 * float angle and rounded to float. */
GLINT_API void get_rotation_x_matrix4x4(float *output_matrix, float angle);
GLINT_API void get_rotation_y_matrix4x4(float *output_matrix, float angle);
GLINT_API void get_rotation_z_matrix4x4(float *output_matrix, float angle);
/* Translation by (x, y, z): x, y, z at indices 3, 7, 11. */
GLINT_API void get_translation_matrix4x4(float *output_matrix, float x, float y, float z);
/* Translation by (v[0], v[1], v[2]). */
GLINT_API void get_translation_matrix4x4v(float *output_matrix, const float *v);
/* The inverse translation, by (-x, -y, -z). */
GLINT_API void get_translation_matrix4x4_rev(float *output_matrix, float x, float y, float z);
/* The inverse translation, by (-v[0], -v[1], -v[2]). */
GLINT_API void get_translation_matrix4x4v_rev(float *output_matrix, const float *v);
/* Scaling by the three factors. */
GLINT_API void get_scale_matrix4x4(float *output_matrix, float scale_x, float scale_y, float scale_z);
/* The inverse scaling, by 1/scale_x, 1/scale_y, 1/scale_z (a zero factor gives
 * an infinity). */
GLINT_API void get_scale_matrix4x4_rev(float *output_matrix, float scale_x, float scale_y, float scale_z);

/* Projections, the usual OpenGL ones in this row-major layout (transposed they
 * equal glOrtho, glFrustum and gluPerspective): right-handed eye space looking
 * down -z, the visible volume mapped to clip x, y, z in [-w, w]. Arguments are
 * not checked: equal bounds, a zero aspect or a field of view of 0 or 180
 * degrees give infinities and NaNs. */
GLINT_API void get_ortho_matrix(float *output_matrix, float left, float right, float bottom, float top, float near,
                                float far);
GLINT_API void get_frustum_matrix(float *output_matrix, float left, float right, float bottom, float top, float near,
                                  float far);
/* fovy in degrees, converted to radians in double precision and rounded to
 * float; tan(radians / 2) in double precision, rounded to float. */
GLINT_API void get_perspective_matrix(float *output_matrix, float fovy, float aspect, float near, float far);

/* Printers, to standard output, the floats in storage order (one row a line,
 * tab-separated): four decimals for 4x4, two for 3x3. */
GLINT_API void dump_matrix4x4(const float *matrix);
GLINT_API void dump_matrix3x3(const float *matrix);

/* ---- inverses and the normal matrix ----------------------------------------
 * Each returns 1 when the result was computed and 0 when the matrix counts as
 * singular; what a singular matrix leaves in the output differs and is stated
 * per function. The output must not overlap the input. Infinite or NaN
 * elements propagate through the arithmetic. */

/* The inverse of a 2x2 matrix. Singular when |det| (in double) is below 0.001:
 * the output is then four zeros. */
GLINT_API uint8_t inverse_matrix_2x2(float *output_matrix, const float *input_matrix);
/* The inverse of a 3x3 matrix by cofactors, each numerator in float divided by
 * mat3x3_det. Singular when |det| (in double) is below 0.001, which includes
 * small but regular matrices such as a uniform scaling by 0.05: the output is
 * then nine zeros. */
GLINT_API uint8_t inverse_matrix_3x3(float *output_matrix, const float *input_matrix);
/* The inverse of a 4x4 matrix by the adjugate: each cofactor in float, widened
 * to double; the determinant and the final scaling in double, each element
 * then rounded to float. Singular only when the determinant is exactly zero:
 * the output is then left untouched. */
GLINT_API uint8_t inverse_matrix_4x4(float *output_matrix, const float *input_matrix);
/* The normal matrix of the 4x4 transform m: the cofactor matrix of its
 * upper-left 3x3 block A (9 floats, row-major), which is det(A) times the
 * transposed inverse of A. It is NOT divided by det(A): transformed normals
 * keep their directions (reversed when det(A) < 0) but not their lengths, so
 * renormalise them. The translation of m is ignored. When det(A) is zero (or
 * NaN) the output is the 3x3 identity and the result 0, so a caller that
 * ignores the flag still has a usable matrix. Transpose before an upload with
 * the transpose flag GL_FALSE. */
GLINT_API uint8_t calc_normal_matrix(float *output, const float *m);

/* ---- geometric queries ------------------------------------------------------ */

/* 1 when point lies inside or on the boundary of the convex polygon whose
 * polygon_vertices_count vertices are listed counter-clockwise (y up), else 0.
 * Exact comparisons: points on an edge or a vertex are inside. A clockwise list
 * of three or more vertices rejects every point; a count of 0 or less accepts
 * every point. */
GLINT_API int8_t is_point_inside_polygon2(const point2 *polygon_vertices, int32_t polygon_vertices_count,
                                          const point2 *point);
/* The value at Cx of the straight line through (Ax, Ay) and (Bx, By):
 * (By - Ay) * ((Cx - Ax) / (Bx - Ax)) + Ay. Extrapolates outside [Ax, Bx];
 * Bx = Ax gives an infinity or a NaN. */
GLINT_API float get_interpolated_value(float Ax, float Ay, float Bx, float By, float Cx);
/* The unit normal (p1 - p2) x (p1 - p3): it points towards a viewer who sees
 * p1, p2, p3 counter-clockwise. Formed in double precision and scaled to
 * length 1 whatever the triangle's size (vector3_normalize's tolerance would
 * give a triangle with 5 mm legs no normal), so only a degenerate triangle
 * (collinear or coincident corners) gives (0, 0, 0). The result may be one
 * of the corners. */
GLINT_API void get_normal(const point3 *p1, const point3 *p2, const point3 *p3, vector3 *result);
/* get_normal on float arrays. */
GLINT_API void get_normal_fv(const float *p1, const float *p2, const float *p3, float *result);
/* 1 when the ray from o along d (any non-zero length) meets the triangle v0,
 * v1, v2 at or beyond o, from either side; hits on edges and corners count.
 *
 * The hit point p = o + dist*d on the triangle's plane is written as
 * u*v0 + v*v1 + w*v2 through the inverse of the matrix whose columns are the
 * corners (inverse_matrix_3x3), all in float, and the ray hits when u is in
 * [0, 1], v >= 0 and u + v <= 1 (w is not examined: for a plane away from the
 * origin the three sum to 1).
 *
 * That inverse counts as singular (|det| = |n . v0| below 0.001, n the
 * unnormalised normal) when the plane passes through or near the coordinate
 * origin or the triangle is tiny. For those triangles the coefficients are
 * computed relative to v0 instead, p = v0 + v*(v1 - v0) + w*(v2 - v0) with
 * u = 1 - v - w, in double precision, with the same range test. A ray parallel
 * to the plane (including one lying in it) misses, and so do a degenerate
 * triangle and a hit distance that overflows. */
GLINT_API uint8_t check_if_picked_triangle(const vector3 *v0, const vector3 *v1, const vector3 *v2, const vector3 *o,
                                           const vector3 *d);

GLINT_END_DECLS

#endif

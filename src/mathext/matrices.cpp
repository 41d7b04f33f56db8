// Row-major square matrices: products, transforms, transposition, determinants,
// the transform and projection builders and the printers.
#include "mathext.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Works on matrices held row after row in plain float arrays that the caller owns and sizes.
// Vectors are columns, so a translation sits in the last column and a product applies its
// right-hand matrix first. The rotation, translation and scale builders write all 16 elements
// through one helper, and the reversed builders just change their arguments and call the plain
// ones. The two perspective builders fill the upper two rows themselves and share the code for the
// lower two. Nothing is remembered between calls.
constexpr double kPi = 3.14159265358979323846;

// Element (row, column) of an n x n row-major matrix; the index is formed in
// ptrdiff_t so that no order overflows int arithmetic.
std::ptrdiff_t at(std::ptrdiff_t n, std::ptrdiff_t row, std::ptrdiff_t column) { return n * row + column; }

// Row `row` of m1 times column `column` of m2, 4x4. The sum starts from 0 like
// the general loop of mult_matrices, so even the sign of a zero result agrees.
float row_times_column4(const float *m1, const float *m2, int row, int column)
{
    // Adding -0 to the leading +0 gives +0, so four products of -0 yield +0 here; without that
    // term the sum would be -0.
    return 0.0f + m1[4 * row] * m2[column] + m1[4 * row + 1] * m2[4 + column] + m1[4 * row + 2] * m2[8 + column] +
           m1[4 * row + 3] * m2[12 + column];
}

// Writes the 4x4 matrix given row by row.
void set_matrix4x4(float *m, float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                   float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
{
    const float rows[16] = {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33};
    for (int i = 0; i < 16; ++i)
        m[i] = rows[i];
}

// The angle is in radians. Only the finished cosine is rounded to float, so the float nearest to
// pi/2 gives about -4.4e-8, not exactly 0.
float cos_in_double(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); }
float sin_in_double(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); }

// The depth row shared by the two perspective projections: z maps to
// -(f+n)/(f-n) z - 2fn/(f-n), w to -z.
void set_perspective_depth_rows(float *m, float near, float far)
{
    m[8] = 0.0f;
    m[9] = 0.0f;
    // With near 1 and far 3 these two elements are -2 and -3. A point at z = -1 gets depth 2 - 3 =
    // -1 and w = 1, one at z = -3 gets 6 - 3 = 3 and w = 3, so after the division by w the range
    // runs from -1 to 1. Equal near and far would divide by zero.
    m[10] = -(far + near) / (far - near);
    m[11] = ((-2.0f * far) * near) / (far - near);
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = -1.0f;
    m[15] = 0.0f;
}

} // namespace

// ---- arithmetic -----------------------------------------------------------------

void mult_matrices(float *output_matrix, const float *matrix1, const float *matrix2, int32_t matrix_size)
{
    if (matrix_size == 4) { // the common case, unrolled with the same sums
        mult_matrices4x4(output_matrix, matrix1, matrix2);
        return;
    }
    // A size of zero or less runs no loop and leaves the output as it was.
    const std::ptrdiff_t n = matrix_size;
    for (std::ptrdiff_t j = 0; j < n; ++j)
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (std::ptrdiff_t k = 0; k < n; ++k)
                sum += matrix1[at(n, j, k)] * matrix2[at(n, k, i)];
            // Stored at once, so for sizes other than 4 the output must not overlap an input:
            // element (0, 0) is written before the sum for (0, 1) reads matrix1's element (0, 0).
            output_matrix[at(n, j, i)] = sum;
        }
}

void mult_matrices4x4(float *output_matrix, const float *m1, const float *m2)
{
    // All 16 sums are formed before the first store, so the compiler need not
    // reload the inputs after every store to a possibly aliasing output.
    const float product[16] = {
        row_times_column4(m1, m2, 0, 0), row_times_column4(m1, m2, 0, 1), row_times_column4(m1, m2, 0, 2),
        row_times_column4(m1, m2, 0, 3), row_times_column4(m1, m2, 1, 0), row_times_column4(m1, m2, 1, 1),
        row_times_column4(m1, m2, 1, 2), row_times_column4(m1, m2, 1, 3), row_times_column4(m1, m2, 2, 0),
        row_times_column4(m1, m2, 2, 1), row_times_column4(m1, m2, 2, 2), row_times_column4(m1, m2, 2, 3),
        row_times_column4(m1, m2, 3, 0), row_times_column4(m1, m2, 3, 1), row_times_column4(m1, m2, 3, 2),
        row_times_column4(m1, m2, 3, 3),
    };
    // The output is first touched here, so it may be the same array as m1 or m2.
    std::memcpy(output_matrix, product, sizeof product);
}

// The column count comes before the row count and is also the stride between rows. Each element
// depends only on its own input element, so scaling in place works.
void mult_matrix_and_scalar(float *output_matrix, const float *input_matrix, float scalar, int32_t matrix_cols,
                            int32_t matrix_rows)
{
    for (std::ptrdiff_t r = 0; r < matrix_rows; ++r)
        for (std::ptrdiff_t c = 0; c < matrix_cols; ++c)
            output_matrix[at(matrix_cols, r, c)] = input_matrix[at(matrix_cols, r, c)] * scalar;
}

float mat2x2_det(const float *mat) { return mat[0] * mat[3] - mat[1] * mat[2]; }

float mat3x3_det(const float *mat)
{
    const float a = mat[0], b = mat[1], c = mat[2];
    const float d = mat[3], e = mat[4], f = mat[5];
    const float g = mat[6], h = mat[7], i = mat[8];
    // Float sums depend on their order, so regrouping these terms can change the last bits.
    // inverse_matrix_3x3 divides by this value and also compares it with its singularity limit.
    return a * e * i + b * f * g + c * d * h - c * e * g - b * d * i - a * f * h;
}

// Keeps the upper left 3x3 block. The strides differ: element (1, 0) is read at index 4 and
// written at index 3. Reads never fall behind writes, so the block can be packed within the same
// array.
void mat3x3_from_mat4x4(float *out_mat3x3, const float *in_mat4x4)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out_mat3x3[3 * row + column] = in_mat4x4[4 * row + column];
}

void mat4x4_to_mat3x3(float *output_mat3x3, const float *input_mat4x4)
{
    mat3x3_from_mat4x4(output_mat3x3, input_mat4x4);
}

void transform_vector(float *output_vector, const float *input_matrix, const float *input_vector,
                      int32_t vec_matrix_size)
{
    const std::ptrdiff_t n = vec_matrix_size;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (std::ptrdiff_t j = 0; j < n; ++j)
            sum += input_matrix[at(n, i, j)] * input_vector[j];
        // Every later row still reads the whole input vector, so the output must be a separate
        // array.
        output_vector[i] = sum;
    }
}

// Input and output must be different arrays: in place, element (0, 1) would be overwritten before
// it could be copied to (1, 0), and both would end up equal.
void transpose_matrix(float *output_matrix, const float *input_matrix, int32_t matrix_size)
{
    const std::ptrdiff_t n = matrix_size;
    for (std::ptrdiff_t i = 0; i < n; ++i)
        for (std::ptrdiff_t j = 0; j < n; ++j)
            output_matrix[at(n, i, j)] = input_matrix[at(n, j, i)];
}

// ---- builders -------------------------------------------------------------------

void get_identity_matrix(float *output_matrix) { get_scale_matrix4x4(output_matrix, 1.0f, 1.0f, 1.0f); }

void get_identity_matrix3x3(float *output_matrix)
{
    // The diagonal of a 3x3 matrix lies at indices 0, 4 and 8, the multiples of 4.
    for (int i = 0; i < 9; ++i)
        output_matrix[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

void get_rotation_x_matrix4x4(float *output_matrix, float angle)
{
    const float c = cos_in_double(angle), s = sin_in_double(angle);
    // A positive quarter turn takes the y axis to the z axis: column 1 is (0, c, s).
    set_matrix4x4(output_matrix, 1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}

void get_rotation_y_matrix4x4(float *output_matrix, float angle)
{
    const float c = cos_in_double(angle), s = sin_in_double(angle);
    // The signs of s are mirrored compared with the other two axes, because a positive turn about
    // y takes z to x, and x to -z.
    set_matrix4x4(output_matrix, c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
}

void get_rotation_z_matrix4x4(float *output_matrix, float angle)
{
    const float c = cos_in_double(angle), s = sin_in_double(angle);
    set_matrix4x4(output_matrix, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

void get_translation_matrix4x4(float *output_matrix, float x, float y, float z)
{
    set_matrix4x4(output_matrix, 1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
}

void get_translation_matrix4x4v(float *output_matrix, const float *v)
{
    get_translation_matrix4x4(output_matrix, v[0], v[1], v[2]);
}

void get_translation_matrix4x4_rev(float *output_matrix, float x, float y, float z)
{
    get_translation_matrix4x4(output_matrix, -x, -y, -z);
}

void get_translation_matrix4x4v_rev(float *output_matrix, const float *v)
{
    get_translation_matrix4x4_rev(output_matrix, v[0], v[1], v[2]);
}

void get_scale_matrix4x4(float *output_matrix, float scale_x, float scale_y, float scale_z)
{
    set_matrix4x4(output_matrix, scale_x, 0, 0, 0, 0, scale_y, 0, 0, 0, 0, scale_z, 0, 0, 0, 0, 1);
}

// Undoes get_scale_matrix4x4 up to rounding: a factor of 4 becomes 0.25. A factor of 0 has no
// inverse and gives an infinite element.
void get_scale_matrix4x4_rev(float *output_matrix, float scale_x, float scale_y, float scale_z)
{
    get_scale_matrix4x4(output_matrix, 1.0f / scale_x, 1.0f / scale_y, 1.0f / scale_z);
}

void get_ortho_matrix(float *output_matrix, float left, float right, float bottom, float top, float near, float far)
{
    const float width = right - left, height = top - bottom, depth = far - near;
    // Maps each range to -1..1. With left 0 and right 800 the x row is 0.0025 and -1, so x = 0
    // gives -1 and x = 800 gives 1. The z factor is negative because the view looks along -z: z =
    // -near gives -1. Each pair of bounds must differ.
    set_matrix4x4(output_matrix, 2.0f / width, 0, 0, -(right + left) / width, //
                  0, 2.0f / height, 0, -(top + bottom) / height,              //
                  0, 0, -2.0f / depth, -(far + near) / depth,                 //
                  0, 0, 0, 1);
}

void get_frustum_matrix(float *output_matrix, float left, float right, float bottom, float top, float near, float far)
{
    const float width = right - left, height = top - bottom;
    float *m = output_matrix;
    m[0] = (near + near) / width;
    m[1] = 0.0f;
    // This element multiplies z, not 1, so the shift of an off-centre window grows with distance
    // and survives the division by w. It is 0 when left equals -right.
    m[2] = (right + left) / width;
    m[3] = 0.0f;
    m[4] = 0.0f;
    m[5] = (near + near) / height;
    m[6] = (top + bottom) / height;
    m[7] = 0.0f;
    set_perspective_depth_rows(m, near, far);
}

void get_perspective_matrix(float *output_matrix, float fovy, float aspect, float near, float far)
{
    // fovy is the full vertical angle in degrees; the other angles in these builders are radians.
    const float radians = static_cast<float>(static_cast<double>(fovy) * kPi / 180.0);
    const float half_tangent = static_cast<float>(std::tan(static_cast<double>(radians / 2.0f)));
    float *m = output_matrix;
    // For 90 degrees half_tangent is about 1, so an aspect of 2 gives 0.5 here and 1 for y: the
    // view is twice as wide as it is high.
    m[0] = 1.0f / (half_tangent * aspect);
    m[1] = 0.0f;
    m[2] = 0.0f;
    m[3] = 0.0f;
    m[4] = 0.0f;
    m[5] = 1.0f / half_tangent;
    m[6] = 0.0f;
    m[7] = 0.0f;
    set_perspective_depth_rows(m, near, far);
}

// ---- printers -------------------------------------------------------------------

void dump_matrix4x4(const float *matrix)
{
    for (int row = 0; row < 4; ++row) {
        const float *r = matrix + 4 * row;
        printf("%.4f\t%.4f\t%.4f\t%.4f\n", r[0], r[1], r[2], r[3]);
    }
}

void dump_matrix3x3(const float *matrix)
{
    for (int row = 0; row < 3; ++row) {
        const float *r = matrix + 3 * row;
        printf("%.2f\t%.2f\t%.2f\n", r[0], r[1], r[2]);
    }
}

// Inverses of 2x2, 3x3 and 4x4 matrices and the normal matrix, all by
// cofactors (adjugate divided by the determinant).
#include "mathext.h"

#include <cmath>

namespace {

// 2x2 and 3x3 matrices whose determinant is this small count as singular.
constexpr double kSingularDeterminant = 0.001;

bool counts_as_singular(float det) { return std::fabs(static_cast<double>(det)) < kSingularDeterminant; }

void fill_zeros(float *m, int count)
{
    for (int i = 0; i < count; ++i)
        m[i] = 0.0f;
}

// The determinant of the 3x3 minor of the 4x4 matrix m made of rows r0 < r1 <
// r2 and columns c0 < c1 < c2, expanded along its first column, every product
// taken left to right in float:
//   a e i - a f h - d b i + d c h + g b f - g c e
// for the minor a b c / d e f / g h i.
float minor3(const float *m, int r0, int r1, int r2, int c0, int c1, int c2)
{
    const float a = m[4 * r0 + c0], b = m[4 * r0 + c1], c = m[4 * r0 + c2];
    const float d = m[4 * r1 + c0], e = m[4 * r1 + c1], f = m[4 * r1 + c2];
    const float g = m[4 * r2 + c0], h = m[4 * r2 + c1], i = m[4 * r2 + c2];
    return a * e * i - a * f * h - d * b * i + d * c * h + g * b * f - g * c * e;
}

} // namespace

uint8_t inverse_matrix_2x2(float *output_matrix, const float *input_matrix)
{
    const float det = mat2x2_det(input_matrix);
    if (counts_as_singular(det)) {
        fill_zeros(output_matrix, 4);
        return 0;
    }
    const float a = input_matrix[0], b = input_matrix[1], c = input_matrix[2], d = input_matrix[3];
    output_matrix[0] = d / det;
    output_matrix[1] = -b / det;
    output_matrix[2] = -c / det;
    output_matrix[3] = a / det;
    return 1;
}

uint8_t inverse_matrix_3x3(float *output_matrix, const float *input_matrix)
{
    const float det = mat3x3_det(input_matrix);
    if (counts_as_singular(det)) {
        fill_zeros(output_matrix, 9);
        return 0;
    }
    const float a = input_matrix[0], b = input_matrix[1], c = input_matrix[2];
    const float d = input_matrix[3], e = input_matrix[4], f = input_matrix[5];
    const float g = input_matrix[6], h = input_matrix[7], i = input_matrix[8];
    float *out = output_matrix;
    out[0] = (e * i - f * h) / det;
    out[1] = (c * h - b * i) / det;
    out[2] = (b * f - c * e) / det;
    out[3] = (f * g - d * i) / det;
    out[4] = (a * i - c * g) / det;
    out[5] = (c * d - a * f) / det;
    out[6] = (d * h - e * g) / det;
    out[7] = (b * g - a * h) / det;
    out[8] = (a * e - b * d) / det;
    return 1;
}

uint8_t inverse_matrix_4x4(float *output_matrix, const float *input_matrix)
{
    const float *m = input_matrix;
    // adj(r, c) = (-1)^(r + c) times the minor without row c and column r.
    const double adj[16] = {
        minor3(m, 1, 2, 3, 1, 2, 3),  -minor3(m, 0, 2, 3, 1, 2, 3), minor3(m, 0, 1, 3, 1, 2, 3),
        -minor3(m, 0, 1, 2, 1, 2, 3), -minor3(m, 1, 2, 3, 0, 2, 3), minor3(m, 0, 2, 3, 0, 2, 3),
        -minor3(m, 0, 1, 3, 0, 2, 3), minor3(m, 0, 1, 2, 0, 2, 3),  minor3(m, 1, 2, 3, 0, 1, 3),
        -minor3(m, 0, 2, 3, 0, 1, 3), minor3(m, 0, 1, 3, 0, 1, 3),  -minor3(m, 0, 1, 2, 0, 1, 3),
        -minor3(m, 1, 2, 3, 0, 1, 2), minor3(m, 0, 2, 3, 0, 1, 2),  -minor3(m, 0, 1, 3, 0, 1, 2),
        minor3(m, 0, 1, 2, 0, 1, 2),
    };
    const double det = m[0] * adj[0] + m[1] * adj[4] + m[2] * adj[8] + m[3] * adj[12];
    if (det == 0.0)
        return 0;
    const double q = 1.0 / det;
    for (int k = 0; k < 16; ++k)
        output_matrix[k] = static_cast<float>(adj[k] * q);
    return 1;
}

uint8_t calc_normal_matrix(float *output, const float *m)
{
    const float det =
        m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) + m[2] * (m[4] * m[9] - m[5] * m[8]);
    if (!(std::fabs(det) > 0.0f)) { // zero or NaN
        get_identity_matrix3x3(output);
        return 0;
    }
    output[0] = m[5] * m[10] - m[6] * m[9];
    output[1] = m[6] * m[8] - m[4] * m[10];
    output[2] = m[4] * m[9] - m[5] * m[8];
    output[3] = m[2] * m[9] - m[1] * m[10];
    output[4] = m[0] * m[10] - m[2] * m[8];
    output[5] = m[1] * m[8] - m[0] * m[9];
    output[6] = m[1] * m[6] - m[2] * m[5];
    output[7] = m[2] * m[4] - m[0] * m[6];
    output[8] = m[0] * m[5] - m[1] * m[4];
    return 1;
}

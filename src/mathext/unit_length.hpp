// Internal: the vector normalisations and the cross product, written once for
// plain numbers (the exported vector functions) and for lanes of four floats
// or two doubles (the object processing, several vertices or the
// components of a triangle's vector at a time), so that both give the same bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glint {

// Below this, a length counts as zero and a normalised component is flushed.
constexpr float f_tolerance = 1e-4f;

// Four floats side by side (the same field of four vertices, or a vector and
// one more number), two floats and two doubles. The compiler's vector types:
// one instruction for four (or two) lanes where the processor has them.
typedef float float4 __attribute__((vector_size(16)));
typedef float float2 __attribute__((vector_size(8)));
typedef double double2 __attribute__((vector_size(16)));
typedef int32_t int4 __attribute__((vector_size(16)));

// Four floats from or into memory that need not be aligned.
inline float4 load_float4(const float *from)
{
    float4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}
inline void store_float4(float *to, float4 v) { std::memcpy(to, &v, sizeof v); }

// The float square root of a float is its double square root rounded to
// float (the double has more than twice the float's digits, so the second
// rounding never changes the result): GCC emits sqrtss for the plain form too.
inline float square_root(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }
inline double square_root(double x) { return std::sqrt(x); }
inline float4 square_root(float4 x)
{
#if defined(__SSE2__)
    return _mm_sqrt_ps(x);
#else
    return float4{square_root(x[0]), square_root(x[1]), square_root(x[2]), square_root(x[3])};
#endif
}

inline float magnitude(float x) { return std::fabs(x); }
inline float4 magnitude(float4 x) { return reinterpret_cast<float4>(reinterpret_cast<int4>(x) & INT32_MAX); }

template <typename Real> Real vector_length(Real x, Real y, Real z) { return square_root((x * x + y * y) + z * z); }

// `v` divided by its length when that is at least f_tolerance (shorter ones
// are left as they are), then each component below f_tolerance in magnitude
// set to 0: what vector3_normalize_fv does.
template <typename Real> void normalize_with_tolerance(Real v[3])
{
    Real length = vector_length(v[0], v[1], v[2]);
    length = length < f_tolerance ? 1.0f : length;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
    for (int i = 0; i < 3; ++i)
        v[i] = magnitude(v[i]) < f_tolerance ? 0.0f : v[i];
}

// `component` of a vector of length `length`, scaled to unit length: a zero
// (or NaN) length gives 0.
template <typename Real, typename Length> Real unit_component(Real component, Length length)
{
    return length > 0 ? component / length : Real{};
}

// The float vector in lanes 0 to 2 of `v` scaled to unit length in double
// precision, as scale_to_unit_length does, so that a direction keeps its
// length 1 whatever the magnitude of its components; lane 3 is left to any
// value.
inline float4 unit_direction_in_double(float4 v)
{
    const double2 xy = __builtin_convertvector((float2{v[0], v[1]}), double2);
    const double2 zw = __builtin_convertvector((float2{v[2], v[3]}), double2);
    const double length = vector_length(xy[0], xy[1], zw[0]);
    const float2 unit_xy = __builtin_convertvector(unit_component(xy, length), float2);
    const float2 unit_zw = __builtin_convertvector(unit_component(zw, length), float2);
    return float4{unit_xy[0], unit_xy[1], unit_zw[0], unit_zw[1]};
}

// The right-handed cross product a x b into `out`, component by component
// in this order (so an `out` that overlaps `a` or `b` gets what
// vector3_vector_product_fv has always given).
template <typename Real> void cross_product(const Real a[3], const Real b[3], Real out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// `v` scaled to unit length into `out`, in double precision, so that a
// direction keeps its length 1 whatever the magnitude of its components; the
// zero vector gives (0, 0, 0). `out` may not overlap `v`.
void scale_to_unit_length(const double v[3], float out[3]);
// The same in place on a float vector.
void scale_to_unit_length(float v[3]);

} // namespace glint

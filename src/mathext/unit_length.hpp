// Internal: directions scaled to unit length at any scale, where the public
// normalisation counts a vector shorter than its tolerance as zero.
#pragma once

namespace glint {

// `v` scaled to unit length into `out`, in double precision, so that a
// direction keeps its length 1 whatever the magnitude of its components; the
// zero vector gives (0, 0, 0). `out` may not overlap `v`.
void scale_to_unit_length(const double v[3], float out[3]);
// The same in place on a float vector.
void scale_to_unit_length(float v[3]);

} // namespace glint

// Internal: atlas pixels turned into world units and texture fractions, as
// the sprite state reader and the level reader do.
#pragma once

#include "engine.h"

#include <cmath>
#include <cstdint>

namespace glint {

// The world span of the screen bounds on one axis: the sum of the absolute
// bounds, formed in double precision and rounded to float.
inline float world_span(float low, float high)
{
    return static_cast<float>(std::fabs(static_cast<double>(high)) + std::fabs(static_cast<double>(low)));
}

// World units covered by `pixels` window pixels across and down: the ratio to
// the window size first, then the span.
inline float world_width_of_pixels(uint64_t pixels)
{
    return world_span(screen_left, screen_right) * (static_cast<float>(pixels) / static_cast<float>(screen_width));
}
inline float world_height_of_pixels(uint64_t pixels)
{
    return world_span(screen_bottom, screen_top) * (static_cast<float>(pixels) / static_cast<float>(screen_height));
}

// `pixels` as a fraction of an image side of `side` pixels, in single
// precision.
inline float texture_fraction(uint64_t pixels, uint64_t side)
{
    return static_cast<float>(pixels) / static_cast<float>(side);
}

} // namespace glint

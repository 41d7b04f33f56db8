// How draw_text lays text out, shared with the helpers that measure it.
#pragma once

namespace glint {

// The shorter side of the viewport spans this many units at the reference
// size 14, and proportionally fewer at larger sizes.
constexpr float kTextReferenceSize = 14.0f;
constexpr float kTextUnitsAtReferenceSize = 400.0f;
// Every byte advances the pen by 10 units; a glyph cell is 8 units wide.
constexpr unsigned kTextPenAdvance = 10;
constexpr unsigned kTextCellWidth = 8;

// Sizes that are not positive (or NaN) draw nothing.
inline bool text_size_is_drawable(float size) { return size > 0.0f; }

inline float text_unit_size(float size) { return kTextReferenceSize / size * kTextUnitsAtReferenceSize; }

struct TextArea {
    float width;
    float height;
};

// The current viewport's extent in text units of `unit_size`; a viewport with
// a side of 0 gets unit_size on both axes.
TextArea text_area(float unit_size);

} // namespace glint

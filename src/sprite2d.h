/* Animated 2D sprites: a textured rectangle with a position, a velocity, an
 * acceleration and velocity limits, up to 16 animation states of up to 16
 * frames each cut from one texture atlas, and the state file that fills
 * those states.
 *
 * Coordinates are world units, those of the engine's screen bounds
 * (screen_left, screen_right, screen_bottom, screen_top; y grows upward). A
 * sprite's (x, y) is the top-left corner of its rectangle, which extends
 * sprite_w to the right and sprite_h downward, sizes taken from the current
 * frame: sprite_state[current_state].frame_sizes[current_frame of that
 * state].
 *
 * Index safety: whatever the fields hold (a host may write them), the
 * current frame is read from the 16 x 16 slots only. A current_state outside
 * 0..15 reads state 0 if negative and state 15 if above; a current_frame
 * outside the state's frames in use reads frame 0 if negative and the last
 * frame in use if above (slot 0 when the state has no frames); frames_count
 * counts at most 16 frames in use.
 *
 * Creating a sprite with its own atlas, drawing it and freeing it need the
 * engine's OpenGL context (the thread that holds it); motion, animation and
 * the state file do not. Before OpenGL is ready, create_sprite2d with a file
 * name and render_sprite print their "OpenGL is not ready" line (see
 * engine.h) and return null or draw nothing. */
#ifndef GLINT_SPRITE2D_H
#define GLINT_SPRITE2D_H

#include "glint_api.h"
#include "texture.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* One animation frame. */
typedef struct t_sprite_state_frame_sizes {
    float x, y, w, h;                      /* rectangle in texture coordinates (fractions of the atlas image) */
    uint64_t pos_x, pos_y, size_w, size_h; /* the same rectangle in image pixels, as in the state file */
    float sprite_w, sprite_h;              /* drawn size in world units */
} t_sprite_state_frame_sizes;

/* One animation state. */
typedef struct t_sprite_state {
    uint64_t start_frame;                       /* read from the state file and kept; unused by the library */
    uint64_t frames_count;                      /* frames in use, at most 16 */
    t_sprite_state_frame_sizes frame_sizes[16]; /* the frames */
    float frame_duration_time;                  /* how long a frame is shown, in the unit of sprite_update's dt */
    int32_t current_frame;                      /* frame shown, 0 to frames_count - 1 */
    float current_frame_duration;               /* time accumulated on the current frame */
    uint8_t loop;                               /* 1: after the last frame start again at 0; 0: stay on the last */
} t_sprite_state;

/* A sprite, allocated by the create functions and released with
 * free_sprite2d. The host may set the position, velocity, acceleration and
 * limits directly. */
typedef struct t_sprite2d {
    float x, y, z;        /* top-left corner; z is passed to the quad's vertices */
    float vx, vy;         /* velocity, world units per update */
    float ax, ay;         /* acceleration, world units per update per update */
    float max_vx, min_vx; /* horizontal velocity limits */
    float max_vy, min_vy; /* vertical velocity limits */
    t_sprite_state sprite_state[16];
    int32_t current_state; /* index of the active state */
    t_texturemap *texturemap;
    uint8_t free_texturemap;                 /* 1 when free_sprite2d also frees the atlas */
    float gl_sprite_coords[12];              /* output of get_sprite_coords */
    float gl_sprite_texture_coords[8];       /* output of get_sprite_texture_coords */
    float gl_sprite_coords_with_texture[20]; /* output of get_sprite_coords_with_texture */
} t_sprite2d;

/* A new sprite at (x, y, z), all other fields 0 (state 0 current, no
 * frames). With a file name the sprite loads and owns its atlas: the whole
 * image as one cell, GL_LINEAR filters, GL_CLAMP_TO_EDGE wraps, no mipmaps,
 * not flipped (`flip_vertical` 0): its rows go up top row first in every
 * image format, so frames are named in image pixels from the image's
 * top-left corner and drawn upright. An atlas of the caller's, for sprites
 * and tiles alike, is loaded with `flip_vertical` 0 for the same reason.
 * With a null name the sprite has no atlas. Returns
 * null when there is no memory or the atlas does not load (the atlas
 * loader's message says why). */
GLINT_API t_sprite2d *create_sprite2d(float x, float y, float z, const char *filename_texturemap);

/* A new sprite drawn from the caller's atlas, which the sprite does not own
 * (many sprites may share it). Null for a null atlas or no memory. */
GLINT_API t_sprite2d *create_sprite2d_with_texturemap(float x, float y, float z, t_texturemap *texturemap);

/* Frees the atlas too when the sprite owns it, then the sprite. Null is
 * ignored. */
GLINT_API void free_sprite2d(t_sprite2d *sprite);

/* The current frame's quad in gl_sprite_coords, 4 vertices of (x, y, z) in
 * triangle-strip order: bottom-left, bottom-right, top-left, top-right. The
 * pointer is into the sprite, valid until the next call on it. */
GLINT_API float *get_sprite_coords(t_sprite2d *sprite);

/* The current frame's texture coordinates for the same four vertices in
 * gl_sprite_texture_coords: the quad's top edge takes the frame's y, its
 * bottom edge y + h. */
GLINT_API float *get_sprite_texture_coords(t_sprite2d *sprite);

/* gl_sprite_coords_with_texture: 4 vertices of (x, y, z, u, v) in the same
 * order, mapping the whole texture (u, v from 0 to 1) onto a quad whose width
 * and height are the current frame's texture-space w and h. */
GLINT_API float *get_sprite_coords_with_texture(t_sprite2d *sprite);

/* One horizontal step, w being the current frame's sprite_w. Moving right
 * (vx > 0): x += vx, or the right edge rests on screen_right; then vx is set
 * to max_vx if above it, otherwise ax is added. Otherwise (vx <= 0): x += vx,
 * or x rests on screen_left; then vx is set to min_vx if below it, otherwise
 * ax is added. So a velocity within its limit may pass it by ax, and is
 * clamped on the next step. */
GLINT_API void sprite_move_horizontal(t_sprite2d *sprite);

/* One vertical step, h being the current frame's sprite_h: y += vy when the
 * new bottom edge stays at or above screen_bottom and the new top at or
 * below screen_top; else the bottom edge rests on screen_bottom if it would
 * pass it, or y stays. Then ay is added to vy, and vy is clamped to max_vy
 * and then to min_vy. */
GLINT_API void sprite_move_vertical(t_sprite2d *sprite);

/* 1 when after the next vertical step (y + vy) the bottom edge would lie
 * strictly above screen_bottom and the top edge not above screen_top, else
 * 0. Changes nothing. */
GLINT_API uint8_t sprite_can_move_down(const t_sprite2d *sprite);

/* Advances the current state's animation by dt, then moves the sprite one
 * step horizontally and one vertically (motion does not scale with dt).
 * When the accumulated time exceeds frame_duration_time it restarts at 0 and
 * the frame advances by one (at most one per call); past the last frame in
 * use it goes back to 0 when the state loops, else stays on the last; from
 * a negative frame index it goes to frame 0. A state without frames keeps
 * its frame. */
GLINT_API void sprite_update(t_sprite2d *sprite, float dt);

/* Draws the current frame through render_texture_on_shape (projection_matrix
 * x modelview_matrix): a 4-vertex strip of get_sprite_coords with
 * get_sprite_texture_coords, from the atlas's texture. A sprite without an
 * atlas draws nothing. */
GLINT_API void render_sprite(t_sprite2d *sprite);

/* Reads the sprite's animation states from a state file. The atlas's image
 * size turns pixels into texture coordinates, the engine's screen bounds and
 * window size turn them into world units; a sprite without an atlas is left
 * unchanged.
 *
 * The file is read in lines of at most 1023 characters (longer lines come
 * in pieces, each taken as a line), each trimmed of white space; empty lines
 * are skipped. A line that is exactly a state keyword selects its state and
 * restarts its frame counter at 0:
 *   "SPRITE_STATE_STAND" 0, "SPRITE_STATE_MOVE_RIGHT" 1,
 *   "SPRITE_STATE_MOVE_LEFT" 2, "SPRITE_STATE_RUN_RIGHT" 3,
 *   "SPRITE_STATE_RUN_LEFT" 4, "SPRITE_STATE_JUMP_RIGHT" 5,
 *   "SPRITE_STATE_JUMP_LEFT" 6, "SPRITE_STATE_SHOOT_RIGHT" 7,
 *   "SPRITE_STATE_SHOOT_LEFT" 8, "SPRITE_STATE_SNEAK_RIGHT" 9,
 *   "SPRITE_STATE_SNEAK_LEFT" 10, "SPRITE_STATE_ROLL_RIGHT" 11,
 *   "SPRITE_STATE_ROLL_LEFT" 12.
 * After one, a line "key: value" (the first ": " at characters 1 to 63, the
 * key being the line's first word) sets a field of the selected state:
 *   "start_frame:" %lu, "frames_count:" %lu (above 16 stores 16),
 *   "current_frame:" %d, "frame_duration_time:" %f, "loop:" %u (its low 8
 *   bits), "frame:" %lu %lu %lu %lu (pos_x pos_y size_w size_h in pixels).
 * A value that does not parse leaves its field unchanged. Each "frame:" line
 * counts one frame; while the count is below frames_count it fills the next
 * slot: x = pos_x / W, y = pos_y / H, w = size_w / W, h = size_h / H (W x H
 * the atlas image), sprite_w = (|screen_right| + |screen_left|) x (size_w /
 * screen_width), sprite_h likewise with top, bottom and screen_height. A
 * "frame:" line whose four numbers do not all parse is counted but leaves
 * its slot unchanged. Every other line is ignored; a missing file changes
 * nothing. Nothing is printed. */
GLINT_API void init_sprite_states(t_sprite2d *sprite, const char *fname_frame_parameters);

/* Makes state_index (0 to 15) current with its frame 0 and sets the sprite's
 * acceleration to (ax, ay); its timer keeps what it held. When state_index is
 * already current, or outside 0..15, nothing changes. */
GLINT_API void set_sprite_state(t_sprite2d *sprite, int32_t state_index, float ax, float ay);

/* Gives the sprite one fixed frame without a file: state 0 becomes current
 * at frame 0 with accelerations 0, the velocities and their limits become 0,
 * and state 0 gets frames_count 1 with frame 0 drawn onscreen_sprite_w x
 * onscreen_sprite_h from the texture rectangle (tex_x, tex_y, tex_w, tex_h).
 * The frame's duration, loop flag and pixel fields are left as they were. */
GLINT_API void init_static_sprite(t_sprite2d *sprite, float onscreen_sprite_w, float onscreen_sprite_h, float tex_x,
                                  float tex_y, float tex_w, float tex_h);

GLINT_END_DECLS

#endif

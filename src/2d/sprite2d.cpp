// Sprites: motion, animation, drawing, and the state file reader.
#include "sprite2d.h"

#include "2d/pixel_sizes.hpp"
#include "core/gl_ready.hpp"
#include "engine.h"
#include "internal/scoped_file.hpp"
#include "util/log.hpp"
#include "util/text_lines.hpp"

#include <GL/glew.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Moves, animates and draws textured rectangles whose frames are cut from an atlas. A sprite holds
// sixteen states, each with its own frames and timing, filled from a text file by
// init_sprite_states or by hand through init_static_sprite. sprite_update advances the current
// state's animation and then moves the sprite, and render_sprite turns the current frame into
// corner and texture coordinates. The frame also supplies the size that the movement code tests
// against the screen bounds, so states need their frames before movement and drawing give useful
// results. Indices in the record can be set from outside, which is why they are clamped wherever
// they are used.
constexpr int32_t kStates = 16;
constexpr uint64_t kFrameSlots = 16;

// Frames in use: frames_count, at most the 16 slots.
uint64_t frames_in_use(const t_sprite_state &state)
{
    return state.frames_count < kFrameSlots ? state.frames_count : kFrameSlots;
}

// The current state, its index brought into the 16 states; the sprite's
// constness carries over to the state.
template <typename Sprite> auto &current_state(Sprite *sprite)
{
    // An index of -3 selects state 0 and one of 20 selects state 15; the record itself is not
    // corrected.
    const int32_t index = sprite->current_state;
    return sprite->sprite_state[index < 0 ? 0 : index >= kStates ? kStates - 1 : index];
}

const t_sprite_state_frame_sizes &current_frame(const t_sprite2d *sprite)
{
    const t_sprite_state &state = current_state(sprite);
    const int64_t frames = static_cast<int64_t>(frames_in_use(state));
    const int64_t index = state.current_frame;
    // With no frames in use, the last line would index slot -1, so slot 0 is returned instead.
    // With 4 frames, an index of 9 yields slot 3.
    if (index < 0 || frames == 0)
        return state.frame_sizes[0];
    return state.frame_sizes[index < frames ? index : frames - 1];
}

// Moves to the next frame; past the last one in use, back to 0 for a looping
// state, else onto the last. A frame index outside the frames (written by a
// host or a state file) is brought back into them the same way.
void step_frame(t_sprite_state &state)
{
    const int64_t frames = static_cast<int64_t>(frames_in_use(state));
    if (frames == 0)
        return;
    // The sum is formed in 64 bits because adding 1 to the largest int32_t would overflow. With 4
    // frames, index 3 leads to 4, which becomes 0 when looping and 3 otherwise.
    int64_t next = static_cast<int64_t>(state.current_frame) + 1;
    if (next < 0)
        next = 0;
    if (next >= frames)
        next = state.loop ? 0 : frames - 1;
    state.current_frame = static_cast<int32_t>(next);
}

t_sprite2d *new_sprite(float x, float y, float z)
{
    // Zeroed memory means state 0, no frames and a clear free_texturemap flag, so a new sprite
    // owns no atlas until create_sprite2d says so.
    auto *sprite = static_cast<t_sprite2d *>(calloc(1, sizeof(t_sprite2d)));
    if (sprite) {
        sprite->x = x;
        sprite->y = y;
        sprite->z = z;
    }
    return sprite;
}

// ---- State file ----------------------------------------------------------

constexpr std::string_view kStateKeywords[] = {
    "SPRITE_STATE_STAND",      "SPRITE_STATE_MOVE_RIGHT",  "SPRITE_STATE_MOVE_LEFT",  "SPRITE_STATE_RUN_RIGHT",
    "SPRITE_STATE_RUN_LEFT",   "SPRITE_STATE_JUMP_RIGHT",  "SPRITE_STATE_JUMP_LEFT",  "SPRITE_STATE_SHOOT_RIGHT",
    "SPRITE_STATE_SHOOT_LEFT", "SPRITE_STATE_SNEAK_RIGHT", "SPRITE_STATE_SNEAK_LEFT", "SPRITE_STATE_ROLL_RIGHT",
    "SPRITE_STATE_ROLL_LEFT",
};

// The state a keyword line selects, or -1.
int state_of_keyword(std::string_view line)
{
    // The position in the table is the state's index, so reordering the keywords would send file
    // data to other states. There are 13 keywords for 16 states; the last three cannot be selected
    // from a file.
    for (int i = 0; i < int(std::size(kStateKeywords)); ++i)
        if (line == kStateKeywords[i])
            return i;
    return -1;
}

// The text after a key's ": ", or null when the line has no ": " at
// characters 1 to 63.
const char *value_of_key_line(const char *line)
{
    // For "frame: 0 0 32 32" the separator is at character 5 and the value starts at 7. A line
    // such as "loop:1", with no space after the colon, counts as no key line.
    const char *separator = strstr(line, ": ");
    if (!separator || separator == line || separator - line > 63)
        return nullptr;
    return separator + 2;
}

void read_frame(const t_texturemap &atlas, t_sprite_state_frame_sizes &frame, const char *value)
{
    // The numbers go into locals first, so a line with fewer than four leaves the frame as it was.
    uint64_t pos_x, pos_y, size_w, size_h;
    if (sscanf(value, "%" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNu64, &pos_x, &pos_y, &size_w, &size_h) != 4)
        return;
    frame.pos_x = pos_x;
    frame.pos_y = pos_y;
    frame.size_w = size_w;
    frame.size_h = size_h;
    // Texture coordinates are fractions of the image size: pixel 32 in an atlas 256 wide becomes
    // 0.125.
    frame.x = glint::texture_fraction(pos_x, atlas.texture.original_width);
    frame.y = glint::texture_fraction(pos_y, atlas.texture.original_height);
    frame.w = glint::texture_fraction(size_w, atlas.texture.original_width);
    frame.h = glint::texture_fraction(size_h, atlas.texture.original_height);
    // The world size is fixed here from the window size and screen bounds of the moment; later
    // changes to them do not resize the frame. With bounds -1 and 1 and a window 800 wide, 80
    // pixels become 0.2.
    frame.sprite_w = glint::world_width_of_pixels(size_w);
    frame.sprite_h = glint::world_height_of_pixels(size_h);
}

// The state being filled and the number of "frame:" lines it has had.
struct SelectedState {
    t_sprite_state *state = nullptr;
    // Doubles as the slot for the next frame line.
    uint64_t frames_read = 0;
};

// A state must already be selected, because selected.state is dereferenced without a test.
void read_key_line(const t_texturemap &atlas, SelectedState &selected, const char *line)
{
    const char *value = value_of_key_line(line);
    if (!value)
        return;
    const std::string_view key = glint::first_word(line);
    t_sprite_state &state = *selected.state;
    if (key == "start_frame:") {
        sscanf(value, "%" SCNu64, &state.start_frame);
    } else if (key == "frames_count:") {
        // The stored count is limited as well, so a file asking for 40 frames leaves 16 in the
        // record.
        if (sscanf(value, "%" SCNu64, &state.frames_count) == 1)
            state.frames_count = frames_in_use(state);
    } else if (key == "current_frame:") {
        sscanf(value, "%" SCNd32, &state.current_frame);
    } else if (key == "frame_duration_time:") {
        sscanf(value, "%f", &state.frame_duration_time);
    } else if (key == "loop:") {
        unsigned loop;
        if (sscanf(value, "%u", &loop) == 1)
            state.loop = static_cast<uint8_t>(loop);
    } else if (key == "frame:") {
        // The count in force when the line is read decides, so "frames_count:" has to come before
        // the frame lines it admits. With a count of 2, the third frame line is ignored.
        if (selected.frames_read < frames_in_use(state))
            read_frame(atlas, state.frame_sizes[selected.frames_read], value);
        ++selected.frames_read;
    }
}

// Brings the frame index a state file gave a state (null: none selected)
// into its frames, or into the 16 slots while it has none: a host reading
// the record indexes frame_sizes with it. The file's lines may come in any
// order, so this runs once the state's lines are all read.
void keep_frame_index_within(t_sprite_state *state)
{
    if (!state)
        return;
    const uint64_t frames = frames_in_use(*state);
    const int64_t last = static_cast<int64_t>(frames ? frames : kFrameSlots) - 1;
    // An index of 7 in a state with 4 frames becomes 3, and a negative one becomes 0.
    state->current_frame = static_cast<int32_t>(std::clamp<int64_t>(state->current_frame, 0, last));
}

} // namespace

t_sprite2d *create_sprite2d(float x, float y, float z, const char *filename_texturemap)
{
    // GL is needed just for loading the atlas; without a file name the sprite is created with no
    // texturemap, and render_sprite skips it.
    if (filename_texturemap && !glint::gl_ready(__func__))
        return nullptr;
    t_sprite2d *sprite = new_sprite(x, y, z);
    if (!sprite || !filename_texturemap)
        return sprite;
    // Frames are named in image pixels from the top-left, so the atlas goes
    // up top row first, whatever the image format.
    const uint8_t bottom_row_first = 0;
    sprite->texturemap = load_texturemap_from_file(filename_texturemap, 0, 0, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE,
                                                   GL_CLAMP_TO_EDGE, 0, bottom_row_first);
    if (!sprite->texturemap) {
        free(sprite);
        return nullptr;
    }
    // Marks the atlas as owned by this sprite, so free_sprite2d releases it too.
    sprite->free_texturemap = 1;
    return sprite;
}

t_sprite2d *create_sprite2d_with_texturemap(float x, float y, float z, t_texturemap *texturemap)
{
    if (!texturemap)
        return nullptr;
    t_sprite2d *sprite = new_sprite(x, y, z);
    // The ownership flag stays 0 here: several sprites may share the atlas, and the caller keeps
    // it alive while they use it and frees it afterwards.
    if (sprite)
        sprite->texturemap = texturemap;
    return sprite;
}

void free_sprite2d(t_sprite2d *sprite)
{
    if (!sprite)
        return;
    if (sprite->free_texturemap && sprite->texturemap)
        free_texturemap(sprite->texturemap);
    free(sprite);
}

float *get_sprite_coords(t_sprite2d *sprite)
{
    const t_sprite_state_frame_sizes &frame = current_frame(sprite);
    // (x, y) is the top-left corner and y grows upwards. At (1, 2) with size 0.5 by 0.25, the quad
    // spans x from 1 to 1.5 and y from 1.75 to 2.
    const float left = sprite->x, right = sprite->x + frame.sprite_w;
    const float top = sprite->y, bottom = sprite->y - frame.sprite_h, z = sprite->z;
    const float quad[12] = {left, bottom, z, right, bottom, z, left, top, z, right, top, z};
    memcpy(sprite->gl_sprite_coords, quad, sizeof quad);
    // The result points into the sprite: the next call overwrites it and free_sprite2d ends its
    // life.
    return sprite->gl_sprite_coords;
}

float *get_sprite_texture_coords(t_sprite2d *sprite)
{
    const t_sprite_state_frame_sizes &frame = current_frame(sprite);
    const float left = frame.x, right = frame.x + frame.w;
    const float top = frame.y, bottom = frame.y + frame.h;
    // The corners follow the order of get_sprite_coords, which pairs them one to one. Texture y
    // grows downwards, so the bottom edge has the larger value.
    const float coords[8] = {left, bottom, right, bottom, left, top, right, top};
    memcpy(sprite->gl_sprite_texture_coords, coords, sizeof coords);
    return sprite->gl_sprite_texture_coords;
}

float *get_sprite_coords_with_texture(t_sprite2d *sprite)
{
    const t_sprite_state_frame_sizes &frame = current_frame(sprite);
    const float left = sprite->x, right = sprite->x + frame.w;
    const float top = sprite->y, bottom = sprite->y - frame.h, z = sprite->z;
    const float quad[20] = {left, bottom, z, 0, 1, right, bottom, z, 1, 1, left, top, z, 0, 0, right, top, z, 1, 0};
    memcpy(sprite->gl_sprite_coords_with_texture, quad, sizeof quad);
    return sprite->gl_sprite_coords_with_texture;
}

void sprite_move_horizontal(t_sprite2d *sprite)
{
    const float w = current_frame(sprite).sprite_w;
    if (sprite->vx > 0) {
        // The right edge is what must stay on screen. With screen_right 1, width 0.2, x 0.75 and
        // vx 0.1, the edge would reach 1.05, so x becomes 0.8.
        sprite->x = sprite->x + sprite->vx + w <= screen_right ? sprite->x + sprite->vx : screen_right - w;
        sprite->vx = sprite->vx > sprite->max_vx ? sprite->max_vx : sprite->vx + sprite->ax;
    } else {
        // A sprite at rest also takes this branch, and the acceleration added below is what gets
        // it moving.
        sprite->x = sprite->x + sprite->vx >= screen_left ? sprite->x + sprite->vx : screen_left;
        sprite->vx = sprite->vx < sprite->min_vx ? sprite->min_vx : sprite->vx + sprite->ax;
    }
}

void sprite_move_vertical(t_sprite2d *sprite)
{
    const float h = current_frame(sprite).sprite_h;
    const float ny = sprite->y + sprite->vy;
    // Crossing the bottom puts the sprite exactly on it, while a step past the top is dropped and
    // y stays. With screen_bottom -1, height 0.5, y -0.4 and vy -0.2, the lower edge would be at
    // -1.1, so y becomes -0.5.
    if (ny - h >= screen_bottom && ny <= screen_top)
        sprite->y = ny;
    else if (ny - h < screen_bottom)
        sprite->y = screen_bottom + h;
    // Velocity is not reset at either edge. A negative ay keeps pulling vy down while the sprite
    // rests on the bottom, until min_vy stops it.
    sprite->vy += sprite->ay;
    if (sprite->vy > sprite->max_vy)
        sprite->vy = sprite->max_vy;
    if (sprite->vy < sprite->min_vy)
        sprite->vy = sprite->min_vy;
}

uint8_t sprite_can_move_down(const t_sprite2d *sprite)
{
    const float ny = sprite->y + sprite->vy;
    // The strict comparison makes a sprite standing exactly on the bottom with vy 0 answer no,
    // although sprite_move_vertical accepts that position.
    return ny - current_frame(sprite).sprite_h > screen_bottom && ny <= screen_top;
}

void sprite_update(t_sprite2d *sprite, float dt)
{
    t_sprite_state &state = current_state(sprite);
    state.current_frame_duration += dt;
    // At most one frame is stepped per call and the surplus time is dropped: a duration of 0.1 and
    // a dt of 0.25 advance one frame, not two.
    if (state.current_frame_duration > state.frame_duration_time) {
        state.current_frame_duration = 0;
        step_frame(state);
    }
    // Movement takes no dt: velocities are distances per call. It runs after the animation step,
    // so the bounds are tested with the new frame's size.
    sprite_move_horizontal(sprite);
    sprite_move_vertical(sprite);
}

void render_sprite(t_sprite2d *sprite)
{
    if (!glint::gl_ready(__func__) || !sprite->texturemap)
        return;
    const float *coords = get_sprite_coords(sprite);
    const float *tex_coords = get_sprite_texture_coords(sprite);
    render_texture_on_shape(&sprite->texturemap->texture, coords, sizeof sprite->gl_sprite_coords, nullptr, 0,
                            tex_coords, sizeof sprite->gl_sprite_texture_coords);
}

void init_sprite_states(t_sprite2d *sprite, const char *fname_frame_parameters)
{
    // The atlas must be set beforehand, since frame rectangles are divided by its image size.
    if (!sprite->texturemap || !fname_frame_parameters)
        return;
    glint::ScopedFile file(fname_frame_parameters, "r");
    if (!file) {
        glint::warn_load_failed_errno("sprite state", fname_frame_parameters);
        return;
    }
    glint::LineBuffer<1024> lines;
    SelectedState selected;
    while (const char *line = lines.next_non_empty(file.get())) {
        if (const int state = state_of_keyword(line); state >= 0) {
            // A new keyword ends the previous state's lines, so its index is settled now; the call
            // after the loop does the same for the last state.
            keep_frame_index_within(selected.state);
            // The frame counter restarts, so naming a state a second time refills its frames from
            // slot 0. Key lines ahead of the first keyword are ignored.
            selected = SelectedState{&sprite->sprite_state[state], 0};
        } else if (selected.state) {
            read_key_line(*sprite->texturemap, selected, line);
        }
    }
    keep_frame_index_within(selected.state);
    if (!selected.state)
        glint::warn_load_failed("sprite state", fname_frame_parameters, "no state line (SPRITE_STATE_STAND, ...)");
}

void set_sprite_state(t_sprite2d *sprite, int32_t state_index, float ax, float ay)
{
    // Asking for the state already current changes nothing, not even ax and ay, so a host can
    // repeat the call every frame without restarting the animation.
    if (state_index == sprite->current_state || state_index < 0 || state_index >= kStates)
        return;
    sprite->sprite_state[state_index].current_frame = 0;
    sprite->current_state = state_index;
    sprite->ax = ax;
    sprite->ay = ay;
}

void init_static_sprite(t_sprite2d *sprite, float onscreen_sprite_w, float onscreen_sprite_h, float tex_x, float tex_y,
                        float tex_w, float tex_h)
{
    // An index that matches no state gets set_sprite_state past its same-state test, so frame 0
    // and zero acceleration are set even if state 0 was current.
    sprite->current_state = -1;
    set_sprite_state(sprite, 0, 0, 0);
    sprite->vx = sprite->vy = 0;
    // With limits, velocity and acceleration all 0, sprite_update adds no motion of its own.
    sprite->max_vx = sprite->min_vx = sprite->max_vy = sprite->min_vy = 0;
    t_sprite_state &state = sprite->sprite_state[0];
    state.frames_count = 1;
    t_sprite_state_frame_sizes &frame = state.frame_sizes[0];
    // The size is taken directly in world units and the rectangle as texture fractions, without
    // the pixel conversion that read_frame does.
    frame.sprite_w = onscreen_sprite_w;
    frame.sprite_h = onscreen_sprite_h;
    frame.x = tex_x;
    frame.y = tex_y;
    frame.w = tex_w;
    frame.h = tex_h;
}

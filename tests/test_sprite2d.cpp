// Sprites without OpenGL: the motion steps and their order of limits and
// accelerations, the bounds, animation stepping, the coordinate arrays, state
// switching, and the state file reader.
#include "owned.h"
#include "test_support.h"

#include "sprite2d.h"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <string>

using namespace glint_test;
using testing::ElementsAreArray;

namespace {

using Sprite = Owned<t_sprite2d, free_sprite2d>;

// World bounds 0..100 across and 0..50 down, over a window of 200 x 100
// pixels: one pixel is half a world unit.
class Sprite2d : public ::testing::Test {
protected:
    // Setting the bounds before each test also undoes the other bounds that a test may pass to
    // set_screen itself.
    void SetUp() override { set_screen(200, 100, 0, 100, 0, 50); }

    // A sprite on a 64 x 32 pixel atlas that has no OpenGL texture, with one
    // frame of 10 x 20 world units in state 0.
    Sprite make_sprite(float x, float y)
    {
        // x is the left edge and y the top edge, with y growing upwards. The box therefore runs
        // from x to x + 10 and from y - 20 to y; at y = 40 its bottom edge is at 20.
        Sprite sprite(create_sprite2d_with_texturemap(x, y, 0.5f, &atlas_));
        sprite->sprite_state[0].frames_count = 1;
        sprite->sprite_state[0].frame_sizes[0].sprite_w = 10;
        sprite->sprite_state[0].frame_sizes[0].sprite_h = 20;
        return sprite;
    }

    // The states read from a state file of `text`, on a fresh sprite.
    Sprite read_states(const std::string &text)
    {
        // The sprite needs an atlas before the file is read, because the pixel rectangles in the
        // file are divided by the atlas size to give texture coordinates.
        Sprite sprite(create_sprite2d_with_texturemap(0, 0, 0, &atlas_));
        init_sprite_states(sprite.get(), dir_.write("states.txt", text).c_str());
        return sprite;
    }

    // The texture name is 0, so nothing here refers to OpenGL. Sprites made in a test body are
    // destroyed before the fixture, so the atlas they point to outlives them.
    t_texturemap atlas_{{0, 64, 32}, 64, 32, 1, 1};
    TempDir dir_;
};

TEST_F(Sprite2d, CreationWithASharedAtlasAndFreeingLeaveTheAtlas)
{
    // A null atlas is refused here, while create_sprite2d further down takes a null path and
    // yields a sprite without an atlas.
    EXPECT_EQ(create_sprite2d_with_texturemap(1, 2, 3, nullptr), nullptr);
    // Two sprites share one atlas, so freeing the first must not take it away from the second. The
    // flag free_texturemap is 0 for such a borrowed atlas.
    Sprite a(create_sprite2d_with_texturemap(1, 2, 3, &atlas_));
    Sprite b(create_sprite2d_with_texturemap(4, 5, 6, &atlas_));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->texturemap, &atlas_);
    EXPECT_EQ(a->free_texturemap, 0);
    EXPECT_EQ(a->x, 1);
    EXPECT_EQ(a->y, 2);
    EXPECT_EQ(a->z, 3);
    EXPECT_EQ(a->current_state, 0);
    EXPECT_EQ(a->sprite_state[0].frames_count, 0u);
    a.reset();
    b.reset(); // both freed; the atlas on the stack is untouched
    EXPECT_EQ(atlas_.texture.original_width, 64u);
    free_sprite2d(nullptr);

    Sprite bare(create_sprite2d(7, 8, 9, nullptr));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->texturemap, nullptr);
    EXPECT_EQ(bare->free_texturemap, 0);
}

// One horizontal step: the position, velocity, acceleration and limits before it, and the position
// and velocity after it. The sprite is 10 wide, so its right edge is x + 10.
struct HorizontalCase {
    const char *name;
    float x, vx, ax, max_vx, min_vx;
    float expected_x, expected_vx;
};

TEST_F(Sprite2d, HorizontalStepLimitsBeforeAccelerating)
{
    const HorizontalCase cases[] = {
        {"within the limit: ax added past it", 20, 4.5f, 1, 5, -5, 24.5f, 5.5f},
        {"above the limit: clamped, ax not added", 20, 5.5f, 1, 5, -5, 25.5f, 5},
        {"right edge would pass: rests on the bound", 88, 4, 0, 5, -5, 90, 4},
        {"right edge exactly on the bound: moves", 86, 4, 0, 5, -5, 90, 4},
        {"vx 0 goes left: stays, min_vx > 0 wins", 20, 0, 1, 5, 2, 20, 2},
        {"vx 0 goes left: stays, ax added", 20, 0, 1, 5, -5, 20, 1},
        {"left bound would pass: x on the bound", 2, -3, 0, 5, -5, 0, -3},
        {"below min_vx: clamped", 20, -6, -1, 5, -5, 14, -5},
        {"only the side of the motion is tested", 20, -4, -2, -10, -5, 16, -6},
    };
    for (const HorizontalCase &c : cases) {
        // The values in the table have exact float representations, so the comparisons can ask for
        // equality instead of nearness.
        Sprite sprite = make_sprite(c.x, 30);
        sprite->vx = c.vx;
        sprite->ax = c.ax;
        sprite->max_vx = c.max_vx;
        sprite->min_vx = c.min_vx;
        sprite_move_horizontal(sprite.get());
        EXPECT_EQ(sprite->x, c.expected_x) << c.name;
        EXPECT_EQ(sprite->vx, c.expected_vx) << c.name;
        EXPECT_EQ(sprite->y, 30) << c.name;
    }
}

// Because the limit is tested before ax is added, vx can stand above max_vx for one step: 4.5 is
// within 5 and grows to 5.5, and the next call moves by 5.5 before cutting vx to 5. Swapping the
// two steps would change how far sprites travel.
TEST_F(Sprite2d, LimitIsReachedOneStepLate)
{
    Sprite sprite = make_sprite(0, 30);
    sprite->vx = 4.5f;
    sprite->ax = 1;
    sprite->max_vx = 5;
    sprite_move_horizontal(sprite.get());
    EXPECT_EQ(sprite->vx, 5.5f);
    sprite_move_horizontal(sprite.get());
    EXPECT_EQ(sprite->vx, 5);
}

// One vertical step. The sprite is 20 high and y is its top edge, so the bottom edge is y - 20.
// can_move_down is the answer expected for the state before the step.
struct VerticalCase {
    const char *name;
    float y, vy, ay, max_vy, min_vy;
    float expected_y, expected_vy;
    uint8_t can_move_down;
};

// Unlike the horizontal step, ay is added first and the limits are applied afterwards, so vy ends
// within them: 9 + 2 = 11 becomes 10. The position still uses the old vy, 30 + 9 = 39. The two
// bounds differ as well: a fall from 22 by 5 would put the bottom edge at -3 and is set down at y
// = 20, while a rise from 48 by 3 would reach 51 and leaves y at 48.
TEST_F(Sprite2d, VerticalStepAcceleratesThenClampsBothLimits)
{
    const VerticalCase cases[] = {
        {"free fall", 40, -3, -1, 10, -10, 37, -4, 1},
        {"falls onto the bottom: bottom edge on it", 22, -5, -1, 10, -10, 20, -6, 0},
        {"bottom edge exactly on the bound: moves, cannot move down", 25, -5, 0, 10, -10, 20, -5, 0},
        {"rising past the top: stays, vy still changes", 48, 3, 1, 10, -10, 48, 4, 0},
        {"vy above max_vy after ay", 30, 9, 2, 10, -10, 39, 10, 1},
        {"vy below min_vy after ay", 40, -9, -2, 10, -10, 31, -10, 1},
        {"max applies before min", 40, 0, 0, -2, 1, 40, 1, 1},
    };
    for (const VerticalCase &c : cases) {
        Sprite sprite = make_sprite(10, c.y);
        sprite->vy = c.vy;
        sprite->ay = c.ay;
        sprite->max_vy = c.max_vy;
        sprite->min_vy = c.min_vy;
        // The question is asked before the move, since it depends on the current y and vy, and the
        // next check shows that asking does not move the sprite. A step that brings the bottom
        // edge exactly to 0 already counts as no: 25 - 5 - 20 = 0.
        EXPECT_EQ(sprite_can_move_down(sprite.get()), c.can_move_down) << c.name;
        EXPECT_EQ(sprite->y, c.y) << c.name;
        sprite_move_vertical(sprite.get());
        EXPECT_EQ(sprite->y, c.expected_y) << c.name;
        EXPECT_EQ(sprite->vy, c.expected_vy) << c.name;
        EXPECT_EQ(sprite->x, 10) << c.name;
    }
}

// Frames shown by `updates` calls of sprite_update with `dt`, starting on
// frame 0 of a state of `frames` frames lasting 1 each.
std::vector<int> frames_shown(t_sprite2d *sprite, uint64_t frames, uint8_t loop, float dt, int updates)
{
    // The helper works on the current state, so a test has to select the state first. It sets the
    // count, the loop flag and the duration but neither the frame index nor the elapsed time,
    // which carry over from one call to the next.
    t_sprite_state &state = sprite->sprite_state[sprite->current_state];
    state.frames_count = frames;
    state.loop = loop;
    state.frame_duration_time = 1;
    std::vector<int> shown;
    for (int i = 0; i < updates; ++i) {
        sprite_update(sprite, dt);
        // The frame is recorded after the update, so the starting frame appears in the list only
        // if the first update does not step.
        shown.push_back(state.current_frame);
    }
    return shown;
}

TEST_F(Sprite2d, AnimationStepsOneFramePerElapsedDuration)
{
    Sprite sprite = make_sprite(10, 40);
    // With 0.6 per call the elapsed time reads 0.6, then 1.2, which is more than 1: the frame
    // advances and the time starts again from 0. So a step comes on every second call, and frame 2
    // wraps to 0 on the sixth.
    EXPECT_EQ(frames_shown(sprite.get(), 3, 1, 0.6f, 8), (std::vector<int>{0, 1, 1, 2, 2, 0, 0, 1}));
    sprite->sprite_state[0].current_frame = 0;
    // Here 1.5 exceeds the duration on each call. Without looping the last frame, 2, is held
    // instead of wrapping to 0.
    EXPECT_EQ(frames_shown(sprite.get(), 3, 0, 1.5f, 4), (std::vector<int>{1, 2, 2, 2}));
    // A dt of many durations advances one frame, and the excess is dropped.
    sprite->sprite_state[0].current_frame = 0;
    EXPECT_EQ(frames_shown(sprite.get(), 3, 1, 100, 1), (std::vector<int>{1}));
    EXPECT_EQ(sprite->sprite_state[0].current_frame_duration, 0);
    // Exactly the duration is not more than it.
    sprite->sprite_state[0].current_frame = 0;
    EXPECT_EQ(frames_shown(sprite.get(), 3, 1, 1, 1), (std::vector<int>{0}));
}

// The velocity is a distance per update, not per unit of time. A dt of 1000 still moves x by 2,
// from 10 to 12, so the speed of a sprite depends on how often the host calls sprite_update.
TEST_F(Sprite2d, UpdateMovesOncePerCallWhateverTheTime)
{
    Sprite sprite = make_sprite(10, 40);
    sprite->vx = 2;
    sprite->vy = -1;
    sprite->max_vx = sprite->max_vy = 10;
    sprite->min_vx = sprite->min_vy = -10;
    sprite_update(sprite.get(), 1000);
    EXPECT_EQ(sprite->x, 12);
    EXPECT_EQ(sprite->y, 39);
}

// Frame indices that the file or the host can put anywhere stay inside the
// frames and the 16 slots.
TEST_F(Sprite2d, FrameIndexStaysWithinTheFramesAndSlots)
{
    Sprite sprite = make_sprite(10, 40);
    t_sprite_state &state = sprite->sprite_state[0];
    // The dt of 2 used from here on is longer than the duration of 1, so a call steps whenever
    // there are frames to step through.
    EXPECT_EQ(frames_shown(sprite.get(), 0, 1, 2, 3), (std::vector<int>{0, 0, 0})) << "no frames: no stepping";
    state.current_frame = 40;
    EXPECT_EQ(frames_shown(sprite.get(), 3, 1, 2, 2), (std::vector<int>{0, 1})) << "beyond the frames, looping";
    state.current_frame = 40;
    EXPECT_EQ(frames_shown(sprite.get(), 3, 0, 2, 1), (std::vector<int>{2})) << "beyond the frames, not looping";
    state.current_frame = -9;
    EXPECT_EQ(frames_shown(sprite.get(), 3, 1, 2, 1), (std::vector<int>{0})) << "negative";
    // The last slot, 15, is the limit even though the count claims 1000 frames. Without it the
    // third call would already read past the 16 slots.
    state.current_frame = 14;
    EXPECT_EQ(frames_shown(sprite.get(), 1000, 0, 2, 3), (std::vector<int>{15, 15, 15})) << "frames_count above 16";

    // Reading the frame clamps too: frame 15 of state 15 for indices above.
    sprite->sprite_state[15].frame_sizes[15].sprite_w = 7;
    sprite->sprite_state[15].frames_count = 99;
    sprite->sprite_state[15].current_frame = 1 << 30;
    sprite->current_state = 1000;
    // Element 3 is the x of the second corner, the right edge, so it tells which frame was read:
    // 10 + 7 = 17 means state 15 and frame 15. The out-of-range values in the sprite are brought
    // into range for the reading.
    EXPECT_EQ(get_sprite_coords(sprite.get())[3], 17);
    sprite->current_state = -5; // state 0, frame 15 of its 1000 frames
    state.frame_sizes[15].sprite_w = 3;
    EXPECT_EQ(get_sprite_coords(sprite.get())[3], 13);
    state.frames_count = 0; // no frames: slot 0
    EXPECT_EQ(get_sprite_coords(sprite.get())[3], 20);
}

TEST_F(Sprite2d, CoordinateArraysFollowTheCurrentFrame)
{
    Sprite sprite = make_sprite(10, 40);
    t_sprite_state &state = sprite->sprite_state[2];
    state.frames_count = 2;
    state.frame_sizes[1] = t_sprite_state_frame_sizes{0.25f, 0.5f, 0.125f, 0.375f, 0, 0, 0, 0, 6, 8};
    // The state has to be selected before the frame is set, because switching puts current_frame
    // back to 0 and the arrays would then describe slot 0.
    set_sprite_state(sprite.get(), 2, 0, 0);
    state.current_frame = 1;

    // Four corners of x, y, z in the order bottom left, bottom right, top left, top right. The
    // frame is 6 x 8 units, so x runs from 10 to 16 and y from 40 down to 32.
    const std::array<float, 12> quad = {10, 32, 0.5f, 16, 32, 0.5f, 10, 40, 0.5f, 16, 40, 0.5f};
    float *coords = get_sprite_coords(sprite.get());
    // The function returns the array inside the sprite, so the caller does not free it and the
    // values last until that array is filled again.
    EXPECT_EQ(coords, sprite->gl_sprite_coords);
    EXPECT_THAT(std::to_array(sprite->gl_sprite_coords), ElementsAreArray(quad));

    // The corners come in the same order as in the position array. Texture y grows downwards in
    // the image, so the bottom corners take y + h = 0.5 + 0.375 = 0.875 and the top corners take
    // 0.5.
    const std::array<float, 8> tex = {0.25f, 0.875f, 0.375f, 0.875f, 0.25f, 0.5f, 0.375f, 0.5f};
    EXPECT_EQ(get_sprite_texture_coords(sprite.get()), sprite->gl_sprite_texture_coords);
    EXPECT_THAT(std::to_array(sprite->gl_sprite_texture_coords), ElementsAreArray(tex));

    // Five floats per corner: x, y, z and a texture pair. In this array the corners lie w and h
    // away from the position, 10 + 0.125 and 40 - 0.375, not sprite_w and sprite_h, and the
    // texture pairs run from 0 to 1.
    const std::array<float, 20> interleaved = {10, 39.625f, 0.5f, 0, 1, 10.125f, 39.625f, 0.5f, 1, 1,
                                               10, 40,      0.5f, 0, 0, 10.125f, 40,      0.5f, 1, 0};
    EXPECT_EQ(get_sprite_coords_with_texture(sprite.get()), sprite->gl_sprite_coords_with_texture);
    EXPECT_THAT(std::to_array(sprite->gl_sprite_coords_with_texture), ElementsAreArray(interleaved));
}

TEST_F(Sprite2d, SwitchingStatesResetsTheFrameAndSetsTheAcceleration)
{
    Sprite sprite = make_sprite(10, 40);
    // Both values are set beforehand to show what a switch resets: the frame index goes to 0, but
    // the elapsed time of 0.25 is kept, so the first frame can be shown for less than its full
    // duration.
    sprite->sprite_state[3].current_frame = 2;
    sprite->sprite_state[3].current_frame_duration = 0.25f;
    set_sprite_state(sprite.get(), 3, 1.5f, -2);
    EXPECT_EQ(sprite->current_state, 3);
    EXPECT_EQ(sprite->sprite_state[3].current_frame, 0);
    EXPECT_EQ(sprite->sprite_state[3].current_frame_duration, 0.25f);
    EXPECT_EQ(sprite->ax, 1.5f);
    EXPECT_EQ(sprite->ay, -2);

    sprite->sprite_state[3].current_frame = 1;
    // Calling this with the current state on every update is therefore harmless to a running
    // animation, but it cannot be used to change the accelerations.
    set_sprite_state(sprite.get(), 3, 9, 9); // already current: nothing at all
    EXPECT_EQ(sprite->sprite_state[3].current_frame, 1);
    EXPECT_EQ(sprite->ax, 1.5f);
    // An index outside 0 to 15 is ignored as a whole. The state and the accelerations both stay as
    // they were.
    for (int32_t outside : {-1, 16, 1 << 30}) {
        set_sprite_state(sprite.get(), outside, 9, 9);
        EXPECT_EQ(sprite->current_state, 3) << outside;
        EXPECT_EQ(sprite->ax, 1.5f) << outside;
    }
}

TEST_F(Sprite2d, StaticSpriteHasOneFixedFrameAndStandsStill)
{
    Sprite sprite = make_sprite(10, 40);
    // The sprite starts in another state with accelerations, velocities and a leftover frame
    // index, so that the return to state 0 and the standstill are visible results.
    set_sprite_state(sprite.get(), 5, 1, 1);
    sprite->vx = 3;
    sprite->vy = -3;
    sprite->max_vx = sprite->max_vy = 9;
    sprite->min_vx = sprite->min_vy = -9;
    sprite->sprite_state[0].current_frame = 4;
    sprite->sprite_state[0].frame_duration_time = 0.5f;
    // The first two numbers are the size in world units, the other four the texture rectangle x,
    // y, w, h. The frame duration is not an argument and keeps its earlier value of 0.5.
    init_static_sprite(sprite.get(), 12, 6, 0.25f, 0.5f, 0.5f, 0.25f);
    EXPECT_EQ(sprite->current_state, 0);
    EXPECT_EQ(sprite->ax, 0);
    EXPECT_EQ(sprite->ay, 0);
    const t_sprite_state &state = sprite->sprite_state[0];
    EXPECT_EQ(state.frames_count, 1u);
    EXPECT_EQ(state.current_frame, 0);
    EXPECT_EQ(state.frame_duration_time, 0.5f);
    const t_sprite_state_frame_sizes &frame = state.frame_sizes[0];
    EXPECT_EQ(frame.sprite_w, 12);
    EXPECT_EQ(frame.sprite_h, 6);
    EXPECT_EQ(frame.x, 0.25f);
    EXPECT_EQ(frame.y, 0.5f);
    EXPECT_EQ(frame.w, 0.5f);
    EXPECT_EQ(frame.h, 0.25f);
    // A dt of 1 is longer than the duration of 0.5, so these updates would step the animation if
    // there were a second frame, and would move the sprite if the velocities of 3 and -3 still
    // applied.
    for (int i = 0; i < 5; ++i)
        sprite_update(sprite.get(), 1);
    EXPECT_EQ(sprite->x, 10);
    EXPECT_EQ(sprite->y, 40);
    EXPECT_EQ(state.current_frame, 0);
}

TEST_F(Sprite2d, StateFileFillsTheNamedStates)
{
    Sprite sprite = read_states("ignored before any state\n"
                                "frames_count: 5\n"
                                "SPRITE_STATE_RUN_RIGHT\n"
                                "frames_count: 2\n"
                                "frame_duration_time: 0.1\n"
                                "loop: 1\n"
                                "start_frame: 7\n"
                                "frame: 0 0 32 48\n"
                                "\n"
                                "   frame: 32 0 32 48   \n"
                                "  SPRITE_STATE_ROLL_LEFT \r\n"
                                "current_frame: -3\n"
                                "loop: 257\n");
    // The frames_count line stands before the first state name and so belongs to no state; state 0
    // does not receive it by default.
    EXPECT_EQ(sprite->sprite_state[0].frames_count, 0u);
    const t_sprite_state &run = sprite->sprite_state[3];
    EXPECT_EQ(run.frames_count, 2u);
    EXPECT_EQ(run.frame_duration_time, 0.1f);
    EXPECT_EQ(run.loop, 1);
    EXPECT_EQ(run.start_frame, 7u);
    const t_sprite_state_frame_sizes &second = run.frame_sizes[1];
    EXPECT_EQ(second.pos_x, 32u);
    EXPECT_EQ(second.pos_y, 0u);
    EXPECT_EQ(second.size_w, 32u);
    EXPECT_EQ(second.size_h, 48u);
    // The pixel rectangle is divided by the 64 x 32 atlas: 32 / 64 = 0.5 for x and w, 48 / 32 =
    // 1.5 for h. A rectangle larger than the atlas is not cut to 1.
    EXPECT_EQ(second.x, 0.5f);
    EXPECT_EQ(second.y, 0);
    EXPECT_EQ(second.w, 0.5f);
    EXPECT_EQ(second.h, 1.5f);
    EXPECT_FLOAT_EQ(second.sprite_w, 16); // 32 pixels of a 200-pixel window spanning 100 units
    EXPECT_FLOAT_EQ(second.sprite_h, 24);
    EXPECT_EQ(run.frame_sizes[0].pos_x, 0u);
    EXPECT_FLOAT_EQ(run.frame_sizes[0].sprite_w, 16);
    EXPECT_EQ(sprite->sprite_state[12].current_frame, 0); // -3 read, brought into the slots
    // The value 257 is reduced to its low eight bits, which gives 1. By the same rule 256 turns
    // looping off, as a later test shows.
    EXPECT_EQ(sprite->sprite_state[12].loop, 1);
}

// Absolute bounds are added: a screen from -50 to 50 spans 100 units as well.
TEST_F(Sprite2d, StateFileWorldSizeAddsTheAbsoluteBounds)
{
    set_screen(200, 100, -50, 50, -25, 25);
    // The size follows from the window and the span: 20 pixels x 100 / 200 = 10 units across, and
    // 10 pixels x 50 / 100 = 5 units down.
    Sprite sprite = read_states("SPRITE_STATE_STAND\nframes_count: 1\nframe: 0 0 20 10\n");
    EXPECT_FLOAT_EQ(sprite->sprite_state[0].frame_sizes[0].sprite_w, 10);
    EXPECT_FLOAT_EQ(sprite->sprite_state[0].frame_sizes[0].sprite_h, 5);
}

// A key line and the duration it should leave. A new sprite has a duration of 0, so 0 means that
// the line had no effect.
struct KeyLineCase {
    const char *name;
    const char *line;
    float expected_duration;
};

TEST_F(Sprite2d, StateFileKeyLinesNeedColonSpaceWithinTheFirst63Characters)
{
    const KeyLineCase cases[] = {
        {"no space after the colon", "frame_duration_time:0.1", 0},
        {"space before the colon", "frame_duration_time : 0.1", 0},
        {"value that does not parse", "frame_duration_time: fast", 0},
        {"colon space at character 20", "frame_duration_time: 0.5", 0.5f},
        {"key word longer than any key", "frame_duration_time:x: 0.5", 0},
        {"other key", "frame_time: 0.5", 0},
    };
    for (const KeyLineCase &c : cases) {
        Sprite sprite = read_states(std::string("SPRITE_STATE_STAND\n") + c.line + "\n");
        EXPECT_EQ(sprite->sprite_state[0].frame_duration_time, c.expected_duration) << c.name;
    }
    // A tab ends the key word, so the first ": " can lie anywhere: at
    // character 63 it is read, at 64 the line is skipped.
    Sprite at63 = read_states("SPRITE_STATE_STAND\nstart_frame:\t" + std::string(50, 'x') + ": 4\n");
    EXPECT_EQ(at63->sprite_state[0].start_frame, 4u);
    Sprite at64 = read_states("SPRITE_STATE_STAND\nstart_frame:\t" + std::string(51, 'x') + ": 4\n");
    EXPECT_EQ(at64->sprite_state[0].start_frame, 0u);
}

TEST_F(Sprite2d, StateFileFramesAreCountedStoredAndClamped)
{
    Sprite sprite = read_states("SPRITE_STATE_MOVE_LEFT\n"
                                "frame: 1 1 1 1\n" // before the count: counted, not stored
                                "frames_count: 3\n"
                                "frame: 2 2 2 2\n" // slot 1
                                "frame: 3 x 3 3\n" // slot 2, does not parse: unchanged
                                "frame: 4 4 4 4\n" // beyond the count: ignored
                                "SPRITE_STATE_MOVE_RIGHT\n"
                                "frames_count: 1000\n"
                                "loop: 256\n");
    const t_sprite_state &left = sprite->sprite_state[2];
    EXPECT_EQ(left.frame_sizes[0].pos_x, 0u);
    EXPECT_EQ(left.frame_sizes[1].pos_x, 2u);
    EXPECT_EQ(left.frame_sizes[1].x, 2.0f / 64);
    // The line that did not parse still used up slot 2. Otherwise the following frame would have
    // been stored here and pos_x would be 4.
    EXPECT_EQ(left.frame_sizes[2].pos_x, 0u);
    EXPECT_EQ(left.frame_sizes[2].sprite_w, 0);
    EXPECT_EQ(left.frame_sizes[3].pos_x, 0u);
    EXPECT_EQ(sprite->sprite_state[1].frames_count, 16u);
    EXPECT_EQ(sprite->sprite_state[1].loop, 0);

    // Naming a state again restarts its frames at slot 0; 17 frames fill 16.
    std::string text = "SPRITE_STATE_JUMP_LEFT\nframes_count: 40\n";
    // Frame i stores i + 1 as its pos_x, so slot 15 holds 16 and the value 17 of the last frame
    // has no slot to go to.
    for (int i = 0; i < 17; ++i)
        text += "frame: " + std::to_string(i + 1) + " 0 1 1\n";
    text += "SPRITE_STATE_JUMP_LEFT\nframe: 99 0 1 1\n";
    Sprite many = read_states(text);
    const t_sprite_state &jump = many->sprite_state[6];
    // Naming the state a second time restarts the slot numbering but keeps the count, which is 40
    // cut to 16, and the frames that are not overwritten.
    EXPECT_EQ(jump.frames_count, 16u);
    EXPECT_EQ(jump.frame_sizes[0].pos_x, 99u);
    EXPECT_EQ(jump.frame_sizes[15].pos_x, 16u);
}

// With a count of 0 the index is limited by the 16 slots, so 1000 becomes 15; with a count of 3 it
// becomes 2. The value 2147483648 is one more than int32_t can hold and ends at 0, like a negative
// index.
TEST_F(Sprite2d, StateFileFrameIndexStaysWithinTheFramesOrTheSlots)
{
    const struct {
        const char *current_frame;
        const char *frames_count;
        int32_t expected;
    } cases[] = {
        {"1000", "0", 15}, {"-1", "0", 0},         {"2147483648", "0", 0}, {"15", "0", 15},      {"1000", "3", 2},
        {"-1", "3", 0},    {"2147483648", "3", 0}, {"1", "3", 1},          {"1000", "1000", 15}, {"7", "1000", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.current_frame) + " of " + c.frames_count);
        // The index comes before the count; another state may follow.
        for (const char *after : {"", "SPRITE_STATE_MOVE_LEFT\n"}) {
            // Since the index is read before the count is known, it can be limited correctly only
            // once the state is complete. That happens in two places, at the next state name and
            // at the end of the file, and the inner loop covers both.
            Sprite sprite = read_states(std::string("SPRITE_STATE_STAND\ncurrent_frame: ") + c.current_frame +
                                        "\nframes_count: " + c.frames_count + "\n" + after);
            EXPECT_EQ(sprite->sprite_state[0].current_frame, c.expected) << after;
        }
    }
}

TEST_F(Sprite2d, StateFileLinesLongerThan1023CharactersArriveInPieces)
{
    // The piece after the first 1023 characters is a line of its own.
    Sprite sprite = read_states("SPRITE_STATE_STAND\n" + std::string(1023, 'x') + "loop: 3\n");
    EXPECT_EQ(sprite->sprite_state[0].loop, 3);
    // The first piece is nothing but spaces and has no effect, and the state name starts the
    // second piece intact.
    Sprite keyword = read_states(std::string(1023, ' ') + "SPRITE_STATE_SNEAK_LEFT\nloop: 1\n");
    EXPECT_EQ(keyword->sprite_state[10].loop, 1);
}

TEST_F(Sprite2d, MissingStateFileOrAtlasChangesNothing)
{
    Sprite sprite = make_sprite(10, 40);
    t_sprite2d before;
    // Copying raw bytes includes the padding of the structure, so the memcmp below can compare the
    // whole object and reports a change in whichever field it occurs.
    memcpy(&before, sprite.get(), sizeof before);
    init_sprite_states(sprite.get(), dir_.file("absent.txt").c_str());
    init_sprite_states(sprite.get(), nullptr);
    Sprite bare(create_sprite2d(0, 0, 0, nullptr));
    const std::string file = dir_.write("states.txt", "SPRITE_STATE_STAND\nframes_count: 1\nframe: 0 0 1 1\n");
    // The file itself is valid. It is not applied because a sprite without an atlas has no size by
    // which to divide the pixel rectangles.
    init_sprite_states(bare.get(), file.c_str());
    EXPECT_EQ(bare->sprite_state[0].frames_count, 0u);
    EXPECT_EQ(memcmp(&before, sprite.get(), sizeof before), 0);
}

} // namespace

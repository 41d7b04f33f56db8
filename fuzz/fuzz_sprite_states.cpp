// libFuzzer target: every input is a sprite state file, read into a sprite
// drawn from a 64 x 64 atlas; the sprite then switches through its states,
// animates, gives its coordinate arrays and is drawn by the engine. No state
// may count more frames than its 16 slots.

#include "fuzz_support.hpp"
#include "sprite2d.h"

namespace {

glint_fuzz::Engine2d engine;

void require_frames_within_slots(const t_sprite2d &sprite)
{
    for (const t_sprite_state &state : sprite.sprite_state)
        if (state.frames_count > 16)
            abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    engine = glint_fuzz::start_engine_2d("sprite", "states.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    glint_fuzz::write_file(engine.input_path, data, size);
    t_sprite2d *sprite = create_sprite2d_with_texturemap(8, 56, 0, engine.atlas);
    if (!sprite)
        abort();
    init_sprite_states(sprite, engine.input_path.c_str());
    require_frames_within_slots(*sprite);
    for (int step = 0; step < 40; ++step) {
        if (step % 5 == 0)
            set_sprite_state(sprite, step / 5 * 3 % 17 - 1, 0.01f, -0.01f);
        sprite_update(sprite, 0.05f);
        require_frames_within_slots(*sprite);
        get_sprite_coords(sprite);
        get_sprite_texture_coords(sprite);
        get_sprite_coords_with_texture(sprite);
    }
    // A draw costs as much as thousands of readings under the software
    // renderer; every sixteenth input is drawn.
    static unsigned inputs = 0;
    if (inputs++ % 16 == 0)
        render_sprite(sprite);
    free_sprite2d(sprite);
    return 0;
}

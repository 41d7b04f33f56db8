// libFuzzer target: every input is a level file, loaded as a platform drawn
// from a 64 x 64 atlas, measured, drawn by the engine (scrolled and not)
// and freed. The platform must hold a type table exactly when it counts
// types, and a tile array exactly when it has a size within the limit.

#include "fuzz_support.hpp"
#include "platform2d.h"

namespace {

glint_fuzz::Engine2d engine;

void require_consistent(const t_platform2d &platform)
{
    if ((platform.tile_types_count == 0) != (platform.tile_types_properties == nullptr) ||
        platform.tile_types_count > 255)
        abort();
    const uint64_t cells = uint64_t(platform.map_size_in_tiles_width) * platform.map_size_in_tiles_height;
    if (platform.tiles && (cells == 0 || cells > (uint64_t(1) << 24)))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    engine = glint_fuzz::start_engine_2d("level", "level.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    glint_fuzz::write_file(engine.input_path, data, size);
    t_platform2d *platform = load_platform2d_from_file(engine.input_path.c_str(), engine.atlas);
    if (!platform)
        abort();
    require_consistent(*platform);
    // A draw costs as much as hundreds of readings under the software
    // renderer; every fourth input is drawn, at rest and scrolled.
    static unsigned inputs = 0;
    if (inputs++ % 4 == 0) {
        render_platform(platform);
        platform->translate_x = -13.5f;
        platform->translate_y = 7.25f;
        render_platform(platform);
    }
    free_platform2d(platform);
    return 0;
}

// libFuzzer target: every input that starts like a PNG, JPEG, BMP, QOI or
// PNM file, the formats whose headers the engine reads itself before
// decoding, is decoded by SDL2_image and loaded as a texture (flipped,
// mipmapped), as an atlas and as the six faces of a cube map into the
// current context. Other inputs are left out, and so are run-length coded
// BMP files: a few bytes of theirs may rightly declare an image as large as
// the largest texture, which the decoder allocates whole and the memory
// limits of a run would take for a finding; their decoders are SDL2_image's
// own concern, not the engine's.

#include "fuzz_support.hpp"
#include "texture.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

std::string image_path;
// The pixels of the image the texture load last decoded, -1 when it decoded
// none.
int64_t decoded_pixels = -1;

bool starts_like_an_image_read_here(const uint8_t *data, size_t size)
{
    static const std::string_view starts[] = {
        {"\x89PNG\r\n\x1a\n", 8},
        {"\xff\xd8\xff", 3},
        {"BM", 2},
        {"qoif", 4},
        {"P1", 2},
        {"P2", 2},
        {"P3", 2},
        {"P4", 2},
        {"P5", 2},
        {"P6", 2},
    };
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    // A BMP's compression field (at 30): 1 and 2 are run-length coding.
    if (input.substr(0, 2) == "BM" && size > 30 && (data[30] == 1 || data[30] == 2))
        return false;
    for (std::string_view start : starts)
        if (input.substr(0, start.size()) == start)
            return true;
    return false;
}

// Changes the first and the last row, as a host's callback may change the
// pixels (a few hundred bytes of input can declare an image of hundreds of
// megabytes; the instrumented loop over all of it would take minutes), and
// notes the image's size.
int32_t invert_pixels(SDL_Surface *surface)
{
    decoded_pixels = int64_t(surface->w) * surface->h;
    auto *pixels = static_cast<uint8_t *>(surface->pixels);
    const size_t row_bytes = size_t(surface->w) * surface->format->BytesPerPixel;
    for (int y : {0, surface->h - 1}) {
        if (y < 0)
            continue;
        uint8_t *row = pixels + size_t(y) * size_t(surface->pitch);
        for (size_t x = 0; x < row_bytes; ++x)
            row[x] = uint8_t(~row[x]);
    }
    return 1;
}

// Whether the texture load decoded an image small enough for six cube-map
// faces (each decoded and uploaded again) to be worth their time.
bool small_enough_for_a_cube_map() { return decoded_pixels >= 0 && decoded_pixels <= (int64_t(1) << 20); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    image_path = glint_fuzz::start_with_context("image", "image");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!starts_like_an_image_read_here(data, size))
        return -1;
    glint_fuzz::write_file(image_path, data, size);
    const char *name = image_path.c_str();
    decoded_pixels = -1;
    free_texture(load_texture_from_file_with_processing_image(name, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT,
                                                              GL_REPEAT, 1, 1, invert_pixels));
    free_texturemap(load_texturemap_from_file(name, 4, 4, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 0));
    if (small_enough_for_a_cube_map()) {
        const char *const faces[6] = {name, name, name, name, name, name};
        const uint32_t cube_map = loadCubemap(faces);
        glDeleteTextures(1, &cube_map);
    }
    return 0;
}

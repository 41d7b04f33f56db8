// libFuzzer target: every input that starts like a PNG or a JPEG file is
// decoded by SDL2_image and loaded as a texture (flipped, mipmapped), as an
// atlas and as the six faces of a cube map into the current context. Other
// inputs are left out: the decoders of other formats are SDL2_image's own
// concern, not the engine's.

#include "fuzz_support.hpp"
#include "texture.h"

#include <cstring>

namespace {

std::string image_path;

bool starts_like_png_or_jpeg(const uint8_t *data, size_t size)
{
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const uint8_t jpeg[] = {0xff, 0xd8, 0xff};
    return (size >= sizeof png && memcmp(data, png, sizeof png) == 0) ||
           (size >= sizeof jpeg && memcmp(data, jpeg, sizeof jpeg) == 0);
}

// Changes every pixel, as a host's callback may.
int32_t invert_pixels(SDL_Surface *surface)
{
    auto *pixels = static_cast<uint8_t *>(surface->pixels);
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w * surface->format->BytesPerPixel; ++x)
            pixels[y * surface->pitch + x] = uint8_t(~pixels[y * surface->pitch + x]);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    image_path = glint_fuzz::start_with_context("image", "image");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!starts_like_png_or_jpeg(data, size))
        return -1;
    glint_fuzz::write_file(image_path, data, size);
    const char *name = image_path.c_str();
    free_texture(load_texture_from_file_with_processing_image(name, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT,
                                                              GL_REPEAT, 1, 1, invert_pixels));
    free_texturemap(load_texturemap_from_file(name, 4, 4, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 0));
    const char *const faces[6] = {name, name, name, name, name, name};
    const uint32_t cube_map = loadCubemap(faces);
    glDeleteTextures(1, &cube_map);
    return 0;
}

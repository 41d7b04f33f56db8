// libFuzzer target: every input is a ".tga" file, read with read_tga (whose
// pixels must be as many as the header's size says, and readable to the
// last byte) and loaded as a texture and as an atlas through the engine's
// TGA path into the current context.

#include "fuzz_support.hpp"
#include "image_utils.h"
#include "texture.h"

#include <cstring>

namespace {

std::string image_path;

void check_read_tga()
{
    int32_t width = -1, height = -1, depth = -1;
    uint8_t *pixels = read_tga(image_path.c_str(), &width, &height, &depth);
    if (pixels) {
        if (width <= 0 || height <= 0 || depth < 8)
            abort(); // pixels for an image without any
        // Every byte the size promises is there (AddressSanitizer checks).
        const size_t bytes = size_t(width) * size_t(height) * size_t(depth / 8);
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < bytes; i += 97)
            sum = uint8_t(sum + pixels[i]);
        sum = uint8_t(sum + pixels[bytes - 1]);
        free(pixels);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    image_path = glint_fuzz::start_with_context("tga", "image.tga");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    glint_fuzz::write_file(image_path, data, size);
    check_read_tga();
    free_texture(
        load_texture_from_file(image_path.c_str(), GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 1, 1));
    free_texturemap(load_texturemap_from_file(image_path.c_str(), 3, 2, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                              GL_CLAMP_TO_EDGE, 0, 0));
    return 0;
}

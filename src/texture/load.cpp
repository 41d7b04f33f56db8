// Image files into OpenGL 2D textures: the engine's TGA reader for ".tga"
// names, SDL2_image for everything else.
#include "texture.h"

#include "core/gl_ready.hpp"
#include "image_utils.h"
#include "texture/surface.hpp"
#include "texture/tga_rows.hpp"
#include "texture/unpack_state.hpp"
#include "util/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Matches ".tga" anywhere and in lower case only: "a.tga.png" counts as TGA, "A.TGA" does not. A
// null name is not TGA, so it goes on to the SDL path.
bool names_tga_file(const char *filename) { return filename && strstr(filename, ".tga"); }

bool is_power_of_two(long long value) { return (value & (value - 1)) == 0; }

// Whether both sides are powers of two (or 0, which the decoder refuses);
// says why not.
bool has_power_of_two_sides(long long width, long long height)
{
    if (is_power_of_two(width) && is_power_of_two(height))
        return true;
    glint::log_format(GLINT_LOG_STDERR, "Image dimensions [%lld x %lld] are not of power of 2\n", width, height);
    return false;
}

// The sampling choices shared by the TGA and SDL paths, bundled so both set up their texture the
// same way.
struct TextureParameters {
    int32_t min_filter, mag_filter, wrap_s, wrap_t;
    uint8_t with_mipmap;
};

// Generates a texture name into the record and leaves it bound to
// GL_TEXTURE_2D with the filters and wraps asked for.
void create_bound_texture(t_texture *texture, const TextureParameters &parameters)
{
    // The binding is left in place on purpose: the upload and the mipmap generation that follow
    // act on whatever is bound to GL_TEXTURE_2D.
    glGenTextures(1, &texture->texture);
    glBindTexture(GL_TEXTURE_2D, texture->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, parameters.min_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, parameters.mag_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, parameters.wrap_s);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, parameters.wrap_t);
}

// Call it after the upload, with the texture still bound, because the smaller levels are computed
// from level 0.
void generate_mipmaps_if_asked(const TextureParameters &parameters)
{
    if (parameters.with_mipmap)
        glGenerateMipmap(GL_TEXTURE_2D);
}

// BGR for 24 bits, BGRA for 32; the reader hands back the file's byte order.
// The rows go up in the order a decoded SDL2_image surface has them, top row
// first, or bottom row first with `flip_vertical`, whichever order the file
// stores them in, so an image gives the same texture in every format.
int32_t load_tga_texture(t_texture *texture, const char *filename, const TextureParameters &parameters,
                         uint8_t flip_vertical)
{
    int32_t width = 0, height = 0, depth = 0;
    bool top_row_first = false;
    std::unique_ptr<uint8_t, decltype(&free)> pixels(
        glint::read_tga_rows(filename, &width, &height, &depth, &top_row_first), &free);
    if (!pixels)
        return 0; // the reader has said why
    if (depth != 24 && depth != 32) {
        glint::warn_load_failed("TGA", filename, ("depth " + std::to_string(depth) + ", not 24 or 32 bits").c_str());
        return 0;
    }
    if (!glint::fits_texture_limit(width, height, GL_MAX_TEXTURE_SIZE)) {
        glint::warn_load_failed("TGA", filename, "larger than the largest texture OpenGL takes");
        return 0;
    }
    if (top_row_first == (flip_vertical != 0)) {
        const size_t row_length = size_t(width) * size_t(depth / 8);
        glint::reverse_rows(pixels.get(), size_t(height), row_length, row_length);
    }
    texture->original_width = static_cast<uint64_t>(width);
    texture->original_height = static_cast<uint64_t>(height);
    create_bound_texture(texture, parameters);
    const bool has_alpha = depth == 32;
    {
        // TGA rows are packed tightly: a 24-bit row need not end on a 4-byte
        // boundary, and OpenGL must not skip to one, nor follow a row length
        // or skips the host set for its own uploads.
        glint::ScopedUnpackState packed_rows(1, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, has_alpha ? GL_RGBA : GL_RGB, width, height, 0, has_alpha ? GL_BGRA : GL_BGR,
                     GL_UNSIGNED_BYTE, pixels.get());
    }
    generate_mipmaps_if_asked(parameters);
    return 1;
}

int32_t load_sdl_image_texture(t_texture *texture, const char *filename, const TextureParameters &parameters,
                               uint8_t flip_vertical, t_process_image_callback process_image)
{
    const char *shown_name = filename ? filename : "(null)";
    // A size the header declares is judged before anything is decoded.
    const glint::ImageHeader header = glint::read_image_header(filename);
    if (header.status == glint::ImageHeader::Status::sized && !has_power_of_two_sides(header.width, header.height))
        return 0;
    glint::ScopedSurface surface(glint::decode_image(filename, header, GL_MAX_TEXTURE_SIZE));
    if (!surface) {
        glint::log_format(GLINT_LOG_STDERR, "Could not load image file [%s]; Error: %s\n", shown_name, SDL_GetError());
        return 0;
    }
    if (process_image && process_image(surface.get()) == 0) {
        glint::log_text(GLINT_LOG_STDERR, "Error during processing image\n");
        return 0;
    }
    const int width = surface->w;
    const int height = surface->h;
    if (!has_power_of_two_sides(width, height))
        return 0;
    const GLenum format = glint::gl_format_of(*surface);
    if (format == 0) {
        glint::log_format(GLINT_LOG_STDERR, "Unknown file format [%s]\n", shown_name);
        return 0;
    }
    if (!glint::fits_texture_limit(width, height, GL_MAX_TEXTURE_SIZE)) {
        glint::log_format(GLINT_LOG_STDERR, "Could not load image file [%s]; Error: %s\n", shown_name, SDL_GetError());
        return 0;
    }
    texture->original_width = static_cast<uint64_t>(width);
    texture->original_height = static_cast<uint64_t>(height);
    create_bound_texture(texture, parameters);
    if (flip_vertical)
        invert_surface_vertical(surface.get()); // a surface that cannot be flipped goes up as it is
    glint::upload_surface(GL_TEXTURE_2D, *surface, format, format);
    generate_mipmaps_if_asked(parameters);
    return 1;
}

} // namespace

int32_t load_texture_with_processing_image(t_texture *texture, const char *filename, int32_t min_filter,
                                           int32_t mag_filter, int32_t wrap_s, int32_t wrap_t, uint8_t with_mipmap,
                                           uint8_t flip_vertical, t_process_image_callback process_image)
{
    if (!glint::gl_ready(__func__))
        return 0;
    const TextureParameters parameters{min_filter, mag_filter, wrap_s, wrap_t, with_mipmap};
    if (names_tga_file(filename))
        return load_tga_texture(texture, filename, parameters, flip_vertical);
    return load_sdl_image_texture(texture, filename, parameters, flip_vertical, process_image);
}

int32_t load_texture(t_texture *texture, const char *filename, int32_t min_filter, int32_t mag_filter, int32_t wrap_s,
                     int32_t wrap_t, uint8_t with_mipmap, uint8_t flip_vertical)
{
    if (!glint::gl_ready(__func__))
        return 0;
    return load_texture_with_processing_image(texture, filename, min_filter, mag_filter, wrap_s, wrap_t, with_mipmap,
                                              flip_vertical, nullptr);
}

t_texture *load_texture_from_file_with_processing_image(const char *filename, int32_t min_filter, int32_t mag_filter,
                                                        int32_t wrap_s, int32_t wrap_t, uint8_t with_mipmap,
                                                        uint8_t flip_vertical, t_process_image_callback process_image)
{
    if (!glint::gl_ready(__func__))
        return nullptr;
    auto *texture = static_cast<t_texture *>(calloc(1, sizeof(t_texture)));
    if (texture)
        load_texture_with_processing_image(texture, filename, min_filter, mag_filter, wrap_s, wrap_t, with_mipmap,
                                           flip_vertical, process_image);
    return texture;
}

t_texture *load_texture_from_file(const char *filename, int32_t min_filter, int32_t mag_filter, int32_t wrap_s,
                                  int32_t wrap_t, uint8_t with_mipmap, uint8_t flip_vertical)
{
    if (!glint::gl_ready(__func__))
        return nullptr;
    return load_texture_from_file_with_processing_image(filename, min_filter, mag_filter, wrap_s, wrap_t, with_mipmap,
                                                        flip_vertical, nullptr);
}

void free_texture(t_texture *texture)
{
    if (!texture)
        return;
    // A record from a failed load holds name 0 and has no texture to delete.
    if (texture->texture)
        glDeleteTextures(1, &texture->texture);
    free(texture);
}

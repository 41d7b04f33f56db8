// Internal: SDL2_image surfaces as the texture loaders decode and upload them.
#pragma once

#include "texture/image_header.hpp"
#include "texture/unpack_state.hpp"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <memory>

namespace glint {

struct SurfaceDeleter {
    void operator()(SDL_Surface *surface) const { SDL_FreeSurface(surface); }
};
// An SDL surface released with its owner, so no early return leaks it.
using ScopedSurface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// IMG_Load of `filename`, whose header (read_image_header) the caller has
// read and applied its own rules to, for a texture whose sides are at most
// the value of `limit` (GL_MAX_TEXTURE_SIZE or GL_MAX_CUBE_MAP_TEXTURE_SIZE).
// Null, with SDL's error saying why and nothing decoded, for a null name, a
// damaged header, or a declared side of 0 or above the limit. A file whose
// size the header did not tell is decoded with every allocation SDL makes
// meanwhile bounded by what an image of the largest texture needs, so a
// decoder trusting a huge declared size fails instead of taking gigabytes.
SDL_Surface *decode_image(const char *filename, const ImageHeader &header, GLenum limit);
// The same for an image of `size` bytes held in memory (read_image_header's
// overload for memory gives its header); the format is told by its bytes, or
// is SDL2_image's `type` ("TGA") where given.
SDL_Surface *decode_image(const void *data, size_t size, const ImageHeader &header, GLenum limit,
                          const char *type = nullptr);

// The OpenGL format of a surface's pixel bytes, taken in memory order as red,
// green, blue (, alpha): GL_RGB for 3 bytes per pixel, GL_RGBA for 4, 0 for
// any other size.
inline GLenum gl_format_of(const SDL_Surface &surface)
{
    switch (surface.format->BytesPerPixel) {
    case 3:
        return GL_RGB;
    case 4:
        return GL_RGBA;
    default:
        return 0;
    }
}

// Whether OpenGL takes a level 0 of `width` x `height` pixels for textures
// whose sides are at most the value of `limit` (GL_MAX_TEXTURE_SIZE or
// GL_MAX_CUBE_MAP_TEXTURE_SIZE). A larger one would be refused by
// glTexImage2D and leave a texture without an image; SDL's error then says
// why, for the caller's message.
inline bool fits_texture_limit(long long width, long long height, GLenum limit)
{
    GLint largest = 0;
    glGetIntegerv(limit, &largest);
    if (width <= largest && height <= largest)
        return true;
    SDL_SetError("Image dimensions [%lld x %lld] are larger than the largest texture [%d]", width, height, largest);
    return false;
}

// Uploads the surface as level 0 of `target`, stored as `internal_format`
// (GL_RGB or GL_RGBA: usually the pixels' own `format`), its rows read `pitch` bytes
// apart, whatever padding the decoder or converter gave them: the pitch goes
// to OpenGL as a row length in pixels, or, when it is not a whole number of
// pixels, the rows go up one by one. The host's unpack settings are put back
// afterwards, but the alignment, which is left at 4.
inline void upload_surface(GLenum target, const SDL_Surface &surface, GLenum format, GLenum internal_format)
{
    const int bytes_per_pixel = surface.format->BytesPerPixel;
    const auto *pixels = static_cast<const unsigned char *>(surface.pixels);
    const bool whole_pixel_pitch = surface.pitch % bytes_per_pixel == 0;
    {
        ScopedUnpackState unpack(1, whole_pixel_pitch ? surface.pitch / bytes_per_pixel : 0);
        if (whole_pixel_pitch) {
            glTexImage2D(target, 0, static_cast<GLint>(internal_format), surface.w, surface.h, 0, format,
                         GL_UNSIGNED_BYTE, pixels);
        } else {
            glTexImage2D(target, 0, static_cast<GLint>(internal_format), surface.w, surface.h, 0, format,
                         GL_UNSIGNED_BYTE, nullptr);
            for (int row = 0; row < surface.h; ++row)
                glTexSubImage2D(target, 0, 0, row, surface.w, 1, format, GL_UNSIGNED_BYTE,
                                pixels + static_cast<size_t>(row) * static_cast<size_t>(surface.pitch));
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

} // namespace glint

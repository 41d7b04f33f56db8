// Internal: SDL2_image surfaces as the texture loaders decode and upload them.
#pragma once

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

// IMG_Load, which would dereference a null name: null gets SDL's
// invalid-parameter error instead, for the caller's message.
inline SDL_Surface *decode_image(const char *filename)
{
    if (!filename) {
        SDL_SetError("Parameter '%s' is invalid", "file");
        return nullptr;
    }
    return IMG_Load(filename);
}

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

// Uploads the surface as level 0 of `target`. SDL starts every surface row on
// a 4-byte boundary, so the unpack alignment is set to 4 to read the rows
// exactly as they lie (and left so).
inline void upload_surface(GLenum target, const SDL_Surface &surface, GLenum format)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(target, 0, static_cast<GLint>(format), surface.w, surface.h, 0, format, GL_UNSIGNED_BYTE,
                 surface.pixels);
}

} // namespace glint

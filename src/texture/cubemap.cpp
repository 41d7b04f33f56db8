// Cube maps from six image files, every one decoded by SDL2_image.
#include "texture.h"

#include "core/gl_ready.hpp"
#include "core/log.hpp"
#include "engine.h"
#include "texture/surface.hpp"

namespace {

// OpenGL takes square faces only, up to its cube-map limit, and all of one
// size (`side`, 0 before the first face); any other would leave the face
// without an image or the cube map incomplete, sampled as black. SDL's error
// says why.
bool fits_cube_face(const SDL_Surface &face, int side)
{
    if (face.w != face.h) {
        SDL_SetError("Image dimensions [%d x %d] are not square", face.w, face.h);
        return false;
    }
    if (side != 0 && face.w != side) {
        SDL_SetError("Image dimensions [%d x %d] differ from the first face's [%d x %d]", face.w, face.h, side, side);
        return false;
    }
    return glint::fits_texture_limit(face.w, face.h, GL_MAX_CUBE_MAP_TEXTURE_SIZE);
}

// Uploads the decoded face (or null) as face `index`, or says why not;
// `side` becomes the first face's.
bool upload_cube_face(int index, const char *path, const SDL_Surface *face, int &side)
{
    if (!face || !fits_cube_face(*face, side)) {
        glint::log_format(GLINT_LOG_STDOUT, "Błąd podczas ładowania pliku tekstury %s: %s\n", path ? path : "(null)",
                          SDL_GetError());
        return false;
    }
    const GLenum format = glint::gl_format_of(*face);
    if (format == 0) {
        glint::log_format(GLINT_LOG_STDERR, "Unknown file format [%s]\n", path);
        return false;
    }
    glint::upload_surface(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(index), *face, format);
    side = face->w;
    return true;
}

// Decodes face `index` into image2d and uploads it; image2d is null again
// afterwards, whatever the outcome.
bool load_cube_face(int index, const char *path, int &side)
{
    image2d = glint::decode_image(path, glint::read_image_header(path), GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    glint::ScopedSurface face(image2d);
    const bool uploaded = upload_cube_face(index, path, face.get(), side);
    image2d = nullptr;
    return uploaded;
}

} // namespace

uint32_t loadCubemap(const char *const *cube_faces)
{
    if (!glint::gl_ready(__func__))
        return 0;
    GLuint cube_map = 0;
    glGenTextures(1, &cube_map);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube_map);
    int side = 0;
    for (int face = 0; face < 6; ++face)
        if (!load_cube_face(face, cube_faces[face], side)) {
            glDeleteTextures(1, &cube_map);
            return 0;
        }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return cube_map;
}

// Cube maps from six image files, every one decoded by SDL2_image.
#include "texture.h"

#include "core/gl_ready.hpp"
#include "engine.h"
#include "texture/surface.hpp"
#include "util/log.hpp"

namespace {

// What the first face fixed for the others: its side (0 before it) and the
// format every face is stored in.
struct FirstFace {
    int side = 0;
    GLenum internal_format = 0;
};

// OpenGL takes square faces only, up to its cube-map limit, and all of one
// size; any other would leave the face without an image or the cube map
// incomplete, sampled as black. SDL's error says why.
bool fits_cube_face(const SDL_Surface &face, const FirstFace &first)
{
    if (face.w != face.h) {
        SDL_SetError("Image dimensions [%d x %d] are not square", face.w, face.h);
        return false;
    }
    if (first.side != 0 && face.w != first.side) {
        SDL_SetError("Image dimensions [%d x %d] differ from the first face's [%d x %d]", face.w, face.h, first.side,
                     first.side);
        return false;
    }
    return glint::fits_texture_limit(face.w, face.h, GL_MAX_CUBE_MAP_TEXTURE_SIZE);
}

// Uploads the decoded face (or null) as face `index`, or says why not. Every
// face is stored in the first face's format (a cube map of RGB and RGBA
// faces would be incomplete): alpha is dropped from a later RGBA face, or an
// RGB face made opaque.
bool upload_cube_face(int index, const char *path, const SDL_Surface *face, FirstFace &first)
{
    if (!face || !fits_cube_face(*face, first)) {
        glint::log_format(GLINT_LOG_STDOUT, "Błąd podczas ładowania pliku tekstury %s: %s\n", path ? path : "(null)",
                          SDL_GetError());
        return false;
    }
    const GLenum format = glint::gl_format_of(*face);
    if (format == 0) {
        glint::log_format(GLINT_LOG_STDERR, "Unknown file format [%s]\n", path);
        return false;
    }
    if (first.side == 0)
        first = {face->w, format};
    glint::upload_surface(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(index), *face, format,
                          first.internal_format);
    return true;
}

// Decodes face `index` into image2d and uploads it; image2d is null again
// afterwards, whatever the outcome.
bool load_cube_face(int index, const char *path, FirstFace &first)
{
    image2d = glint::decode_image(path, glint::read_image_header(path), GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    glint::ScopedSurface face(image2d);
    const bool uploaded = upload_cube_face(index, path, face.get(), first);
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
    FirstFace first;
    for (int face = 0; face < 6; ++face)
        if (!load_cube_face(face, cube_faces[face], first)) {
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

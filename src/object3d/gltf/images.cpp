// glTF images into textures: their size read from the header and checked
// first, decoded by SDL2_image from a file or from memory, converted to bytes OpenGL reads as RGB or RGBA, uploaded
// bottom row first with the sampler's filters and wrap modes, of any size OpenGL takes.
#include "image_utils.h"
#include "object3d/gltf/materials.hpp"
#include "texture/surface.hpp"
#include "util/log.hpp"

namespace glint::gltf {

namespace {

bool is_wrap(int32_t mode) { return mode == GL_CLAMP_TO_EDGE || mode == GL_MIRRORED_REPEAT || mode == GL_REPEAT; }

bool is_magnification(int32_t filter) { return filter == GL_NEAREST || filter == GL_LINEAR; }

bool is_minification(int32_t filter)
{
    return is_magnification(filter) || (filter >= GL_NEAREST_MIPMAP_NEAREST && filter <= GL_LINEAR_MIPMAP_LINEAR);
}

// RGB or RGBA bytes in memory order, converting any other pixel format.
ScopedSurface readable_by_opengl(ScopedSurface surface)
{
    const Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_RGB24 || format == SDL_PIXELFORMAT_RGBA32)
        return surface;
    return ScopedSurface(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

} // namespace

bool load_image_texture(t_texture &texture, const ImageSource &source, const Sampler &sampler)
{
    // The size is read from the header and checked before anything is
    // decoded, as for every texture: any size OpenGL takes, powers of two or not.
    const bool in_file = !source.path.empty();
    ImageHeader header =
        in_file ? read_image_header(source.path.c_str()) : read_image_header(source.data.data(), source.data.size());
    // glTF names no TGA type, yet converters embed TGA maps as they are
    // (gltfpack with no mimeType): bytes of no format known by its
    // signature are read as TGA where their fields say so.
    const char *type = nullptr;
    if (!in_file && header.status == ImageHeader::Status::unknown) {
        const ImageHeader tga = read_tga_image_header(source.data.data(), source.data.size());
        if (tga.status != ImageHeader::Status::unknown)
            header = tga, type = "TGA";
    }
    ScopedSurface surface(
        in_file ? decode_image(source.path.c_str(), header, GL_MAX_TEXTURE_SIZE)
                : decode_image(source.data.data(), source.data.size(), header, GL_MAX_TEXTURE_SIZE, type));
    if (surface)
        surface = readable_by_opengl(std::move(surface));
    if (!surface || !fits_texture_limit(surface->w, surface->h, GL_MAX_TEXTURE_SIZE)) {
        log_format(GLINT_LOG_STDERR, "glint_load_gltf: %s: cannot be read (%s); the map is left out\n",
                   source.name.c_str(), SDL_GetError());
        return false;
    }
    const int32_t min_filter = is_minification(sampler.min_filter) ? sampler.min_filter : GL_LINEAR_MIPMAP_LINEAR;
    const int32_t mag_filter = is_magnification(sampler.mag_filter) ? sampler.mag_filter : GL_LINEAR;
    // The object's rows go bottom first, as its (u, 1 - v) coordinates read them.
    invert_surface_vertical(surface.get());
    glGenTextures(1, &texture.texture);
    glBindTexture(GL_TEXTURE_2D, texture.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, is_wrap(sampler.wrap_s) ? sampler.wrap_s : GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, is_wrap(sampler.wrap_t) ? sampler.wrap_t : GL_REPEAT);
    upload_surface(GL_TEXTURE_2D, *surface, gl_format_of(*surface), gl_format_of(*surface));
    if (min_filter != GL_NEAREST && min_filter != GL_LINEAR)
        glGenerateMipmap(GL_TEXTURE_2D);
    texture.original_width = uint64_t(surface->w);
    texture.original_height = uint64_t(surface->h);
    return true;
}

} // namespace glint::gltf

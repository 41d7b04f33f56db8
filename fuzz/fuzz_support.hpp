// What the libFuzzer targets share: a hidden window's OpenGL context made
// current (so texture loads run for real, as in a host), a directory of the
// target's own, and whole-file writes of an input.
#pragma once

#include "core/gl_context.hpp"
#include "engine.h"
#include "texture.h"

#include <GL/glew.h>
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace glint_fuzz {

inline void make_context_current()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        abort();
    glint::request_gl_context();
    SDL_Window *window = SDL_CreateWindow("fuzz", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || !SDL_GL_CreateContext(window))
        abort();
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK)
        abort();
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
}

// A new directory under /tmp named after `target`; its path.
inline std::string make_directory(const char *target)
{
    std::string pattern = std::string("/tmp/glint_fuzz_") + target + "XXXXXX";
    if (!mkdtemp(pattern.data()))
        abort();
    return pattern;
}

// What the 2D targets draw with: the engine started on a 64 x 64 window
// whose screen bounds are its pixels, a 64 x 64 RGBA atlas of one cell, and
// the path of the file their inputs are written to.
struct Engine2d {
    t_texturemap *atlas;
    std::string input_path;
};

inline Engine2d start_engine_2d(const char *target, const char *file_name)
{
    if (!init_engine_with_sdl_window(64, 64, "fuzz", 0, 64, 0, 64, -1, 1))
        abort();
    SDL_Surface *sheet = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet)
        abort();
    SDL_FillRect(sheet, nullptr, 0xff8040c0);
    const std::string directory = make_directory(target);
    const std::string sheet_path = directory + "/sheet.png";
    if (IMG_SavePNG(sheet, sheet_path.c_str()) != 0)
        abort();
    SDL_FreeSurface(sheet);
    t_texturemap *atlas = load_texturemap_from_file(sheet_path.c_str(), 0, 0, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                                    GL_CLAMP_TO_EDGE, 0, 1);
    if (!atlas)
        abort();
    return {atlas, directory + "/" + file_name};
}

// What most targets do first: the context, and the path of the file their
// inputs are written to, `file_name` in a new directory of `target`'s.
inline std::string start_with_context(const char *target, const char *file_name)
{
    make_context_current();
    return make_directory(target) + "/" + file_name;
}

inline void write_file(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        abort();
    if (size && fwrite(data, 1, size, file) != size)
        abort();
    fclose(file);
}

inline void write_file(const std::string &path, const std::string &text)
{
    write_file(path, reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

} // namespace glint_fuzz

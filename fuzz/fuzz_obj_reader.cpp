// libFuzzer target: every input is an OBJ file (and, through "mtllib" and
// "usemtl" lines naming the file itself, a material file) loaded with
// object3d_load_from_obj_file and released again. A hidden window's OpenGL
// context is current, so a map line that reaches a real image on the system
// loads it like a host would.

#include "object3d.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string model_path;

void make_context_current()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        abort();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window *window = SDL_CreateWindow("fuzz", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || !SDL_GL_CreateContext(window))
        abort();
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    make_context_current();
    char directory[] = "/tmp/glint_fuzz_objXXXXXX";
    if (!mkdtemp(directory))
        abort();
    model_path = std::string(directory) + "/model.obj";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *file = fopen(model_path.c_str(), "wb");
    if (!file)
        abort();
    fwrite(data, 1, size, file);
    fclose(file);
    object3d_free(object3d_load_from_obj_file(model_path.c_str(), 0));
    return 0;
}

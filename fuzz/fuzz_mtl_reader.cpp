// libFuzzer target: every input is a material file, read for the materials
// "a", "b" and the empty name that a fixed model selects with its "usemtl"
// lines. Its map lines may name the small real images beside it (a.png,
// b.tga, c.jpg), which are then loaded into textures of the current context.

#include "fuzz_support.hpp"
#include "object3d.h"

namespace {

std::string directory;

// An 8 x 8 RGBA PNG and an 8 x 8 JPEG made by SDL2_image, and a 3 x 2
// uncompressed 24-bit TGA.
void write_images()
{
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        abort();
    SDL_FillRect(surface, nullptr, 0x80402010);
    if (IMG_SavePNG(surface, (directory + "/a.png").c_str()) != 0 ||
        IMG_SaveJPG(surface, (directory + "/c.jpg").c_str(), 90) != 0)
        abort();
    SDL_FreeSurface(surface);
    std::string tga(18, '\0');
    tga[2] = 2;  // uncompressed true colour
    tga[12] = 3; // width
    tga[14] = 2; // height
    tga[16] = 24;
    tga += std::string(3 * 2 * 3, '\x7f');
    glint_fuzz::write_file(directory + "/b.tga", tga);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    glint_fuzz::make_context_current();
    directory = glint_fuzz::make_directory("mtl");
    write_images();
    glint_fuzz::write_file(directory + "/model.obj", "mtllib materials.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                                     "usemtl a\nf 1 2 3\nusemtl b\nf 1 2 3\nusemtl\nf 1 2 3\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    glint_fuzz::write_file(directory + "/materials.mtl", data, size);
    object3d_free(object3d_load_from_obj_file((directory + "/model.obj").c_str(), 0));
    return 0;
}

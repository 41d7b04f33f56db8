// libFuzzer target: every input is an OBJ file (and, through "mtllib" and
// "usemtl" lines naming the file itself, a material file) loaded with
// object3d_load_from_obj_file and released again. A hidden window's OpenGL
// context is current, so a map line that reaches a real image on the system
// loads it like a host would.

#include "fuzz_support.hpp"
#include "object3d.h"

namespace {

std::string model_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    model_path = glint_fuzz::start_with_context("obj", "model.obj");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    glint_fuzz::write_file(model_path, data, size);
    object3d_free(object3d_load_from_obj_file(model_path.c_str(), 0));
    return 0;
}

// libFuzzer target: every input is a glTF model, JSON or a GLB container
// (glint_load_gltf tells them apart by the first bytes), loaded and released
// again. A hidden window's OpenGL context is current, so the images of a
// model are decoded and uploaded as in a host.

#include "fuzz_support.hpp"
#include "glint_gltf.h"

namespace {

std::string model_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    model_path = glint_fuzz::start_with_context("gltf", "model.gltf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    glint_fuzz::write_file(model_path, data, size);
    object3d_free(glint_load_gltf(model_path.c_str()));
    return 0;
}

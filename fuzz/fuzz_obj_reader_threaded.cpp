// libFuzzer target: the OBJ reader's scanning threads. The fuzzing build
// scans files of more than a few hundred bytes in segments of 64 bytes on
// threads, so most inputs cross many segment ends; the same bytes read
// from a pipe (a stream, which is always read on the loading thread alone)
// must build the same object, list for list and byte for byte.

#include "fuzz_support.hpp"
#include "object3d.h"

#include <cstring>
#include <fcntl.h>

namespace {

std::string model_path, stream_path;

bool same_items(const t_mem_buffer &a, const t_mem_buffer &b)
{
    return a.items_count == b.items_count && a.item_size == b.item_size &&
           (a.items_count == 0 || memcmp(a.buffer, b.buffer, a.items_count * a.item_size) == 0);
}

bool same_text(const char *a, const char *b) { return (!a && !b) || (a && b && strcmp(a, b) == 0); }

bool same_property(const t_object3d_property &a, const t_object3d_property &b)
{
    return same_text(a.texture_filename, b.texture_filename) && a.opt == b.opt &&
           (a.texture_map.texture != 0) == (b.texture_map.texture != 0) &&
           a.texture_map.original_width == b.texture_map.original_width &&
           a.texture_map.original_height == b.texture_map.original_height &&
           memcmp(a.color, b.color, sizeof a.color) == 0 && memcmp(a.offset, b.offset, sizeof a.offset) == 0 &&
           memcmp(a.scale, b.scale, sizeof a.scale) == 0;
}

bool same_object(const t_object3d &a, const t_object3d &b)
{
    if (!same_items(a.vertices, b.vertices) || !same_items(a.cached_vertex_indices, b.cached_vertex_indices) ||
        !same_items(a.cached_texture_indices, b.cached_texture_indices) ||
        !same_items(a.cached_normal_indices, b.cached_normal_indices) || !same_items(a.cached_iv, b.cached_iv) ||
        a.surfaces.items_count != b.surfaces.items_count || a.materials.items_count != b.materials.items_count)
        return false;
    const auto *surfaces_a = static_cast<const t_object3d_surface *>(a.surfaces.buffer);
    const auto *surfaces_b = static_cast<const t_object3d_surface *>(b.surfaces.buffer);
    for (uint64_t s = 0; s < a.surfaces.items_count; ++s)
        if (surfaces_a[s].material_index != surfaces_b[s].material_index ||
            !same_items(surfaces_a[s].polygons, surfaces_b[s].polygons) ||
            !same_items(surfaces_a[s].lines, surfaces_b[s].lines))
            return false;
    const auto *materials_a = static_cast<const t_object3d_material *>(a.materials.buffer);
    const auto *materials_b = static_cast<const t_object3d_material *>(b.materials.buffer);
    for (uint64_t m = 0; m < a.materials.items_count; ++m) {
        if (!same_text(materials_a[m].name, materials_b[m].name))
            return false;
        for (int p = 0; p < OBJ_PROP_COUNT; ++p)
            if (!same_property(materials_a[m].properties[p], materials_b[m].properties[p]))
                return false;
    }
    return true;
}

// The model read from a pipe that holds the input: the stream's name is a
// link beside the model to the pipe's reading end, so that the model's
// directory (where its material file is looked up) is the same.
t_object3d *load_through_stream(const uint8_t *data, size_t size)
{
    int ends[2];
    if (pipe(ends) != 0 || fcntl(ends[1], F_SETPIPE_SZ, 1 << 20) < 0)
        abort();
    if (size && write(ends[1], data, size) != ssize_t(size))
        abort();
    close(ends[1]);
    unlink(stream_path.c_str());
    if (symlink(("/proc/self/fd/" + std::to_string(ends[0])).c_str(), stream_path.c_str()) != 0)
        abort();
    t_object3d *object = object3d_load_from_obj_file(stream_path.c_str(), 0);
    close(ends[0]);
    return object;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    glint_fuzz::make_context_current();
    const std::string directory = glint_fuzz::make_directory("obj_threaded");
    model_path = directory + "/model.obj";
    stream_path = directory + "/stream.obj";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    glint_fuzz::write_file(model_path, data, size);
    t_object3d *threaded = object3d_load_from_obj_file(model_path.c_str(), 0);
    t_object3d *streamed = load_through_stream(data, size);
    if (!threaded || !streamed || !same_object(*threaded, *streamed)) {
        fputs("the scanning threads built another object than a reading in one run\n", stderr);
        abort();
    }
    object3d_free(threaded);
    object3d_free(streamed);
    return 0;
}

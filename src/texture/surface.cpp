// Internal: image files decoded by SDL2_image within the size a texture can take.
#include "texture/surface.hpp"

#include <cstdint>

namespace glint {
namespace {

// The allocator SDL used before a bound was set, which the bounded one
// forwards to and which is put back afterwards.
struct SdlAllocator {
    SDL_malloc_func malloc;
    SDL_calloc_func calloc;
    SDL_realloc_func realloc;
    SDL_free_func free;
};
SdlAllocator host_allocator;
// The bound applies to the thread decoding only; SDL's allocations on any
// other thread go through unbounded while it is set.
thread_local size_t largest_allocation = SIZE_MAX;
thread_local bool allocation_refused = false;

bool refuses(size_t size)
{
    if (size <= largest_allocation)
        return false;
    allocation_refused = true;
    return true;
}

void *SDLCALL bounded_malloc(size_t size) { return refuses(size) ? nullptr : host_allocator.malloc(size); }

void *SDLCALL bounded_calloc(size_t count, size_t size)
{
    const size_t total = size && count > SIZE_MAX / size ? SIZE_MAX : count * size;
    return refuses(total) ? nullptr : host_allocator.calloc(count, size);
}

void *SDLCALL bounded_realloc(void *memory, size_t size)
{
    return refuses(size) ? nullptr : host_allocator.realloc(memory, size);
}

// While alive, every allocation that SDL (and so SDL2_image's surfaces)
// makes on this thread above `largest` bytes fails. The memory functions
// forward to the host's, and free stays the host's, so memory allocated on
// either side of the bound is released alike.
class ScopedSdlAllocationBound {
public:
    explicit ScopedSdlAllocationBound(size_t largest)
    {
        SdlAllocator current{};
        SDL_GetMemoryFunctions(&current.malloc, &current.calloc, &current.realloc, &current.free);
        installed_ = current.malloc != bounded_malloc &&
                     SDL_SetMemoryFunctions(bounded_malloc, bounded_calloc, bounded_realloc, current.free) == 0;
        if (installed_)
            host_allocator = current;
        largest_allocation = largest;
        allocation_refused = false;
    }
    ~ScopedSdlAllocationBound()
    {
        largest_allocation = SIZE_MAX;
        if (installed_)
            SDL_SetMemoryFunctions(host_allocator.malloc, host_allocator.calloc, host_allocator.realloc,
                                   host_allocator.free);
    }
    ScopedSdlAllocationBound(const ScopedSdlAllocationBound &) = delete;
    ScopedSdlAllocationBound &operator=(const ScopedSdlAllocationBound &) = delete;

private:
    bool installed_ = false;
};

GLint largest_side(GLenum limit)
{
    GLint largest = 0;
    glGetIntegerv(limit, &largest);
    return largest;
}

// The most an image of the largest texture can need in one piece: 4 bytes a
// pixel, with room for SDL's alignment of the pixels.
size_t largest_image_bytes(GLenum limit)
{
    const auto side = static_cast<size_t>(largest_side(limit));
    return side * side * 4 + 4096;
}

bool declared_size_fits(const ImageHeader &header, GLenum limit)
{
    if (header.width == 0 || header.height == 0) {
        SDL_SetError("Image dimensions [%u x %u] are empty", header.width, header.height);
        return false;
    }
    return fits_texture_limit(header.width, header.height, limit);
}

} // namespace

namespace {

// `load()`'s surface, decoded as decode_image promises: refused by the
// header's size and damage first, SDL's allocations bounded meanwhile.
template <typename Load> SDL_Surface *decode_within_limit(const ImageHeader &header, GLenum limit, Load load)
{
    if (header.status == ImageHeader::Status::sized && !declared_size_fits(header, limit))
        return nullptr;
    if (header.damage) { // a damaged file, or pixel data too short for a size the rules accept
        SDL_SetError("%s", header.damage);
        return nullptr;
    }
    ScopedSdlAllocationBound bound(largest_image_bytes(limit));
    SDL_Surface *surface = load();
    if (!surface && allocation_refused)
        SDL_SetError("Image needs more memory than the largest texture [%d]", largest_side(limit));
    return surface;
}

} // namespace

SDL_Surface *decode_image(const char *filename, const ImageHeader &header, GLenum limit)
{
    // IMG_Load would dereference a null name.
    if (!filename) {
        SDL_SetError("Parameter '%s' is invalid", "file");
        return nullptr;
    }
    return decode_within_limit(header, limit, [filename] { return IMG_Load(filename); });
}

SDL_Surface *decode_image(const void *data, size_t size, const ImageHeader &header, GLenum limit, const char *type)
{
    if (size > size_t(INT32_MAX)) {
        SDL_SetError("Image data of %zu bytes are more than SDL reads from memory", size);
        return nullptr;
    }
    return decode_within_limit(header, limit, [data, size, type] {
        SDL_RWops *bytes = SDL_RWFromConstMem(data, int(size));
        return type ? IMG_LoadTyped_RW(bytes, 1, type) : IMG_Load_RW(bytes, 1);
    });
}

} // namespace glint

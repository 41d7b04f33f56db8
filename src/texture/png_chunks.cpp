// Internal: the chunk walk that keeps truncated PNG files away from the decoder.
#include "texture/png_chunks.hpp"

#include "internal/scoped_file.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

namespace glint {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint32_t kLargestChunk = 0x7fffffffu; // a chunk length is 31 bits

uint32_t big_endian_32(const unsigned char *bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

} // namespace

bool png_chunks_are_whole(const char *filename)
{
    // Only a regular file is walked: a pipe would lose what the walk read.
    struct stat status;
    if (stat(filename, &status) != 0 || !S_ISREG(status.st_mode))
        return true;
    ScopedFile file(filename, "rb");
    if (!file)
        return true;
    const long size = long(status.st_size);
    unsigned char header[8];
    if (fread(header, 1, sizeof header, file.get()) != sizeof header || memcmp(header, kSignature, 8) != 0)
        return true;
    // Each chunk: 4 bytes of length, 4 of type, the data, 4 of CRC.
    long position = sizeof header;
    while (fread(header, 1, sizeof header, file.get()) == sizeof header) {
        const uint32_t length = big_endian_32(header);
        if (length > kLargestChunk)
            return false;
        const long end = position + 12 + long(length);
        if (end > size)
            return false;
        if (memcmp(header + 4, "IEND", 4) == 0)
            return true;
        if (fseek(file.get(), end, SEEK_SET) != 0)
            return false;
        position = end;
    }
    return false;
}

} // namespace glint

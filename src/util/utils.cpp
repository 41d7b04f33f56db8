// Raw data files read and written whole.
#include "utils.h"

#include "internal/scoped_file.hpp"

#include <algorithm>
#include <cstring>

uint64_t data_file_read(const char *fname, void *data, uint64_t data_size)
{
    if (!fname)
        return 0;
    glint::ScopedFile file(fname, "rb");
    if (!file)
        return 0;
    char chunk[4096];
    uint64_t stored = 0;
    size_t count;
    while ((count = fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        uint64_t room = data_size - stored;
        uint64_t taken = std::min<uint64_t>(count, room);
        if (taken > 0)
            memcpy(static_cast<char *>(data) + stored, chunk, taken);
        stored += taken;
        if (taken < count)
            return data_size;
    }
    return stored;
}

uint8_t data_file_write(const char *fname, const void *data, uint64_t sizeof_data)
{
    if (!fname)
        return 0;
    glint::ScopedFile file(fname, "wb");
    if (!file)
        return 0;
    // Flushing here makes a write that only fails when the stream's buffer
    // reaches the disk (a full device) count as the failure it is.
    bool written = fwrite(data, 1, sizeof_data, file.get()) == sizeof_data;
    return written && fflush(file.get()) == 0 ? 1 : 0;
}

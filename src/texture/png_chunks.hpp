// Internal: a walk over a PNG file's chunk headers before it is decoded.
#pragma once

namespace glint {

// False for a file that starts with the PNG signature but whose chunks do not
// all lie within the file up to an "IEND" chunk. The decoder behind IMG_Load
// keeps reading past the end of such a file and, on a damaged ancillary chunk,
// never returns; refusing the file first keeps a bad image a failed load.
// True for every other file, and for anything that is not a regular file or
// cannot be opened: its decoder reports that.
bool png_chunks_are_whole(const char *filename);

} // namespace glint

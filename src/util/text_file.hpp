// The whole-file text read behind text_file_read, telling why a read failed.
#pragma once

namespace glint {

// As text_file_read; on failure (null), `*why_not` is the reason: the
// system's text for a failed open or read, or a plain one ("empty", ...).
char *read_text_file(const char *path, const char **why_not);

} // namespace glint

/* Text helpers shared by the readers: whole-file reads, trimming, a debug log. */
#ifndef GLINT_TEXT_UTILS_H
#define GLINT_TEXT_UTILS_H

#include "glint_api.h"

GLINT_BEGIN_DECLS

/* The whole file `fname` as a new zero-terminated text that the caller
 * releases with free(), read in text mode. Null for a null path, a file that
 * cannot be opened, an empty file, a file of 2 GiB or more (refused rather
 * than truncated), a file whose size cannot be told (a FIFO), a read that
 * fails (a directory), or no memory. */
GLINT_API char *text_file_read(const char *fname);

/* Removes leading and trailing white space (isspace) in place; the text is
 * moved to the start of the buffer so `str` stays valid. Returns `str`. */
GLINT_API char *trim(char *str);

/* Cuts trailing carriage returns and line feeds in place. Returns `str`. */
GLINT_API char *trimr_rn(char *str);

/* Writes "[DEBUG]***:<message>:***" and a line end to standard error. The
 * formatted message is cut at 1023 characters; trailing line ends are dropped. */
GLINT_API void print_log(const char *format, ...)
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

GLINT_END_DECLS

#endif

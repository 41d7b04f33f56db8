// The reporter of failed precondition checks. The checks stay on whatever
// NDEBUG says, so this file takes the C library's assertion reporter even in
// release builds.
#undef NDEBUG
#include <assert.h>

#include "object3d/object3d.hpp"
#include "util/log.hpp"

#include <cerrno>
#include <cstdlib>

namespace glint {

void object3d_assertion_failed(const char *condition, const char *file, unsigned line, const char *function)
{
    // The message reads exactly like a failed assert() ("prog: file:line:
    // function: Assertion `condition' failed."). Without a host's log the C
    // library's own reporter prints it, as it always did.
    if (!log_is_redirected())
        __assert_fail(condition, file, line, function);
    const char *program = program_invocation_short_name;
    log_format(GLINT_LOG_STDERR, "%s%s%s:%u: %s: Assertion `%s' failed.\n", program, *program ? ": " : "", file, line,
               function, condition);
    abort();
}

} // namespace glint

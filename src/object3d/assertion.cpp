// The reporter of failed precondition checks. The checks stay on whatever
// NDEBUG says, so this file takes the C library's assertion reporter even in
// release builds.
#undef NDEBUG
#include <assert.h>

#include "internal/object3d.hpp"

namespace glint {

void object3d_assertion_failed(const char *condition, const char *file, unsigned line, const char *function)
{
    // The C library's own reporter: the message reads exactly like a failed
    // assert() ("prog: file:line: function: Assertion `condition' failed.").
    __assert_fail(condition, file, line, function);
}

} // namespace glint

// The version of the library that is running.
#include "glint_version.h"

const char *glint_version(void) { return GLINT_VERSION_STRING; }

#include "glint_version.h"

const char *glint_version(void) { return GLINT_VERSION_STRING; }

/* glint: one include for the whole public API. */
#ifndef GLINT_H
#define GLINT_H

#include "glint_api.h"

#include "file_utils.h"
#include "image_utils.h"
#include "memory_utils.h"
#include "text_utils.h"
#include "texture.h"
#include "utils.h"

#endif

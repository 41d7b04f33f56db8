/* glint: one include for the whole public API. */
#ifndef GLINT_H
#define GLINT_H

#include "glint_api.h"
#include "glint_version.h"

#include "camera.h"
#include "engine.h"
#include "file_utils.h"
#include "glint_gltf.h"
#include "glint_log.h"
#include "glint_model.h"
#include "glint_screenshot.h"
#include "glint_sprites.h"
#include "glint_text.h"
#include "glint_view2d.h"
#include "glint_window.h"
#include "glutils.h"
#include "image_utils.h"
#include "map.h"
#include "materials.h"
#include "mathext.h"
#include "matrix_stack.h"
#include "memory_utils.h"
#include "object3d.h"
#include "particle_system.h"
#include "physics.h"
#include "platform2d.h"
#include "render_text.h"
#include "render_text_cp1250.h"
#include "shaders.h"
#include "sprite2d.h"
#include "text_utils.h"
#include "texture.h"
#include "utils.h"

#endif

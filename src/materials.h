/* A fixed library of 34 named colour materials for lighting (brass, chrome,
 * emerald, plastics, rubbers...), filled by the engine's start-up and emptied
 * by its shut-down. The host reads a material's colours by index, for example
 * to feed its own lighting uniforms. */
#ifndef GLINT_MATERIALS_H
#define GLINT_MATERIALS_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

#define MATERIALS_COUNT 34

typedef struct MaterialParameters {
    float ambient[4];  /* red, green, blue, alpha */
    float diffuse[4];  /* red, green, blue, alpha */
    float specular[4]; /* red, green, blue, alpha */
    float shininess;   /* specular exponent */
    const char *name;  /* constant text, never copied or released */
} MaterialParameters;

/* One heap record per entry while the library is filled; all null before
 * init_materials and after cleanup_materials. Index 0 is "default" (the same
 * values as 18, "bright white"). */
GLINT_API extern MaterialParameters *materials[MATERIALS_COUNT];

/* Allocates and fills the 34 records. Returns 1, or 0 when a record cannot be
 * allocated: the records made so far stay in the table unfilled, the failed
 * entry is null and later ones are untouched (cleanup_materials releases
 * them). A second call without a clean-up refills the records in place (no
 * leak; pointers from get_material stay valid). */
GLINT_API uint8_t init_materials(void);

/* Releases every record and sets its entry to null. */
GLINT_API void cleanup_materials(void);

/* Address of one field of material `material` (0 to 33): property 0 ambient
 * (4 floats; the record's own address), 1 diffuse (4 floats), 2 specular
 * (4 floats), 3 shininess (1 float). Null for an index or property out of
 * range, and for any index while the library is empty. The pointer stays
 * valid until cleanup_materials; the values may be changed in place. */
GLINT_API float *get_material(int32_t material, int32_t material_property);

/* Stores x, y, z, w into property[0..3]. */
GLINT_API void init_material_property(float *property, float x, float y, float z, float w);

GLINT_END_DECLS

#endif

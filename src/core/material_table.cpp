// The table of 34 named colour materials, filled at start-up and emptied at shut-down.
#include "materials.h"

#include <cstdlib>

// Builds one heap record per material from a constant table and hands out pointers into those
// records. init_materials allocates and fills them, get_material looks them up by number, and
// cleanup_materials frees them; all three share this array, whose slots are null before the first
// start-up and after a clean-up. Because callers get the records themselves and not copies, a
// pointer from get_material must not be used after cleanup_materials. No OpenGL call is made here,
// so the order relative to the context does not matter.
MaterialParameters *materials[MATERIALS_COUNT] = {};

namespace {

// One row of the constant table. The colours are red, green, blue, alpha, in the order
// init_material_property stores them.
struct MaterialValues {
    const char *name;
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float shininess;
};

// The position of a row is the material number that get_material takes: 0 is "default", 7 is
// "gold", 33 is "yellow rubber". Inserting or reordering rows therefore changes what existing
// numbers mean. MATERIALS_COUNT must grow together with the table: too many rows do not compile,
// but missing ones would silently become zeros with a null name.
constexpr MaterialValues kMaterialTable[MATERIALS_COUNT] = {
    {"default", {0.2f, 0.2f, 0.2f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, 51.2f},
    {"brass",
     {0.329412f, 0.223529f, 0.027451f, 1.0f},
     {0.780392f, 0.568627f, 0.113725f, 1.0f},
     {0.992157f, 0.941176f, 0.807843f, 1.0f},
     27.8974f},
    {"bronze",
     {0.2125f, 0.1275f, 0.054f, 1.0f},
     {0.714f, 0.4284f, 0.18144f, 1.0f},
     {0.393548f, 0.271906f, 0.166721f, 1.0f},
     25.6f},
    {"polished bronze",
     {0.25f, 0.148f, 0.06475f, 1.0f},
     {0.4f, 0.2368f, 0.1036f, 1.0f},
     {0.774597f, 0.458561f, 0.200621f, 1.0f},
     76.8f},
    {"chrome", {0.25f, 0.25f, 0.25f, 1.0f}, {0.4f, 0.4f, 0.4f, 1.0f}, {0.774597f, 0.774597f, 0.774597f, 1.0f}, 76.8f},
    {"copper",
     {0.19125f, 0.0735f, 0.0225f, 1.0f},
     {0.7038f, 0.27048f, 0.0828f, 1.0f},
     {0.256777f, 0.137622f, 0.086014f, 1.0f},
     12.8f},
    {"polished copper",
     {0.2295f, 0.08825f, 0.0275f, 1.0f},
     {0.5508f, 0.2118f, 0.066f, 1.0f},
     {0.580594f, 0.223257f, 0.06957f, 1.0f},
     51.2f},
    {"gold",
     {0.24725f, 0.1995f, 0.0745f, 1.0f},
     {0.75164f, 0.60648f, 0.22648f, 1.0f},
     {0.628281f, 0.555802f, 0.366065f, 1.0f},
     52.2f},
    {"polished gold",
     {0.24725f, 0.2245f, 0.0645f, 1.0f},
     {0.34615f, 0.3143f, 0.0903f, 1.0f},
     {0.797357f, 0.723991f, 0.208006f, 1.0f},
     83.2f},
    {"pewter",
     {0.105882f, 0.058824f, 0.113725f, 1.0f},
     {0.427451f, 0.470588f, 0.541176f, 1.0f},
     {0.333333f, 0.333333f, 0.521569f, 1.0f},
     9.84615f},
    {"silver",
     {0.19225f, 0.19225f, 0.19225f, 1.0f},
     {0.50754f, 0.50754f, 0.50754f, 1.0f},
     {0.508273f, 0.508273f, 0.508273f, 1.0f},
     51.2f},
    {"polished silver",
     {0.23125f, 0.23125f, 0.23125f, 1.0f},
     {0.2775f, 0.2775f, 0.2775f, 1.0f},
     {0.773911f, 0.773911f, 0.773911f, 1.0f},
     89.6f},
    {"emerald",
     {0.0215f, 0.1745f, 0.0215f, 0.55f},
     {0.07568f, 0.61424f, 0.07568f, 0.55f},
     {0.633f, 0.727811f, 0.633f, 0.55f},
     76.8f},
    {"jade",
     {0.135f, 0.2225f, 0.1575f, 0.95f},
     {0.54f, 0.89f, 0.63f, 0.95f},
     {0.316228f, 0.316228f, 0.316228f, 0.95f},
     12.8f},
    {"obsidian",
     {0.05375f, 0.05f, 0.06625f, 0.82f},
     {0.18275f, 0.17f, 0.22525f, 0.82f},
     {0.332741f, 0.328634f, 0.346435f, 0.82f},
     38.4f},
    {"pearl",
     {0.25f, 0.20725f, 0.20725f, 0.922f},
     {1.0f, 0.829f, 0.829f, 0.922f},
     {0.296648f, 0.296648f, 0.296648f, 0.922f},
     11.264f},
    {"ruby",
     {0.1745f, 0.01175f, 0.01175f, 0.55f},
     {0.61424f, 0.04136f, 0.04136f, 0.55f},
     {0.727811f, 0.626959f, 0.626959f, 0.55f},
     76.8f},
    {"turquoise",
     {0.1f, 0.18725f, 0.1745f, 0.8f},
     {0.396f, 0.74151f, 0.69102f, 0.8f},
     {0.297254f, 0.30829f, 0.306678f, 0.8f},
     12.8f},
    {"bright white", {0.2f, 0.2f, 0.2f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, 51.2f},
    {"less bright white", {0.2f, 0.2f, 0.2f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, 44.8f},
    {"warmish white", {0.3f, 0.2f, 0.2f, 1.0f}, {1.0f, 0.9f, 0.8f, 1.0f}, {0.4f, 0.2f, 0.2f, 1.0f}, 44.8f},
    {"coolish white", {0.2f, 0.2f, 0.3f, 1.0f}, {0.8f, 0.9f, 1.0f, 1.0f}, {0.2f, 0.2f, 0.4f, 1.0f}, 44.8f},
    {"black plastic", {0.0f, 0.0f, 0.0f, 1.0f}, {0.01f, 0.01f, 0.01f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, 32.0f},
    {"cyan plastic",
     {0.0f, 0.1f, 0.06f, 1.0f},
     {0.0f, 0.5098039f, 0.5098039f, 1.0f},
     {0.50196075f, 0.50196075f, 0.50196075f, 1.0f},
     32.0f},
    {"green plastic", {0.0f, 0.0f, 0.0f, 1.0f}, {0.1f, 0.35f, 0.1f, 1.0f}, {0.45f, 0.55f, 0.45f, 1.0f}, 32.0f},
    {"red plastic", {0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 1.0f}, {0.7f, 0.6f, 0.6f, 1.0f}, 32.0f},
    {"white plastic", {0.0f, 0.0f, 0.0f, 1.0f}, {0.55f, 0.55f, 0.55f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}, 32.0f},
    {"yellow plastic", {0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.0f, 1.0f}, {0.6f, 0.6f, 0.5f, 1.0f}, 32.0f},
    {"black rubber", {0.02f, 0.02f, 0.02f, 1.0f}, {0.01f, 0.01f, 0.01f, 1.0f}, {0.04f, 0.04f, 0.04f, 1.0f}, 10.0f},
    {"cyan rubber", {0.0f, 0.05f, 0.05f, 1.0f}, {0.4f, 0.5f, 0.5f, 1.0f}, {0.04f, 0.7f, 0.7f, 1.0f}, 10.0f},
    {"green rubber", {0.0f, 0.05f, 0.0f, 1.0f}, {0.4f, 0.5f, 0.4f, 1.0f}, {0.04f, 0.7f, 0.04f, 1.0f}, 10.0f},
    {"red rubber", {0.05f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.4f, 0.4f, 1.0f}, {0.7f, 0.04f, 0.04f, 1.0f}, 10.0f},
    {"white rubber", {0.05f, 0.05f, 0.05f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}, 10.0f},
    {"yellow rubber", {0.05f, 0.05f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.4f, 1.0f}, {0.7f, 0.7f, 0.04f, 1.0f}, 10.0f},
};

// Taking the source as a reference to an array of exactly four floats lets the compiler reject a
// colour of any other length; `property` has no such check and must have room for four.
void set_colour(float *property, const float (&rgba)[4])
{
    init_material_property(property, rgba[0], rgba[1], rgba[2], rgba[3]);
}

} // namespace

void init_material_property(float *property, float x, float y, float z, float w)
{
    property[0] = x;
    property[1] = y;
    property[2] = z;
    property[3] = w;
}

// Allocates every missing record first and fills them afterwards, so the second loop can use each
// slot without a null test. Returns 0 when an allocation fails; records obtained so far stay in
// the array, where cleanup_materials can free them or a later call reuse them.
uint8_t init_materials(void)
{
    // Records left by an earlier call are refilled, not leaked.
    for (MaterialParameters *&record : materials) {
        if (!record)
            record = static_cast<MaterialParameters *>(malloc(sizeof(MaterialParameters)));
        if (!record)
            return 0;
    }
    // Refilling overwrites whatever a caller changed through a get_material pointer, but the
    // record addresses stay the same.
    for (int index = 0; index < MATERIALS_COUNT; ++index) {
        const MaterialValues &values = kMaterialTable[index];
        MaterialParameters *record = materials[index];
        set_colour(record->ambient, values.ambient);
        set_colour(record->diffuse, values.diffuse);
        set_colour(record->specular, values.specular);
        record->shininess = values.shininess;
        // The name points at a string literal, which lives as long as the program, so freeing the
        // record is enough.
        record->name = values.name;
    }
    return 1;
}

// Works after a partial or absent start-up too, since free accepts null. Resetting each slot makes
// a second call harmless and tells init_materials to allocate again.
void cleanup_materials(void)
{
    for (MaterialParameters *&record : materials) {
        free(record);
        record = nullptr;
    }
}

// Returns a writable pointer into the shared record, or null for an unknown number, an unknown
// property or an empty slot. Properties 0 to 2 give four floats, property 3 a single one, so only
// element 0 may be read there. For example, get_material(7, 1) points at gold's diffuse colour,
// 0.75164, 0.60648, 0.22648, 1.0.
float *get_material(int32_t material, int32_t material_property)
{
    // The range tests must come before the slot test, which would otherwise index outside the
    // array.
    if (material < 0 || material >= MATERIALS_COUNT || !materials[material])
        return nullptr;
    MaterialParameters *record = materials[material];
    switch (material_property) {
    case 0:
        return record->ambient;
    case 1:
        return record->diffuse;
    case 2:
        return record->specular;
    case 3:
        return &record->shininess;
    default:
        return nullptr;
    }
}

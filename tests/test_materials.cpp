// The material table: every entry exactly as the library defines it, lookups
// by index and property, and the empty table before and after its lifetime.
#include "materials.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// One row of the reference table. std::array is used for the colours because it compares element
// by element with ==, which a raw float array would not do.
struct Expected {
    const char *name;
    std::array<float, 4> ambient, diffuse, specular;
    float shininess;
};

// Written out independently of the library's own table.
const Expected kExpected[MATERIALS_COUNT] = {
    {"default", {0.2f, 0.2f, 0.2f, 1}, {1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 1}, 51.2f},
    {"brass",
     {0.329412f, 0.223529f, 0.027451f, 1},
     {0.780392f, 0.568627f, 0.113725f, 1},
     {0.992157f, 0.941176f, 0.807843f, 1},
     27.8974f},
    {"bronze",
     {0.2125f, 0.1275f, 0.054f, 1},
     {0.714f, 0.4284f, 0.18144f, 1},
     {0.393548f, 0.271906f, 0.166721f, 1},
     25.6f},
    {"polished bronze",
     {0.25f, 0.148f, 0.06475f, 1},
     {0.4f, 0.2368f, 0.1036f, 1},
     {0.774597f, 0.458561f, 0.200621f, 1},
     76.8f},
    {"chrome", {0.25f, 0.25f, 0.25f, 1}, {0.4f, 0.4f, 0.4f, 1}, {0.774597f, 0.774597f, 0.774597f, 1}, 76.8f},
    {"copper",
     {0.19125f, 0.0735f, 0.0225f, 1},
     {0.7038f, 0.27048f, 0.0828f, 1},
     {0.256777f, 0.137622f, 0.086014f, 1},
     12.8f},
    {"polished copper",
     {0.2295f, 0.08825f, 0.0275f, 1},
     {0.5508f, 0.2118f, 0.066f, 1},
     {0.580594f, 0.223257f, 0.06957f, 1},
     51.2f},
    {"gold",
     {0.24725f, 0.1995f, 0.0745f, 1},
     {0.75164f, 0.60648f, 0.22648f, 1},
     {0.628281f, 0.555802f, 0.366065f, 1},
     52.2f},
    {"polished gold",
     {0.24725f, 0.2245f, 0.0645f, 1},
     {0.34615f, 0.3143f, 0.0903f, 1},
     {0.797357f, 0.723991f, 0.208006f, 1},
     83.2f},
    {"pewter",
     {0.105882f, 0.058824f, 0.113725f, 1},
     {0.427451f, 0.470588f, 0.541176f, 1},
     {0.333333f, 0.333333f, 0.521569f, 1},
     9.84615f},
    {"silver",
     {0.19225f, 0.19225f, 0.19225f, 1},
     {0.50754f, 0.50754f, 0.50754f, 1},
     {0.508273f, 0.508273f, 0.508273f, 1},
     51.2f},
    {"polished silver",
     {0.23125f, 0.23125f, 0.23125f, 1},
     {0.2775f, 0.2775f, 0.2775f, 1},
     {0.773911f, 0.773911f, 0.773911f, 1},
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
     {1, 0.829f, 0.829f, 0.922f},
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
    {"bright white", {0.2f, 0.2f, 0.2f, 1}, {1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 1}, 51.2f},
    {"less bright white", {0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0.5f, 0.5f, 0.5f, 1}, 44.8f},
    {"warmish white", {0.3f, 0.2f, 0.2f, 1}, {1, 0.9f, 0.8f, 1}, {0.4f, 0.2f, 0.2f, 1}, 44.8f},
    {"coolish white", {0.2f, 0.2f, 0.3f, 1}, {0.8f, 0.9f, 1, 1}, {0.2f, 0.2f, 0.4f, 1}, 44.8f},
    {"black plastic", {0, 0, 0, 1}, {0.01f, 0.01f, 0.01f, 1}, {0.5f, 0.5f, 0.5f, 1}, 32},
    {"cyan plastic",
     {0, 0.1f, 0.06f, 1},
     {0, 0.5098039f, 0.5098039f, 1},
     {0.50196075f, 0.50196075f, 0.50196075f, 1},
     32},
    {"green plastic", {0, 0, 0, 1}, {0.1f, 0.35f, 0.1f, 1}, {0.45f, 0.55f, 0.45f, 1}, 32},
    {"red plastic", {0, 0, 0, 1}, {0.5f, 0, 0, 1}, {0.7f, 0.6f, 0.6f, 1}, 32},
    {"white plastic", {0, 0, 0, 1}, {0.55f, 0.55f, 0.55f, 1}, {0.7f, 0.7f, 0.7f, 1}, 32},
    {"yellow plastic", {0, 0, 0, 1}, {0.5f, 0.5f, 0, 1}, {0.6f, 0.6f, 0.5f, 1}, 32},
    {"black rubber", {0.02f, 0.02f, 0.02f, 1}, {0.01f, 0.01f, 0.01f, 1}, {0.04f, 0.04f, 0.04f, 1}, 10},
    {"cyan rubber", {0, 0.05f, 0.05f, 1}, {0.4f, 0.5f, 0.5f, 1}, {0.04f, 0.7f, 0.7f, 1}, 10},
    {"green rubber", {0, 0.05f, 0, 1}, {0.4f, 0.5f, 0.4f, 1}, {0.04f, 0.7f, 0.04f, 1}, 10},
    {"red rubber", {0.05f, 0, 0, 1}, {0.5f, 0.4f, 0.4f, 1}, {0.7f, 0.04f, 0.04f, 1}, 10},
    {"white rubber", {0.05f, 0.05f, 0.05f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.7f, 0.7f, 0.7f, 1}, 10},
    {"yellow rubber", {0.05f, 0.05f, 0, 1}, {0.5f, 0.5f, 0.4f, 1}, {0.7f, 0.7f, 0.04f, 1}, 10},
};

// Copies four floats out of a record so they can be compared by value; comparing the pointers
// would only compare addresses. The argument must point at four readable floats, so it suits the
// colour properties but not shininess, which is a single float.
std::array<float, 4> four_at(const float *p) { return {p[0], p[1], p[2], p[3]}; }

// Fills the global table before each test and empties it afterwards, so a test may overwrite
// records without affecting the next one. If init_materials does not return 1, the fatal assertion
// in SetUp skips the test body, while TearDown still runs.
class Materials : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(init_materials(), 1); }
    void TearDown() override { cleanup_materials(); }
};

TEST_F(Materials, EveryEntryHoldsItsExactValues)
{
    // A row's position in kExpected is its material index, so the order of the rows matters as
    // much as their values. A row missing from the initialiser would be zero-filled with a null
    // name, and the name check would then fail; a surplus row would not compile.
    for (int i = 0; i < MATERIALS_COUNT; ++i) {
        SCOPED_TRACE(i);
        const MaterialParameters *m = materials[i];
        // A fatal check, because the lines below dereference m.
        ASSERT_NE(m, nullptr);
        EXPECT_STREQ(m->name, kExpected[i].name);
        // Equality is exact, with no tolerance: both tables must round to the same floats, so even
        // a change in a last digit can fail here.
        EXPECT_EQ(four_at(m->ambient), kExpected[i].ambient);
        EXPECT_EQ(four_at(m->diffuse), kExpected[i].diffuse);
        EXPECT_EQ(four_at(m->specular), kExpected[i].specular);
        EXPECT_EQ(m->shininess, kExpected[i].shininess);
    }
}

TEST_F(Materials, DefaultAndBrightWhiteAreTheSame)
{
    // 13 floats are three colours of four components plus shininess (3 * 4 + 1). The comparison
    // relies on those fields standing first in the record with no gaps. The name is left out on
    // purpose, since entry 0 is "default" and entry 18 is "bright white".
    EXPECT_EQ(memcmp(materials[0], materials[18], 13 * sizeof(float)), 0);
}

TEST_F(Materials, GetMaterialSelectsFieldsOfTheRecord)
{
    // The second argument picks the property: 0 ambient, 1 diffuse, 2 specular, 3 shininess.
    // Material 1 is brass, so this is its diffuse colour.
    EXPECT_EQ(four_at(get_material(1, 1)), (std::array<float, 4>{0.780392f, 0.568627f, 0.113725f, 1.0f}));
    ASSERT_NE(get_material(33, 3), nullptr);
    // 33 is the last valid index, yellow rubber, whose shininess is 10. The fatal null check above
    // has to come first because of the dereference.
    EXPECT_EQ(*get_material(33, 3), 10.0f);
    // The result points into the record itself and is not a copy. Ambient is the first field, so
    // property 0 has the same address as the record.
    EXPECT_EQ(get_material(5, 0), reinterpret_cast<float *>(materials[5]));
    EXPECT_EQ(get_material(5, 0), materials[5]->ambient);
    EXPECT_EQ(get_material(5, 2), materials[5]->specular);
}

TEST_F(Materials, OutOfRangeLookupsAreNull)
{
    // Each bad value lies just outside its range: materials run from 0 to 33 and properties from 0
    // to 3. The other argument is valid in each call, so the null can only come from the one being
    // tested.
    EXPECT_EQ(get_material(34, 0), nullptr);
    EXPECT_EQ(get_material(-1, 0), nullptr);
    EXPECT_EQ(get_material(0, 4), nullptr);
    EXPECT_EQ(get_material(0, -1), nullptr);
}

TEST_F(Materials, ValuesCanBeChangedInPlace)
{
    // Material 25 is red plastic. The four values are written through the returned pointer and
    // then read back through the global table, which shows that both reach the same storage.
    float *diffuse = get_material(25, 1);
    init_material_property(diffuse, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(four_at(materials[25]->diffuse), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(Materials, SecondInitRefillsTheSameRecords)
{
    MaterialParameters *first = materials[7];
    // Gold's shininess is overwritten first, so the 52.2 expected below can only come from a real
    // refill. Without this step, an init that did nothing the second time would pass.
    get_material(7, 3)[0] = 1.0f;
    ASSERT_EQ(init_materials(), 1);
    // The same address means that pointers taken before a repeated init stay usable, although
    // changes made through them are lost.
    EXPECT_EQ(materials[7], first);
    EXPECT_EQ(materials[7]->shininess, 52.2f);
}

// Uses plain TEST because the fixture would fill the table before the body could see it empty. It
// also depends on the fixture tests having cleaned up, as they may run earlier in the same
// process.
TEST(MaterialsEmpty, NullBeforeInitAndAfterCleanup)
{
    for (MaterialParameters *m : materials)
        EXPECT_EQ(m, nullptr);
    // Index 0 is in range, so the null comes from the unfilled entry and not from the bounds
    // check.
    EXPECT_EQ(get_material(0, 0), nullptr);
    ASSERT_EQ(init_materials(), 1);
    cleanup_materials();
    for (MaterialParameters *m : materials)
        EXPECT_EQ(m, nullptr);
    EXPECT_EQ(get_material(3, 1), nullptr);
    cleanup_materials(); // an empty table is released again without harm
}

} // namespace

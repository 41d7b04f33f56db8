// Writing objects as OBJ and MTL text.
#include "object3d.h"
#include "object3d_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

using namespace glint_test;

namespace {

// Fixture with an empty object and a scratch directory. The write helpers write into that
// directory and read the result back as one string, so the tests compare exact text, spacing and
// line order included. The destructor body frees the object, so tests must not free it themselves.
struct Writer : ::testing::Test {
    t_object3d *object = object3d_create();
    TempDir dir;
    ~Writer() override { object3d_free(object); }

    // With mtl left null only the OBJ file is asked for, and the text then has no mtllib line. A
    // path given here is also the text that follows mtllib.
    std::string write_obj(int32_t precision, const char *mtl = nullptr)
    {
        std::string path = dir.file("out.obj");
        object3d_write_obj_file(object, path.c_str(), mtl, precision);
        return read_whole_file(path);
    }
    // The null OBJ path means only the material file is written. The precision of 6 does not shape
    // this text: colours are expected with eight decimals and map offsets and scales with six.
    std::string write_mtl()
    {
        std::string path = dir.file("out.mtl");
        object3d_write_obj_file(object, nullptr, path.c_str(), 6);
        return read_whole_file(path);
    }
    void set_vertex(int32_t v, const float coords[3], const float uv[2], const float normal[3])
    {
        object3d_set_vertex_coords(object, v, coords);
        object3d_set_vertex_texture_coords(object, v, uv);
        object3d_set_vertex_normal(object, v, normal);
    }
    // Returns a reference into the material itself, so a test can assign straight to a field. The
    // material is looked up again on each call instead of being kept across calls that add
    // materials.
    t_object3d_property &property(int32_t m, int p) { return material_at(object, m)->properties[p]; }
};

// The colour lines of a material with the default values.
const char *const kDefaultColourLines = "Kd   0.80000001   0.80000001   0.80000001\n"
                                        "Ka   0.20000000   0.20000000   0.20000000\n"
                                        "Ke   0.00000000   0.00000000   0.00000000\n"
                                        "Ks   0.00000000   0.00000000   0.00000000\n"
                                        "Ns   8.00000000\n";

// Sets the values that kDefaultColourLines spells out. The two must change together, or the tests
// that use both will fail.
void set_default_colors(t_object3d_material *m)
{
    // The fourth float of kd is the alpha, which the writer puts on the "d" line, and only the
    // first float of ns is printed. The nearest float to 0.8 is slightly above it, which is why
    // eight decimals show 0.80000001.
    const float kd[4] = {0.8f, 0.8f, 0.8f, 1}, ka[4] = {0.2f, 0.2f, 0.2f, 1}, k0[4] = {0, 0, 0, 1},
                ns[4] = {8, 0, 0, 0};
    memcpy(m->properties[OBJ_KD].color, kd, sizeof kd);
    memcpy(m->properties[OBJ_KA].color, ka, sizeof ka);
    memcpy(m->properties[OBJ_KE].color, k0, sizeof k0);
    memcpy(m->properties[OBJ_KS].color, k0, sizeof k0);
    memcpy(m->properties[OBJ_NS].color, ns, sizeof ns);
}

// Floats whose text tests a formatter: exact decimal expansions, ties to
// even, signed zeros, infinities and NaNs, huge and tiny values, and random
// bit patterns and binary fractions.
std::vector<float> awkward_floats()
{
    // At zero decimals 2.5 becomes "2" but 9.5 carries into a second digit as "10", both being
    // ties that go to the even neighbour. At two decimals 0.125 gives "0.12" and 0.375 gives
    // "0.38".
    std::vector<float> values = {0.0f,    -0.0f,    0.5f,        1.5f,        2.5f,     -2.5f,
                                 0.125f,  0.375f,   1e-7f,       -1e-30f,     FLT_MIN,  FLT_TRUE_MIN,
                                 FLT_MAX, -FLT_MAX, 16777216.0f, 123456.789f, INFINITY, -INFINITY,
                                 NAN,     -NAN,     0.1f,        2.0f / 3.0f, 9.5f,     0.05f};
    // The fixed seed keeps the values the same from run to run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 600; i++) {
        uint32_t bits = random();
        float value;
        memcpy(&value, &bits, sizeof value);
        // Odd rounds keep the raw bit pattern, which may be a NaN or a denormal. Even rounds
        // divide an integer below 100000 by a power of two up to 2^23. Such an integer fits a
        // float exactly, so the quotient is exact too and can be a true tie: 5 divided by 2 is
        // 2.5.
        values.push_back(i % 2 ? value : std::ldexp(float(random() % 100000), -int(random() % 24)));
    }
    return values;
}

} // namespace

TEST_F(Writer, ObjTextHasVerticesThenSurfacesWithOneIndexPerCorner)
{
    add_material(object, "brass");
    add_material(object); // unnamed
    const float c0[3] = {1, 2.5f, -3}, t0[2] = {0.25f, 1}, n0[3] = {0, 0, 1};
    const float c1[3] = {-0.125f, 0, 100}, t1[2] = {0, 0.5f}, n1[3] = {1, 0, 0};
    // Only vertices 0 and 1 get values below. The other three must come out as zeros, which checks
    // what a newly added vertex holds.
    for (int i = 0; i < 5; i++)
        object3d_add_vertex(object);
    set_vertex(0, c0, t0, n0);
    set_vertex(1, c1, t1, n1);
    int32_t s0 = add_surface(object, 0);
    // Corners are zero-based here and one-based in the text, so 0, 4, 2 is written as 1, 5, 3. The
    // number is repeated for position, texture and normal because a vertex carries all three
    // itself; segments leave the normal out.
    add_triangle(object, s0, 0, 4, 2);
    add_segment(object, s0, 1, 2);
    add_triangle(object, add_surface(object, 1), 3, 2, 1); // material without a name
    add_segment(object, add_surface(object, 2), 4, 0);     // material index out of range
    add_surface(object, -1);                               // empty, negative index

    // Lines are grouped by kind, all positions before all texture coordinates before all normals.
    // An unnamed material, an index past the list and a negative index each fall back to "usemtl
    // default", and the empty surface still gets its usemtl line.
    EXPECT_EQ(write_obj(4, "dir/out.mtl"), "mtllib dir/out.mtl\n"
                                           "v 1.0000 2.5000 -3.0000\n"
                                           "v -0.1250 0.0000 100.0000\n"
                                           "v 0.0000 0.0000 0.0000\n"
                                           "v 0.0000 0.0000 0.0000\n"
                                           "v 0.0000 0.0000 0.0000\n"
                                           "vt 0.2500 1.0000\n"
                                           "vt 0.0000 0.5000\n"
                                           "vt 0.0000 0.0000\n"
                                           "vt 0.0000 0.0000\n"
                                           "vt 0.0000 0.0000\n"
                                           "vn 0.0000 0.0000 1.0000\n"
                                           "vn 1.0000 0.0000 0.0000\n"
                                           "vn 0.0000 0.0000 0.0000\n"
                                           "vn 0.0000 0.0000 0.0000\n"
                                           "vn 0.0000 0.0000 0.0000\n"
                                           "usemtl brass\n"
                                           "f 1/1/1 5/5/5 3/3/3\n"
                                           "l 2/2 3/3\n"
                                           "usemtl default\n"
                                           "f 4/4/4 3/3/3 2/2/2\n"
                                           "usemtl default\n"
                                           "l 5/5 1/1\n"
                                           "usemtl default\n");
}

TEST_F(Writer, PrecisionSetsTheDecimalsAndANegativeOneCountsAsZero)
{
    const float c[3] = {1.5f, -2.25f, 3}, t[2] = {0.5f, 0.75f}, n[3] = {0, 1, 0};
    set_vertex(object3d_add_vertex(object), c, t, n);
    EXPECT_EQ(write_obj(6), "v 1.500000 -2.250000 3.000000\nvt 0.500000 0.750000\nvn 0.000000 1.000000 0.000000\n");
    // Ties go to the even digit: 1.5 becomes 2, while 0.5 becomes 0. The values -2.25 and 0.75 are
    // no ties and go to -2 and 1. No decimal point is left behind.
    EXPECT_EQ(write_obj(0), "v 2 -2 3\nvt 0 1\nvn 0 1 0\n");
    EXPECT_EQ(write_obj(-3), "v 2 -2 3\nvt 0 1\nvn 0 1 0\n");
}

TEST(WriterOfALoadedModel, TheDefaultMaterialIsWrittenWithItsValues)
{
    TempDir dir;
    // "usemtl" without a material library: a material with the default
    // values and no name.
    std::string obj = dir.write("in.obj", "v 0 0 0\nusemtl anything\nl 1 1\n");
    std::string mtl = dir.file("out.mtl");
    t_object3d *object = object3d_load_from_obj_file(obj.c_str(), 0);
    // The object comes from the loader and not from the fixture, so the expected numbers are the
    // defaults that loading gives a material, not values set by the test.
    object3d_write_obj_file(object, nullptr, mtl.c_str(), 6);
    object3d_free(object);
    EXPECT_EQ(read_whole_file(mtl), std::string("newmtl default\n") + kDefaultColourLines + "d    1.00000000\n");
    EXPECT_FALSE(std::ifstream(dir.file("out.obj")).good()) << "no OBJ path, no OBJ file";
}

TEST_F(Writer, MapLinesCarryTheirOptionsAndTheBaseNameInPropertyOrder)
{
    int32_t m = add_material(object, "wood");
    set_default_colors(material_at(object, m));
    // The alpha sits in the fourth component of the Kd colour and shows up only as "d
    // 0.25000000"; the Kd line itself is unchanged.
    material_at(object, m)->properties[OBJ_KD].color[3] = 0.25f;
    property(m, OBJ_KD).texture_filename = strdup("models/wood.png");
    property(m, OBJ_KD).opt = 1;
    // One component other than zero is enough to write the whole option, so the expected text has
    // 0.500000 followed by two zeros. The scale works the same way, with 1 as the value that
    // leaves it out.
    property(m, OBJ_KD).offset[0] = 0.5f;
    // Kn is filled in before Ka, yet map_Kn is expected last: the order of the lines follows the
    // property list, not the order of assignment.
    property(m, OBJ_KN).texture_filename = strdup("/abs/dir/normals.tga");
    property(m, OBJ_KN).scale[2] = 2;
    property(m, OBJ_KN).offset[1] = -0.25f;
    property(m, OBJ_KA).texture_filename = strdup("plain.jpg");
    property(m, OBJ_KA).opt = 2; // only bit 0 means clamping
    // Nothing follows the last slash, so the base name is empty. The line is still written, as
    // "map_Ns " with its trailing space.
    property(m, OBJ_NS).texture_filename = strdup("models/");
    property(m, OBJ_KS).scale[0] = 1.0f; // neither scaled nor offset, no file: no line
    EXPECT_EQ(write_mtl(), std::string("newmtl wood\n") + kDefaultColourLines +
                               "d    0.25000000\n"
                               "map_Kd -clamp on -o 0.500000 0.000000 0.000000 wood.png\n"
                               "map_Ka plain.jpg\n"
                               "map_Ns \n"
                               "map_Kn -o 0.000000 -0.250000 0.000000 -s 1.000000 1.000000 2.000000 normals.tga\n");
}

TEST_F(Writer, EveryMaterialIsWrittenInListOrder)
{
    add_material(object, "first");
    add_material(object);
    std::string text = write_mtl();
    size_t first = text.find("newmtl first\n"), second = text.find("newmtl default\n");
    ASSERT_NE(first, std::string::npos);
    // Both positions must be real before they are compared. A missing "newmtl default" would give
    // npos, the largest size_t, and the order check below would then pass by mistake.
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
}

TEST_F(Writer, UnopenableFilesAreSkippedSilently)
{
    // The parent directories do not exist, so opening the file for writing fails. Both entry
    // points must cope with that and print nothing to either stream.
    std::string missing = dir.file("no/such/dir/x");
    std::string out = capture_stdout([&] {
        std::string err = capture_stderr([&] {
            object3d_write_obj_file(object, missing.c_str(), missing.c_str(), 6);
            object3d_write_file(missing.c_str(), object);
        });
        EXPECT_EQ(err, "");
    });
    EXPECT_EQ(out, "");
}

// The text of every number is that of printf's "%.<n>f" and "%d": exact
// decimal expansions, ties to even, signed zeros, infinities and NaNs, huge
// and tiny values, and any precision.
TEST_F(Writer, NumbersAreWrittenExactlyAsPrintfWritesThem)
{
    std::vector<float> values = awkward_floats();
    // Three values go into each vertex, so the count has to be a multiple of three or the last
    // vertex would read past the end. The present 624 values need no padding; the loop matters
    // once the list changes.
    while (values.size() % 3)
        values.push_back(1);
    for (size_t i = 0; i < values.size(); i += 3) {
        int32_t v = object3d_add_vertex(object);
        object3d_set_vertex_coords(object, v, &values[i]);
        // Texture coordinates start one value later than the position, so they read values i+1 and
        // i+2 and stay inside the same group of three.
        object3d_set_vertex_texture_coords(object, v, &values[i + 1]);
        object3d_set_vertex_normal(object, v, &values[i]);
    }
    int32_t s = add_surface(object, 0);
    add_triangle(object, s, 0, 2147483646, -1); // one-based: 1, 2147483647, 0
    // Index -2147483648 is written as -2147483647 after the step to one-based. Indices are printed
    // without a vertex having to exist for them, which lets the test reach both ends of the
    // int32_t range.
    add_segment(object, s, int32_t(0x80000000u), 41);
    for (int precision : {0, 1, 2, 3, 6, 8, 9, 12, 20, 60}) {
        std::string expected;
        // The longest float has 39 digits before the point. With a sign, the point and 60 decimals
        // that makes 101 characters, so three of them and the line's other characters fit easily.
        char line[1024];
        const auto *vertices = static_cast<const t_object3d_vertex *>(object->vertices.buffer);
        const uint64_t count = object->vertices.items_count;
        // One loop for each kind of line, because the writer finishes all "v" lines before the
        // first "vt" and all "vt" lines before the first "vn".
        for (uint64_t i = 0; i < count; i++) {
            const float *c = vertices[i].coords;
            snprintf(line, sizeof line, "v %.*f %.*f %.*f\n", precision, c[0], precision, c[1], precision, c[2]);
            expected += line;
        }
        for (uint64_t i = 0; i < count; i++) {
            const float *t = vertices[i].texture_coords;
            snprintf(line, sizeof line, "vt %.*f %.*f\n", precision, t[0], precision, t[1]);
            expected += line;
        }
        for (uint64_t i = 0; i < count; i++) {
            const float *n = vertices[i].normal_vector;
            snprintf(line, sizeof line, "vn %.*f %.*f %.*f\n", precision, n[0], precision, n[1], precision, n[2]);
            expected += line;
        }
        expected += "usemtl default\nf 1/1/1 2147483647/2147483647/2147483647 0/0/0\n"
                    "l -2147483647/-2147483647 42/42\n";
        EXPECT_EQ(write_obj(precision), expected) << "precision " << precision;
    }
}

namespace {

// One material per run of values: its colours, exponent, alpha and a map
// with offset and scale; and the MTL text that printf writes for it in the
// "C" locale with the formats of the MTL writer.
std::string add_materials_of(t_object3d *object, const std::vector<float> &values)
{
    std::string expected;
    char line[1024];
    // A remainder of fewer than eight values is dropped. The 624 values of awkward_floats make 78
    // materials.
    for (size_t i = 0; i + 8 <= values.size(); i += 8) {
        const float *v = &values[i];
        int32_t m = add_material(object);
        // The pointer is fetched anew for each material and used only until the next one is added.
        t_object3d_property *p = material_at(object, m)->properties;
        for (int k : {OBJ_KD, OBJ_KA, OBJ_KE, OBJ_KS})
            for (int c = 0; c < 3; c++)
                p[k].color[c] = v[(k + c) % 8];
        p[OBJ_NS].color[0] = v[3];
        // Of the eight values, v[4] is the alpha, v[5] to v[7] the offset and v[0] to v[2] the
        // scale, so the awkward numbers reach each numeric field that is printed.
        p[OBJ_KD].color[3] = v[4];
        p[OBJ_KD].texture_filename = strdup("map.png");
        for (int c = 0; c < 3; c++) {
            p[OBJ_KD].offset[c] = v[5 + c];
            p[OBJ_KD].scale[c] = v[c];
        }
        expected += "newmtl default\n";
        for (int k : {OBJ_KD, OBJ_KA, OBJ_KE, OBJ_KS}) {
            const char *keys[] = {"Kd", "Ka", "Ke", "Ks"};
            // The key is picked by the property constant itself, so the four constants have to be
            // 0 to 3 in the order Kd, Ka, Ke, Ks. A renumbering would break this table and the
            // wrap-around choice of colour values above.
            snprintf(line, sizeof line, "%s %12.8f %12.8f %12.8f\n", keys[k], p[k].color[0], p[k].color[1],
                     p[k].color[2]);
            expected += line;
        }
        snprintf(line, sizeof line, "Ns %12.8f\nd  %12.8f\nmap_Kd ", p[OBJ_NS].color[0], p[OBJ_KD].color[3]);
        expected += line;
        const float *o = p[OBJ_KD].offset, *sc = p[OBJ_KD].scale;
        // A comparison with NaN is false, so an offset made only of NaNs and zeros, negative zero
        // included, writes no "-o". One other component is enough to print all three, NaNs among
        // them.
        if (std::fabs(o[0]) > 0 || std::fabs(o[1]) > 0 || std::fabs(o[2]) > 0) {
            snprintf(line, sizeof line, "-o %f %f %f ", o[0], o[1], o[2]);
            expected += line;
        }
        // The same rule measured from 1: NaN minus 1 is still NaN and does not count as a change
        // of scale.
        if (std::fabs(sc[0] - 1) > 0 || std::fabs(sc[1] - 1) > 0 || std::fabs(sc[2] - 1) > 0) {
            snprintf(line, sizeof line, "-s %f %f %f ", sc[0], sc[1], sc[2]);
            expected += line;
        }
        expected += "map.png\n";
    }
    return expected;
}

} // namespace

TEST_F(Writer, MtlNumbersAreWrittenExactlyAsPrintfWritesThem)
{
    std::string expected = add_materials_of(object, awkward_floats());
    EXPECT_EQ(write_mtl(), expected);
}

namespace {

// A locale that writes a decimal comma: made by run.sh with localedef into
// the directory named by GLINT_TEST_LOCPATH, or one the system has.
bool use_decimal_comma_locale()
{
    // LOCPATH tells the C library where to look for locales, so it has to be set before the first
    // setlocale call below.
    if (const char *made = getenv("GLINT_TEST_LOCPATH"))
        setenv("LOCPATH", made, 1);
    // A name may load and still not use a comma, so the decimal point itself is checked. On
    // success the locale stays active, and the caller has to restore "C".
    for (const char *name : {"pl_PL.UTF-8", "de_DE.UTF-8", "pl_PL.utf8", "de_DE.utf8", "pl_PL", "de_DE"})
        if (setlocale(LC_ALL, name) && strcmp(localeconv()->decimal_point, ",") == 0)
            return true;
    // One of the names tried may have loaded without having a comma. Going back to "C" keeps it
    // from leaking into the caller and later tests.
    setlocale(LC_ALL, "C");
    return false;
}

} // namespace

TEST_F(Writer, MtlNumbersKeepTheirDecimalPointInADecimalCommaLocale)
{
    // The expected text has to be built before the locale changes, since snprintf follows the
    // locale and would write commas into it.
    std::string expected = add_materials_of(object, awkward_floats());
    if (!use_decimal_comma_locale())
        GTEST_SKIP() << "no locale with a decimal comma (run.sh makes pl_PL.UTF-8 with localedef)";
    std::string written = write_mtl();
    char comma_check[16];
    snprintf(comma_check, sizeof comma_check, "%.1f", 0.5);
    // The sample and the written text are both taken by now. The locale is restored before the
    // assertion, which leaves the test on failure and would otherwise pass the comma on to later
    // tests.
    setlocale(LC_ALL, "C");
    ASSERT_STREQ(comma_check, "0,5") << "the locale really writes a decimal comma";
    EXPECT_EQ(written, expected);
}

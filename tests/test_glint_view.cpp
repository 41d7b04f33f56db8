// glint_view run on small hand-made models: what it reports, and what its
// screenshot shows where (the model fills the middle of the 800x600 window,
// seen from the front).
#include "gltf_files.h"
#include "image_files.h"
#include "program_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace glint_test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

#ifdef GLINT_VIEW_PATH
constexpr const char *kViewer = GLINT_VIEW_PATH;
#else
// Without GLINT_VIEW_PATH the file still compiles: the null path makes ViewerRun::SetUp skip the
// tests that would run the viewer.
constexpr const char *kViewer = nullptr;
#endif

// The window's colour where the model leaves it bare. background() compares with it at a tolerance
// of 4, and drawn() is its opposite, so a change of the viewer's clear colour has to be followed
// here.
constexpr Rgba kBackground{31, 31, 38, 255};

bool background(Rgba c) { return near_colour(c, kBackground, 4); }
// Accepts whatever is not background. The polyline case uses it because it checks where the lines
// are and not which colour they have.
bool drawn(Rgba c) { return !background(c); }
// Serves two cases: the material with Kd 1 1 0 whose map is missing, and the segments that
// --normals draws. Green may be darker than red (170 against 200), and the background fails on
// both.
bool yellow(Rgba c) { return c.r > 200 && c.g > 170 && c.b < 80; }
// The second colour of checker_tga(), 255 0 255, with room for the shading to darken it.
bool magenta(Rgba c) { return c.r > 150 && c.b > 150 && c.g < 80; }
// The default material's 0.8 grey on a face turned to the viewer, lit by the
// viewer's light from over the left shoulder.
bool lit_default_grey(Rgba c) { return near_colour(c, {187, 187, 187, 255}, 8); }

// The quads below span x and y from -1 to 1; the framing puts them in the
// window's middle, about 370 pixels wide: these boxes lie well inside.
constexpr Region kLeftHalf{250, 150, 380, 450, nullptr};
// The halves stop at x = 380 and start again at x = 420, so the 40 columns around the window's
// centre at 400, where the red and the blue quad meet, are in neither box.
constexpr Region kRightHalf{420, 150, 550, 450, nullptr};
// Spans both halves and the columns between them, for models whose single surface fills the
// middle.
constexpr Region kWhole{250, 150, 550, 450, nullptr};

using Files = std::map<std::string, std::string>;

// The faces share the edge from vertex 2 to vertex 3, hence 6 vertices in the report, and each
// quad is split into two triangles, hence 4. Both run counter-clockwise seen from +z, so their
// faces look at the viewer.
const char *kTwoQuads = "mtllib two.mtl\n"
                        "v -1 -1 0\nv 0 -1 0\nv 0 1 0\nv -1 1 0\nv 1 -1 0\nv 1 1 0\n"
                        "usemtl red\nf 1 2 3 4\n"
                        "usemtl blue\nf 2 5 6 3\n";
// Negative indices count back from the last vertex read so far, so the place of the "f" lines
// among the "v" lines matters. After four vertices, -4 -3 -2 -1 means 1 2 3 4. After six, -5 -2 -1
// -4 means 2 5 6 3, which gives the same faces as kTwoQuads.
const char *kTwoQuadsNegative = "mtllib two.mtl\n"
                                "v -1 -1 0\nv 0 -1 0\nv 0 1 0\nv -1 1 0\n"
                                "usemtl red\nf -4 -3 -2 -1\n"
                                "v 1 -1 0\nv 1 1 0\n"
                                "usemtl blue\nf -5 -2 -1 -4\n";
// The same quads wound the other way round: their faces look at -z.
const char *kTwoQuadsLookingBack = "mtllib two.mtl\n"
                                   "v -1 -1 0\nv 0 -1 0\nv 0 1 0\nv -1 1 0\nv 1 -1 0\nv 1 1 0\n"
                                   "usemtl red\nf 4 3 2 1\n"
                                   "usemtl blue\nf 3 6 5 2\n";
// The names must match the "usemtl" lines of the quads. The cases store this text as two.mtl, the
// name given in their "mtllib" line.
const char *kTwoMaterials = "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n";
// Only positions and texture coordinates: each case adds its own material and face lines. The "vt"
// lines follow the order of the "v" lines, so a face written 1/1 2/2 3/3 4/4 shows the map once
// over the whole quad.
const char *kUnitQuad = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";

std::string with_crlf(const std::string &text)
{
    // Expects text with bare line feeds. A line end that is already CR LF would come out with two
    // carriage returns.
    std::string result;
    for (char c : text)
        result += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return result;
}

// An 8x8 TGA of 4x4 squares, green and magenta.
std::string checker_tga()
{
    Image image;
    image.width = image.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The square's column and row numbers are added and an even sum is green: pixel (0, 0)
            // gives 0, green; (4, 0) gives 1, magenta; (4, 4) gives 2, green. Each colour covers
            // 32 of the 64 pixels, which is why the texture case asks for a share from 0.2 to 0.7
            // of both.
            const bool green = (x / 4 + y / 4) % 2 == 0;
            image.pixels.insert(image.pixels.end(),
                                {uint8_t(green ? 0 : 255), uint8_t(green ? 255 : 0), uint8_t(green ? 0 : 255), 255});
        }
    return tga_bytes(image);
}

// The square from -1 to 1 as a 4 x 4 grid of quads that repeat their
// corners: 64 "v" lines for 25 points; the 32 triangles come in a scattered
// order (every fifth one, round and round).
std::string scattered_grid()
{
    std::string text;
    std::vector<std::string> faces;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // The quads have sides of 0.5, so column 3 starts at 0.5 and ends at 1. These
            // multiples of a half print exactly with std::to_string's six decimals, so a corner
            // repeated by a neighbouring quad has the very same coordinates and welding can bring
            // 64 vertices down to 5 x 5 = 25.
            const float x = -1 + 0.5f * float(column), y = -1 + 0.5f * float(row);
            for (auto [dx, dy] : {std::pair{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.5f}})
                text += "v " + std::to_string(x + dx) + " " + std::to_string(y + dy) + " 0\n";
            // Each quad wrote four "v" lines before this one and OBJ counts from 1: row 1, column
            // 2 is quad 6, whose first vertex is 6 * 4 + 1 = 25.
            const int first = (row * 4 + column) * 4 + 1;
            faces.push_back("f " + std::to_string(first) + " " + std::to_string(first + 1) + " " +
                            std::to_string(first + 2) + "\n");
            // The second triangle shares the diagonal from the first to the third corner and keeps
            // the same winding, so both look at +z.
            faces.push_back("f " + std::to_string(first) + " " + std::to_string(first + 2) + " " +
                            std::to_string(first + 3) + "\n");
        }
    // The step of 5 has no common factor with the 32 faces, so the walk 0, 5, 10, ... 30, 3, 8 ...
    // meets each face exactly once. With another grid size or step that shares a factor, some
    // faces would be written twice and others left out.
    for (size_t i = 0, f = 0; i < faces.size(); ++i, f = (f + 5) % faces.size())
        text += faces[f];
    return text;
}

// One run of the viewer: the files to write, the options to pass, and what to find afterwards in
// the report and in the screenshot.
struct ViewCase {
    const char *name;
    // Keys are file names inside the test's directory, values the bytes to write.
    Files files; // model.obj and what it uses
    // Placed after the model's name; the test itself adds --screenshot.
    std::vector<std::string> options;
    // Each is searched for as a substring of standard output, so a part of a line is enough and
    // the order is not checked.
    std::vector<std::string> report; // lines the report must hold
    std::vector<Region> regions;
};

// Lets GoogleTest name a failing case in its messages without printing the contents of its files.
std::ostream &operator<<(std::ostream &os, const ViewCase &c) { return os << c.name; }

const std::vector<ViewCase> &view_cases()
{
    // The numbers after a predicate are the least and the greatest share of the box's pixels that
    // may satisfy it, so "0, 0" means none at all. In the polyline case the closed outline gives 4
    // segments, and "l -4 -2" joins vertices 1 and 3 of four, the diagonal, which makes 5 lines.
    // An orbit of 180 degrees shows the quads from behind, so blue is expected on the left.
    static const std::vector<ViewCase> cases = {
        {"two_materials",
         {{"model.obj", kTwoQuads}, {"two.mtl", kTwoMaterials}},
         {},
         {"vertices 6, triangles 4, lines 0, surfaces 2, materials 2 (0 without "
          "a definition)",
          "textures: 0 found, 0 missing"},
         {with(kLeftHalf, mostly_red), with(kRightHalf, mostly_blue)}},
        {"crlf_line_ends",
         {{"model.obj", with_crlf(kTwoQuads)}, {"two.mtl", with_crlf(kTwoMaterials)}},
         {},
         {"vertices 6, triangles 4, lines 0, surfaces 2, materials 2 (0 without "
          "a definition)"},
         {with(kLeftHalf, mostly_red), with(kRightHalf, mostly_blue)}},
        {"negative_indices",
         {{"model.obj", kTwoQuadsNegative}, {"two.mtl", kTwoMaterials}},
         {},
         {"vertices 6, triangles 4, lines 0"},
         {with(kLeftHalf, mostly_red), with(kRightHalf, mostly_blue)}},
        {"texture_map",
         {{"model.obj", std::string("mtllib m.mtl\n") + kUnitQuad + "usemtl checker\nf 1/1 2/2 3/3 4/4\n"},
          {"m.mtl", "newmtl checker\nKd 1 1 1\nmap_Kd checker.tga\n"},
          {"checker.tga", checker_tga()}},
         {},
         {"textures: 1 found, 0 missing"},
         {with(kWhole, mostly_green, 0.2, 0.7), with(kWhole, magenta, 0.2, 0.7)}},
        {"missing_texture",
         {{"model.obj", std::string("mtllib m.mtl\n") + kUnitQuad + "usemtl lost\nf 1/1 2/2 3/3 4/4\n"},
          {"m.mtl", "newmtl lost\nKd 1 1 0\nmap_Kd lost.tga\n"}},
         {},
         {"textures: 0 found, 1 missing", "missing texture: ./lost.tga (map_Kd of material lost)"},
         {with(kWhole, yellow)}},
        {"transparent_material",
         {{"model.obj", std::string("mtllib m.mtl\n") + kUnitQuad + "usemtl glass\nf 1 2 3 4\n"},
          {"m.mtl", "newmtl glass\nKd 1 1 1\nTr 1\n"}},
         {},
         {"fully transparent material: glass (\"d 0\" or \"Tr 1\"), its faces are invisible"},
         {with(kWhole, background)}},
        {"faces_looking_back",
         // Framed from -z, where the faces look: red on the right.
         {{"model.obj", kTwoQuadsLookingBack}, {"two.mtl", kTwoMaterials}},
         {},
         {},
         {with(kLeftHalf, mostly_blue), with(kRightHalf, mostly_red)}},
        {"missing_material_file",
         {{"model.obj", std::string("mtllib absent.mtl\n") + kUnitQuad + "usemtl any\nf 1 2 3 4\n"}},
         {},
         {"materials 1 (1 without a definition)", "missing material file: ./absent.mtl",
          "normals: none in the file, computed from the faces"},
         {with(kWhole, lit_default_grey)}},
        {"polylines",
         // The outline of the quad and one diagonal, as two polylines.
         {{"model.obj", std::string(kUnitQuad) + "l 1 2 3 4 1\nl -4 -2\n"}},
         {},
         {"vertices 4, triangles 0, lines 5", "miss ratio: no triangles to sort"},
         {with({200, 100, 240, 500, nullptr}, drawn, 0.002, 0.1), // the left edge
          with({300, 150, 360, 260, nullptr}, background,
               0.99),                                              // inside, off the diagonal
          with({380, 280, 420, 320, nullptr}, drawn, 0.01, 0.2)}}, // the diagonal at the middle
        {"weld_and_sort",
         {{"model.obj", scattered_grid()}},
         {"--weld", "0.0001", "--sort", "8"},
         {"vertices 64, triangles 32", "welded (eps 0.0001, normals' dot product at least 0): 64 -> 25 vertices",
          "miss ratio, FIFO cache of 8: "},
         {with(kWhole, lit_default_grey)}},
        {"orbit_and_zoom",
         // From behind, and close enough to fill the window's height.
         {{"model.obj", kTwoQuads}, {"two.mtl", kTwoMaterials}},
         {"--orbit", "180", "0", "--zoom", "6"},
         {},
         {with({100, 60, 380, 540}, mostly_blue), with({420, 60, 700, 540}, mostly_red)}},
        {"wireframe",
         {{"model.obj", kTwoQuads}, {"two.mtl", kTwoMaterials}},
         {"--wireframe"},
         {},
         {with(kLeftHalf, mostly_red, 0.002, 0.1), with(kLeftHalf, background, 0.85)}},
        {"normals",
         // Normals turned to +x, so that their segments show from the front.
         {{"model.obj", std::string(kUnitQuad) + "vn 0.6 0 0.8\nf 1//1 2//1 3//1 4//1\n"}},
         {"--normals"},
         {},
         {with({150, 100, 650, 500, nullptr}, yellow, 0.0001, 0.05), with(kWhole, lit_default_grey, 0, 0)}},
    };
    return cases;
}

// GoogleTest builds a new fixture object for each test, so each starts with a directory of its own
// and cannot find a screenshot left by another.
class ViewerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test's body from running, so run_program is not reached with a
        // null kViewer.
        if (!kViewer)
            GTEST_SKIP() << "glint_view is not built";
    }
    ProgramRun view(const std::string &model, std::vector<std::string> options) const
    {
        // The options are taken by value, so the model's name can go in front without changing the
        // caller's list. The run gets the test's directory, which lets the tests use bare file
        // names.
        options.insert(options.begin(), model);
        return run_program(kViewer, options, dir_.path());
    }
    TempDir dir_;
};

class ViewerTest : public ViewerRun, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewerTest, ReportsTheModelAndDrawsItWhereExpected)
{
    const ViewCase &c = GetParam();
    for (const auto &[name, bytes] : c.files)
        dir_.write(name, bytes);
    // A copy, since the test parameter is const.
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--screenshot", "shot.png"});
    const ProgramRun run = view("model.obj", options);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("model.obj: loaded in "));
    // The option holds only a bare name, while the report is expected to give the file's full
    // path.
    EXPECT_THAT(run.out, HasSubstr("screenshot: " + dir_.file("shot.png")));
    for (const std::string &line : c.report)
        EXPECT_THAT(run.out, HasSubstr(line));

    const Screenshot shot(dir_.file("shot.png"));
    // Stops here if there is no image, because the checks below read its pixels.
    ASSERT_TRUE(shot.loaded());
    // The regions are given in pixels of an 800x600 window; at another size they would lie over
    // other parts of the model.
    ASSERT_EQ(shot.width(), 800);
    ASSERT_EQ(shot.height(), 600);
    // A point in the left margin at half height, outside the widest box of the cases, which starts
    // at x = 100. It catches a picture that one colour fills from edge to edge.
    EXPECT_TRUE(background(shot.at(20, 300))) << shot.at(20, 300);
    for (const Region &region : c.regions)
        expect_region(shot, region);
}

// The case's name becomes part of the test's name, so names have to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Models, ViewerTest, ::testing::ValuesIn(view_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Files that are not models: one line on standard error, status 1, no
// screenshot, and no crash.
struct BadFile {
    const char *name;
    std::string bytes; // written as model.obj unless `path` is given
    // When given, this is passed to the viewer as the model and nothing is written, as for a file
    // that does not exist or a directory.
    const char *path;
    // The text expected right after "glint_view: " on standard error.
    const char *reason;
};

// Adds nothing to ViewerRun; it only groups the refusals under a name of their own.
class ViewerRefusesTest : public ViewerRun {};

// The miss ratios printed before and after sorting: after welding, the
// scattered grid shares its corners, and sorting brings triangles that share
// them together.
TEST_F(ViewerRun, SortingLowersTheMissRatioItPrints)
{
    dir_.write("model.obj", scattered_grid());
    const ProgramRun run = view("model.obj", {"--weld", "0.0001", "--sort", "8", "--screenshot", "shot.png"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const size_t at = run.out.find("miss ratio, FIFO cache of 8: ");
    ASSERT_NE(at, std::string::npos) << run.out;
    float before = 0, after = 0;
    // A result of 2 means that both numbers were read and the arrow stood between them; a changed
    // format stops the test before it compares zeros.
    ASSERT_EQ(std::sscanf(run.out.c_str() + at, "miss ratio, FIFO cache of 8: %f -> %f", &before, &after), 2);
    EXPECT_GT(before, 1.0f); // scattered: most corners miss
    EXPECT_LT(after, before);
    // A ratio above 1 shows that misses are counted per triangle. Each of the 25 welded vertices
    // has to miss at least once for the 32 triangles, so no order gets below 25 / 32, about 0.78,
    // and 0.5 leaves some room.
    EXPECT_GE(after, 0.5f); // no order does better on a grid
}

// Maps that are there but do not load are not called missing: the loader's
// reason is given (a PNG 12 pixels wide, a TGA of 16 bits per pixel).
TEST_F(ViewerRun, SaysWhyAMapThatIsThereWasRefused)
{
    dir_.write("model.obj", std::string("mtllib m.mtl\n") + kUnitQuad + "usemtl wide\nf 1/1 2/2 3/3 4/4\n");
    // Three maps of one material with three outcomes: wide.png and short.tga are written below and
    // refused, while lost.png is never written and so counts as missing.
    dir_.write("m.mtl", "newmtl wide\nKd 1 1 0\nmap_Kd wide.png\nmap_Ka short.tga\nmap_Ks lost.png\n");
    save_png(Image::pattern(12, 8, 3), dir_.file("wide.png"));
    // Two by two pixels of 16 bits take 8 bytes, so the pixel data is complete and the depth is
    // the only reason to refuse the file.
    dir_.write("short.tga", tga_bytes(TgaHeader{0, 2, 2, 2, 16}, std::string(8, 'x')));
    const ProgramRun run = view("model.obj", {"--screenshot", "shot.png"});
    // Maps that fail to load do not fail the run; they only show in the report.
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("textures: 0 found, 1 missing, 2 refused\n"));
    EXPECT_THAT(run.out, HasSubstr("refused texture: ./wide.png (map_Kd of material wide): Image dimensions [12 x 8] "
                                   "are not of power of 2\n"));
    EXPECT_THAT(run.out, HasSubstr("refused texture: ./short.tga (map_Ka of material wide): depth 16, not 24 or 32 "
                                   "bits\n"));
    EXPECT_THAT(run.out, HasSubstr("missing texture: ./lost.png (map_Ks of material wide)\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("missing texture: ./wide.png")));
}

// A long path in the title is cut at its start, so that the line ends inside
// the window, with the file's name.
TEST_F(ViewerRun, TheTitleFitsTheWindow)
{
    // Long enough to overrun the title line, yet still one directory name within the usual limit
    // of 255 bytes.
    const std::string folder(150, 'd');
    ASSERT_TRUE(std::filesystem::create_directory(dir_.file(folder)));
    dir_.write(folder + "/two.mtl", kTwoMaterials);
    dir_.write(folder + "/model.obj", kTwoQuads);
    const ProgramRun run = view(folder + "/model.obj", {"--screenshot", "shot.png"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const Screenshot shot(dir_.file("shot.png"));
    ASSERT_TRUE(shot.loaded());
    // Bright in all three channels, which the background (31, 31, 38) is not.
    auto text = [](Rgba c) { return c.r > 150 && c.g > 150 && c.b > 150; };
    // The start of the title has to be there: at least 5 percent of this box in the top left
    // corner is text.
    expect_region(shot, with({8, 5, 300, 32, nullptr}, text, 0.05));
    // Not one text pixel in the window's last ten columns, which a title running off the edge
    // would cross.
    expect_region(shot, with({790, 0, 800, 40, nullptr}, text, 0, 0));
}

// The two quads of kTwoQuads as a .glb: one mesh of two primitives, red and blue.
std::string two_quads_glb(const TempDir &dir)
{
    GltfData data;
    // Six positions of three floats make the 72 bytes of the first buffer view. They are added
    // first and so start at offset 0.
    data.add<float>({-1, -1, 0, 0, -1, 0, 0, 1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0});
    // The result is the byte offset of the indices, used in the JSON below. Twelve indices of 2
    // bytes make 24 bytes; the blue primitive's six start at byte 12 of them. Counts and lengths
    // in the JSON are written by hand and must follow any change to these lists.
    const size_t indices = data.add<uint16_t>({0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2});
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],"
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":1,\"material\":0},"
        "{\"attributes\":{\"POSITION\":0},\"indices\":2,\"material\":1}]}],"
        "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":6,\"type\":\"VEC3\"},"
        "{\"bufferView\":1,\"componentType\":5123,\"count\":6,\"type\":\"SCALAR\"},"
        "{\"bufferView\":1,\"byteOffset\":12,\"componentType\":5123,\"count\":6,\"type\":\"SCALAR\"}],"
        "\"bufferViews\":[{\"buffer\":0,\"byteLength\":72},{\"buffer\":0,\"byteOffset\":" +
        std::to_string(indices) +
        ",\"byteLength\":24}],"
        "\"materials\":[{\"name\":\"red\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,0,0,1]}},"
        "{\"name\":\"blue\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0,0,1,1]}}]}";
    return write_gltf(dir, "model.glb", json, data, GltfLayout::glb);
}

TEST_F(ViewerRun, OpensGltfModelsWithTheSameReport)
{
    two_quads_glb(dir_);
    const ProgramRun run = view("model.glb", {"--screenshot", "shot.png"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("model.glb: loaded in "));
    // Both primitives use the same six positions, but the report counts 12 vertices: each becomes
    // a surface with its own copy, where the OBJ file of the same quads has 6.
    EXPECT_THAT(run.out,
                HasSubstr("vertices 12, triangles 4, lines 0, surfaces 2, materials 2 (0 without a definition)"));
    const Screenshot shot(dir_.file("shot.png"));
    ASSERT_TRUE(shot.loaded());
    expect_region(shot, with(kLeftHalf, mostly_red));
    expect_region(shot, with(kRightHalf, mostly_blue));
}

TEST_F(ViewerRefusesTest, GltfFilesThatAreNotModels)
{
    // The first text is cut off and fails in the loader, whose name starts the message. The second
    // is valid JSON that gives nothing to draw, so the viewer itself refuses it.
    const struct {
        const char *name, *bytes, *reason;
    } cases[] = {
        {"not JSON", "{\"asset\"", "glint_load_gltf: model.gltf: its JSON is not valid"},
        {"no scene", "{\"asset\":{\"version\":\"2.0\"}}", "glint_view: model.gltf: no triangles or lines in its scene"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dir_.write("model.gltf", c.bytes);
        const ProgramRun run = view("model.gltf", {"--screenshot", "shot.png"});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_THAT(run.err, HasSubstr(c.reason));
        // Exactly one line: a second message from the loader or the viewer for the same failure
        // would count as two.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // The cases share one directory, so a screenshot written by one of them would make the
        // later ones fail as well.
        EXPECT_FALSE(std::filesystem::exists(dir_.file("shot.png")));
    }
}

TEST_F(ViewerRefusesTest, FilesThatAreNotModels)
{
    std::string garbage;
    // Since 37 is odd, i * 37 % 256 goes through all 256 byte values before it repeats. The 4096
    // bytes hold each value 16 times, among them zero bytes, line ends and values above 127.
    for (int i = 0; i < 4096; ++i)
        garbage += char(i * 37 % 256);
    // The coordinate 1e39 is a valid number in the text but lies beyond the largest float, about
    // 3.4e38, so it is the case for values that turn infinite on reading.
    const std::vector<BadFile> cases = {
        {"missing", "", "absent.obj", "cannot open absent.obj: No such file or directory"},
        {"directory", "", ".", "cannot open .: not a regular file"},
        {"empty", "", nullptr, "model.obj: no faces or lines"},
        {"binary", garbage, nullptr, "model.obj: no faces or lines"},
        {"points_only", "v 0 0 0\nv 1 1 1\n", nullptr, "model.obj: no faces or lines"},
        {"infinite", "v 0 0 0\nv 1e39 0 0\nv 0 1 0\nf 1 2 3\n", nullptr,
         "model.obj: vertex coordinates are not finite"},
    };
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases with a path come first and write nothing; the others overwrite model.obj in
        // turn.
        if (!c.path)
            dir_.write("model.obj", c.bytes);
        const ProgramRun run = view(c.path ? c.path : "model.obj", {"--screenshot", "shot.png"});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_THAT(run.err, HasSubstr(std::string("glint_view: ") + c.reason));
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir_.file("shot.png")));
    }
}

TEST_F(ViewerRefusesTest, CommandLinesItDoesNotUnderstand)
{
    // A model that loads, so that the arguments alone can be the reason for a refusal.
    dir_.write("model.obj", kTwoQuads);
    for (const std::vector<std::string> &arguments :
         std::vector<std::vector<std::string>>{{"model.obj", "--frobnicate"},
                                               {"model.obj", "other.obj"},
                                               {"model.obj", "--weld"},
                                               {"model.obj", "--weld", "x"},
                                               {"model.obj", "--weld", "-1"},
                                               {"model.obj", "--weld", "nan"},
                                               {"model.obj", "--sort", "0"},
                                               {"model.obj", "--sort", "2.5"},
                                               {"model.obj", "--orbit", "10"},
                                               {"model.obj", "--zoom", "1000"}}) {
        // Calls run_program directly because each list is already a complete command line, with
        // the model in it.
        const ProgramRun run = run_program(kViewer, arguments, dir_.path());
        // Status 2 stands for a command line that is not understood, apart from the 1 of a file
        // that is refused.
        EXPECT_EQ(run.exit_status, 2) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(run_program(kViewer, {}, dir_.path()).exit_status, 2); // no model: the usage
    const ProgramRun help = run_program(kViewer, {"--help"}, dir_.path());
    EXPECT_EQ(help.exit_status, 0);
    // Help that was asked for goes to standard output with status 0, unlike the run without
    // arguments above.
    EXPECT_THAT(help.out, HasSubstr("usage: glint_view FILE.obj"));
}

} // namespace

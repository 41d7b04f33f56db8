// GPU copies of objects and drawing them with a program of the test's own:
// pixels read back, draws counted with primitive queries.
#include "gl_test.h"
#include "object3d.h"
#include "object3d_test.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace glint_test;

namespace {

// Positions go out as clip coordinates with no matrix, so x and y from -1 to 1 span the window and
// the rest is clipped. The other attributes are passed on to outputs the fragment shader reads; an
// attribute that nothing uses could be dropped by the linker, and its location would then be -1.
const char *kVertexShader = R"(#version 150
in vec3 position;
in vec3 normal;
in vec2 tex_coord;
in vec3 tangent;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_tangent;
void main()
{
    v_normal = normal;
    v_uv = tex_coord;
    v_tangent = tangent;
    gl_Position = vec4(position, 1.0);
}
)";

// `show` picks what becomes the pixel: 0 the colour uniform, 1 the normal, 2
// the tangent, 3 the texture coordinates, 4 the texture sampled through the
// texture matrix.
const char *kFragmentShader = R"(#version 150
uniform int show;
uniform vec4 colour;
uniform sampler2D map;
uniform mat4 map_matrix;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_tangent;
out vec4 pixel;
void main()
{
    if (show == 0)
        pixel = colour;
    else if (show == 1)
        pixel = vec4(v_normal, 1.0);
    else if (show == 2)
        pixel = vec4(v_tangent, 1.0);
    else if (show == 3)
        pixel = vec4(v_uv, 0.0, 1.0);
    else
        pixel = texture(map, (map_matrix * vec4(v_uv, 0.0, 1.0)).xy);
}
)";

// Pixels are compared exactly, alpha included, so the tests draw with components of 0 or 1. Black
// is also what a pixel reads where nothing was drawn.
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Fixture with one object and one program per test. A test fills the object, calls connect() to
// tell it the shader's locations, picks an output with show() and renders. The program stays in
// use throughout, so uniforms can be set and read at any point in between.
class ObjectDrawing : public GlContextTest {
protected:
    void SetUp() override
    {
        // The base class goes first, as building shaders needs a current context.
        GlContextTest::SetUp();
        program = build_program(kVertexShader, kFragmentShader);
        ASSERT_NE(program, 0u);
        // glUniform calls act on the program in use, so show() and the presets in the tests rely
        // on this.
        glUseProgram(program);
    }
    void TearDown() override
    {
        // Frees what the test left in `object`, which is null after the test that frees it itself.
        // It comes before the error check, so an error raised while the GPU copies are deleted is
        // caught too.
        object3d_free(object);
        // A program still in use would only be marked for deletion, so it is released first.
        glUseProgram(0);
        glDeleteProgram(program);
        // GL keeps an error until it is read, so one from an earlier, unchecked call in the test
        // shows up here.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Gives -1 for a name the linked program doesn't use; the same holds for uniform().
    GLint attribute(const char *name) { return glGetAttribLocation(program, name); }
    GLint uniform(const char *name) { return glGetUniformLocation(program, name); }
    void show(int what) { glUniform1i(uniform("show"), what); }

    // Feeds every attribute, and the colour, sampler and matrix of `property`.
    void connect(int32_t property = OBJ_KD)
    {
        // Setting the vertex locations throws away a vertex array and buffers that were already
        // built, and the next render or object3d_init_buffers builds them again. The order of the
        // arguments is tangent, normal, texture coordinates, position.
        object3d_set_vertex_locations(object, attribute("tangent"), attribute("normal"), attribute("tex_coord"),
                                      attribute("position"));
        // Only this one property gets locations, so a material's other properties feed nothing to
        // the program.
        object3d_set_property_locations(object, property, uniform("colour"), uniform("map"), uniform("map_matrix"));
    }

    // A material whose diffuse colour is `rgb`; returns its index.
    int32_t add_coloured_material(float r, float g, float b, int32_t property = OBJ_KD)
    {
        int32_t m = add_material(object);
        float *color = material_at(object, m)->properties[property].color;
        // A new property has all four components at 0, so alpha is set as well; without it the
        // pixels wouldn't match the opaque constants.
        color[0] = r, color[1] = g, color[2] = b, color[3] = 1;
        return m;
    }

    // A triangle covering the quarter of the window of sign (sx, sy), with
    // texture coordinates running 0..1 across it.
    void add_quarter_triangle(int32_t surface, float sx, float sy)
    {
        // The corners reach 1.9, well past the window edge at 1. The long side lies on x + y =
        // 1.95, so apart from the 0.05 margin along the axes only the outermost tip of the quarter
        // is left out. When sx and sy differ in sign the winding is reversed, and the triangle has
        // to show all the same.
        int32_t a = add_vertex_at(object, 0.05f * sx, 0.05f * sy, 0);
        int32_t b = add_vertex_at(object, 1.9f * sx, 0.05f * sy, 0);
        int32_t c = add_vertex_at(object, 0.05f * sx, 1.9f * sy, 0);
        const float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
        // Relies on the three vertices just added having consecutive indices.
        for (int i = 0; i < 3; i++)
            object3d_set_vertex_texture_coords(object, a + i, uv[i]);
        add_triangle(object, surface, a, b, c);
    }

    // Pixels well inside the quarter triangles.
    static Rgba upper_right() { return read_pixel(kWidth / 2 + 12, kHeight / 2 + 12); }
    // y grows upwards, so subtracting 12 from the middle goes to the lower half.
    static Rgba lower_left() { return read_pixel(kWidth / 2 - 12, kHeight / 2 - 12); }
    static Rgba upper_left() { return read_pixel(kWidth / 2 - 12, kHeight / 2 + 12); }

    // Primitives generated while drawing the object once.
    GLuint render_counting_primitives()
    {
        // Counts primitives, not draw calls, and does so before clipping: overlapping triangles
        // and those outside the window are included.
        return primitives_generated([this] { object3d_render(object); });
    }

    // A 2x2 RGBA texture: red, green in the bottom row, blue, white on top.
    static GLuint make_checker_texture()
    {
        const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        // The default minifying filter needs mipmaps, and with only level 0 the texture would be
        // incomplete and sample as black. Nearest filtering also returns a texel's pure colour, so
        // it can be compared exactly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Left unbound, so a texture found on a unit after rendering was bound by the render.
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    // Only for names with a single value: glGetIntegerv writes as many integers as the name has,
    // and there is room for one.
    GLint integer(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    GLuint program = 0;
    // Created with the fixture, before SetUp runs. An object with no GPU copies needs no context.
    t_object3d *object = object3d_create();
};

} // namespace

TEST_F(ObjectDrawing, EachSurfaceIsDrawnWithTheColourOfItsMaterial)
{
    int32_t red = add_surface(object, add_coloured_material(1, 0, 0));
    int32_t green = add_surface(object, add_coloured_material(0, 1, 0));
    add_quarter_triangle(red, 1, 1);
    add_quarter_triangle(green, -1, -1);
    connect();
    show(0);
    object3d_render(object);
    EXPECT_EQ(upper_right(), kRed);
    EXPECT_EQ(lower_left(), kGreen);
    EXPECT_EQ(upper_left(), kBlack);
    // Rendering leaves no vertex array bound and unit 0 active, so later GL calls can't change the
    // object's state by accident.
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
}

TEST_F(ObjectDrawing, ASurfaceWithoutAMaterialKeepsTheValuesFedLast)
{
    int32_t red = add_surface(object, add_coloured_material(1, 0, 0));
    add_quarter_triangle(red, 1, 1);
    // There is one material, so 5 is past the end and -1 before the start. Both surfaces are still
    // drawn, but no uniform is set for them; they come out red because the red surface was added,
    // and so drawn, before them.
    add_quarter_triangle(add_surface(object, 5), -1, -1);
    add_quarter_triangle(add_surface(object, -1), -1, 1);
    connect();
    show(0);
    object3d_render(object);
    EXPECT_EQ(upper_right(), kRed);
    EXPECT_EQ(lower_left(), kRed);
    EXPECT_EQ(upper_left(), kRed);
}

TEST_F(ObjectDrawing, EveryAttributeReadsItsPartOfTheVertexRecord)
{
    int32_t s = add_surface(object, add_coloured_material(1, 1, 1));
    add_quarter_triangle(s, 1, 1);
    for (int32_t v = 0; v < 3; v++) {
        // All three vertices get the same values, replacing the helper's texture coordinates, so
        // interpolation gives one flat colour.
        const float normal[3] = {0, 1, 0}, tangent[3] = {0, 0, 1}, uv[2] = {1, 0};
        object3d_set_vertex_normal(object, v, normal);
        object3d_set_vert_tangent(object, v, tangent);
        object3d_set_vertex_texture_coords(object, v, uv);
    }
    connect();
    // Each attribute has a colour of its own: the normal (0, 1, 0) is green, the tangent (0, 0, 1)
    // blue, the texture coordinates (1, 0) red. A wrong offset into the record would show as
    // another colour.
    const std::pair<int, Rgba> cases[] = {{1, kGreen}, {2, kBlue}, {3, kRed}};
    for (const auto &[what, expected] : cases) {
        // Without clearing, a draw that produced nothing would leave the previous colour to be
        // read.
        glClear(GL_COLOR_BUFFER_BIT);
        show(what);
        object3d_render(object);
        EXPECT_EQ(upper_right(), expected) << "show " << what;
    }
}

TEST_F(ObjectDrawing, TexturesGoOnTheUnitOfTheirPropertyWithTheirMatrixAndWrapMode)
{
    int32_t m = add_coloured_material(1, 1, 1, OBJ_KS);
    t_object3d_property &ks = material_at(object, m)->properties[OBJ_KS];
    ks.texture_map.texture = make_checker_texture(); // the object deletes it
    // A value of 1 asks for clamping to the edge; 0, tried at the end, asks for repeating.
    ks.opt = 1;
    ks.scale[0] = 2, ks.scale[1] = 3;
    // With the scale this maps (u, v) to (2u + 0.5, 3v + 0.25). The corner (0, 0) lands at the
    // start of the second column and in the middle of the bottom row.
    ks.offset[0] = 0.5f, ks.offset[1] = 0.25f;
    add_quarter_triangle(add_surface(object, m), 1, 1);
    connect(OBJ_KS);
    show(4);
    object3d_render(object);

    GLfloat matrix[16];
    glGetUniformfv(program, uniform("map_matrix"), matrix);
    // The matrix is read column by column, so the scale is on the diagonal at elements 0 and 5 and
    // the offset at 12 and 13.
    EXPECT_EQ(std::vector<float>(matrix, matrix + 16),
              (std::vector<float>{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 0, 1}));
    GLint sampler = -1;
    glGetUniformiv(program, uniform("map"), &sampler);
    // A sampler uniform holds a unit number, not a texture name, and the unit is the property's
    // index.
    EXPECT_EQ(sampler, OBJ_KS);
    // The binding query answers for the active unit, so that unit is selected to see what the
    // render left there, then unit 0 is restored.
    glActiveTexture(GL_TEXTURE0 + OBJ_KS);
    EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), ks.texture_map.texture);
    glActiveTexture(GL_TEXTURE0);
    // The wrap mode is stored in the texture object, so it can be read through a binding on unit 0
    // even though the render used another unit.
    glBindTexture(GL_TEXTURE_2D, ks.texture_map.texture);
    GLint wrap_s = 0, wrap_t = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
    EXPECT_EQ(wrap_s, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrap_t, GL_CLAMP_TO_EDGE);
    // Near the right-angle corner uv is about (0, 0): the matrix maps it to
    // (0.5, 0.25), the green texel.
    EXPECT_EQ(read_pixel(kWidth / 2 + 4, kHeight / 2 + 4), kGreen);

    // The option is changed directly in the property, with no call to tell the object. The wrap
    // mode follows because it is applied at each render.
    ks.opt = 0;
    object3d_render(object);
    glBindTexture(GL_TEXTURE_2D, ks.texture_map.texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
    EXPECT_EQ(wrap_s, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(ObjectDrawing, APropertyWithoutTextureUnbindsItsUnitAndLeavesItsMatrixAlone)
{
    GLuint stray = make_checker_texture();
    // Puts a foreign texture on the unit of OBJ_KA, to see that the render clears it.
    glActiveTexture(GL_TEXTURE0 + OBJ_KA);
    glBindTexture(GL_TEXTURE_2D, stray);
    glActiveTexture(GL_TEXTURE0);
    // No scale and offset give a matrix filled with sevens, so any write to the uniform would
    // show.
    const GLfloat preset[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    glUniformMatrix4fv(uniform("map_matrix"), 1, GL_FALSE, preset);
    // The colour is set on OBJ_KD while OBJ_KA is the connected property, so the connected one has
    // no texture.
    add_quarter_triangle(add_surface(object, add_coloured_material(1, 0, 0)), 1, 1);
    connect(OBJ_KA);
    object3d_render(object);
    glActiveTexture(GL_TEXTURE0 + OBJ_KA);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    glActiveTexture(GL_TEXTURE0);
    GLfloat matrix[16];
    glGetUniformfv(program, uniform("map_matrix"), matrix);
    EXPECT_EQ(std::vector<float>(matrix, matrix + 16), std::vector<float>(preset, preset + 16));
    // The object never knew this texture, so the test deletes it.
    glDeleteTextures(1, &stray);
}

TEST_F(ObjectDrawing, AnObjectWithoutLocationsEnablesNoAttributeAndSetsNoUniform)
{
    // Differs from the material's red, so setting the colour by mistake would be noticed.
    const GLfloat preset[4] = {0.25f, 0.5f, 0.75f, 1};
    glUniform4fv(uniform("colour"), 1, preset);
    int32_t s = add_surface(object, add_coloured_material(1, 0, 0));
    add_quarter_triangle(s, 1, 1);
    add_segment(object, s, 0, 1);
    // Building leaves the new vertex array bound, and the loop below reads its attribute state.
    // connect() isn't called, so the object has no locations to use.
    ASSERT_EQ(object3d_init_buffers(object), 1);
    GLint attributes = integer(GL_MAX_VERTEX_ATTRIBS);
    for (GLint a = 0; a < attributes; a++) {
        // Starts at 1, so a query that wrote nothing would fail the check.
        GLint enabled = 1;
        glGetVertexAttribiv(GLuint(a), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 0) << "attribute " << a;
    }
    EXPECT_EQ(render_counting_primitives(), 2u) << "the triangle and the line are still drawn";
    GLfloat colour[4];
    glGetUniformfv(program, uniform("colour"), colour);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), std::vector<float>(preset, preset + 4));
}

TEST_F(ObjectDrawing, ASurfaceIssuesOneTriangleDrawAndOneLineDraw)
{
    int32_t s = add_surface(object, add_coloured_material(1, 0, 0));
    for (int i = 0; i < 4; i++)
        add_quarter_triangle(s, 1, 1);
    add_segment(object, s, 0, 1);
    add_segment(object, s, 1, 2);
    add_surface(object, 0); // empty: draws nothing
    int32_t only_lines = add_surface(object, 0);
    // Uses the third and fourth of the twelve vertices, which belong to the other surface's
    // triangles: surfaces share one vertex list.
    add_segment(object, only_lines, 2, 3);
    connect();
    // Four triangles and two lines from the first surface, one line from the third. The triangles
    // lie on top of each other and are counted all the same.
    EXPECT_EQ(render_counting_primitives(), 4u + 2u + 1u);
    const t_object3d_surface *surface = surface_at(object, s);
    ASSERT_NE(surface->polygons_indices_buffer_object, 0u);
    GLint bytes = 0;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, surface->polygons_indices_buffer_object);
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    // Four triangles of three 4-byte indices, 48 bytes in one buffer; the lines below take two
    // indices each, 16 bytes.
    EXPECT_EQ(bytes, 4 * 12);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, surface->lines_indices_buffer_object);
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    EXPECT_EQ(bytes, 2 * 8);
    // An index buffer is made only where there are items: none for the empty surface, and only the
    // one for lines in the surface without polygons.
    EXPECT_EQ(surface_at(object, 1)->polygons_indices_buffer_object, 0u);
    EXPECT_EQ(surface_at(object, 2)->polygons_indices_buffer_object, 0u);
    EXPECT_NE(surface_at(object, 2)->lines_indices_buffer_object, 0u);
}

TEST_F(ObjectDrawing, InitBuffersBuildsOnceUntilTheVertexLocationsChange)
{
    add_quarter_triangle(add_surface(object, add_coloured_material(1, 0, 0)), 1, 1);
    // Returns 1 when it has built the copies and 0 when they were there already.
    EXPECT_EQ(object3d_init_buffers(object), 1);
    EXPECT_EQ(GLuint(integer(GL_VERTEX_ARRAY_BINDING)), object->vertex_array);
    GLuint first_buffer = object->vertex_buffer;
    EXPECT_TRUE(glIsBuffer(first_buffer));
    EXPECT_EQ(object3d_init_buffers(object), 0);
    EXPECT_EQ(object->vertex_buffer, first_buffer);
    // The vertex array records which attribute reads which part of the buffer, so new locations
    // make it useless. Everything is dropped at once, index buffers included, and not at the next
    // render.
    connect();
    EXPECT_EQ(object->vertex_array, 0u);
    EXPECT_EQ(object->vertex_buffer, 0u);
    EXPECT_EQ(surface_at(object, 0)->polygons_indices_buffer_object, 0u);
    // Asking GL shows that the buffer was deleted and not just forgotten by the object.
    EXPECT_FALSE(glIsBuffer(first_buffer));
    EXPECT_EQ(object3d_init_buffers(object), 1);
    // object3d_init_buffers leaves its vertex array bound, and here no render follows to unbind
    // it.
    glBindVertexArray(0);
}

TEST_F(ObjectDrawing, GrowingASurfaceAfterDrawingUploadsAgainAndDrawsTheNewItems)
{
    int32_t s = add_surface(object, add_coloured_material(1, 0, 0));
    add_quarter_triangle(s, 1, 1);
    connect();
    show(0);
    EXPECT_EQ(render_counting_primitives(), 1u);
    EXPECT_EQ(lower_left(), kBlack);

    // The new vertices alone already discard the copies; a polygon made of
    // existing vertices, and a line, must too.
    const int32_t mirrored[3] = {0, 1, 2};
    // object3d_add_poly returns the index of a new polygon and object3d_set_poly fills in its
    // corners. This one repeats the first triangle, so it adds a primitive without changing a
    // pixel.
    object3d_set_poly(object, s, object3d_add_poly(object, s), mirrored);
    EXPECT_EQ(object->vertex_array, 0u);
    EXPECT_EQ(surface_at(object, s)->polygons_indices_buffer_object, 0u);
    add_quarter_triangle(s, -1, -1);
    // The first triangle, its repeat and the one in the lower left.
    EXPECT_EQ(render_counting_primitives(), 3u);
    EXPECT_EQ(lower_left(), kRed);

    // A result of 0 confirms that the render had built the copies, so it is the added line that
    // clears them next.
    EXPECT_EQ(object3d_init_buffers(object), 0);
    add_segment(object, s, 0, 1);
    EXPECT_EQ(object->vertex_buffer, 0u);
    EXPECT_EQ(render_counting_primitives(), 4u);
}

TEST_F(ObjectDrawing, ShrinkingOrReorderingKeepsTheCopiesAndDrawsTheCurrentCounts)
{
    int32_t s = add_surface(object, add_coloured_material(1, 0, 0));
    add_quarter_triangle(s, 1, 1);
    add_quarter_triangle(s, -1, -1);
    add_segment(object, s, 0, 1);
    connect();
    EXPECT_EQ(render_counting_primitives(), 3u);
    GLuint vertex_array = object->vertex_array;
    // Removing items, or rewriting one in place, keeps the vertex array. The object goes from two
    // triangles and a line to a single triangle, and the next render counts 1, not the 3 that were
    // uploaded.
    object3d_delete_line(object, s, 0);
    const int32_t same[3] = {3, 4, 5};
    object3d_set_poly(object, s, 0, same);
    object3d_delete_polygon(object, s, 1);
    EXPECT_EQ(object->vertex_array, vertex_array);
    EXPECT_EQ(render_counting_primitives(), 1u);
}

TEST_F(ObjectDrawing, VertexEditsDiscardEveryCopy)
{
    int32_t a = add_surface(object, add_coloured_material(1, 0, 0));
    int32_t b = add_surface(object, 0);
    add_quarter_triangle(a, 1, 1);
    add_quarter_triangle(b, -1, -1);
    add_segment(object, b, 0, 1);
    connect();
    using Edit = void (*)(t_object3d *);
    // Lambdas without captures convert to plain function pointers. Each temporary array lives
    // until the end of its statement, long enough for the call that reads it. Deleting a vertex
    // comes last, so the other edits work on the complete object.
    const Edit edits[] = {
        [](t_object3d *o) {
            object3d_set_vertex_coords(o, 0, std::array<float, 3>{0, 0, 0}.data());
        },
        [](t_object3d *o) {
            object3d_set_vertex_texture_coords(o, 0, std::array<float, 2>{0, 0}.data());
        },
        [](t_object3d *o) {
            object3d_set_vertex_normal(o, 0, std::array<float, 3>{0, 0, 1}.data());
        },
        [](t_object3d *o) {
            object3d_set_vert_tangent(o, 0, std::array<float, 3>{1, 0, 0}.data());
        },
        [](t_object3d *o) { object3d_delete_vertex(o, 5); },
    };
    for (Edit edit : edits) {
        // Each round starts by rendering, which rebuilds what the edit before it discarded;
        // otherwise there would be nothing left to delete.
        object3d_render(object);
        std::vector<GLuint> buffers = {object->vertex_buffer};
        for (int32_t s : {a, b})
            for (GLuint name : {surface_at(object, s)->polygons_indices_buffer_object,
                                surface_at(object, s)->lines_indices_buffer_object})
                if (name)
                    buffers.push_back(name);
        // The vertex buffer, the polygon buffers of both surfaces and the line buffer of `b`.
        // Surface `a` has no lines, so its name is 0 and is skipped.
        ASSERT_EQ(buffers.size(), 4u);
        edit(object);
        EXPECT_EQ(object->vertex_array, 0u);
        EXPECT_EQ(object->vertex_buffer, 0u);
        for (int32_t s : {a, b}) {
            EXPECT_EQ(surface_at(object, s)->polygons_indices_buffer_object, 0u);
            EXPECT_EQ(surface_at(object, s)->lines_indices_buffer_object, 0u);
        }
        for (GLuint name : buffers)
            EXPECT_FALSE(glIsBuffer(name));
    }
}

TEST_F(ObjectDrawing, FreeingDeletesTheGpuCopiesAndTextures)
{
    int32_t m = add_coloured_material(1, 0, 0);
    GLuint texture = make_checker_texture();
    material_at(object, m)->properties[OBJ_KE].texture_map.texture = texture;
    add_quarter_triangle(add_surface(object, m), 1, 1);
    // Drawing without connect() is enough to create the buffers and the vertex array.
    object3d_render(object);
    // The names are copied first, as they can't be read from the object once it is freed.
    GLuint vertex_buffer = object->vertex_buffer, index_buffer = surface_at(object, 0)->polygons_indices_buffer_object;
    GLuint vertex_array = object->vertex_array;
    object3d_free(object);
    // TearDown frees `object` as well, so the stale pointer is cleared.
    object = nullptr;
    EXPECT_FALSE(glIsBuffer(vertex_buffer));
    EXPECT_FALSE(glIsBuffer(index_buffer));
    EXPECT_FALSE(glIsVertexArray(vertex_array));
    EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(ObjectDrawing, DeletingSurfacesAndMaterialsDeletesTheirIndexBuffers)
{
    int32_t m0 = add_coloured_material(1, 0, 0);
    int32_t m1 = add_coloured_material(0, 1, 0);
    add_quarter_triangle(add_surface(object, m0), 1, 1);
    add_quarter_triangle(add_surface(object, m1), -1, -1);
    object3d_render(object);
    GLuint first = surface_at(object, 0)->polygons_indices_buffer_object;
    GLuint second = surface_at(object, 1)->polygons_indices_buffer_object;
    object3d_delete_surface(object, 0);
    EXPECT_FALSE(glIsBuffer(first));
    // The second surface moves down to index 0 and takes its buffer with it, with no new upload.
    EXPECT_EQ(surface_at(object, 0)->polygons_indices_buffer_object, second);
    // Deleting a surface leaves material indices alone, so m1 is still valid. Removing the
    // material takes the index buffer of the surface that used it, and the render below draws
    // nothing.
    object3d_delete_material(object, m1);
    EXPECT_FALSE(glIsBuffer(second));
    EXPECT_EQ(surface_at(object, 0)->polygons_indices_buffer_object, 0u);
    EXPECT_NE(object->vertex_array, 0u) << "the vertex copies stay";
    EXPECT_EQ(render_counting_primitives(), 0u);
}

TEST_F(ObjectDrawing, TheDemoModelLoadsItsMaterialsAndMapsAndDraws)
{
    // The fixture's empty object is given up for the loaded one, which TearDown then frees.
    object3d_free(object);
    const std::filesystem::path model = std::filesystem::path(GLINT_DEMO_ASSETS) / "showpiece.obj";
    object = object3d_load_from_obj_file(model.c_str(), 0);
    // Fatal checks, because the code below indexes four materials and the fourth surface.
    ASSERT_EQ(object->surfaces.items_count, 4u);
    ASSERT_EQ(object->materials.items_count, 4u);
    const char *names[4] = {"floor", "bricks", "brass", "glass"};
    for (int32_t m = 0; m < 4; m++) {
        EXPECT_STREQ(object3d_get_material_name(object, m), names[m]);
        const bool mapped = m < 2; // the floor and the bricks have colour and normal maps
        EXPECT_EQ(object3d_get_material_map(object, m, OBJ_KD) != 0, mapped) << names[m];
        EXPECT_EQ(object3d_get_material_map(object, m, OBJ_KN) != 0, mapped) << names[m];
    }
    EXPECT_EQ(surface_at(object, 3)->material_index, 3) << "the translucent glass is drawn last";
    std::ifstream file(model);
    uint64_t faces = 0;
    // Adds 1 for each line that starts with "f "; rfind with position 0 tests only the start of
    // the line. The sum matches the draw as long as the model's faces are all triangles. Those
    // outside the window count too.
    for (std::string line; std::getline(file, line);)
        faces += line.rfind("f ", 0) == 0;
    connect();
    show(0);
    EXPECT_EQ(render_counting_primitives(), faces) << "one triangle per face line";
    // Drawn flat (x, y): the pedestal in white (its diffuse colour) above the
    // middle, nothing to its side.
    EXPECT_EQ(read_pixel(kWidth / 2, kHeight * 3 / 4), (Rgba{255, 255, 255, 255}));
    // In clip coordinates this is x = 0.875 and y = 0.5, the same height as the pixel checked
    // before.
    EXPECT_EQ(read_pixel(kWidth * 15 / 16, kHeight * 3 / 4), kBlack);
}

TEST(ObjectBounds, MinimumThenMaximumOverAllVertices)
{
    t_object3d *object = object3d_create();
    // Laid out as minimum x, y, z and then maximum x, y, z. Nine is larger than all the
    // coordinates used, so old contents taking part in the result would leave a 9 in the maximum.
    float bound[6] = {9, 9, 9, 9, 9, 9};
    object3d_get_bound(object, bound);
    EXPECT_EQ(std::vector<float>(bound, bound + 6), std::vector<float>(6, 9.0f)) << "no vertices: unchanged";
    add_vertex_at(object, 1, 5, -2);
    add_vertex_at(object, 3, -1, 0);
    object3d_get_bound(object, bound);
    // Each axis is taken on its own: from (1, 5, -2) and (3, -1, 0) the minimum is (1, -1, -2) and
    // the maximum (3, 5, 0), neither of which is a vertex.
    EXPECT_EQ(std::vector<float>(bound, bound + 6), (std::vector<float>{1, -1, -2, 3, 5, 0}));
    // Inside the box in x and y, so only the maximum z changes, from 0 to 2.
    add_vertex_at(object, 2, 2, 2); // used by nothing, counts all the same
    object3d_get_bound(object, bound);
    EXPECT_EQ(std::vector<float>(bound, bound + 6), (std::vector<float>{1, -1, -2, 3, 5, 2}));
    object3d_free(object);
}

// Particle systems: the ring, emitters and their use of rand, the uniforms
// and attributes looked up by name, and particles of a test program landing
// where its motion puts them.
#include "engine_test.h"
#include "owned.h"

#include "engine.h"
#include "mathext.h"
#include "particle_system.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace glint_test;
using testing::ElementsAreArray;

namespace {

using System = Owned<particle_system, particle_system_free>;
using Emitter = Owned<particle_emiter, free>;

// Copies the ten floats of one slot: position, colour and direction with three each, then the
// start time. Slot 2, for example, is floats 20 to 29. The slot is not checked against the size of
// the ring.
std::vector<float> particle(const particle_system &ps, uint32_t slot)
{
    return {ps.particles + slot * 10, ps.particles + slot * 10 + 10};
}

// Moves each particle along its direction for the time since its start and
// paints it its colour plus what texture unit 0 samples.
const char *const kVertexSource = R"(#version 330 core
in vec3 a_position;
in vec3 a_color;
in vec3 a_direction_vector;
in float a_particle_start_time;
uniform mat4 u_mvp_matrix;
uniform float u_time;
out vec3 v_color;
void main()
{
    vec3 position = a_position + a_direction_vector * (u_time - a_particle_start_time);
    gl_Position = u_mvp_matrix * vec4(position, 1.0);
    v_color = a_color;
}
)";
const char *const kFragmentSource = R"(#version 330 core
in vec3 v_color;
uniform sampler2D u_sampler;
out vec4 color;
void main() { color = vec4(v_color + texture(u_sampler, vec2(0.5)).rgb, 1.0); }
)";

class ParticleSystem : public EngineTest {};

TEST_F(ParticleSystem, CreationMakesAClearedRingAndItsBuffer)
{
    // A ring without slots is refused with null, so callers have to check the result before using
    // it.
    EXPECT_EQ(particle_system_create(0), nullptr);
    System ps(particle_system_create(3));
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->max_particle_count, 3u);
    EXPECT_EQ(ps->current_particle_count, 0u);
    EXPECT_EQ(ps->next_particle, 0u);
    EXPECT_THAT(std::vector<float>(ps->particles, ps->particles + 30), testing::Each(0.0f));
    EXPECT_TRUE(glIsVertexArray(ps->vertex_array));
    EXPECT_TRUE(glIsBuffer(ps->vertex_buffer));
    // The starting values differ from what the checks expect, so a query that writes nothing
    // cannot pass as a right answer.
    GLint bound_buffer = 0, bound_array = -1, size = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound_buffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound_array);
    EXPECT_EQ(GLuint(bound_buffer), ps->vertex_buffer);
    // Creation leaves the new buffer bound but no vertex array. The size query below relies on
    // that buffer still being bound.
    EXPECT_EQ(bound_array, 0);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // Three particles of ten floats at four bytes each make 120 bytes, so the buffer has its full
    // size before a particle is added.
    EXPECT_EQ(size, 120);
    particle_system_free(nullptr);
}

TEST_F(ParticleSystem, RingReplacesTheOldestOnceFull)
{
    System ps(particle_system_create(3));
    // Five particles go into three slots. The fourth and fifth overwrite slots 0 and 1, so the
    // ring ends as 4, 5, 3, and the count stops at 3.
    for (int i = 1; i <= 5; ++i) {
        const float f = float(i);
        particle_system_add_particle(ps.get(), f, f + 0.1f, f + 0.2f, f + 0.3f, f + 0.4f, f + 0.5f, f + 0.6f, f + 0.7f,
                                     f + 0.8f, f + 0.9f);
        EXPECT_EQ(ps->current_particle_count, uint32_t(std::min(i, 3)));
    }
    // Five additions modulo three slots give 2, the slot that holds particle 3. Once the ring is
    // full, the next slot to write is also the oldest particle.
    EXPECT_EQ(ps->next_particle, 2u);
    const float expected[3] = {4, 5, 3};
    for (uint32_t slot = 0; slot < 3; ++slot) {
        const float f = expected[slot];
        // The sums are the same float expressions that were passed in, so the comparison can be
        // exact.
        EXPECT_THAT(particle(*ps, slot), ElementsAreArray({f, f + 0.1f, f + 0.2f, f + 0.3f, f + 0.4f, f + 0.5f,
                                                           f + 0.6f, f + 0.7f, f + 0.8f, f + 0.9f}))
            << "slot " << slot;
    }
}

TEST_F(ParticleSystem, EmitterStoresItsValuesWithTheIdentityRotation)
{
    Emitter pe(particle_emiter_create(1, 2, 3, 4, 5, 6, 0.1f, 0.2f, 0.3f, 0.5f, 2));
    ASSERT_TRUE(pe);
    EXPECT_EQ(pe->position_z, 3);
    EXPECT_EQ(pe->color_g, 0.2f);
    EXPECT_EQ(pe->angle_variance, 0.5f);
    EXPECT_EQ(pe->speed_variance, 2);
    // The direction is stored with a fourth component of 1, ready to be multiplied by a 4x4
    // matrix.
    EXPECT_THAT(pe->direction_vector, ElementsAreArray({4.0f, 5.0f, 6.0f, 1.0f}));
    EXPECT_THAT(pe->rotation_matrix, ElementsAreArray({1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                                       0.0f, 0.0f, 0.0f, 0.0f, 1.0f}));
}

// rand() after `skipped` values of the sequence that srand(seed) starts.
int rand_after(unsigned seed, int skipped)
{
    srand(seed);
    for (int i = 0; i < skipped; ++i)
        rand();
    return rand();
}

TEST_F(ParticleSystem, EmitterWithoutVarianceGivesItsDirectionAndUsesFourRandomValuesEach)
{
    System ps(particle_system_create(8));
    Emitter pe(particle_emiter_create(1, 2, 3, 0.25f, -0.5f, 2, 0.1f, 0.2f, 0.3f, 0, 0));
    srand(5);
    particle_emiter_add_particles(pe.get(), ps.get(), 7.5f, 0);
    EXPECT_EQ(ps->current_particle_count, 0u);
    const int after_none = rand();
    EXPECT_EQ(after_none, rand_after(5, 0)) << "count 0 draws no random numbers";
    srand(5);
    particle_emiter_add_particles(pe.get(), ps.get(), 7.5f, 3);
    const int after_three = rand();
    // Three particles at four values each use up 12, so the next value is the thirteenth of the
    // sequence. Values are drawn even though both variances are zero, so the variance does not
    // shift the sequence for later users of rand().
    EXPECT_EQ(after_three, rand_after(5, 12));
    EXPECT_EQ(ps->current_particle_count, 3u);
    // With no variance the angles are zero and the speed factor is 1, so the direction must come
    // through exactly, followed by the start time 7.5.
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_THAT(particle(*ps, slot),
                    ElementsAreArray({1.0f, 2.0f, 3.0f, 0.1f, 0.2f, 0.3f, 0.25f, -0.5f, 2.0f, 7.5f}));
}

// The direction (0, 0, 1) turned about x by a, then y by b, then z by c, as
// worked out by hand, scaled by the speed factor.
TEST_F(ParticleSystem, EmitterTurnsAboutXThenYThenZAndScalesBySpeed)
{
    const float angle_variance = 1.5f, speed_variance = 3;
    System ps(particle_system_create(4));
    Emitter pe(particle_emiter_create(0, 0, 0, 0, 0, 1, 1, 1, 1, angle_variance, speed_variance));
    srand(11);
    particle_emiter_add_particles(pe.get(), ps.get(), 0, 4);
    // The same seed replays the numbers the emitter has just used. They have to be drawn here in
    // its order: the angles about x, y and z, then the speed.
    srand(11);
    for (uint32_t slot = 0; slot < 4; ++slot) {
        double angles[3];
        // The fraction less one half, times the variance of 1.5, gives an angle from -0.75 to
        // 0.75. A rand() value near 2147483647 rounds up to 2147483648 as a float, so the fraction
        // can reach 1; the bound checked below therefore includes its end.
        for (double &angle : angles)
            angle = float(angle_variance * (double(float(rand()) / 2147483648.0f) - 0.5));
        // The factor never falls below 1: variance 3 gives 1 to 4, and a fraction of 0.5 gives
        // 2.5.
        const double speed = double(float(rand()) / 2147483648.0f) * speed_variance + 1;
        const double a = angles[0], b = angles[1], c = angles[2];
        const std::vector<float> p = particle(*ps, slot);
        // Turning (0, 0, 1) about x gives (0, -sin a, cos a). The turn about y makes x equal to
        // cos a sin b, and the turn about z mixes x and y into the two sums here. A different
        // order of turns would give other sums.
        EXPECT_NEAR(p[6], (cos(a) * sin(b) * cos(c) + sin(a) * sin(c)) * speed, 1e-5) << slot;
        EXPECT_NEAR(p[7], (cos(a) * sin(b) * sin(c) - sin(a) * cos(c)) * speed, 1e-5) << slot;
        EXPECT_NEAR(p[8], cos(a) * cos(b) * speed, 1e-5) << slot;
        for (double angle : angles)
            EXPECT_LE(std::fabs(angle), angle_variance / 2);
    }
}

// Fixture that draws with the small test program above. Its shader moves a particle by its
// direction times its age, so a test can work out by hand which pixel lights up.
class ParticleDrawing : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        program_ = build_program(kVertexSource, kFragmentSource);
        ASSERT_NE(program_, 0u);
        transpose_matrix(mvp_, projection_matrix, 4); // the order the shader reads
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        // With no texture on unit 0 the sampler adds nothing, so a pixel shows the plain colour of
        // its particle.
        glBindTexture(GL_TEXTURE_2D, 0); // samples black
        glPointSize(1);
    }
    void TearDown() override
    {
        // A program in use is only marked for deletion, so it is released first.
        glUseProgram(0);
        glBindVertexArray(0);
        glDeleteProgram(program_);
    }

    // The vertex array and the buffer are bound before the attributes, because OpenGL records
    // attribute pointers in the bound vertex array and ties them to the bound array buffer. The
    // attributes are looked up in the program, so it is passed along.
    void draw(particle_system &ps, float time)
    {
        glBindVertexArray(ps.vertex_array);
        glBindBuffer(GL_ARRAY_BUFFER, ps.vertex_buffer);
        // The last argument should not affect the picture: UniformsAreSetAsGiven passes 7 and
        // still finds the sampler at 0.
        particle_system_set_uniforms(program_, mvp_, time, 1234);
        particle_system_bind_data(&ps, program_);
        particle_system_draw(&ps);
    }

    GLuint program_ = 0;
    float mvp_[16];
};

TEST_F(ParticleDrawing, ParticlesLandWhereTheProgramMovesThem)
{
    System ps(particle_system_create(16));
    particle_system_add_particle(ps.get(), 10.5f, 20.5f, 0, 1, 0, 0, 0, 0, 0, 0);
    // Started at 1 and drawn at 3, it is two units old: 30.5 + 2 * 2 = 34.5 and 40.5 - 2 = 38.5,
    // the centre of pixel (34, 38). The half units keep points on pixel centres.
    particle_system_add_particle(ps.get(), 30.5f, 40.5f, 0, 0, 1, 0, 2, -1, 0, 1); // moves (4, -2) by time 3
    // Starts at the very time of the drawing, so its age is zero and it has to show at its own
    // position.
    particle_system_add_particle(ps.get(), 100.5f, 90.5f, 0, 0, 0, 1, 0, 0, 0, 3);
    // Three points out of a ring of 16 slots: the draw covers the particles added, not the
    // capacity.
    EXPECT_EQ(primitives_generated([&] { draw(*ps, 3); }), 3u);
    EXPECT_EQ(read_pixel(10, 20), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(read_pixel(34, 38), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(read_pixel(30, 40), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(read_pixel(100, 90), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(read_pixel(0, 0), (Rgba{0, 0, 0, 255})) << "unused slots are not drawn";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ParticleDrawing, FreshSystemIssuesNoDraw)
{
    System ps(particle_system_create(16));
    // The full sequence of binding and uniforms runs on an empty ring, and only the drawing itself
    // must produce nothing.
    EXPECT_EQ(primitives_generated([&] { draw(*ps, 0); }), 0u);
    EXPECT_EQ(read_pixel(0, 0), (Rgba{0, 0, 0, 255}));
}

TEST_F(ParticleDrawing, UniformsAreSetAsGiven)
{
    // Sixteen different numbers, so a transposed or shifted upload cannot look the same.
    const float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    particle_system_set_uniforms(program_, matrix, 2.5f, 7);
    float uploaded[16] = {}, time = 0;
    GLint sampler = -1;
    glGetUniformfv(program_, glGetUniformLocation(program_, "u_mvp_matrix"), uploaded);
    glGetUniformfv(program_, glGetUniformLocation(program_, "u_time"), &time);
    glGetUniformiv(program_, glGetUniformLocation(program_, "u_sampler"), &sampler);
    EXPECT_THAT(uploaded, ElementsAreArray(matrix)) << "not transposed";
    EXPECT_EQ(time, 2.5f);
    EXPECT_EQ(sampler, 0);
}

// A program without the particle attributes and uniforms: the calls for
// them are skipped, and no OpenGL error is left behind.
TEST_F(ParticleDrawing, MissingAttributesAndUniformsAreSkipped)
{
    // This program declares no inputs and no uniforms, so looking up the particle names gives -1.
    // Used as an attribute index, that value would raise an OpenGL error, which the check below
    // would find.
    const GLuint bare = build_program("#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                                      "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    glUseProgram(bare);
    System ps(particle_system_create(2));
    particle_system_add_particle(ps.get(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    glBindVertexArray(ps->vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, ps->vertex_buffer);
    particle_system_set_uniforms(bare, mvp_, 1, 0);
    particle_system_bind_data(ps.get(), bare);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Switching back first means the bare program is no longer in use when it is deleted, and the
    // fixture's own program is current again for its teardown.
    glUseProgram(program_);
    glDeleteProgram(bare);
}

} // namespace

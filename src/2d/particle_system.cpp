// Particle rings mirrored into a vertex buffer, and the emitters that fill
// them.
#include "particle_system.h"

#include "core/gl_ready.hpp"
#include "mathext.h"

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>

namespace {

// Keeps particles in a CPU array used as a ring and copies that array whole into a GL buffer to be
// drawn as points. An emitter draws a random direction and speed for each particle and hands it to
// particle_system_add_particle, which touches CPU memory alone. New particles therefore reach the
// GPU at the next particle_system_bind_data, which has to run after the adds and before
// particle_system_draw. Stored particles are not advanced here: the program receives u_time and
// each particle's start time and direction to work from.
constexpr size_t kFloatsPerParticle = 10;
constexpr GLsizei kParticleBytes = kFloatsPerParticle * sizeof(float);

struct Attribute {
    const char *name;
    GLint components;
    size_t offset;
};
// Offsets are in bytes and must match the order in which particle_system_add_particle packs its
// floats: three floats of 4 bytes put the colour at 12, the direction at 24 and the start time at
// 36, in a record of 40.
constexpr Attribute kAttributes[] = {
    {"a_position", 3, 0},
    {"a_color", 3, 12},
    {"a_direction_vector", 3, 24},
    {"a_particle_start_time", 1, 36},
};

// The count is widened before the multiplication; in 32 bits the product would wrap from
// 107,374,183 particles on.
GLsizeiptr array_bytes(const particle_system &ps) { return GLsizeiptr(ps.max_particle_count) * kParticleBytes; }

// rand() as a fraction in [0, 1), in single precision.
float random_fraction() { return static_cast<float>(rand()) / 2147483648.0f; }

float random_angle(float variance)
{
    // The variance is the full width of the spread, centred on zero: with 90, a fraction of 0.25
    // gives -22.5.
    return static_cast<float>(static_cast<double>(variance) * (static_cast<double>(random_fraction()) - 0.5));
}

// The emitter's rotation_matrix for the next particle: about x, then y,
// then z, through angles drawn in that order.
void turn_randomly(particle_emiter &pe)
{
    float about_x[16], about_y[16], about_z[16], yx[16];
    // Separate statements fix the order of the three rand() draws, so a given seed repeats the
    // same particles; as arguments of one call their order would be unspecified.
    get_rotation_x_matrix4x4(about_x, random_angle(pe.angle_variance));
    get_rotation_y_matrix4x4(about_y, random_angle(pe.angle_variance));
    get_rotation_z_matrix4x4(about_z, random_angle(pe.angle_variance));
    mult_matrices(yx, about_y, about_x, 4);
    mult_matrices(pe.rotation_matrix, about_z, yx, 4);
}

} // namespace

particle_emiter *particle_emiter_create(float position_x, float position_y, float position_z, float direction_x,
                                        float direction_y, float direction_z, float color_r, float color_g,
                                        float color_b, float angle_variance, float speed_variance)
{
    auto *pe = static_cast<particle_emiter *>(calloc(1, sizeof(particle_emiter)));
    if (!pe)
        return nullptr;
    pe->position_x = position_x;
    pe->position_y = position_y;
    pe->position_z = position_z;
    pe->color_r = color_r;
    pe->color_g = color_g;
    pe->color_b = color_b;
    pe->angle_variance = angle_variance;
    pe->speed_variance = speed_variance;
    get_identity_matrix(pe->rotation_matrix);
    // The direction is stored as given, not normalised, so its length acts as the base speed. The
    // fourth component makes it fit the 4x4 rotation.
    const float direction[4] = {direction_x, direction_y, direction_z, 1};
    memcpy(pe->direction_vector, direction, sizeof direction);
    return pe;
}

void particle_emiter_add_particles(particle_emiter *pe, particle_system *ps, float current_time, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        // The matrix is rebuilt each time and applied to the untouched direction_vector, so the
        // turns do not add up from one particle to the next.
        turn_randomly(*pe);
        float turned[4];
        transform_vector(turned, pe->rotation_matrix, pe->direction_vector, 4);
        // A variance of 0 keeps the base speed; with 3, a fraction of 0.5 gives a factor of 2.5.
        const float speed = random_fraction() * pe->speed_variance + 1;
        particle_system_add_particle(ps, pe->position_x, pe->position_y, pe->position_z, pe->color_r, pe->color_g,
                                     pe->color_b, turned[0] * speed, turned[1] * speed, turned[2] * speed,
                                     current_time);
    }
}

particle_system *particle_system_create(uint32_t max_particle_count)
{
    // A ring without slots is refused because particle_system_add_particle writes to its slot
    // without checking that one exists.
    if (!glint::gl_ready(__func__) || max_particle_count == 0)
        return nullptr;
    auto *ps = static_cast<particle_system *>(calloc(1, sizeof(particle_system)));
    if (!ps)
        return nullptr;
    ps->max_particle_count = max_particle_count;
    ps->particles = static_cast<float *>(calloc(max_particle_count, kParticleBytes));
    if (!ps->particles) {
        // The record came zeroed from calloc, so both GL names are still 0 and the free skips the
        // GL deletes.
        particle_system_free(ps);
        return nullptr;
    }
    glGenVertexArrays(1, &ps->vertex_array);
    glBindVertexArray(ps->vertex_array);
    glGenBuffers(1, &ps->vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, ps->vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, array_bytes(*ps), ps->particles, GL_STATIC_DRAW);
    // This releases the vertex array but not the buffer, since the GL_ARRAY_BUFFER binding is not
    // part of vertex array state.
    glBindVertexArray(0);
    return ps;
}

void particle_system_free(particle_system *ps)
{
    if (!ps)
        return;
    if (ps->vertex_buffer)
        glDeleteBuffers(1, &ps->vertex_buffer);
    if (ps->vertex_array)
        glDeleteVertexArrays(1, &ps->vertex_array);
    free(ps->particles);
    free(ps);
}

void particle_system_add_particle(particle_system *ps, float pos_x, float pos_y, float pos_z, float color_r,
                                  float color_g, float color_b, float dir_x, float dir_y, float dir_z, float start_time)
{
    // The oldest particle gives way once the ring is full. With 3 slots, the fourth particle goes
    // into slot 0 while the count stays at 3.
    const uint32_t slot = ps->next_particle++;
    if (ps->current_particle_count < ps->max_particle_count)
        ++ps->current_particle_count;
    if (ps->next_particle >= ps->max_particle_count)
        ps->next_particle = 0;
    const float particle[kFloatsPerParticle] = {pos_x,   pos_y, pos_z, color_r, color_g,
                                                color_b, dir_x, dir_y, dir_z,   start_time};
    memcpy(ps->particles + size_t(slot) * kFloatsPerParticle, particle, sizeof particle);
}

void particle_system_set_uniforms(uint32_t program, const float *mvp_matrix, float elapsed_time, uint32_t texture_id)
{
    (void)texture_id;
    if (!glint::gl_ready(__func__))
        return;
    // The glUniform calls act on the program in use, so `program` must be current here.
    glUniformMatrix4fv(glGetUniformLocation(program, "u_mvp_matrix"), 1, GL_FALSE, mvp_matrix);
    glUniform1f(glGetUniformLocation(program, "u_time"), elapsed_time);
    // The sampler reads texture unit 0, so the particle texture has to be bound there by the
    // caller.
    glUniform1i(glGetUniformLocation(program, "u_sampler"), 0);
}

void particle_system_bind_data(particle_system *ps, uint32_t program)
{
    if (!glint::gl_ready(__func__))
        return;
    // Nothing is bound here: the data goes to the current GL_ARRAY_BUFFER and the attribute layout
    // to the current vertex array.
    glBufferData(GL_ARRAY_BUFFER, array_bytes(*ps), ps->particles, GL_STATIC_DRAW);
    for (const Attribute &attribute : kAttributes) {
        const GLint location = glGetAttribLocation(program, attribute.name);
        // -1 would be an invalid index, not a no-op as it is for uniforms.
        if (location < 0)
            continue;
        glVertexAttribPointer(static_cast<GLuint>(location), attribute.components, GL_FLOAT, GL_FALSE, kParticleBytes,
                              reinterpret_cast<const void *>(attribute.offset));
        glEnableVertexAttribArray(static_cast<GLuint>(location));
    }
}

void particle_system_draw(particle_system *ps)
{
    if (!glint::gl_ready(__func__) || ps->current_particle_count == 0)
        return;
    // Slots fill from 0 upwards, so the first current_particle_count records are exactly those
    // written, even after the ring has wrapped.
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(ps->current_particle_count));
}

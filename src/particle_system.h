/* Point particles animated on the GPU by a program of the host's: a
 * fixed-size ring of particles kept in a CPU array and mirrored into one
 * vertex buffer, and emitters that spawn particles with a randomly turned
 * direction and speed.
 *
 * A particle is only its start data, 10 floats (40 bytes) in the CPU array
 * and in the buffer alike:
 *   floats 0-2 (byte 0)   position          attribute "a_position", 3 floats
 *   floats 3-5 (byte 12)  colour r, g, b    attribute "a_color", 3 floats
 *   floats 6-8 (byte 24)  direction (speed included)
 *                                           attribute "a_direction_vector", 3 floats
 *   float 9    (byte 36)  start time        attribute "a_particle_start_time", 1 float
 * The host's program also declares the uniforms "u_mvp_matrix" (mat4),
 * "u_time" (float) and "u_sampler" (a sampler, set to unit 0), and turns
 * the start data and the time into each particle's place, size and colour.
 * The library sets no point size and binds no texture.
 *
 * Per frame the host makes its program current, binds the system's
 * vertex_array and its vertex_buffer as GL_ARRAY_BUFFER (the functions here
 * do not), then calls particle_system_set_uniforms, particle_system_bind_data
 * and particle_system_draw.
 *
 * Creating, setting uniforms, uploading, drawing and freeing need the
 * engine's OpenGL context; before OpenGL is ready the first four print their
 * "OpenGL is not ready" line (see engine.h) and return null or do nothing.
 * Adding particles and emitting never touch OpenGL. */
#ifndef GLINT_PARTICLE_SYSTEM_H
#define GLINT_PARTICLE_SYSTEM_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* A ring of particles, made by particle_system_create and released with
 * particle_system_free. */
typedef struct particle_system {
    float *particles;                /* max_particle_count particles of 10 floats */
    uint32_t max_particle_count;     /* capacity of the ring */
    uint32_t current_particle_count; /* particles in use, rising to the capacity */
    uint32_t next_particle;          /* slot of the next particle added */
    uint32_t vertex_array;           /* the system's own vertex array object */
    uint32_t vertex_buffer;          /* its own buffer, max_particle_count x 40 bytes */
} particle_system;

/* Spawns particles at one position, made by particle_emiter_create and
 * released by the host with free(). */
typedef struct particle_emiter {
    float position_x, position_y, position_z; /* where particles start */
    float color_r, color_g, color_b;          /* colour of every particle */
    float angle_variance;                     /* width of the random turn, radians */
    float speed_variance;                     /* width of the random speed factor */
    float rotation_matrix[16];                /* working rotation (row-major), rewritten per particle */
    float direction_vector[4];                /* base direction x, y, z and 1 */
} particle_emiter;

/* A new emitter with the given values, direction_vector (direction_x,
 * direction_y, direction_z, 1) and rotation_matrix the identity. Null when
 * there is no memory. */
GLINT_API particle_emiter *particle_emiter_create(float position_x, float position_y, float position_z,
                                                  float direction_x, float direction_y, float direction_z,
                                                  float color_r, float color_g, float color_b, float angle_variance,
                                                  float speed_variance);

/* Adds `count` particles to `ps`, each at the emitter's position with its
 * colour and start time `current_time`. Each takes four values of rand(),
 * which the library never seeds; with u = rand() / 2147483648 (float):
 * angles about x, y and z, drawn in that order, angle_variance x (u - 0.5)
 * (computed in double precision, rounded to float, so within +-
 * angle_variance / 2); then the speed factor u x speed_variance + 1. The
 * base direction is turned about x first, then y, then z (rotation_matrix =
 * Rz x Ry x Rx) and scaled by the factor. A count of 0 draws no random
 * numbers. No allocation, no OpenGL. */
GLINT_API void particle_emiter_add_particles(particle_emiter *pe, particle_system *ps, float current_time,
                                             uint32_t count);

/* A new empty system of `max_particle_count` particles: the cleared array,
 * a vertex array and a buffer filled from the array (GL_STATIC_DRAW). The
 * buffer stays bound as GL_ARRAY_BUFFER; vertex array 0 is bound. Null for
 * a capacity of 0, when there is no memory, or before OpenGL is ready. */
GLINT_API particle_system *particle_system_create(uint32_t max_particle_count);

/* Deletes the system's buffer and vertex array (those that exist), then
 * frees the array and the record. Null is ignored. */
GLINT_API void particle_system_free(particle_system *ps);

/* Writes one particle into slot next_particle of the CPU array and moves on
 * round the ring; once full, each new particle replaces the oldest.
 * Nothing is sent to OpenGL. */
GLINT_API void particle_system_add_particle(particle_system *ps, float pos_x, float pos_y, float pos_z, float color_r,
                                            float color_g, float color_b, float dir_x, float dir_y, float dir_z,
                                            float start_time);

/* Sets, in `program` (which must be current), "u_mvp_matrix" to the 16
 * floats as they stand (transpose flag off: pass the matrix in the order the
 * shader reads it), "u_time" to elapsed_time and "u_sampler" to 0. The
 * locations are looked up by name at every call; a uniform the program lacks
 * is skipped. `texture_id` is not used: the shader samples whatever is bound
 * to texture unit 0. */
GLINT_API void particle_system_set_uniforms(uint32_t program, const float *mvp_matrix, float elapsed_time,
                                            uint32_t texture_id);

/* Uploads the whole particle array (max_particle_count x 40 bytes, unused
 * slots included) into the buffer bound as GL_ARRAY_BUFFER (GL_STATIC_DRAW)
 * and points the program's four attributes, looked up by name, into it
 * (stride 40 bytes) and enables them; an attribute the program lacks is
 * skipped. */
GLINT_API void particle_system_bind_data(particle_system *ps, uint32_t program);

/* Draws the current_particle_count particles in use as GL_POINTS from vertex
 * 0; with none it issues no draw. */
GLINT_API void particle_system_draw(particle_system *ps);

GLINT_END_DECLS

#endif

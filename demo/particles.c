/* The demo's spark fountain.
 *
 * The library keeps each spark's start data (position, colour, velocity,
 * start time) in a ring and uploads it; the program below moves the spark
 * along its velocity under gravity, shrinks and fades it with age, and
 * draws it as a round point sprite. */
#include "particles.h"

#include "gl_helpers.h"

#include <glint/glint.h>

#include <GL/glew.h>

#include <stdio.h>
#include <stdlib.h>

static const char *kSparkVertexShader =
    "#version 150\n"
    "in vec3 a_position;\n"
    "in vec3 a_color;\n"
    "in vec3 a_direction_vector;\n"
    "in float a_particle_start_time;\n"
    "uniform mat4 u_mvp_matrix;\n"
    "uniform float u_time;\n"
    "out vec3 colour;\n"
    "out float life;\n"
    "const float kLifetime = 1.5;\n"
    "void main()\n"
    "{\n"
    "    float age = u_time - a_particle_start_time;\n"
    "    life = clamp(1.0 - age / kLifetime, 0.0, 1.0);\n"
    "    vec3 p = a_position + a_direction_vector * age + vec3(0.0, -2.2, 0.0) * age * age;\n"
    "    gl_Position = u_mvp_matrix * vec4(p, 1.0);\n"
    "    gl_PointSize = life > 0.0 ? mix(10.0, 45.0, life) / gl_Position.w : 0.0;\n"
    "    colour = a_color * mix(0.7, 1.3, life);\n"
    "}\n";

static const char *kSparkFragmentShader = "#version 150\n"
                                          "uniform sampler2D u_sampler;\n"
                                          "in vec3 colour;\n"
                                          "in float life;\n"
                                          "out vec4 fragment;\n"
                                          "void main()\n"
                                          "{\n"
                                          "    float alpha = texture(u_sampler, gl_PointCoord).a * life;\n"
                                          "    if (alpha < 0.02)\n"
                                          "        discard;\n"
                                          "    fragment = vec4(colour, alpha * 0.7);\n"
                                          "}\n";

enum { kCapacity = 2400, kSparksPerSecond = 700 };

static struct {
    GLuint program;
    particle_system *system;
    particle_emiter *emitter;
    t_texture *spark;
    float owed; /* sparks due but not yet spawned */
} fountain;

int particles_load(const char *assets)
{
    char path[4096];
    snprintf(path, sizeof path, "%s/spark.tga", assets);
    fountain.spark = load_texture_from_file(path, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, 0);
    fountain.program = demo_build_program(kSparkVertexShader, kSparkFragmentShader);
    fountain.system = particle_system_create(kCapacity);
    /* On the floor's front right corner, upwards, within 0.5 rad, 1 to 1.6
     * times the base speed, orange. */
    fountain.emitter = particle_emiter_create(1.25f, 0.0f, 1.25f, 0.0f, 2.4f, 0.0f, 1.0f, 0.45f, 0.1f, 0.5f, 0.6f);
    if (!fountain.spark || !fountain.spark->texture || !fountain.program || !fountain.system || !fountain.emitter) {
        printf("could not set up the particles (%s)\n", path);
        return 0;
    }
    return 1;
}

void particles_step(float time, float dt)
{
    fountain.owed += dt * kSparksPerSecond;
    const uint32_t count = (uint32_t)fountain.owed;
    fountain.owed -= (float)count;
    particle_emiter_add_particles(fountain.emitter, fountain.system, time, count);
}

void particles_draw(const float *mvp, float time, demo_draws *draws)
{
    float column_major[16];
    transpose_matrix(column_major, mvp, 4); /* the library hands this matrix over as it stands */
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE); /* sparks add light */
    glDepthMask(GL_FALSE);
    glUseProgram(fountain.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fountain.spark->texture);
    glBindVertexArray(fountain.system->vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, fountain.system->vertex_buffer);
    particle_system_set_uniforms(fountain.program, column_major, time, fountain.spark->texture);
    particle_system_bind_data(fountain.system, fountain.program);
    particle_system_draw(fountain.system);
    draws->particles += fountain.system->current_particle_count > 0;
    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_PROGRAM_POINT_SIZE);
}

void particles_free(void)
{
    particle_system_free(fountain.system);
    free(fountain.emitter); /* a plain heap record */
    free_texture(fountain.spark);
    glDeleteProgram(fountain.program);
    fountain.system = NULL;
    fountain.emitter = NULL;
    fountain.spark = NULL;
    fountain.program = 0;
}

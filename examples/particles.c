/* Particles.
 *
 * A particle system is a ring of particles that keep only their start:
 * position, colour, velocity and start time. The host's own shader moves
 * them from that and the time (glint ships no particle shader): here each
 * flies from its start along its velocity, falls under gravity and fades out
 * over two seconds. Emitters spawn particles at one point, their direction
 * turned by a random angle and their speed scaled by a random factor.
 *
 * Per frame: spawn, make the program current, bind the system's vertex
 * array and buffer, then particle_system_set_uniforms, _bind_data, _draw. */
#include "example_host.h"

#include <GL/glew.h>
#include <glint/glint.h>
#include <stdio.h>
#include <stdlib.h>

enum { WIDTH = 640, HEIGHT = 400 };

/* The attribute and uniform names are the ones the library feeds. */
static const char *kVertexShader =
    "#version 150\n"
    "in vec3 a_position;\n"
    "in vec3 a_color;\n"
    "in vec3 a_direction_vector;\n"
    "in float a_particle_start_time;\n"
    "uniform mat4 u_mvp_matrix;\n"
    "uniform float u_time;\n"
    "out vec4 colour;\n"
    "void main()\n"
    "{\n"
    "    float age = u_time - a_particle_start_time;\n"
    "    vec3 fall = vec3(0.0, -90.0, 0.0) * age * age;\n"
    "    float life = clamp(1.0 - age / 2.0, 0.0, 1.0);\n"
    "    colour = vec4(a_color, life);\n"
    "    gl_Position = u_mvp_matrix * vec4(a_position + a_direction_vector * age + fall, 1.0);\n"
    "    gl_PointSize = 3.0 + 7.0 * life;\n"
    "}\n";

/* Round points, soft at the rim. */
static const char *kFragmentShader = "#version 150\n"
                                     "in vec4 colour;\n"
                                     "out vec4 out_colour;\n"
                                     "void main()\n"
                                     "{\n"
                                     "    vec2 from_centre = gl_PointCoord * 2.0 - 1.0;\n"
                                     "    float r = dot(from_centre, from_centre);\n"
                                     "    if (r > 1.0)\n"
                                     "        discard;\n"
                                     "    out_colour = vec4(colour.rgb, colour.a * (1.0 - r));\n"
                                     "}\n";

static GLuint build_program(void)
{
    uint32_t vertex = 0, fragment = 0, program = 0;
    if (!create_default_shaders_from_sources_and_create_and_link_program(kVertexShader, kFragmentShader, &vertex,
                                                                         &fragment, &program)) {
        if (program)
            glDeleteProgram(program);
        program = 0;
    }
    glDeleteShader(vertex); /* attached shaders go with the program */
    glDeleteShader(fragment);
    return program;
}

static void draw_particles(particle_system *system, GLuint program, float time)
{
    float mvp[16], transposed[16];
    /* The random turns about x send particles off the screen's plane too: a
     * deep box keeps them all. */
    get_ortho_matrix(mvp, 0, WIDTH, 0, HEIGHT, -1000, 1000);
    transpose_matrix(transposed, mvp, 4); /* uploaded as it stands */
    glUseProgram(program);
    glBindVertexArray(system->vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, system->vertex_buffer);
    particle_system_set_uniforms(program, transposed, time, 0);
    particle_system_bind_data(system, program);
    particle_system_draw(system);
    glBindVertexArray(0);
    glUseProgram(0);
}

int main(int argc, char **argv)
{
    example_host host;
    if (!example_host_start(&host, argc, argv, "glint: particles", WIDTH, HEIGHT))
        return example_host_status(&host);
    /* Two fountains: up at 220 units a second within a turn of 0.5 radians,
     * up to 40% faster. 8 particles a frame each live 2 seconds: 960 each. */
    particle_emiter *fountains[2] = {particle_emiter_create(180, 60, 0, 0, 220, 0, 1.0f, 0.55f, 0.1f, 0.5f, 0.4f),
                                     particle_emiter_create(460, 60, 0, 0, 220, 0, 0.2f, 0.5f, 1.0f, 0.5f, 0.4f)};
    particle_system *system = particle_system_create(2000);
    const GLuint program = build_program();
    if (!fountains[0] || !fountains[1] || !system || !program) {
        fprintf(stderr, "particles: could not set up\n");
        host.status = 1;
        host.frames_left = 0; /* straight to the clean-up */
    }
    /* Two seconds of spawning before the first frame, so that it already
     * shows the fountains in full flow. */
    float time = 0;
    for (; host.status == 0 && time < 2; time += 1.0f / 60)
        for (int f = 0; f < 2; ++f)
            particle_emiter_add_particles(fountains[f], system, time, 8);
    glEnable(GL_PROGRAM_POINT_SIZE); /* the shader sets gl_PointSize */
    while (example_host_next_frame(&host)) {
        for (int f = 0; f < 2; ++f)
            particle_emiter_add_particles(fountains[f], system, time, 8);
        glClearColor(0.02f, 0.02f, 0.05f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE); /* glowing: colours add up */
        draw_particles(system, program, time);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        char line[64];
        snprintf(line, sizeof line, "%u particles", system->current_particle_count);
        glint_draw_text_px(10, 375, line, 1, 0.8f, 0.8f, 0.8f, 1);
        example_host_present(&host);
        time += 1.0f / 60;
    }
    if (program)
        glDeleteProgram(program);
    particle_system_free(system);
    free(fountains[0]); /* an emitter is one plain record */
    free(fountains[1]);
    cleanup_engine();
    return example_host_status(&host);
}

// The 2D blocks under the headless renderer: the CPU time of one
// render_sprite, of render_platform for a 64 x 32-tile level, of
// particle_system_bind_data + particle_system_draw for 10,000 and 100,000
// particles, the spawn rate of particle_emiter_add_particles, and the frames
// per second of a scene of that level, 100 sprites and the particles.
//
// Peers in the same run: the level drawn as one prepared triangle list with
// the same program (what per-tile calls cost against one draw), and the
// particles uploaded with glBufferSubData of the slots in use only.
#include "engine.h"
#include "mathext.h"
#include "particle_system.h"
#include "platform2d.h"
#include "shaders.h"
#include "sprite2d.h"
#include "texture.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kColumns = 64, kRows = 32, kTileTypes = 8, kTilePixels = 16;
constexpr int kSprites = 100;
// Sprite draws queued between two glFinish (outside the timing): as many as
// the level's tiles, so both are measured with queues of the same length.
constexpr int64_t kCallsPerFinish = 1792;

bool engine_started()
{
    static const bool started = [] {
        if (init_engine_with_sdl_window(kWidth, kHeight, "glint 2D benchmark", 0, kWidth, 0, kHeight, -1, 1) != 1)
            return false;
        const float ortho[16] = {2.0f / kWidth, 0, 0, -1, 0, 2.0f / kHeight, 0, -1, 0, 0, -1, 0, 0, 0, 0, 1};
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        memcpy(projection_matrix, ortho, sizeof ortho);
        memcpy(modelview_matrix, identity, sizeof identity);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_DEPTH_TEST);
        return true;
    }();
    return started;
}

std::string temp_file(const char *name, const std::string &text)
{
    const std::string path = std::string(P_tmpdir) + "/glint_bench_2d_" + std::to_string(getpid()) + "_" + name;
    FILE *file = fopen(path.c_str(), "w");
    fputs(text.c_str(), file);
    fclose(file);
    return path;
}

// A 128 x 16 atlas of eight 16 x 16 tiles of different colours.
t_texturemap *atlas()
{
    static t_texturemap map = [] {
        t_texturemap m{{0, kTileTypes * kTilePixels, kTilePixels}, kTilePixels, kTilePixels, 1, kTileTypes};
        std::vector<unsigned char> texels(size_t(kTileTypes) * kTilePixels * kTilePixels * 4);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<unsigned char>(i * 37 + (i / 64) * 11);
        glGenTextures(1, &m.texture.texture);
        glBindTexture(GL_TEXTURE_2D, m.texture.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTileTypes * kTilePixels, kTilePixels, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        return m;
    }();
    return &map;
}

// 64 x 32 tiles of 16 x 16 pixels, every eighth cell empty: 1024 x 512 world
// units, 1,792 tiles drawn.
t_platform2d *level()
{
    static t_platform2d *platform = [] {
        std::string text = "tile_types_count: " + std::to_string(kTileTypes) + "\n";
        for (int n = 0; n < kTileTypes; ++n)
            text += "TILE_NUMBER: " + std::to_string(n) + "\nframe: " + std::to_string(n * kTilePixels) + " 0 16 16\n";
        text += "map_size_in_tiles: " + std::to_string(kColumns) + " " + std::to_string(kRows) + "\nBEGIN_MAP\n";
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column)
                text += std::to_string((row * 7 + column * 3) % kTileTypes) + (column + 1 < kColumns ? " " : "\n");
        }
        text += "END_MAP\n";
        const std::string path = temp_file("level.txt", text);
        t_platform2d *p = load_platform2d_from_file(path.c_str(), atlas());
        remove(path.c_str());
        return p;
    }();
    return platform;
}

std::vector<t_sprite2d *> &sprites()
{
    static std::vector<t_sprite2d *> all = [] {
        const std::string path = temp_file("states.txt", "SPRITE_STATE_RUN_RIGHT\nframes_count: 4\n"
                                                         "frame_duration_time: 0.1\nloop: 1\n"
                                                         "frame: 0 0 16 16\nframe: 16 0 16 16\n"
                                                         "frame: 32 0 16 16\nframe: 48 0 16 16\n");
        std::vector<t_sprite2d *> made;
        for (int i = 0; i < kSprites; ++i) {
            t_sprite2d *sprite =
                create_sprite2d_with_texturemap(float(i % 10) * 100, 200 + float(i / 10) * 50, 0, atlas());
            init_sprite_states(sprite, path.c_str());
            set_sprite_state(sprite, 3, 0.1f, -0.5f);
            sprite->max_vx = 4;
            sprite->min_vx = -4;
            sprite->max_vy = 8;
            sprite->min_vy = -8;
            sprite->vx = 1;
            made.push_back(sprite);
        }
        remove(path.c_str());
        return made;
    }();
    return all;
}

const char *const kParticleVertexSource = R"(#version 330 core
in vec3 a_position;
in vec3 a_color;
in vec3 a_direction_vector;
in float a_particle_start_time;
uniform mat4 u_mvp_matrix;
uniform float u_time;
out vec3 v_color;
void main()
{
    float age = u_time - a_particle_start_time;
    vec3 position = a_position + a_direction_vector * age + vec3(0.0, -20.0, 0.0) * age * age;
    gl_Position = u_mvp_matrix * vec4(position, 1.0);
    v_color = a_color * max(0.0, 1.0 - age / 4.0);
}
)";
const char *const kParticleFragmentSource = R"(#version 330 core
in vec3 v_color;
uniform sampler2D u_sampler;
out vec4 color;
void main() { color = vec4(v_color, 1.0) * texture(u_sampler, vec2(0.5)); }
)";

GLuint particle_program()
{
    static const GLuint program = [] {
        uint32_t vertex = 0, fragment = 0, linked = 0;
        create_default_shaders_from_sources_and_create_and_link_program(kParticleVertexSource, kParticleFragmentSource,
                                                                        &vertex, &fragment, &linked);
        return GLuint(linked);
    }();
    return program;
}

// A full ring of `count` particles from one emitter, spread over four
// seconds of start times.
particle_system *particles(uint32_t count)
{
    particle_system *ps = particle_system_create(count);
    particle_emiter *pe = particle_emiter_create(512, 300, 0, 0, 60, 0, 1, 0.6f, 0.2f, 1.2f, 0.5f);
    for (uint32_t i = 0; i < count; i += 100)
        particle_emiter_add_particles(pe, ps, float(i) * 4.0f / float(count), 100);
    free(pe);
    return ps;
}

float particle_mvp[16];

void use_particle_program(const particle_system &ps)
{
    transpose_matrix(particle_mvp, projection_matrix, 4);
    glUseProgram(particle_program());
    glBindVertexArray(ps.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, ps.vertex_buffer);
    particle_system_set_uniforms(particle_program(), particle_mvp, 4, atlas()->texture.texture);
}

void finish_untimed(benchmark::State &state)
{
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
}

#define REQUIRE_ENGINE(state)                                                                                          \
    if (!engine_started()) {                                                                                           \
        (state).SkipWithError("the engine did not start (no display?)");                                               \
        return;                                                                                                        \
    }

void BM_render_sprite(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    std::vector<t_sprite2d *> &all = sprites();
    int64_t calls = 0;
    for (auto _ : state) {
        render_sprite(all[size_t(calls % kSprites)]);
        if (++calls % kCallsPerFinish == 0)
            finish_untimed(state);
    }
    glFinish();
}
BENCHMARK(BM_render_sprite);

void BM_render_platform(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    t_platform2d *platform = level();
    for (auto _ : state) {
        render_platform(platform);
        finish_untimed(state);
    }
    state.counters["tiles"] = 1792;
}
BENCHMARK(BM_render_platform)->Unit(benchmark::kMicrosecond);

// The peer: the level's 1,792 tiles as one triangle list (positions and
// texture coordinates interleaved) in a buffer of its own, uploaded once and
// drawn with the same program in one call.
void BM_level_as_one_prepared_draw(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    const t_platform2d &platform = *level();
    std::vector<float> vertices;
    float top = screen_top;
    for (uint32_t row = 0; row < platform.map_size_in_tiles_height; ++row) {
        float left = screen_left;
        for (uint32_t column = 0; column < platform.map_size_in_tiles_width; ++column) {
            const uint32_t tile = platform.tiles[row * platform.map_size_in_tiles_width + column];
            const t_tile_types_properties &type = platform.tile_types_properties[tile];
            const float r = left + type.tile_w, b = top - type.tile_h;
            const float s0 = type.x, s1 = type.x + type.w, t0 = type.y, t1 = type.y + type.h;
            if (tile != 0) {
                const float quad[30] = {left, b,   0, s0, t1, r, b, 0, s1, t1, left, top, 0, s0, t0,
                                        left, top, 0, s0, t0, r, b, 0, s1, t1, r,    top, 0, s1, t0};
                vertices.insert(vertices.end(), quad, quad + 30);
            }
            left = r;
        }
        top -= kTilePixels;
    }
    const GLuint program = engine_program[2];
    GLuint vertex_array = 0, buffer = 0;
    glGenVertexArrays(1, &vertex_array);
    glBindVertexArray(vertex_array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    const GLuint position = GLuint(glGetAttribLocation(program, "in_position"));
    const GLuint tex_coord = GLuint(glGetAttribLocation(program, "in_tex_coord"));
    glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    glEnableVertexAttribArray(position);
    glVertexAttribPointer(tex_coord, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void *>(12));
    glEnableVertexAttribArray(tex_coord);
    glUseProgram(program);
    float mvp_columns[16];
    transpose_matrix(mvp_columns, projection_matrix, 4);
    glUniformMatrix4fv(glGetUniformLocation(program, "u_mvp_matrix"), 1, GL_FALSE, mvp_columns);
    glUniform1i(glGetUniformLocation(program, "tex"), 0);
    glUniform1i(glGetUniformLocation(program, "set_alpha"), 0);
    glUniform1f(glGetUniformLocation(program, "alpha"), 1.0f);
    glBindTexture(GL_TEXTURE_2D, atlas()->texture.texture);
    for (auto _ : state) {
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 5));
        finish_untimed(state);
    }
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertex_array);
}
BENCHMARK(BM_level_as_one_prepared_draw)->Unit(benchmark::kMicrosecond);

void BM_particle_bind_data_and_draw(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    particle_system *ps = particles(uint32_t(state.range(0)));
    use_particle_program(*ps);
    for (auto _ : state) {
        particle_system_bind_data(ps, particle_program());
        particle_system_draw(ps);
        finish_untimed(state);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 40);
    glBindVertexArray(0);
    glUseProgram(0);
    particle_system_free(ps);
}
BENCHMARK(BM_particle_bind_data_and_draw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The peer: only the slots in use sent, into the buffer's existing storage,
// with the attributes pointed once.
void BM_particle_sub_data_and_draw(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    particle_system *ps = particles(uint32_t(state.range(0)));
    use_particle_program(*ps);
    particle_system_bind_data(ps, particle_program());
    for (auto _ : state) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(ps->current_particle_count) * 40, ps->particles);
        glDrawArrays(GL_POINTS, 0, GLsizei(ps->current_particle_count));
        finish_untimed(state);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 40);
    glBindVertexArray(0);
    glUseProgram(0);
    particle_system_free(ps);
}
BENCHMARK(BM_particle_sub_data_and_draw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_particle_emiter_add_particles(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    particle_system *ps = particle_system_create(100000);
    particle_emiter *pe = particle_emiter_create(512, 300, 0, 0, 60, 0, 1, 0.6f, 0.2f, 1.2f, 0.5f);
    float time = 0;
    for (auto _ : state) {
        particle_emiter_add_particles(pe, ps, time, 1000);
        time += 0.01f;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    free(pe);
    particle_system_free(ps);
}
BENCHMARK(BM_particle_emiter_add_particles);

// One frame as a game draws it: clear, the level, 100 sprites updated and
// drawn, the particles uploaded and drawn, and the renderer finished (no
// swap, so no wait for the display). Frames per second in wall time.
void BM_scene_frame(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    t_platform2d *platform = level();
    std::vector<t_sprite2d *> &all = sprites();
    particle_system *ps = particles(uint32_t(state.range(0)));
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        render_platform(platform);
        for (t_sprite2d *sprite : all) {
            sprite_update(sprite, 1.0f / 60);
            render_sprite(sprite);
        }
        use_particle_program(*ps);
        particle_system_bind_data(ps, particle_program());
        particle_system_draw(ps);
        glBindVertexArray(0);
        glUseProgram(0);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    particle_system_free(ps);
}
BENCHMARK(BM_scene_frame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

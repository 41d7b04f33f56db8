// The 2D blocks under the headless renderer: the CPU time of one
// render_sprite, of render_platform for a 64 x 32-tile level, of
// glint_render_sprites for 100 sprites, of draw_text and glint_draw_text_px
// for 300 characters, of particle_system_bind_data + particle_system_draw
// for 10,000 and 100,000 particles, the spawn rate of
// particle_emiter_add_particles, and the frames per second of a scene of
// that level, 100 sprites, 300 characters and the particles.
//
// Peers in the same run: the level, the sprites and the text each drawn from
// one prepared buffer with the same program in one call (what the library's
// drawing costs against one draw), 100 render_sprite calls, and the
// particles uploaded with glBufferSubData of the slots in use only. The
// paired rows time a path and its peer in turn, once each per iteration,
// and report the ratio of their medians; the counters "draws", "gl_calls"
// and "lookups" (location look-ups) are those of one call, counted by
// wrappers of the OpenGL entry points (gl_call_counter.h).
#include "gl_call_counter.h"
#include "paired_timing.h"

#include "engine.h"
#include "glint_sprites.h"
#include "glint_text.h"
#include "mathext.h"
#include "particle_system.h"
#include "platform2d.h"
#include "render_text.h"
#include "render_text_cp1250.h"
#include "shaders.h"
#include "sprite2d.h"
#include "texture.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The window size doubles as the world size: the same numbers go to the engine as the visible
// range and into the projection matrix, so one world unit covers one pixel.
constexpr int kWidth = 1024, kHeight = 768;
// The level text, the atlas and the peer's vertex loop are built from these, but the literal 1792
// used below is not: it is 64 * 32 * 7 / 8, one tile type in eight being the empty one. Changing
// the grid or the type count means working that number out again.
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
        install_gl_call_counter();
        return true;
    }();
    return started;
}

// The process id in the name keeps two runs at the same time from overwriting each other's files.
// The caller removes the file once it has been loaded.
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
    // Built on first use and kept for the life of the process. The level and the sprites are
    // created with the address of this one map, so it must not move or go away while they exist.
    static t_texturemap map = [] {
        t_texturemap m{{0, kTileTypes * kTilePixels, kTilePixels}, kTilePixels, kTilePixels, 1, kTileTypes};
        std::vector<unsigned char> texels(size_t(kTileTypes) * kTilePixels * kTilePixels * 4);
        // A repeatable byte pattern, reduced modulo 256 by the cast. i / 64 goes up by one per 16
        // texels, the width of one tile: byte 1 is 37, and byte 64 is 2368 + 11 = 2379, stored as
        // 75.
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<unsigned char>(i * 37 + (i / 64) * 11);
        glGenTextures(1, &m.texture.texture);
        glBindTexture(GL_TEXTURE_2D, m.texture.texture);
        // No mipmaps are uploaded, and GL's default minifying filter needs them; without this line
        // the texture would be incomplete and sample as black.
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

// The motion is worked out on the GPU from the particle's age, so the stored particles need no
// update per frame. At age 2 a particle has moved twice its direction vector, dropped 20 * 4 = 80
// units and kept half its colour; from age 4 on it is black, with max() keeping the colour from
// going negative.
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
// The texture is read at one fixed point, so a particle gets a single flat colour, yet the sampler
// stays in use and the cost of a texture fetch is part of the draw.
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
    // Batches of 100 share a start time. For 10,000 particles that makes 100 batches 0.04 s apart,
    // the last at 3.96; for 100,000 it makes 1,000 batches 0.004 s apart. The count should be a
    // multiple of 100, or the last batch would add more than the ring holds.
    for (uint32_t i = 0; i < count; i += 100)
        particle_emiter_add_particles(pe, ps, float(i) * 4.0f / float(count), 100);
    // The emitter is needed only while adding. The system goes to the caller, who releases it with
    // particle_system_free.
    free(pe);
    return ps;
}

// Scratch space for the transposed matrix, rewritten by each call of use_particle_program.
float particle_mvp[16];

// Makes the system's program, vertex array and buffer current for the upload and draw that follow.
// The program must be in use before its uniforms are set, as glUniform calls act on the current
// program. The modelview matrix is the identity, so the projection alone serves as the combined
// matrix. The time given is 4, later than the start times in particles(), so no particle has a
// negative age.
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

// The calls of one `work`, as counters of the row.
void report_calls(benchmark::State &state, const std::function<void()> &work)
{
    const GlCallCount count = count_gl_calls(work);
    glFinish();
    state.counters["draws"] = double(count.draws);
    state.counters["gl_calls"] = double(count.calls);
    state.counters["lookups"] = double(count.lookups);
}

// Quads (4 vertices in strip order: bottom-left, bottom-right, top-left,
// top-right) as one triangle list, positions and texture coordinates
// interleaved, in a vertex array and buffer of their own, drawn with the
// textured-shape program in one call: what the drawers cost against one
// draw.
class PreparedQuads {
public:
    void add(const float *quad, const float *tex_coords)
    {
        for (int corner : {0, 1, 2, 2, 1, 3}) {
            vertices_.insert(vertices_.end(), quad + corner * 3, quad + corner * 3 + 3);
            vertices_.insert(vertices_.end(), tex_coords + corner * 2, tex_coords + corner * 2 + 2);
        }
    }
    void clear() { vertices_.clear(); }

    // Sends the quads added since clear() into the buffer's storage.
    void update()
    {
        prepare();
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices_.size() * sizeof(float)), vertices_.data());
    }
    void draw()
    {
        prepare();
        glUseProgram(engine_program[2]);
        glUniformMatrix4fv(mvp_, 1, GL_FALSE, mvp_columns_);
        glUniform1i(tex_, 0);
        glUniform1i(set_alpha_, 0);
        glUniform1f(alpha_, 1.0f);
        glBindVertexArray(vertex_array_);
        glBindTexture(GL_TEXTURE_2D, atlas()->texture.texture);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size() / 5));
        glBindVertexArray(0);
        glUseProgram(0);
    }

private:
    // Makes the buffer, the attribute arrays and the uniforms at the first
    // draw (kept until the process ends).
    void prepare()
    {
        if (vertex_array_ != 0)
            return;
        const GLuint program = engine_program[2];
        glGenVertexArrays(1, &vertex_array_);
        glBindVertexArray(vertex_array_);
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(float)), vertices_.data(), GL_STATIC_DRAW);
        const GLuint position = GLuint(glGetAttribLocation(program, "in_position"));
        const GLuint tex_coord = GLuint(glGetAttribLocation(program, "in_tex_coord"));
        glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
        glEnableVertexAttribArray(position);
        glVertexAttribPointer(tex_coord, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void *>(12));
        glEnableVertexAttribArray(tex_coord);
        glBindVertexArray(0);
        transpose_matrix(mvp_columns_, projection_matrix, 4);
        mvp_ = glGetUniformLocation(program, "u_mvp_matrix");
        tex_ = glGetUniformLocation(program, "tex");
        set_alpha_ = glGetUniformLocation(program, "set_alpha");
        alpha_ = glGetUniformLocation(program, "alpha");
    }

    std::vector<float> vertices_;
    GLuint vertex_array_ = 0, buffer_ = 0;
    GLint mvp_ = -1, tex_ = -1, set_alpha_ = -1, alpha_ = -1;
    float mvp_columns_[16] = {};
};

PreparedQuads &prepared_level()
{
    static PreparedQuads quads = [] {
        PreparedQuads made;
        const t_platform2d &platform = *level();
        float top = screen_top;
        for (uint32_t row = 0; row < platform.map_size_in_tiles_height; ++row) {
            float left = screen_left;
            for (uint32_t column = 0; column < platform.map_size_in_tiles_width; ++column) {
                const uint32_t tile = platform.tiles[row * platform.map_size_in_tiles_width + column];
                const t_tile_types_properties &type = platform.tile_types_properties[tile];
                const float r = left + type.tile_w, b = top - type.tile_h;
                const float s0 = type.x, s1 = type.x + type.w, t0 = type.y, t1 = type.y + type.h;
                const float quad[12] = {left, b, 0, r, b, 0, left, top, 0, r, top, 0};
                const float tex_coords[8] = {s0, t1, s1, t1, s0, t0, s1, t0};
                if (tile != 0)
                    made.add(quad, tex_coords);
                left = r;
            }
            top -= kTilePixels;
        }
        return made;
    }();
    return quads;
}

// The sprites' current quads, taken anew.
void add_sprite_quads(PreparedQuads &quads)
{
    quads.clear();
    for (t_sprite2d *sprite : sprites())
        quads.add(get_sprite_coords(sprite), get_sprite_texture_coords(sprite));
}

PreparedQuads &prepared_sprites()
{
    static PreparedQuads quads = [] {
        PreparedQuads made;
        add_sprite_quads(made);
        return made;
    }();
    return quads;
}

// About 300 characters of an overlay: six lines of 50, Central European
// letters among them.
const std::vector<std::string> &overlay_lines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> made;
        const std::string words = "frame 16.7 ms  draws 9  \xa3\xf3"
                                  "d\xbc \xb9\xea level 64 x 32 sprites 100 ";
        for (int line = 0; line < 6; ++line) {
            std::string text;
            for (int i = 0; i < 50; ++i)
                text += words[size_t(line * 7 + i) % words.size()];
            made.push_back(text);
        }
        return made;
    }();
    return lines;
}

constexpr float kTextSize = 14;
// Where line `i` of the overlay goes, in text units and in window pixels.
float overlay_line_y(size_t i) { return 380.0f - float(i) * 18; }
int32_t overlay_line_y_px(size_t i) { return 740 - int32_t(i) * 18; }

void draw_overlay_text()
{
    for (size_t i = 0; i < overlay_lines().size(); ++i)
        draw_text(10, overlay_line_y(i), overlay_lines()[i].c_str(), kTextSize, 1, 1, 1, 1);
}

void draw_overlay_text_px()
{
    for (size_t i = 0; i < overlay_lines().size(); ++i)
        glint_draw_text_px(10, overlay_line_y_px(i), overlay_lines()[i].c_str(), 1, 1, 1, 1, 1);
}

// The overlay's glyph points laid out once in a buffer of their own and
// drawn with the text program in one call.
class PreparedText {
public:
    PreparedText()
    {
        std::vector<float> points;
        for (size_t line = 0; line < overlay_lines().size(); ++line)
            for (size_t i = 0; i < overlay_lines()[line].size(); ++i) {
                const unsigned char code = static_cast<unsigned char>(overlay_lines()[line][i]);
                for (int row = 0; code > 32 && row < 16; ++row)
                    for (int column = 0; column < 8; ++column)
                        if (font8x16CP1250[(code - 32) * 16 + row] & (0x80 >> column)) {
                            points.push_back(10.0f + float(10 * i + size_t(column)));
                            points.push_back(overlay_line_y(line) + float(row));
                        }
            }
        points_ = GLsizei(points.size() / 2);
        glGenVertexArrays(1, &vertex_array_);
        glBindVertexArray(vertex_array_);
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(points.size() * sizeof(float)), points.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glBindVertexArray(0);
        const GLuint program = engine_program[1];
        mvp_ = glGetUniformLocation(program, "u_mvp_matrix");
        color_ = glGetUniformLocation(program, "u_color");
        pen_ = glGetUniformLocation(program, "u_pos");
        float projection[16];
        const float unit_size = 400;
        get_ortho_matrix(projection, 0, float(kWidth) * unit_size / float(kHeight), 0, unit_size, 0, unit_size);
        transpose_matrix(columns_, projection, 4);
    }
    // The uniforms are set at every draw: draw_text changes them.
    void draw() const
    {
        glPointSize(1.5f);
        glUseProgram(engine_program[1]);
        glUniformMatrix4fv(mvp_, 1, GL_FALSE, columns_);
        glUniform4f(color_, 1, 1, 1, 1);
        glUniform2f(pen_, 0, 0);
        glBindVertexArray(vertex_array_);
        glDrawArrays(GL_POINTS, 0, points_);
        glBindVertexArray(0);
        glUseProgram(0);
    }

private:
    GLuint vertex_array_ = 0, buffer_ = 0;
    GLsizei points_ = 0;
    GLint mvp_ = -1, color_ = -1, pen_ = -1;
    float columns_[16] = {};
};

PreparedText &prepared_text()
{
    static PreparedText text;
    return text;
}

// Times `work` once per iteration (the renderer finished after it, outside
// the timing) and counts the calls of one more.
void time_calls(benchmark::State &state, const std::function<void()> &work)
{
    for (auto _ : state) {
        work();
        finish_untimed(state);
    }
    report_calls(state, work);
}

// `path` and its peer `peer` in turn, once each per iteration. Each is
// timed twice: the call alone (`x_call`: the ratio of the medians, path over
// peer), and the call with the glFinish after it (`x_finished`: until the
// renderer has drawn what the call gave it, which is where a software
// renderer spends much of a draw's cost). Also the medians in microseconds
// and the calls of one `path`.
void time_pair(benchmark::State &state, const std::function<void()> &path, const std::function<void()> &peer)
{
    std::vector<double> call[2], finished[2];
    const auto timed = [&](const std::function<void()> &work, int which) {
        const double seconds = seconds_taken(work);
        call[which].push_back(seconds);
        finished[which].push_back(seconds + seconds_taken(glFinish));
    };
    for (auto _ : state) {
        timed(path, 0);
        timed(peer, 1);
    }
    state.counters["x_call"] = median(call[0]) / median(call[1]);
    state.counters["x_finished"] = median(finished[0]) / median(finished[1]);
    state.counters["path_us"] = median(call[0]) * 1e6;
    state.counters["path_finished_us"] = median(finished[0]) * 1e6;
    state.counters["peer_us"] = median(call[1]) * 1e6;
    state.counters["peer_finished_us"] = median(finished[1]) * 1e6;
    report_calls(state, path);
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
    report_calls(state, [&] { render_sprite(all[0]); });
}
BENCHMARK(BM_render_sprite);

void BM_render_sprite_100_calls(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_calls(state, [] {
        for (t_sprite2d *sprite : sprites())
            render_sprite(sprite);
    });
}
BENCHMARK(BM_render_sprite_100_calls)->Unit(benchmark::kMicrosecond);

void BM_render_sprites_100(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_calls(state, [] { glint_render_sprites(sprites().data(), sprites().size()); });
}
BENCHMARK(BM_render_sprites_100)->Unit(benchmark::kMicrosecond);

void BM_sprites_as_one_prepared_draw(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_calls(state, [] { prepared_sprites().draw(); });
}
BENCHMARK(BM_sprites_as_one_prepared_draw)->Unit(benchmark::kMicrosecond);

void BM_render_platform(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    t_platform2d *platform = level();
    time_calls(state, [platform] { render_platform(platform); });
    state.counters["tiles"] = 1792;
}
BENCHMARK(BM_render_platform)->Unit(benchmark::kMicrosecond);

// The peer: the level's 1,792 tiles as one triangle list in a buffer of its
// own, uploaded once and drawn with the same program in one call.
void BM_level_as_one_prepared_draw(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_calls(state, [] { prepared_level().draw(); });
}
BENCHMARK(BM_level_as_one_prepared_draw)->Unit(benchmark::kMicrosecond);

void BM_draw_text_300(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_calls(state, draw_overlay_text);
}
BENCHMARK(BM_draw_text_300)->Unit(benchmark::kMicrosecond);

void BM_draw_text_px_300(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_calls(state, draw_overlay_text_px);
}
BENCHMARK(BM_draw_text_px_300)->Unit(benchmark::kMicrosecond);

void BM_text_as_one_prepared_draw(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_calls(state, [] { prepared_text().draw(); });
}
BENCHMARK(BM_text_as_one_prepared_draw)->Unit(benchmark::kMicrosecond);

void BM_particle_bind_data_and_draw(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    particle_system *ps = particles(uint32_t(state.range(0)));
    use_particle_program(*ps);
    for (auto _ : state) {
        // Part of the timed work: the particle data is bound anew in each iteration, unlike in the
        // peer below.
        particle_system_bind_data(ps, particle_program());
        particle_system_draw(ps);
        finish_untimed(state);
    }
    // A particle is 40 bytes: three vec3 attributes and one float, ten floats in all. With 10,000
    // particles an iteration counts as 400,000 bytes.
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
    // Done once, outside the timing: it points the attributes and gives the buffer its storage,
    // which glBufferSubData can only overwrite, not create.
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

// Nothing is drawn, but a particle system carries a vertex array and a buffer, hence the engine
// check. At 1,000 particles a call the 100,000 slots are used up after 100 iterations, so longer
// runs mostly measure writing over old slots.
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
// drawn, the particles uploaded and drawn, 300 characters of overlay, and
// the renderer finished (no swap, so no wait for the display). Frames per
// second in wall time.
void draw_particles(particle_system *ps)
{
    use_particle_program(*ps);
    particle_system_bind_data(ps, particle_program());
    particle_system_draw(ps);
    glBindVertexArray(0);
    glUseProgram(0);
}

void update_sprites()
{
    for (t_sprite2d *sprite : sprites())
        sprite_update(sprite, 1.0f / 60);
}

void scene_frame(particle_system *ps)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    render_platform(level());
    update_sprites();
    glint_render_sprites(sprites().data(), sprites().size());
    draw_particles(ps);
    draw_overlay_text();
    glFinish();
}

// The peer frame: the level and the text from their prepared buffers, the
// sprites' quads taken anew into theirs, the same particles.
void prepared_scene_frame(particle_system *ps)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    prepared_level().draw();
    update_sprites();
    add_sprite_quads(prepared_sprites());
    prepared_sprites().update();
    prepared_sprites().draw();
    draw_particles(ps);
    prepared_text().draw();
    glFinish();
}

// Frames per second of `frame` with the row's particle count.
void time_frames(benchmark::State &state, void (*frame)(particle_system *))
{
    particle_system *ps = particles(uint32_t(state.range(0)));
    for (auto _ : state)
        frame(ps);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    report_calls(state, [ps, frame] { frame(ps); });
    particle_system_free(ps);
}

void BM_scene_frame(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_frames(state, scene_frame);
}
BENCHMARK(BM_scene_frame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_scene_frame_prepared(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_frames(state, prepared_scene_frame);
}
BENCHMARK(BM_scene_frame_prepared)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Paired: each path and its peer in turn ------------------------------

void BM_pair_render_platform_vs_prepared(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_pair(
        state, [] { render_platform(level()); }, [] { prepared_level().draw(); });
}
BENCHMARK(BM_pair_render_platform_vs_prepared)->Unit(benchmark::kMicrosecond);

void BM_pair_render_sprites_100_vs_prepared(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_pair(
        state, [] { glint_render_sprites(sprites().data(), sprites().size()); }, [] { prepared_sprites().draw(); });
}
BENCHMARK(BM_pair_render_sprites_100_vs_prepared)->Unit(benchmark::kMicrosecond);

void BM_pair_render_sprites_100_vs_one_render_sprite(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_pair(
        state, [] { glint_render_sprites(sprites().data(), sprites().size()); }, [] { render_sprite(sprites()[0]); });
}
BENCHMARK(BM_pair_render_sprites_100_vs_one_render_sprite)->Unit(benchmark::kMicrosecond);

// The floor of that ratio on this renderer: the 100 sprites' prepared draw
// against one render_sprite.
void BM_pair_prepared_sprites_100_vs_one_render_sprite(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_pair(
        state, [] { prepared_sprites().draw(); }, [] { render_sprite(sprites()[0]); });
}
BENCHMARK(BM_pair_prepared_sprites_100_vs_one_render_sprite)->Unit(benchmark::kMicrosecond);

void BM_pair_draw_text_300_vs_prepared(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_pair(state, draw_overlay_text, [] { prepared_text().draw(); });
}
BENCHMARK(BM_pair_draw_text_300_vs_prepared)->Unit(benchmark::kMicrosecond);

void BM_pair_draw_text_px_300_vs_prepared(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    time_pair(state, draw_overlay_text_px, [] { prepared_text().draw(); });
}
BENCHMARK(BM_pair_draw_text_px_300_vs_prepared)->Unit(benchmark::kMicrosecond);

// Whole frames (each ends with its own glFinish).
void BM_pair_scene_frame_vs_prepared(benchmark::State &state)
{
    REQUIRE_ENGINE(state);
    particle_system *ps = particles(uint32_t(state.range(0)));
    time_pair(
        state, [ps] { scene_frame(ps); }, [ps] { prepared_scene_frame(ps); });
    particle_system_free(ps);
}
BENCHMARK(BM_pair_scene_frame_vs_prepared)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// Texture loading and textured quads against their usual peers:
// - read_tga against SDL2_image's own TGA decoder on the same 1024 x 1024
//   32-bit file;
// - the in-place row flip against the common copy into a second surface;
// - render_texture_on_shape of one sprite-sized quad (the call every sprite
//   and tile makes) against the same quad drawn from buffers and locations
//   prepared once.
#include "engine.h"
#include "image_utils.h"
#include "shaders.h"
#include "texture.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSide = 1024;

// A 1024 x 1024 32-bit TGA in the temporary directory, written once.
const std::string &tga_file()
{
    // The lambda runs only on the first call, so the file is written once and later calls return
    // the same path. The process id in the name keeps runs in separate processes from writing to
    // one file.
    static const std::string path = [] {
        std::string name = std::string(P_tmpdir) + "/glint_bench_" + std::to_string(getpid()) + ".tga";
        FILE *file = fopen(name.c_str(), "wb");
        // Width, then height, are stored low byte first: 1024 becomes the bytes 0 and 4.
        const unsigned char header[18] = {
            0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSide & 0xff, kSide >> 8, kSide & 0xff, kSide >> 8, 32, 0};
        fwrite(header, 1, sizeof header, file);
        std::vector<unsigned char> pixels(size_t(kSide) * kSide * 4);
        // The cast keeps the low byte of the product, so i = 37 gives 259 and stores 3.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>(i * 7);
        fwrite(pixels.data(), 1, pixels.size(), file);
        fclose(file);
        atexit([] { remove(tga_file().c_str()); });
        return name;
    }();
    return path;
}

// The path is fetched before the loop, so writing the file is never timed. An iteration covers
// reading, decoding and freeing.
void BM_read_tga(benchmark::State &state)
{
    const std::string &path = tga_file();
    for (auto _ : state) {
        int32_t width, height, depth;
        uint8_t *pixels = read_tga(path.c_str(), &width, &height, &depth);
        benchmark::DoNotOptimize(pixels);
        free(pixels);
    }
    // Counts decoded pixel bytes, 1024 * 1024 * 4 = 4,194,304 per iteration, without the 18-byte
    // header.
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_read_tga);

// Uses the same file and byte count as BM_read_tga and also frees its result inside the loop, so
// the two rates compare directly.
void BM_sdl_image_tga(benchmark::State &state)
{
    const std::string &path = tga_file();
    for (auto _ : state) {
        SDL_Surface *surface = IMG_Load(path.c_str());
        benchmark::DoNotOptimize(surface);
        SDL_FreeSurface(surface);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_sdl_image_tga);

// The caller owns the surface and must release it with SDL_FreeSurface.
SDL_Surface *bench_surface()
{
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    // Filling pitch * h bytes covers row padding too, and touches the memory before any timing
    // starts.
    memset(surface->pixels, 0x5a, size_t(surface->pitch) * size_t(surface->h));
    return surface;
}

// One surface serves the whole run, so each iteration flips what the previous one left.
void BM_invert_surface_vertical(benchmark::State &state)
{
    SDL_Surface *surface = bench_surface();
    for (auto _ : state) {
        invert_surface_vertical(surface);
        // Makes the compiler treat the flipped pixels as observed, so the writes cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(surface->pitch) * surface->h);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_invert_surface_vertical);

// The peer: every row copied into a second surface of the same size.
void BM_flip_into_copy(benchmark::State &state)
{
    SDL_Surface *surface = bench_surface();
    for (auto _ : state) {
        // Creating and freeing the second surface stays inside the loop because it is part of what
        // this approach costs.
        SDL_Surface *flipped = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
        // Target row 0 takes source row 1023 and target row 1023 takes source row 0. Both surfaces
        // share width and format.
        for (int row = 0; row < surface->h; ++row)
            memcpy(static_cast<char *>(flipped->pixels) + row * flipped->pitch,
                   static_cast<char *>(surface->pixels) + (surface->h - 1 - row) * surface->pitch,
                   size_t(surface->pitch));
        benchmark::DoNotOptimize(flipped->pixels);
        SDL_FreeSurface(flipped);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(surface->pitch) * surface->h);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_flip_into_copy);

bool engine_started()
{
    // The static initialiser starts the engine at most once, whichever benchmark asks first, and a
    // failed start is remembered instead of retried.
    static const bool started =
        init_engine_with_sdl_window(256, 256, "glint texture benchmark", 0, 256, 0, 256, -1, 1) == 1;
    if (started) {
        // Row-major, with the offsets in the fourth column: x = 0 maps to -1, 128 to 0 and 256 to
        // 1, so vertices are given in window pixels.
        const float ortho[16] = {2.0f / 256, 0, 0, -1, 0, 2.0f / 256, 0, -1, 0, 0, -1, 0, 0, 0, 0, 1};
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        memcpy(projection_matrix, ortho, sizeof ortho);
        memcpy(modelview_matrix, identity, sizeof identity);
    }
    return started;
}

// Needs a current OpenGL context, so call it after engine_started. It leaves the texture bound,
// and the caller deletes the name.
t_texture small_texture()
{
    t_texture texture{0, 16, 16};
    std::vector<unsigned char> texels(16 * 16 * 4, 200);
    glGenTextures(1, &texture.texture);
    glBindTexture(GL_TEXTURE_2D, texture.texture);
    // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texture;
}

// A 32 x 32 pixel square from (8, 8) to (40, 40), its corners in triangle strip order: the first
// three make one triangle, the last three the other.
const float kQuad[12] = {8, 8, 0, 40, 8, 0, 8, 40, 0, 40, 40, 0};
const float kQuadTexCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
// Drawing 256 quads per iteration spreads the cost of the single glFinish over them.
constexpr int kQuadsPerFrame = 256;

void BM_render_texture_on_shape(benchmark::State &state)
{
    if (!engine_started()) {
        state.SkipWithError("the engine did not start (no display?)");
        return;
    }
    t_texture texture = small_texture();
    for (auto _ : state) {
        for (int i = 0; i < kQuadsPerFrame; ++i)
            render_texture_on_shape(&texture, kQuad, sizeof kQuad, nullptr, 0, kQuadTexCoords, sizeof kQuadTexCoords);
        // Waits until the queued draws have completed, so their execution is timed and not just
        // their submission.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kQuadsPerFrame);
    glDeleteTextures(1, &texture.texture);
}
BENCHMARK(BM_render_texture_on_shape);

// The peer: the same program, quad and uniforms, with the geometry uploaded
// and the locations looked up once, so each quad is only its draw call.
void BM_prepared_quad(benchmark::State &state)
{
    if (!engine_started()) {
        state.SkipWithError("the engine did not start (no display?)");
        return;
    }
    t_texture texture = small_texture();
    const GLuint program = engine_program[2];
    GLuint vertex_array = 0, buffers[2] = {};
    glGenVertexArrays(1, &vertex_array);
    // Must be bound before the attribute calls below, which record their state in it.
    glBindVertexArray(vertex_array);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    // The pointer captures the buffer bound at this moment, so binding buffers[1] afterwards
    // leaves attribute 0 reading the positions.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuadTexCoords, kQuadTexCoords, GL_STATIC_DRAW);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    // glUniform calls act on the program in use, so this has to precede them.
    glUseProgram(program);
    const GLint mvp = glGetUniformLocation(program, "u_mvp_matrix");
    glUniform1i(glGetUniformLocation(program, "tex"), 0);
    glUniform1i(glGetUniformLocation(program, "set_alpha"), 0);
    glUniform1f(glGetUniformLocation(program, "alpha"), 1.0f);
    // The ortho matrix of engine_started written column by column, as GL_FALSE requires: the -1
    // offsets move from entries 3 and 7 to entries 12 and 13. The modelview there is the identity,
    // so the product is the same matrix.
    const float mvp_columns[16] = {2.0f / 256, 0, 0, 0, 0, 2.0f / 256, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    glBindTexture(GL_TEXTURE_2D, texture.texture);
    for (auto _ : state) {
        for (int i = 0; i < kQuadsPerFrame; ++i) {
            // The matrix is sent again for every quad though it does not change, so a quad costs
            // one uniform upload and one draw.
            glUniformMatrix4fv(mvp, 1, GL_FALSE, mvp_columns);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kQuadsPerFrame);
    // Unbinds the program and vertex array so that a benchmark run later in this process does not
    // inherit them.
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vertex_array);
    glDeleteTextures(1, &texture.texture);
}
BENCHMARK(BM_prepared_quad);

} // namespace

BENCHMARK_MAIN();

// draw_text against the usual alternative for a point-per-pixel font: build
// the points of the whole line on the CPU and upload them at every call.
// Both draw the same points with the same program; every iteration ends with
// glFinish so the rasterising is counted too.
#include "engine.h"
#include "render_text.h"
#include "render_text_cp1250.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

const char kLine[] = "Zażółć gęślą jaźń: 0123456789 ABCDEFGHIJ"; // UTF-8, drawn byte by byte

bool engine_started()
{
    static const bool started =
        init_engine_with_sdl_window(400, 400, "glint text benchmark", 0, 400, 0, 400, -1, 1) == 1;
    return started;
}

void BM_draw_text(benchmark::State &state)
{
    if (!engine_started()) {
        state.SkipWithError("the engine did not start (no display?)");
        return;
    }
    for (auto _ : state) {
        draw_text(4.0f, 200.0f, kLine, 14.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(strlen(kLine)));
}
BENCHMARK(BM_draw_text);

// The peer: the line's points, pen advance included, rebuilt and uploaded to a
// buffer of its own at every call, then one draw.
void BM_upload_line_per_call(benchmark::State &state)
{
    if (!engine_started()) {
        state.SkipWithError("the engine did not start (no display?)");
        return;
    }
    GLuint vertex_array = 0, buffer = 0;
    glGenVertexArrays(1, &vertex_array);
    glGenBuffers(1, &buffer);
    const GLuint program = engine_program[1];
    // The same projection draw_text makes for a 400x400 viewport at size 14.
    const float projection[16] = {2.0f / 400, 0, 0, 0, 0, 2.0f / 400, 0, 0, 0, 0, -2.0f / 400, 0, -1, -1, -1, 1};
    std::vector<float> points;
    for (auto _ : state) {
        points.clear();
        for (size_t i = 0; kLine[i] != '\0'; ++i) {
            const unsigned char code = static_cast<unsigned char>(kLine[i]);
            if (code <= 32)
                continue;
            for (int row = 0; row < 16; ++row)
                for (int bit = 0; bit < 8; ++bit)
                    if (font8x16CP1250[(code - 32) * 16 + row] >> bit & 1) {
                        points.push_back(float(10 * i + 7 - bit));
                        points.push_back(float(row));
                    }
        }
        glBindVertexArray(vertex_array);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(points.size() * sizeof(float)), points.data(), GL_STREAM_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "u_mvp_matrix"), 1, GL_FALSE, projection);
        glUniform4f(glGetUniformLocation(program, "u_color"), 1.0f, 1.0f, 1.0f, 1.0f);
        glUniform2f(glGetUniformLocation(program, "u_pos"), 4.0f, 200.0f);
        glPointSize(1.5f);
        glDrawArrays(GL_POINTS, 0, GLsizei(points.size() / 2));
        glUseProgram(0);
        glBindVertexArray(0);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(strlen(kLine)));
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertex_array);
}
BENCHMARK(BM_upload_line_per_call);

} // namespace

BENCHMARK_MAIN();

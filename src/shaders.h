/* GLSL shaders and programs: compiling from memory or files, linking and
 * validating with the driver's info logs, and the built-in sources of the
 * plain and textured-shape programs.
 *
 * Every function needs a current OpenGL context on the calling thread and
 * reports failures on standard output (one line naming the cause, then the
 * driver's info log when it has one). Shader types are the GL enumerants
 * GL_VERTEX_SHADER (0x8B31) and GL_FRAGMENT_SHADER (0x8B30), passed as plain
 * integers. */
#ifndef GLINT_SHADERS_H
#define GLINT_SHADERS_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* Built-in sources (GLSL 3.30). The plain pair passes `in_position`
 * (location 0) through untransformed and paints every fragment opaque red.
 * The textured-shape pair transforms `in_position` (location 0) by the
 * uniform `u_mvp_matrix`, samples `tex` at `in_tex_coord` (location 1) and,
 * when the uniform `set_alpha` is exactly 1, discards texels whose alpha is
 * below 0.1 or whose red + green + blue is below 0.2, giving the others the
 * uniform `alpha` as their alpha. */
GLINT_API extern const char *plain_vertex_shader_glsl;
GLINT_API extern const char *plain_fragment_shader_glsl;
GLINT_API extern const char *texture_vertex_shader_glsl;
GLINT_API extern const char *texture_fragment_shader_glsl;

/* Shader names of the plain program (made by the engine's start-up, deleted
 * by cleanup_engine) and of the textured-shape program (made and deleted by
 * init_texture_stuff / cleanup_texture_stuff). 0 when none. */
GLINT_API extern uint32_t plain_vertex_shader;
GLINT_API extern uint32_t plain_fragment_shader;
GLINT_API extern uint32_t texture_vertex_shader;
GLINT_API extern uint32_t texture_fragment_shader;

/* Wrap modes that the textured-shape drawer sets on the drawn texture's S and
 * T axes at every draw; GL_REPEAT (0x2901) at load. The library never writes
 * them: the host changes them between draws. */
GLINT_API extern int32_t texture_wrap_s;
GLINT_API extern int32_t texture_wrap_t;

/* Compiles the GLSL file `filename` (read whole with text_file_read) as a
 * shader of `type`. Returns the compiled shader's name, or 0:
 *   "Couldn't read shader source: <path>\n"          no file, unreadable or empty;
 *   "Błąd podczas tworzenia shadera: <path> [0]\n"    no shader object;
 *   "Niepoprawna kompilacja shadera: <path> [<name>]\n" and the compile log,
 *                                                     the shader is deleted.
 * The text read from the file is released on every path. */
GLINT_API uint32_t load_shader(uint32_t type, const char *filename);

/* As load_shader from the zero-terminated source `shader_source` (owned by
 * the caller, not released). A null source prints "Couldn't read shader
 * source: (null)\n"; in the two later messages the whole source stands in
 * place of the path. */
GLINT_API uint32_t load_shader_from_memory(uint32_t type, const char *shader_source);

/* Links, then validates `program`, to which the caller attached its shaders.
 * Returns 1 on success. A failure prints "Niepoprawna konsolidacja programu"
 * or "Niepoprawna walidacja programu" as a line, then the program's info log,
 * and returns 0. Deletes nothing and does not make the program current. */
GLINT_API uint8_t link_and_validate_program(uint32_t program);

/* Print the info log of a shader or a program followed by a line end;
 * nothing when the log is empty. */
GLINT_API void print_shader_info_log(uint32_t obj);
GLINT_API void print_program_info_log(uint32_t obj);

/* Builds a program from two sources: compiles the vertex source into
 * *vertex_shader, the fragment source into *fragment_shader, creates
 * *shader_program, attaches both, links and validates, and makes the program
 * current. Returns 1 on success; the shaders stay attached, the caller
 * detaches and deletes them and the program.
 * Failures return 0 after the messages above, and the names stay in the
 * out-places (so a clean-up that deletes nonzero names still works):
 *   - vertex shader does not compile: nothing else is made;
 *   - fragment shader does not compile: the vertex shader is deleted, no
 *     program is made;
 *   - link fails: both shaders are deleted, the program is kept;
 *   - validation fails: both shaders and the program are deleted. */
GLINT_API int32_t create_default_shaders_from_sources_and_create_and_link_program(const char *vertex_shader_source,
                                                                                  const char *fragment_shader_source,
                                                                                  uint32_t *vertex_shader,
                                                                                  uint32_t *fragment_shader,
                                                                                  uint32_t *shader_program);

/* The same from two GLSL files. A file that cannot be read (or is empty)
 * returns 0 without a message and without touching the out-places. */
GLINT_API int32_t create_default_shaders_from_files_and_create_and_link_program(const char *vertex_shader_filename,
                                                                                const char *fragment_shader_filename,
                                                                                uint32_t *vertex_shader,
                                                                                uint32_t *fragment_shader,
                                                                                uint32_t *shader_program);

GLINT_END_DECLS

#endif

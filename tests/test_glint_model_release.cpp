// The built-in model program goes with the engine: cleanup_engine deletes
// it, seen from a host context that outlives the shut-down.
#include "gl_test.h"
#include "host_glx_context.h"
#include "object3d_test.h"

#include "engine.h"
#include "glint_model.h"
#include "mathext.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

using namespace glint_test;

namespace {

// Program names that exist and are not one of the engine's own.
std::vector<GLuint> programs_beyond_the_engines()
{
    std::vector<GLuint> found;
    for (GLuint name = 1; name < 256; ++name)
        if (glIsProgram(name) &&
            std::find(std::begin(engine_program), std::end(engine_program), name) == std::end(engine_program))
            found.push_back(name);
    return found;
}

TEST(ModelProgram, IsBuiltByTheFirstDrawAndReleasedByCleanupEngine)
{
    use_headless_defaults();
    HostGlxContext host;
    ASSERT_TRUE(host.ok()) << "no GLX context";
    ASSERT_EQ(init_engine(), 1);
    t_object3d *model = object3d_create();
    add_vertex_at(model, 0, 0, 0);
    add_vertex_at(model, 1, 0, 0);
    add_vertex_at(model, 0, 1, 0);
    add_triangle(model, add_surface(model, -1), 0, 1, 2);
    EXPECT_TRUE(programs_beyond_the_engines().empty());

    float identity[16];
    get_identity_matrix(identity);
    ASSERT_EQ(glint_model_draw(model, identity, identity, nullptr), 1);
    const std::vector<GLuint> built = programs_beyond_the_engines();
    ASSERT_EQ(built.size(), 1u);
    object3d_free(model);

    cleanup_engine();
    EXPECT_FALSE(glIsProgram(built[0]));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

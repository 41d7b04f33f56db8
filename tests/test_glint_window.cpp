// The frame calls of a first program and the 2D view in one call, on the
// engine's own window.
#include "engine_test.h"
#include "image_files.h"
#include "owned.h"

#include "engine.h"
#include "glint_view2d.h"
#include "glint_window.h"
#include "mathext.h"
#include "sprite2d.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

using namespace glint_test;

namespace {

SDL_Event key_down(SDL_Keycode key)
{
    // The empty braces zero the whole event, so fields that are not set here, such as the
    // modifiers and the window's id, are 0 and not left undefined.
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event window_event(Uint8 what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

SDL_Event of_type(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

using GlintWindow = EngineTest;

TEST_F(GlintWindow, ShouldCloseOnTheWindowClosedOrEscapeAmongThePendingEvents)
{
    struct Case {
        const char *name;
        std::vector<SDL_Event> events;
        // The exact value expected, 0 or 1, and not just zero or non-zero.
        int should_close;
    };
    const Case cases[] = {
        {"no event", {}, 0},
        {"other keys, the mouse, a resize",
         {key_down(SDLK_a), key_down(SDLK_q), of_type(SDL_MOUSEMOTION), window_event(SDL_WINDOWEVENT_RESIZED)},
         0},
        {"Escape", {key_down(SDLK_ESCAPE)}, 1},
        {"Escape after other events", {of_type(SDL_MOUSEMOTION), key_down(SDLK_ESCAPE), key_down(SDLK_a)}, 1},
        {"the window closed", {window_event(SDL_WINDOWEVENT_CLOSE)}, 1},
        {"quit", {of_type(SDL_QUIT)}, 1},
    };
    for (const Case &c : cases) {
        // Empties the queue, so that events from the window's creation or the previous case do not
        // decide this one.
        glint_window_should_close(); // whatever the window system queued
        // A copy, because SDL_PushEvent takes a pointer to a non-const event. SDL copies the event
        // into its queue, so the loop variable may go away afterwards.
        for (SDL_Event event : c.events)
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        EXPECT_EQ(glint_window_should_close(), c.should_close) << c.name;
        SDL_Event left;
        // Escape must not end the reading early: in the case where another key follows it, that
        // key would still be queued here.
        EXPECT_EQ(SDL_PollEvent(&left), 0) << c.name << ": every event is taken";
    }
}

TEST_F(GlintWindow, BeginFrameClearsColourAndDepth)
{
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClearDepth(0.25);
    // Fills the depth buffer with 0.25, so that the 1 read back later can only come from the clear
    // in glint_begin_frame.
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearColor(1, 0, 0, 1);
    glClearDepth(1);
    glint_begin_frame();
    EXPECT_EQ(read_pixel(5, 7), (Rgba{255, 0, 0, 255}));
    float depth = 0;
    glReadPixels(5, 7, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);
    // Puts the clear colour back to black and wipes the red. The clear depth already stands at
    // OpenGL's default of 1.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Matrices as at load (all zero) draw nothing; the one call shows the sprite
// on the pixels its world rectangle covers, world units being the window's
// pixels here.
TEST_F(GlintWindow, Set2dViewShowsASpriteDrawnAfterIt)
{
    TempDir dir;
    const Image image = Image::pattern(16, 16, 4);
    using Sprite = Owned<t_sprite2d, free_sprite2d>;
    // Owned ties the sprite to free_sprite2d, so it is released even when an ASSERT leaves the
    // test early.
    Sprite sprite(create_sprite2d(30, 50, 0, dir.write("sheet.tga", tga_bytes(image)).c_str()));
    ASSERT_TRUE(sprite);
    init_static_sprite(sprite.get(), 16, 16, 0, 0, 1, 1);
    // With zero matrices each corner lands on the same point, so the sprite has no area. This
    // shows that the pixels found later are due to glint_set_2d_view and not to a view left over
    // from before.
    std::fill(std::begin(projection_matrix), std::end(projection_matrix), 0.0f);
    std::fill(std::begin(modelview_matrix), std::end(modelview_matrix), 0.0f);
    const Rgba black{0, 0, 0, 255};
    render_sprite(sprite.get());
    ASSERT_EQ(read_pixel(37, 42), black) << "drawn without a view";

    glint_set_2d_view();
    float ortho[16], identity[16];
    get_ortho_matrix(ortho, 0, kWidth, 0, kHeight, -1, 1);
    get_identity_matrix(identity);
    EXPECT_TRUE(std::equal(ortho, ortho + 16, projection_matrix));
    EXPECT_TRUE(std::equal(identity, identity + 16, modelview_matrix));
    render_sprite(sprite.get());
    // The sprite's top left corner is at (30, 50) and it extends 16 to the right and 16 down, so
    // it covers columns 30 to 45 and rows 34 to 49. The samples reach both outer columns and the
    // top row; the four black checks below lie one pixel beyond each side.
    for (int y : {35, 42, 49})
        for (int x : {30, 37, 45})
            EXPECT_NE(read_pixel(x, y), black) << x << ", " << y;
    EXPECT_EQ(read_pixel(29, 42), black);
    EXPECT_EQ(read_pixel(46, 42), black);
    EXPECT_EQ(read_pixel(37, 50), black);
    EXPECT_EQ(read_pixel(37, 33), black);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

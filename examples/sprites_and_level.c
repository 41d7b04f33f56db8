/* Sprites and a tile level.
 *
 * The level file (assets/level.txt) names its tile types as rectangles of a
 * tile atlas and lays them out in rows; render_platform draws it from the
 * top left of the screen bounds, shifted by translate_x and translate_y,
 * which scroll it. The sprite loads its sheet (assets/hero.tga) as its own
 * atlas, and its state file (assets/hero.states) gives each animation state
 * its frames. sprite_update advances the animation and moves the sprite one
 * step by its velocity and acceleration, kept inside the screen bounds; the
 * ground the sprite lands on is the host's business.
 *
 * The walker stays put while the level scrolls under it, and jumps now and
 * then (or when Space is pressed). */
#include "example_host.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <glint/glint.h>
#include <stdio.h>

enum { WIDTH = 640, HEIGHT = 400 };
enum { STAND = 0, WALK_RIGHT = 1, JUMP_RIGHT = 5 }; /* the state numbers of the state file's keywords */

/* The top of the grass: the level's 13 rows of 32 units hang from the top
 * of the screen, and the grass is row 11. */
static const float kGround = HEIGHT - 11 * 32;

static void walk_and_jump(t_sprite2d *hero, int jump)
{
    const float height = hero->sprite_state[hero->current_state].frame_sizes[0].sprite_h;
    if (hero->y - height <= kGround && hero->vy <= 0) { /* on the ground */
        hero->y = kGround + height;
        hero->vy = 0;
        set_sprite_state(hero, WALK_RIGHT, 0, 0);
        if (jump) {
            set_sprite_state(hero, JUMP_RIGHT, 0, -0.45f); /* gravity, per update */
            hero->vy = 9;
        }
    }
}

int main(int argc, char **argv)
{
    example_host host;
    if (!example_host_start(&host, argc, argv, "glint: sprites and a level", WIDTH, HEIGHT))
        return example_host_status(&host);
    /* The level file gives each tile type's rectangle in the atlas. */
    t_texturemap *tiles = load_texturemap_from_file(EXAMPLE_ASSETS "/tiles.tga", 0, 0, GL_NEAREST, GL_NEAREST,
                                                    GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, 0);
    t_platform2d *level = tiles ? load_platform2d_from_file(EXAMPLE_ASSETS "/level.txt", tiles) : NULL;
    t_sprite2d *hero = create_sprite2d(200, kGround + 48, 0, EXAMPLE_ASSETS "/hero.tga");
    if (!level || !hero) {
        fprintf(stderr, "sprites_and_level: the level or the sprite did not load\n");
        free_sprite2d(hero);
        if (level)
            free_platform2d(level);
        free_texturemap(tiles);
        cleanup_engine();
        return 1;
    }
    init_sprite_states(hero, EXAMPLE_ASSETS "/hero.states");
    hero->max_vy = 12;
    hero->min_vy = -12;
    printf("level: %u x %u tiles, %.0f x %.0f units\n", level->map_size_in_tiles_width, level->map_size_in_tiles_height,
           level->map_width, level->map_height);

    glint_set_2d_view(); /* world units = the window's pixels, as example_host_start gave them */
    for (int frame = 0; example_host_next_frame(&host); ++frame) {
        const int jump = frame % 80 == 79 || SDL_GetKeyboardState(NULL)[SDL_SCANCODE_SPACE];
        walk_and_jump(hero, jump);
        sprite_update(hero, 1.0f / 60); /* the animation's clock: seconds */
        /* Scroll left two units a frame, and start again at the end. */
        level->translate_x -= 2;
        if (level->translate_x < WIDTH - level->map_width)
            level->translate_x = 0;

        glClearColor(0.55f, 0.75f, 0.95f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        /* Flat 2D: no depth test; the sheet's transparent texels are blended
         * away. */
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        render_platform(level);
        render_sprite(hero);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glint_draw_text_px(10, 375, "Space: jump", 1, 0.1f, 0.1f, 0.2f, 1);
        example_host_present(&host);
    }
    free_sprite2d(hero);
    free_platform2d(level);
    free_texturemap(tiles);
    cleanup_engine();
    return example_host_status(&host);
}

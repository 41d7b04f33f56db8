/* The demo's 2D strip.
 *
 * World units are window pixels (the engine's screen bounds span the
 * window, y up), so the state file's and the level's pixel sizes come out
 * one unit per atlas pixel. The strip shows the level's rows, which the
 * platform drawer lays out from the top-left corner of the bounds, through
 * a projection that magnifies them DEMO_STRIP_ZOOM times into the window's
 * bottom rows. The library moves the sprite one step per update within the
 * screen bounds; standing on tiles, jumping and scrolling are the demo's. */
#include "scene2d.h"

#include "layout.h"

#include <glint/glint.h>

#include <GL/glew.h>

#include <stdio.h>
#include <string.h>

enum {
    STATE_STAND = 0,
    STATE_MOVE_RIGHT = 1,
    STATE_MOVE_LEFT = 2,
    STATE_JUMP_RIGHT = 5,
    STATE_JUMP_LEFT = 6,
};

/* Motion per step, in world units. */
static const float kWalkSpeed = 1.5f;
static const float kJumpSpeed = 4.4f;
static const float kGravity = -0.25f;
static const float kFallLimit = -6.0f;
/* The sprite stays between these x (world units from the strip's left
 * edge) while the level scrolls under it. */
static const float kScrollLeft = 150.0f, kScrollRight = 270.0f;
/* Where the sprite starts, in level x: a second later (where the screenshot
 * is taken) it walks on flat ground between the floating blocks. */
static const float kStartX = 300.0f;

static struct {
    t_texturemap *tiles, *hero_sheet;
    t_platform2d *level;
    t_sprite2d *hero;
    t_texture hills;
    float scroll;  /* level x at the strip's left edge */
    int direction; /* +1 walking right, -1 left */
    int on_ground;
} strip;

static float view_width(void) { return (float)DEMO_WIDTH / DEMO_STRIP_ZOOM; }
static float view_bottom(void) { return screen_top - (float)DEMO_STRIP_HEIGHT / DEMO_STRIP_ZOOM; }

static void asset_path(char *path, size_t size, const char *assets, const char *name)
{
    snprintf(path, size, "%s/%s", assets, name);
}

static t_texturemap *load_atlas(const char *assets, const char *name)
{
    char path[4096];
    asset_path(path, sizeof path, assets, name);
    /* Pixel art: nearest texels, magnified without blur. */
    t_texturemap *atlas =
        load_texturemap_from_file(path, 0, 0, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, 0);
    if (!atlas)
        printf("could not load %s\n", path);
    return atlas;
}

/* The level's cell size: every tile type of the demo's level is one cell. */
static float cell_width(void) { return strip.level->tile_types_properties[0].tile_w; }
static float cell_height(void) { return strip.level->tile_types_properties[0].tile_h; }

static int solid(platform2d_tile_type tile)
{
    return tile >= 1 && tile <= 4;
} /* turf, rock, stone block, crystal block */

/* The top of the highest solid tile under level x whose top is not above
 * `highest`, or a very low value over a gap. */
static float ground_under(float level_x, float highest)
{
    const t_platform2d *p = strip.level;
    const int column = (int)(level_x / cell_width());
    if (level_x < 0 || column >= (int)p->map_size_in_tiles_width)
        return -1e9f;
    for (uint32_t row = 0; row < p->map_size_in_tiles_height; row++) {
        const float top = screen_top - (float)row * cell_height();
        if (solid(p->tiles[row * p->map_size_in_tiles_width + (uint32_t)column]) && top <= highest)
            return top;
    }
    return -1e9f;
}

static float frame_width(void)
{
    const t_sprite_state *s = &strip.hero->sprite_state[strip.hero->current_state];
    return s->frame_sizes[s->current_frame].sprite_w;
}

static float frame_height(void)
{
    const t_sprite_state *s = &strip.hero->sprite_state[strip.hero->current_state];
    return s->frame_sizes[s->current_frame].sprite_h;
}

/* The ground under the sprite's feet, over the middle half of its width:
 * tiles whose top the feet passed in the last step (a fall of at most
 * -kFallLimit) still count. */
static float ground_below_hero(void)
{
    const float left = strip.scroll + strip.hero->x + frame_width() * 0.25f;
    const float highest = strip.hero->y - frame_height() - kFallLimit + 2;
    const float a = ground_under(left, highest), b = ground_under(left + frame_width() * 0.5f, highest);
    return a > b ? a : b;
}

static void set_walk_state(void)
{
    const int state = strip.on_ground ? (strip.direction > 0 ? STATE_MOVE_RIGHT : STATE_MOVE_LEFT)
                                      : (strip.direction > 0 ? STATE_JUMP_RIGHT : STATE_JUMP_LEFT);
    set_sprite_state(strip.hero, state, 0, kGravity);
    strip.hero->vx = kWalkSpeed * (float)strip.direction;
}

int scene2d_load(const char *assets)
{
    char path[4096];
    strip.tiles = load_atlas(assets, "tiles.tga");
    strip.hero_sheet = load_atlas(assets, "hero.tga");
    asset_path(path, sizeof path, assets, "hills.png");
    const int hills = load_texture(&strip.hills, path, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE, 0, 1);
    if (!strip.tiles || !strip.hero_sheet || !hills)
        return 0;
    asset_path(path, sizeof path, assets, "level.txt");
    strip.level = load_platform2d_from_file(path, strip.tiles);
    if (!strip.level || !strip.level->tiles || strip.level->tile_types_count == 0) {
        printf("could not load %s\n", path);
        return 0;
    }
    strip.hero = create_sprite2d_with_texturemap(kStartX, screen_top - 2 * cell_height(), 0, strip.hero_sheet);
    if (!strip.hero)
        return 0;
    asset_path(path, sizeof path, assets, "hero.states");
    init_sprite_states(strip.hero, path);
    strip.hero->max_vx = kWalkSpeed;
    strip.hero->min_vx = -kWalkSpeed;
    strip.hero->max_vy = kJumpSpeed;
    strip.hero->min_vy = kFallLimit;
    strip.direction = 1;
    strip.on_ground = 0;
    set_walk_state();
    printf("level.txt: %u x %u tiles of %u types; hero.states: %lu walking frames\n",
           strip.level->map_size_in_tiles_width, strip.level->map_size_in_tiles_height, strip.level->tile_types_count,
           (unsigned long)strip.hero->sprite_state[STATE_MOVE_RIGHT].frames_count);
    return 1;
}

/* Jumps where the ground ahead drops away or rises by a step. */
static void steer(void)
{
    const float level_x = strip.scroll + strip.hero->x;
    const float level_width = strip.level->map_width;
    if (level_x > level_width - 40 && strip.direction > 0)
        strip.direction = -1;
    else if (level_x < 24 && strip.direction < 0)
        strip.direction = 1;
    if (!strip.on_ground)
        return;
    const float feet = strip.hero->y - frame_height();
    const float front = strip.direction > 0 ? level_x + frame_width() + 6 : level_x - 6;
    const float ahead = ground_under(front, feet + cell_height() + 1);
    if (ahead < feet - 1 || ahead > feet + 1) {
        strip.hero->vy = kJumpSpeed;
        strip.on_ground = 0;
    }
}

/* Lands the sprite on the ground under it, or lets it fall. */
static void stand_or_fall(void)
{
    t_sprite2d *hero = strip.hero;
    const float ground = ground_below_hero();
    const float feet = hero->y - frame_height();
    const int was_on_ground = strip.on_ground;
    strip.on_ground = hero->vy <= 0 && feet <= ground + 0.5f && ground > -1e8f;
    if (strip.on_ground) {
        hero->y = ground + frame_height();
        hero->vy = 0;
    }
    if (feet < view_bottom() - 40) { /* fell through a gap: back onto the level's start */
        strip.scroll = 0;
        hero->x = kStartX;
        hero->y = screen_top - cell_height();
        hero->vy = 0;
    }
    if (was_on_ground != strip.on_ground)
        set_walk_state();
}

/* Keeps the sprite inside the middle of the strip by moving the level. */
static void follow(void)
{
    t_sprite2d *hero = strip.hero;
    const float max_scroll = strip.level->map_width - view_width();
    float shift = 0;
    if (hero->x > kScrollRight)
        shift = hero->x - kScrollRight;
    else if (hero->x < kScrollLeft)
        shift = hero->x - kScrollLeft;
    if (strip.scroll + shift < 0)
        shift = -strip.scroll;
    if (strip.scroll + shift > max_scroll)
        shift = max_scroll - strip.scroll;
    strip.scroll += shift;
    hero->x -= shift;
    strip.level->translate_x = -strip.scroll;
}

void scene2d_step(float dt)
{
    const int direction = strip.direction;
    steer();
    if (direction != strip.direction)
        set_walk_state();
    sprite_update(strip.hero, dt);
    stand_or_fall();
    follow();
}

static void draw_background(demo_draws *draws)
{
    const float left = 0, right = view_width(), bottom = view_bottom(), top = screen_top;
    const float quad[12] = {left, bottom, 0, right, bottom, 0, left, top, 0, right, top, 0};
    /* Half the level's speed: far away. */
    const float s0 = strip.scroll * 0.5f / (float)strip.hills.original_width;
    const float s1 = s0 + view_width() / (float)strip.hills.original_width;
    const float coords[8] = {s0, 0, s1, 0, s0, 1, s1, 1};
    const int32_t wrap_s = texture_wrap_s;
    texture_wrap_s = GL_REPEAT;
    get_identity_matrix(modelview_matrix);
    render_texture_on_shape(&strip.hills, quad, sizeof quad, NULL, 0, coords, sizeof coords);
    texture_wrap_s = wrap_s;
    draws->background++;
}

void scene2d_draw(demo_draws *draws)
{
    glViewport(0, 0, DEMO_WIDTH, DEMO_STRIP_HEIGHT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    get_ortho_matrix(projection_matrix, 0, view_width(), view_bottom(), screen_top, -1, 1);
    draw_background(draws);
    get_identity_matrix(modelview_matrix);
    /* The whole level in one draw, the sprite through the many-sprite call
     * (the demo has one). */
    render_platform(strip.level);
    draws->level++;
    glint_render_sprites(&strip.hero, 1);
    draws->sprite++;
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void scene2d_free(void)
{
    free_sprite2d(strip.hero);
    if (strip.level)
        free_platform2d(strip.level);
    free_texturemap(strip.tiles);
    free_texturemap(strip.hero_sheet);
    glDeleteTextures(1, &strip.hills.texture);
    memset(&strip, 0, sizeof strip);
}

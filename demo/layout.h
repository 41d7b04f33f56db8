/* Where the demo draws what, in window pixels with the origin at the
 * bottom-left corner (OpenGL's convention). The screenshot test reads the
 * same regions. */
#ifndef GLINT_DEMO_LAYOUT_H
#define GLINT_DEMO_LAYOUT_H

enum {
    DEMO_WIDTH = 960,
    DEMO_HEIGHT = 640,

    /* The 2D strip along the bottom: the scrolling level with the sprite,
     * drawn at two window pixels per level pixel. */
    DEMO_STRIP_HEIGHT = 160,
    DEMO_STRIP_ZOOM = 2,

    /* The band of the 34 named materials above it: one lit sphere per cell. */
    DEMO_SWATCH_Y = DEMO_STRIP_HEIGHT,
    DEMO_SWATCH_BAND_HEIGHT = 36,
    DEMO_SWATCH_CELL = 28,
    DEMO_SWATCH_COUNT = 34,
    DEMO_SWATCH_X = (DEMO_WIDTH - DEMO_SWATCH_COUNT * DEMO_SWATCH_CELL) / 2,

    /* The 3D view fills the rest. */
    DEMO_VIEW_Y = DEMO_SWATCH_Y + DEMO_SWATCH_BAND_HEIGHT,
    DEMO_VIEW_HEIGHT = DEMO_HEIGHT - DEMO_VIEW_Y,

    /* Text lines: glint_draw_text_px, one window pixel per font pixel.
     * Lines are 18 pixels apart; the overlay's first baseline is
     * DEMO_TEXT_TOP pixels below the window's top, the Central European
     * line sits DEMO_TEXT_BOTTOM above the 3D view's bottom. */
    DEMO_TEXT_LINE = 18,
    DEMO_TEXT_LEFT = 12,
    DEMO_TEXT_TOP = 24,
    DEMO_TEXT_LINES = 5,
    DEMO_TEXT_BOTTOM = 10
};

/* The overlay's Central European line, as UTF-8 (drawn through
 * glint_utf8_to_cp1250, since the font is code page 1250). */
#define DEMO_CENTRAL_EUROPEAN_LINE "Zażółć gęślą jaźń · Příliš žluťoučký kůň úpěl ďábelské ódy · Árvíztűrő"

#endif

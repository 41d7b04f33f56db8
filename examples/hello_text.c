/* The smallest glint host: a window, a line of text, a loop until the window
 * is closed or Escape pressed. `hello_text --frames N` stops after N frames (for scripts);
 * `hello_text --screenshot FILE.png` draws one frame into FILE.png. */
#include <glint/glint.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int frames_to_run(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--frames") == 0)
        return atoi(argv[2]);
    return -1; /* until the window is closed */
}

static const char *screenshot_path(int argc, char **argv)
{
    return argc == 3 && strcmp(argv[1], "--screenshot") == 0 ? argv[2] : NULL;
}

int main(int argc, char **argv)
{
    const char *screenshot = screenshot_path(argc, argv);
    int frames = screenshot ? 1 : frames_to_run(argc, argv), status = 0;
    /* World units = pixels, y up. */
    if (!init_engine_with_sdl_window(640, 200, "hello glint", 0, 640, 0, 200, -1, 1)) {
        cleanup_engine();
        return 1;
    }
    for (int frame = 0; frame != frames && !glint_window_should_close(); ++frame) {
        glint_begin_frame();
        /* Text is code page 1250 bytes: "Za\xbf\xf3\xb3\xe6" is "Zażółć". */
        draw_text(20, 120, "Hello, glint! Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1", 20, 1, 1, 1, 1);
        if (screenshot && !glint_save_screenshot(screenshot)) /* the back buffer, before the swap */
            status = 1;
        glint_end_frame();
    }
    cleanup_engine();
    puts("hello_text: done");
    return status;
}

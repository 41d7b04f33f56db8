// The 2D view: the engine's matrices from the screen bounds given at start-up.
#include "glint_view2d.h"

#include "engine.h"
#include "mathext.h"

void glint_set_2d_view(void)
{
    get_ortho_matrix(projection_matrix, screen_left, screen_right, screen_bottom, screen_top, screen_near, screen_far);
    get_identity_matrix(modelview_matrix);
}

/* The demo's 3D scene: an OBJ model with two materials, one of them textured,
 * drawn with a lit shader of the demo's own. Needs the engine started. */
#ifndef GLINT_DEMO_MODEL_SCENE_H
#define GLINT_DEMO_MODEL_SCENE_H

/* Loads `obj_path` and builds the shader. Returns 1 on success; prints what
 * was loaded. */
int model_scene_load(const char *obj_path);

/* Draws the model turned by `angle` radians about the vertical axis into the
 * viewport (x, y, width, height) of the window. */
void model_scene_draw(float angle, int x, int y, int width, int height);

/* Releases the model and the shader. */
void model_scene_free(void);

#endif

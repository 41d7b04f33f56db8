/* glint_view: loading a model and telling the user what came of it. */
#ifndef GLINT_VIEW_MODEL_INFO_H
#define GLINT_VIEW_MODEL_INFO_H

#include <glint/glint.h>

/* Checks that `path` names a readable regular file. On failure prints one
 * line to standard error ("glint_view: cannot open PATH: reason") and
 * returns 0. */
int model_file_is_readable(const char *path);

/* Whether `path` names a glTF model (.gltf or .glb, in any case); any
 * other name is read as OBJ. */
int model_is_gltf(const char *path);

/* Loads the model, OBJ or glTF by its name (the engine must be started, so
 * that texture maps load), and prints what was read: counts, load time, the
 * textures found, missing (no such file) and refused (the loader's reason),
 * the fully transparent materials, the material files that could not be
 * opened (OBJ), and the bounds.
 * A file that holds no faces or lines, or whose coordinates are not finite,
 * is not a model: one line on standard error and null. */
t_object3d *model_load_and_report(const char *path);

/* Welds vertices closer than `eps` (positions and texture coordinates) whose
 * normals agree (a scalar product of at least 0.999, or any normals when no
 * vertex of the model has one), and prints the vertex count before and
 * after. */
void model_weld_and_report(t_object3d *model, float eps);

/* A model whose file gives no normals (and no smoothing groups) would show
 * unlit: it gets normals computed from its faces, and a line saying so. */
void model_complete_normals(t_object3d *model);

/* Prints the miss ratio of a FIFO vertex cache of `qc` entries. When `sort`
 * is set, sorts the triangles for that cache first and prints the ratio
 * before and after. A model without triangles has no ratio: a line says so. */
void model_sort_and_report(t_object3d *model, int qc, int sort);

/* Where the model's faces look, as a whole: the sum of their normals, each
 * as long as its triangle is large, made a unit vector into `direction`.
 * Returns 0 (and leaves `direction` alone) when the faces look every way,
 * as those of a closed model do: when that sum is shorter than a tenth of
 * the faces' total area, or there are no faces. An open box, a room or a
 * terrain looks out of its open side. */
int model_facing_direction(const t_object3d *model, float direction[3]);

/* The centre and the radius of the bounding sphere of the box given by
 * object3d_get_bound; radius 1 for a model that is a single point. */
void model_bounding_sphere(const t_object3d *model, float centre[3], float *radius);

#endif

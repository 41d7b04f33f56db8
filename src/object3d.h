/* 3D objects: Wavefront OBJ models with MTL materials.
 *
 * A t_object3d holds one vertex list shared by all its surfaces, a list of
 * surfaces (triangles and line segments drawn with one material each) and a
 * list of materials, plus the OpenGL objects of its GPU copies and the shader
 * locations it is drawn through. Every list is a t_mem_buffer; items are
 * addressed by their signed 32-bit index.
 *
 * Life of an object:
 *     t_object3d *o = object3d_load_from_obj_file("models/ship.obj", 0);
 *     object3d_set_vertex_locations(o, tangent, normal, tex_coord, position);
 *     object3d_set_property_locations(o, OBJ_KD, kd_colour, kd_sampler, kd_matrix);
 *     ...each frame: glUseProgram(program); object3d_render(o);
 *     object3d_free(o);
 *
 * Misuse (a null object, an index out of range) fails an assertion that is
 * active in every build: it prints the condition, the source file and the
 * function, and ends the process. File contents never reach an assertion.
 *
 * Everything that creates, draws or deletes OpenGL objects (loading models
 * with texture maps, drawing, the vertex setters, deletions, freeing) must run
 * on the thread that holds the OpenGL context.
 */
#ifndef GLINT_OBJECT3D_H
#define GLINT_OBJECT3D_H

#include "glint_api.h"
#include "memory_utils.h"
#include "texture.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* Material properties, the index of t_object3d_material.properties. */
enum {
    OBJ_KD = 0, /* diffuse: "Kd", "map_Kd", alpha from "d" / "Tr" */
    OBJ_KA = 1, /* ambient: "Ka", "map_Ka" */
    OBJ_KE = 2, /* emissive: "Ke", "map_Ke" */
    OBJ_KS = 3, /* specular: "Ks", "map_Ks" */
    OBJ_NS = 4, /* specular exponent "Ns" in color[0], "map_Ns" */
    OBJ_KN = 5, /* normal map: "map_Kn" only */
    OBJ_PROP_COUNT = 6
};

/* One vertex: 11 floats, uploaded to OpenGL as they lie (stride 44 bytes). */
typedef struct t_object3d_vertex {
    float tangent_vector[3]; /* unit tangent, byte offset 0 */
    float normal_vector[3];  /* normal, byte offset 12 */
    float texture_coords[2]; /* u, v, byte offset 24 */
    float coords[3];         /* x, y, z, byte offset 32 */
} t_object3d_vertex;

/* One triangle: three indices into the object's vertices (GL_UNSIGNED_INT). */
typedef struct t_object3d_polygon {
    uint32_t vertex_indices[3];
} t_object3d_polygon;

/* One line segment: two indices into the object's vertices. */
typedef struct t_object3d_line {
    uint32_t vertex_indices[2];
} t_object3d_line;

/* One material property: a colour and an optional texture map. */
typedef struct t_object3d_property {
    char *texture_filename; /* path of the map as it was loaded (own heap copy) or null */
    int32_t opt;            /* bit 0: clamp the map to its edges instead of repeating it */
    t_texture texture_map;  /* texture name 0 when the property has no texture */
    float color[4];         /* r, g, b, a; for OBJ_NS color[0] is the exponent */
    float offset[3];        /* texture coordinate offset */
    float scale[3];         /* texture coordinate scale */
} t_object3d_property;

typedef struct t_object3d_material {
    char *name; /* own heap copy, or null for an unnamed material */
    t_object3d_property properties[OBJ_PROP_COUNT];
} t_object3d_material;

typedef struct t_object3d_surface {
    int32_t material_index;                  /* outside the material list: drawn with no material set */
    uint32_t polygons_indices_buffer_object; /* GPU copy of `polygons`, 0 when absent */
    uint32_t lines_indices_buffer_object;    /* GPU copy of `lines`, 0 when absent */
    t_mem_buffer polygons;                   /* of t_object3d_polygon */
    t_mem_buffer lines;                      /* of t_object3d_line */
} t_object3d_surface;

typedef struct t_object3d {
    uint32_t vertex_array;  /* vertex array object of the GPU copies, 0 when absent */
    uint32_t vertex_buffer; /* vertex buffer of the GPU copies, 0 when absent */
    /* Vertex attribute locations of the drawing program; -1: not fed. */
    int32_t tangent_loc;
    int32_t normal_loc;
    int32_t tex_coord_loc;
    int32_t position_loc;
    /* Uniform locations per property; -1: not fed. c_loc: vec4 colour,
     * o_loc: sampler (texture unit = property index), M_loc: mat4 texture
     * matrix. */
    int32_t c_loc[OBJ_PROP_COUNT];
    int32_t o_loc[OBJ_PROP_COUNT];
    int32_t M_loc[OBJ_PROP_COUNT];
    /* Kept for the host; the library never reads them. */
    float translate_x, translate_y, translate_z;
    float scale_x, scale_y, scale_z;
    float rotate_x, rotate_y, rotate_z;
    t_mem_buffer materials; /* of t_object3d_material */
    t_mem_buffer vertices;  /* of t_object3d_vertex */
    t_mem_buffer surfaces;  /* of t_object3d_surface */
    /* The reader's caches, kept after loading for object3d_dump: positions
     * ("v"), texture coordinates ("vt"), normals ("vn") and one record per
     * face or line corner read. */
    t_mem_buffer cached_vertex_indices;
    t_mem_buffer cached_texture_indices;
    t_mem_buffer cached_normal_indices;
    t_mem_buffer cached_iv;
} t_object3d;

/* ---- Loading -------------------------------------------------------------
 *
 * Reads an OBJ file and the materials that its "usemtl" lines select from its
 * "mtllib" file (texture maps are loaded at once), then drops empty surfaces
 * and unused materials, normalises the normals, computes tangents and orders
 * the surfaces opaque first. Every location of the result is -1. A null name
 * or a file that cannot be opened gives an empty object (no surfaces,
 * materials or vertices). Null only when the record cannot be allocated.
 * `do_calculation_of_normals` has no effect: normals come from the file's
 * "vn" lines and from smoothing groups (see object3d_calculate_normals). The
 * caller releases the result with object3d_free.
 *
 * The file is read as lines of at most 2047 characters (the rest of a longer
 * line is read as a line of its own); numbers are read as the C library's
 * "%d" and "%f" read them in the "C" locale, whatever the host's locale.
 * Malformed input never fails the load; in detail:
 * - "v", "vt" and "vn" lines with fewer numbers leave the missing
 *   components 0; extra numbers are ignored.
 * - A face or line corner whose position index is 0 or outside the positions
 *   read so far gets a vertex of its own at (0, 0, 0) (its texture
 *   coordinates and normal still copied when their indices are valid); no
 *   later corner reuses that vertex. A face under a smoothing group takes
 *   such a corner's position as (0, 0, 0) for its face normal.
 * - The corner records of "l" lines hold INT32_MIN as smoothing group and
 *   normal index, values that no face corner is allowed to match, so a face
 *   never takes over a vertex made for a line (a line does reuse a face's
 *   vertex with the same position and texture index).
 * - "usemtl" and "newmtl" without a name mean the material of the empty name.
 *   Before any "mtllib" line no material file is read.
 * - Paths of any length are handled whole (the model's directory joined with
 *   the material and map file names); the system refuses those it cannot
 *   open.
 * - When memory runs out while a corner's record or vertex is added, the
 *   corner is left out: no polygon or line refers to it.
 * Files of 4 MiB and more get address space for their lists reserved up
 * front (four to eight times the file size, touched only as far as used) and
 * trimmed afterwards to the capacities that growing one item at a time would
 * have given; where the reservation is refused the lists simply grow.
 * Regular files of more than 4 MiB are also read in parts of 1 MiB (the
 * lines that start within each) on threads of the loader's own, which read
 * the calling thread's open file. Where this thread may run on fewer than 6
 * processors, up to three threads (as many as the processors allow beyond
 * one) scan parts while the calling thread builds the object from them in
 * file order and scans parts itself while it waits; with 6 or more, one
 * thread per processor scans a part each, round after round, and the parts
 * without "l" lines are built on all of them (their "mtllib" and "usemtl"
 * lines read first, in file order, on the calling thread), the others on
 * the calling thread; after a round of parts that all hold "l" lines, the
 * rest is read as with fewer processors. Materials and textures load on
 * the calling thread. The result is the same as reading the file
 * from start to end; the threads end before the call returns. Where a thread cannot be started, the others (or the
 * calling thread) take its share. When memory for a part runs out, the file is read up to there; parts whose lists
 * cannot grow on the threads are built on the calling thread. */
GLINT_API t_object3d *object3d_load_from_obj_file(const char *filename, uint8_t do_calculation_of_normals);

/* The model read from `filename`, as object3d_load_from_obj_file reads it;
 * null when `filename` is null or the file cannot be opened for reading. The
 * two flags have no effect. */
GLINT_API t_object3d *object3d_load_from_file(const char *filename, uint8_t do_calculation_of_normals,
                                              uint8_t init_gl_stuff);

/* ---- Release ------------------------------------------------------------- */

/* Deletes the object's GPU copies, its surfaces (with their index buffers),
 * its materials (with their textures), its vertices and caches, and the
 * record. A null object is ignored. */
GLINT_API void object3d_free(t_object3d *object);

/* Releases the name and every texture file name (set to null) and deletes
 * every non-zero texture (name set to 0). Other fields stay. `m` not null. */
GLINT_API void object3d_free_material(t_object3d_material *m);

/* Releases the polygon and line storage (both lists empty, no block) and
 * deletes the non-zero index buffers (names set to 0). The material index
 * stays. `s` not null. */
GLINT_API void object3d_free_surface(t_object3d_surface *s);

/* ---- Adding ---------------------------------------------------------------
 *
 * The new item is appended filled with zeros; the result is its index, -1
 * when the list cannot grow (nothing changes then). Adding polygons or lines
 * to an object whose GPU copies exist discards the copies, so the next
 * drawing uploads the longer lists instead of reading past the old index
 * buffers. */
GLINT_API int32_t object3d_add_vertex(t_object3d *object);
GLINT_API int32_t object3d_add_poly(t_object3d *object, int32_t surface_index);
GLINT_API int32_t object3d_add_line(t_object3d *object, int32_t surface_index);

/* ---- Deleting ---------------------------------------------------------------
 *
 * The items after the removed one move down by one place, keeping their
 * order. Removing polygons, lines or surfaces keeps the GPU copies (drawing
 * uses the current, smaller counts); the index buffers of a deleted surface
 * are deleted with it. */
GLINT_API void object3d_delete_polygon(t_object3d *object, int32_t surface_index, int32_t poly_index);
GLINT_API void object3d_delete_line(t_object3d *object, int32_t surface_index, int32_t line_index);
/* Releases the surface (object3d_free_surface) and removes it. */
GLINT_API void object3d_delete_surface(t_object3d *object, int32_t surface_index);
/* Removes the vertex, deletes every polygon and line that uses it, lowers the
 * higher indices of the others by one, and discards the GPU copies. */
GLINT_API void object3d_delete_vertex(t_object3d *object, int32_t vertex_index);
/* Releases the material (object3d_free_material) and removes it. Surfaces
 * that used it are emptied (they keep their material index, now naming the
 * next material, draw nothing and go with the next object3d_mini); surfaces
 * using later materials get their index lowered by one. */
GLINT_API void object3d_delete_material(t_object3d *object, int32_t material_index);

/* ---- Single values ----------------------------------------------------------
 *
 * The vertex setters copy 3 (or 2) floats in and discard the GPU copies; the
 * getters copy them out. object3d_set_poly and object3d_set_line store the
 * caller's indices unchecked (each must be below the vertex count before the
 * next drawing) and keep the GPU copies. */
GLINT_API void object3d_set_vertex_coords(t_object3d *object, int32_t vertex_index, const float v[3]);
GLINT_API void object3d_set_vertex_texture_coords(t_object3d *object, int32_t vertex_index, const float t[2]);
GLINT_API void object3d_set_vertex_normal(t_object3d *object, int32_t vertex_index, const float n[3]);
GLINT_API void object3d_set_vert_tangent(t_object3d *object, int32_t vertex_index, const float tangent_vector[3]);
GLINT_API void object3d_get_vertex_coords(const t_object3d *object, int32_t vertex_index, float v[3]);
GLINT_API void object3d_get_vertex_texture_coords(const t_object3d *object, int32_t vertex_index, float t[2]);
GLINT_API void object3d_get_vertex_normal(const t_object3d *object, int32_t vertex_index, float n[3]);
GLINT_API void object3d_get_vert_tangent(const t_object3d *object, int32_t vertex_index, float u[3]);
GLINT_API void object3d_set_poly(t_object3d *object, int32_t surface_index, int32_t poly_index, const int32_t vi[3]);
GLINT_API void object3d_set_line(t_object3d *object, int32_t surface_index, int32_t line_index, const int32_t vi[2]);
GLINT_API void object3d_get_polygon(const t_object3d *object, int32_t surface_index, int32_t polygon_index,
                                    uint32_t vi[3]);
GLINT_API void object3d_get_line(const t_object3d *object, int32_t surface_index, int32_t line_index, uint32_t vi[2]);
/* Stores the nine values in the fields of the same names; checks nothing. */
GLINT_API void object3d_set_transformations(t_object3d *object, float translate_x, float translate_y, float translate_z,
                                            float scale_x, float scale_y, float scale_z, float rotate_x, float rotate_y,
                                            float rotate_z);

/* ---- Materials ---------------------------------------------------------------
 *
 * `property` is OBJ_KD ... OBJ_KN. The name is owned by the material (null
 * for an unnamed one); the map is the OpenGL texture name (0: none). */
GLINT_API const char *object3d_get_material_name(const t_object3d *object, int32_t material_index);
GLINT_API uint32_t object3d_get_material_map(const t_object3d *object, int32_t material_index, int32_t property);
GLINT_API uint32_t object3d_get_material_option(const t_object3d *object, int32_t material_index, int32_t property);
GLINT_API void object3d_get_material_color(const t_object3d *object, int32_t material_index, int32_t property,
                                           float color[4]);
GLINT_API void object3d_get_material_scale(const t_object3d *object, int32_t material_index, int32_t property,
                                           float scale[3]);
GLINT_API void object3d_get_material_offset(const t_object3d *object, int32_t material_index, int32_t property,
                                            float offset[3]);
/* The name becomes a heap copy of `name` (null for null); the old one is
 * released. */
GLINT_API void object3d_set_material_name(t_object3d *object, int32_t material_index, const char *name);

/* ---- Normals, clean-up, tangents --------------------------------------------- */

/* Replaces every vertex normal by the sum of the unit normals of the
 * triangles that use the vertex (each triangle with the same weight; lines
 * count nothing; an unused vertex gets (0, 0, 0)). Not normalised: call
 * object3d_proc afterwards. Keeps the GPU copies. */
GLINT_API void object3d_calculate_normals(t_object3d *object);

/* Deletes the surfaces that have neither polygons nor lines, then the
 * materials that no surface uses (surface material indices follow). */
GLINT_API void object3d_mini(t_object3d *object);

/* Normalises every normal, computes a unit tangent per vertex from the
 * triangles' positions and the v texture coordinate, made perpendicular to
 * the normal, and orders the surfaces by their material's diffuse alpha,
 * largest first (an exchange sort, not stable). A surface whose material
 * index names no material (one emptied by object3d_delete_material, before
 * the next object3d_mini) is never exchanged. Keeps the GPU copies.
 * An object of 65,536 vertices or more whose polygons keep to nearby
 * vertices is prepared on up to 8 threads (no more than the processors the
 * calling thread may run on), which have ended when the call returns; the
 * result is the same, bit for bit, as on one. */
GLINT_API void object3d_proc(t_object3d *object);

/* ---- Welding and cache-order sorting ------------------------------------------
 *
 * Called by the host after loading and before the first drawing; the loader
 * calls none of them. A typical use:
 *     object3d_uniq(o, 1e-6f, 0.999f, 0);
 *     object3d_sort(o, 16);
 *     printf("%.3f misses per triangle\n", object3d_acmr(o, 16));
 */

/* 1 when vertices `vi` and `vj` count as equal, else 0: every position
 * component and both texture coordinates differ by less than `eps`, and the
 * scalar product of the stored normals, (x*x + y*y) + z*z in single precision,
 * is at least `dot`. A difference or product that is NaN fails no test, so a
 * NaN coordinate matches any value on its axis, and with `eps` NaN only the
 * normals are compared. Tangents are not compared. An index outside the
 * vertex list gives 0. */
GLINT_API int32_t object3d_compare_vertices(const t_object3d *object, int32_t vi, int32_t vj, float eps, float dot);

/* Every polygon and line index equal to `vi` becomes `vj`, in every surface.
 * Keeps the GPU copies. */
GLINT_API void object3d_replace_vertex(t_object3d *object, int32_t vi, int32_t vj);

/* Welds equal vertices (object3d_compare_vertices with `eps` and `dot`):
 * going up the vertex list, each vertex is merged into the first earlier
 * vertex that matches it and was not merged itself, its polygon and line
 * indices pointing there; the merged vertices leave the list, every higher
 * index drops accordingly (as object3d_delete_vertex would renumber it, also
 * for an index beyond the list), and the GPU copies are discarded when
 * anything was merged. Polygons that end up with a repeated index stay.
 * The result is that of merging one vertex at a time, at about the cost of
 * hashing the positions once: vertices are looked up in a grid of cells wider
 * than `eps`. Vertices with a NaN position component are compared with every
 * earlier kept vertex, as are all vertices when `eps` is NaN or infinite.
 * `verbose` has no effect. Needs scratch memory of up to 60 bytes per
 * vertex; without it the object is left unchanged. */
GLINT_API void object3d_uniq(t_object3d *object, float eps, float dot, int32_t verbose);

/* Reorders the polygons of every surface (lines stay) for a first-in
 * first-out post-transform cache of `qc` entries: greedily, the next polygon
 * is the one sharing a vertex with the last `qc` vertices that entered the
 * cache that scores highest (corners in the cache count the more the more
 * recently they entered, minus the remaining uses of all three corners; the
 * first one found wins ties; when none scores 0 or more, the polygon that
 * stands next in the list comes next).
 * The cache state and its ring carry over from one surface to the next, but
 * every surface starts with no vertex counted as cached. Costs about
 * polygons x `qc` x vertex valence. Keeps the GPU copies. Does nothing when
 * `qc` is below 1, when a polygon names a vertex beyond the list, or when
 * its scratch memory (16 bytes per vertex, 56 per polygon of the largest
 * surface, 4 per ring slot) cannot be had. */
GLINT_API void object3d_sort(t_object3d *object, int32_t qc);

/* Cache misses per polygon of the current order under the cache model of
 * object3d_sort: a use hits when fewer than `qc` - 1 vertices entered the
 * cache after the vertex did (so `qc` 1 caches nothing); a miss enters the
 * vertex, a hit changes nothing, and each surface starts cold. Misses and
 * polygons are counted over all surfaces and divided in single precision:
 * NaN (0 / 0) for an object without polygons, 0 when `qc` is below 1, -1
 * when a polygon names a vertex beyond the list or the scratch memory of
 * 8 bytes per vertex cannot be had. */
GLINT_API float object3d_acmr(const t_object3d *object, int32_t qc);

/* ---- GPU buffers and drawing -------------------------------------------------
 *
 * Vertex buffer: the vertex list as it lies, stride 44; tangent (3 floats,
 * offset 0), normal (3, offset 12), texture coordinates (2, offset 24),
 * position (3, offset 32). Index buffers per surface: its triangles and its
 * line segments, GL_UNSIGNED_INT. For property p a material feeds its colour
 * to the vec4 uniform c_loc[p], binds its texture to unit GL_TEXTURE0 + p and
 * sets the sampler o_loc[p] to p, and uploads the texture matrix (scale, then
 * offset) to the mat4 uniform M_loc[p]. */

/* Stores the four attribute locations (-1: not fed) and discards the GPU
 * copies, so the next drawing sets the attributes up anew. */
GLINT_API void object3d_set_vertex_locations(t_object3d *object, int32_t tangent_location, int32_t normal_location,
                                             int32_t tex_coord_location, int32_t position_location);
/* Stores the uniform locations of one property; keeps the GPU copies. */
GLINT_API void object3d_set_property_locations(t_object3d *object, int32_t property_index, int32_t c, int32_t o,
                                               int32_t M);
/* Creates the GPU copies and returns 1, leaving the vertex array object
 * bound; returns 0 and does nothing when they exist already. */
GLINT_API uint8_t object3d_init_buffers(t_object3d *object);
/* Draws every surface with the program that the caller made current,
 * creating the GPU copies first when needed. Leaves vertex array 0 bound and
 * GL_TEXTURE0 active. */
GLINT_API void object3d_render(t_object3d *object);
/* Draws one surface: feeds its material (when its index names one) and
 * issues at most one GL_TRIANGLES and one GL_LINES draw. The index must be in
 * range and the object's vertex array bound (as object3d_render does). */
GLINT_API void object3d_render_surface(t_object3d *object, int32_t surface_index);
/* Feeds one material to the current program; the index must be in range. */
GLINT_API void object3d_render_material(t_object3d *object, int32_t material_index);
/* Writes minimum x, y, z then maximum x, y, z over all vertex positions;
 * leaves `bound_array` unchanged when there are no vertices. */
GLINT_API void object3d_get_bound(const t_object3d *object, float bound_array[6]);

/* ---- Writing ------------------------------------------------------------------
 *
 * Writes the OBJ file when `object_filename` is not null ("mtllib" naming
 * `material_filename` as given, one "v", "vt" and "vn" line per vertex with
 * `precision` decimals, surfaces introduced by "usemtl <name>" or
 * "usemtl default"), then the MTL file when `material_filename` is not null
 * (map lines name only the texture file's base name: keep the images next
 * to the written files). A negative precision counts as 0. Numbers are
 * written as the "C" locale writes them (a decimal point), whatever locale
 * the host set. A file that cannot be opened is skipped silently. */
GLINT_API void object3d_write_obj_file(const t_object3d *object, const char *object_filename,
                                       const char *material_filename, int32_t precision);
/* Does nothing; kept for callers of the older name. */
GLINT_API void object3d_write_file(const char *filename, const t_object3d *object);

/* ---- Dump ---------------------------------------------------------------------- */

/* Prints every list of the object (materials, surfaces, vertices, then the
 * reader's cached positions, normals, texture coordinates and corner records)
 * with its bookkeeping to standard output. A null object prints nothing. */
GLINT_API void object3d_dump(const t_object3d *object);

GLINT_END_DECLS

#endif

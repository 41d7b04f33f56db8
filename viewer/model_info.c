/* glint_view: loading a model and telling the user what came of it. */
#define _POSIX_C_SOURCE 200809L
#include "model_info.h"

#include <GL/glew.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>

/* Loads a model for the viewer, prints what it holds and what is wrong with it, and prepares its
   vertices and triangles for drawing. Reports go to stdout; failures go to stderr with a 0 or NULL
   result. The viewer checks the file, starts the engine, loads, optionally welds, completes the
   normals, then measures or sorts the triangles. That order matters, because texture maps load
   with the model and welding depends on whether normals exist yet. The last two functions only
   read the model, giving a facing direction and a bounding sphere. */
int model_file_is_readable(const char *path)
{
    struct stat status;
    if (stat(path, &status) != 0) {
        fprintf(stderr, "glint_view: cannot open %s: %s\n", path, strerror(errno));
        return 0;
    }
    /* Opening a directory for reading can succeed on Linux, and opening a pipe can block, so both
       are turned away before fopen. */
    if (!S_ISREG(status.st_mode)) {
        fprintf(stderr, "glint_view: cannot open %s: not a regular file\n", path);
        return 0;
    }
    /* stat needs no read permission on the file itself, so only opening it shows whether it can be
       read. */
    FILE *file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, "glint_view: cannot open %s: %s\n", path, strerror(errno));
        return 0;
    }
    fclose(file);
    return 1;
}

static double now_ms(void)
{
    struct timespec now;
    /* The monotonic clock does not jump when the system time is set. Its start is arbitrary, so
       only differences between two readings mean anything. */
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

/* The result points into the model's own buffer, so it is valid no longer than the model. The
   index is not checked and must be below items_count. */
static const t_object3d_surface *surface_at(const t_object3d *model, uint64_t index)
{
    return (const t_object3d_surface *)model->surfaces.buffer + index;
}

static const t_object3d_material *material_at(const t_object3d *model, uint64_t index)
{
    return (const t_object3d_material *)model->materials.buffer + index;
}

/* Polygons are counted as triangles, since each is used through three vertex indices. */
static void count_primitives(const t_object3d *model, uint64_t *triangles, uint64_t *lines)
{
    *triangles = *lines = 0;
    for (uint64_t s = 0; s < model->surfaces.items_count; ++s) {
        *triangles += surface_at(model, s)->polygons.items_count;
        *lines += surface_at(model, s)->lines.items_count;
    }
}

/* Indexed by the same property number as a material's properties array, so the order must follow
   the OBJ_ constants. A property added without a keyword would leave a NULL here. */
static const char *const kMapKeywords[OBJ_PROP_COUNT] = {"map_Kd", "map_Ka", "map_Ke", "map_Ks", "map_Ns", "map_Kn"};

/* Tests by opening, so a file that is present but cannot be read counts as missing. */
static int file_exists(const char *path)
{
    FILE *file = fopen(path, "rb");
    if (file)
        fclose(file);
    return file != NULL;
}

/* Keeps the first line of text the library writes, without its line end and
 * without the "glint: KIND file "PATH" not loaded: " of a load warning. */
static void keep_first_message(glint_log_stream stream, const char *message, void *user_data)
{
    (void)stream;
    /* The buffer must hold 512 bytes and start as an empty string, which is how a first message is
       told from later ones. */
    char *kept = user_data;
    if (kept[0] != '\0')
        return;
    /* Both the prefix and the marker must match before text is cut; any other message is kept from
       its start. What follows the marker is the bare reason. */
    const char *warning_reason = strstr(message, "\" not loaded: ");
    if (strncmp(message, "glint: ", 7) == 0 && warning_reason)
        message = warning_reason + strlen("\" not loaded: ");
    /* The precision stops the copy before the first newline, and snprintf cuts longer text to 511
       bytes and a terminator. */
    snprintf(kept, 512, "%.*s", (int)strcspn(message, "\n"), message);
}

/* Why a map file that is there did not load: the texture loader is asked
 * again with the load warnings on, and its first line kept. */
static void refusal_reason(const char *path, char reason[512])
{
    reason[0] = '\0';
    glint_set_log_callback(keep_first_message, reason);
    glint_set_load_warnings(1);
    t_texture probe = {0};
    /* The probe is not wanted for drawing, so if this second attempt succeeds its texture is
       deleted at once. */
    if (load_texture(&probe, path, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, 1))
        glDeleteTextures(1, &probe.texture);
    glint_set_load_warnings(0);
    /* The callback must go before returning: it holds a pointer to the caller's local buffer, and
       a later message would write into dead stack space. */
    glint_set_log_callback(NULL, NULL);
    /* Covers a loader that gave no message, so the report line does not end in an empty reason. */
    if (reason[0] == '\0')
        snprintf(reason, 512, "not a readable image");
}

/* Every map line of the materials: loaded ones are counted, the others
 * listed with the path the reader tried: missing when there is no such
 * file, otherwise refused, with the loader's reason. */
static void report_textures(const t_object3d *model)
{
    /* These count uses, not files: one image named by two materials counts twice. The totals are
       printed first, which is why the materials are walked twice. */
    unsigned found = 0, missing = 0, refused = 0;
    for (uint64_t m = 0; m < model->materials.items_count; ++m)
        for (int p = 0; p < OBJ_PROP_COUNT; ++p) {
            const t_object3d_property *property = &material_at(model, m)->properties[p];
            if (!property->texture_filename)
                continue;
            /* GL never hands out texture name 0, so a nonzero name means the map was loaded. */
            if (property->texture_map.texture)
                ++found;
            else if (file_exists(property->texture_filename))
                ++refused;
            else
                ++missing;
        }
    printf("  textures: %u found, %u missing", found, missing);
    if (refused)
        printf(", %u refused", refused);
    printf("\n");
    for (uint64_t m = 0; m < model->materials.items_count; ++m)
        for (int p = 0; p < OBJ_PROP_COUNT; ++p) {
            const t_object3d_property *property = &material_at(model, m)->properties[p];
            const char *name = material_at(model, m)->name;
            if (!property->texture_filename || property->texture_map.texture)
                continue;
            if (!file_exists(property->texture_filename)) {
                printf("  missing texture: %s (%s of material %s)\n", property->texture_filename, kMapKeywords[p],
                       name ? name : "(unnamed)");
                continue;
            }
            char reason[512];
            refusal_reason(property->texture_filename, reason);
            printf("  refused texture: %s (%s of material %s): %s\n", property->texture_filename, kMapKeywords[p],
                   name ? name : "(unnamed)", reason);
        }
}

/* A material of diffuse alpha 0 ("d 0", or "Tr 1", which several exporters
 * write meaning opaque) hides its faces: each such material is named. */
static void report_transparent_materials(const t_object3d *model)
{
    for (uint64_t m = 0; m < model->materials.items_count; ++m) {
        const t_object3d_material *material = material_at(model, m);
        /* The fourth colour component is the alpha. */
        if (material->properties[OBJ_KD].color[3] <= 0)
            printf("  fully transparent material: %s (\"d 0\" or \"Tr 1\"), its faces are invisible\n",
                   material->name ? material->name : "(unnamed)");
    }
}

/* The reader reads materials from the file of the last "mtllib" line before
 * each "usemtl"; it says nothing when that file cannot be opened, so the
 * viewer looks for itself. */
static void report_missing_material_files(const char *path)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return;
    char directory[2048];
    /* A copy, because dirpath cuts the path down to its directory in place. */
    snprintf(directory, sizeof directory, "%s", path);
    dirpath(directory);
    char line[2048], name[2048], reported[2048] = "";
    while (fgets(line, sizeof line, file)) {
        const char *text = line + strspn(line, " \t");
        /* The character after the keyword must be a blank, so "mtllibrary" is passed over. strchr
           also matches a terminating zero, but then sscanf finds no name and the line is skipped.
           Only the first name on a line is read. */
        if (strncmp(text, "mtllib", 6) != 0 || !strchr(" \t", text[6]) || sscanf(text + 6, "%2047s", name) != 1)
            continue;
        /* Room for the worst case: 2047 bytes of directory, a slash, 2047 of name and the
           terminator make 4096. */
        char mtl_path[4200];
        snprintf(mtl_path, sizeof mtl_path, "%s/%s", directory, name);
        FILE *mtl = fopen(mtl_path, "rb");
        if (mtl)
            fclose(mtl);
        else if (strcmp(reported, name) != 0) {
            printf("  missing material file: %s\n", mtl_path);
            memcpy(reported, name, sizeof reported);
        }
    }
    fclose(file);
}

static unsigned count_unnamed_materials(const t_object3d *model)
{
    unsigned unnamed = 0;
    /* The comparison yields 1 or 0, so the sum counts the materials without a name. */
    for (uint64_t m = 0; m < model->materials.items_count; ++m)
        unnamed += material_at(model, m)->name == NULL;
    return unnamed;
}

static int bound_is_finite(const float bound[6])
{
    for (int i = 0; i < 6; ++i)
        if (!isfinite(bound[i]))
            return 0;
    return 1;
}

/* Whether the file name ends in `extension`, in any case. */
static int has_extension(const char *path, const char *extension)
{
    const size_t length = strlen(path), extension_length = strlen(extension);
    /* The length test comes first, since a shorter path would put the pointer before its start.
       For "a.GLB" the comparison begins at offset 5 - 4 = 1. */
    return length >= extension_length && strcasecmp(path + length - extension_length, extension) == 0;
}

/* Goes by the name alone; a file with another extension is handed to the OBJ reader. */
int model_is_gltf(const char *path) { return has_extension(path, ".gltf") || has_extension(path, ".glb"); }

t_object3d *model_load_and_report(const char *path)
{
    const int gltf = model_is_gltf(path);
    /* The time includes loading the texture maps, which are read along with the model. */
    const double start = now_ms();
    t_object3d *model = gltf ? glint_load_gltf(path) : object3d_load_from_obj_file(path, 0);
    const double load_ms = now_ms() - start;
    if (!model) {
        /* The glTF reader has said why; the OBJ reader fails only for memory. */
        if (!gltf)
            fprintf(stderr, "glint_view: %s: out of memory\n", path);
        return NULL;
    }
    uint64_t triangles, lines;
    count_primitives(model, &triangles, &lines);
    float bound[6] = {0};
    object3d_get_bound(model, bound);
    /* The empty model is tested first, as its bounds would say nothing. Lines alone are enough to
       pass; vertices alone are not. */
    const char *fault = triangles + lines == 0
                            ? (gltf ? "no triangles or lines in its scene" : "no faces or lines (not an OBJ model?)")
                        : !bound_is_finite(bound) ? "vertex coordinates are not finite numbers"
                                                  : NULL;
    if (fault) {
        fprintf(stderr, "glint_view: %s: %s\n", path, fault);
        /* A rejected model is freed here, so the caller owns only a model that was returned. */
        object3d_free(model);
        return NULL;
    }
    printf("%s: loaded in %.2f ms\n", path, load_ms);
    printf("  vertices %lu, triangles %lu, lines %lu, surfaces %lu, materials "
           "%lu (%u without a definition)\n",
           (unsigned long)model->vertices.items_count, (unsigned long)triangles, (unsigned long)lines,
           (unsigned long)model->surfaces.items_count, (unsigned long)model->materials.items_count,
           count_unnamed_materials(model));
    report_textures(model);
    report_transparent_materials(model);
    /* "mtllib" lines belong to the OBJ format, so a glTF file is not searched for them. */
    if (!gltf)
        report_missing_material_files(path);
    printf("  bounds (%g, %g, %g) to (%g, %g, %g)\n", bound[0], bound[1], bound[2], bound[3], bound[4], bound[5]);
    return model;
}

/* One nonzero normal is enough: a model with normals on only some vertices counts as having them. */
static int has_normals(const t_object3d *model)
{
    for (uint64_t i = 0; i < model->vertices.items_count; ++i) {
        const float *n = ((const t_object3d_vertex *)model->vertices.buffer)[i].normal_vector;
        if (n[0] != 0 || n[1] != 0 || n[2] != 0)
            return 1;
    }
    return 0;
}

void model_weld_and_report(t_object3d *model, float eps)
{
    /* Vertices of a model without normals hold (0, 0, 0), whose products are
     * 0: there any normals count as agreeing. */
    const float dot = has_normals(model) ? 0.999f : 0;
    const uint64_t before = model->vertices.items_count;
    const double start = now_ms();
    /* For unit normals 0.999 allows about 2.6 degrees between them. Computing normals before this
       call would select that limit and keep corners apart across sharp edges. */
    object3d_uniq(model, eps, dot, 0);
    printf("  welded (eps %g, normals' dot product at least %g): %lu -> %lu vertices in %.2f ms\n", eps, dot,
           (unsigned long)before, (unsigned long)model->vertices.items_count, now_ms() - start);
}

void model_complete_normals(t_object3d *model)
{
    uint64_t triangles, lines;
    count_primitives(model, &triangles, &lines);
    /* Normals from the file are kept as they are, and a model of lines alone has no faces to
       compute them from. */
    if (triangles == 0 || has_normals(model))
        return;
    object3d_calculate_normals(model);
    object3d_proc(model); /* normalises them (and recomputes the tangents) */
    printf("  normals: none in the file, computed from the faces\n");
}

void model_sort_and_report(t_object3d *model, int qc, int sort)
{
    uint64_t triangles, lines;
    count_primitives(model, &triangles, &lines);
    /* The ratio is per triangle, so it has no meaning without one. */
    if (triangles == 0) {
        printf("  miss ratio: no triangles to sort\n");
        return;
    }
    /* Taken before sorting, which reorders the triangles. Two triangles sharing an edge load 4
       vertices, so their ratio is 4 / 2 = 2; the worst case is 3. */
    const float before = object3d_acmr(model, qc);
    if (!sort) {
        printf("  miss ratio, FIFO cache of %d: %.3f misses per triangle\n", qc, before);
        return;
    }
    const double start = now_ms();
    object3d_sort(model, qc);
    /* Read before the printf, so that measuring the new ratio is not counted as sorting time. */
    const double sort_ms = now_ms() - start;
    printf("  miss ratio, FIFO cache of %d: %.3f -> %.3f misses per triangle, sorted in %.2f ms\n", qc, before,
           object3d_acmr(model, qc), sort_ms);
}

/* Adds up the faces' cross products, each as long as twice its face's area, so large faces weigh
   more. On a closed surface they cancel and the result is 0, with direction left untouched. */
int model_facing_direction(const t_object3d *model, float direction[3])
{
    const t_object3d_vertex *vertices = (const t_object3d_vertex *)model->vertices.buffer;
    double sum[3] = {0, 0, 0}, area = 0;
    for (uint64_t s = 0; s < model->surfaces.items_count; ++s) {
        const t_object3d_surface *surface = surface_at(model, s);
        const t_object3d_polygon *polygons = (const t_object3d_polygon *)surface->polygons.buffer;
        for (uint64_t i = 0; i < surface->polygons.items_count; ++i) {
            const float *a = vertices[polygons[i].vertex_indices[0]].coords;
            const float *b = vertices[polygons[i].vertex_indices[1]].coords;
            const float *c = vertices[polygons[i].vertex_indices[2]].coords;
            const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
            for (int axis = 0; axis < 3; ++axis)
                sum[axis] += n[axis];
            area += sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        }
    }
    const double length = sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    /* A flat sheet has length equal to area. A unit cube lacking one face has length 2 against
       area 10, which still passes 0.1. The negated test also returns 0 for NaN and for zero area,
       so the division below never divides by zero. */
    if (!(length > 0.1 * area))
        return 0;
    for (int axis = 0; axis < 3; ++axis)
        direction[axis] = (float)(sum[axis] / length);
    return 1;
}

/* The sphere passes through the corners of the bounding box, so it may be larger than the tightest
   one. A 2 x 2 x 2 box gives a radius of sqrt(3), about 1.73. */
void model_bounding_sphere(const t_object3d *model, float centre[3], float *radius)
{
    float bound[6] = {0};
    object3d_get_bound(model, bound);
    float squared = 0;
    for (int axis = 0; axis < 3; ++axis) {
        /* The bound holds the three minima first and then the three maxima, hence axis and axis +
           3. */
        centre[axis] = (bound[axis] + bound[axis + 3]) / 2;
        const float half = (bound[axis + 3] - bound[axis]) / 2;
        squared += half * half;
    }
    *radius = sqrtf(squared);
    if (!(*radius > 0))
        *radius = 1; /* a single point: frame a unit sphere around it */
}

// The OBJ reader against a straightforward reference reader kept here: fgets
// into a 2048-byte buffer, sscanf with the reader's formats, and the public
// model operations for every vertex, polygon and line. Both must build the
// same object, field for field, from generated models and from randomly
// mutated text.

#include "file_utils.h"
#include "gl_test.h"
#include "mathext.h"
#include "memory_utils.h"
#include "object3d.h"
#include "object3d/object3d.hpp"
#include "processors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sched.h>
#include <string>
#include <vector>

namespace {

// ---- The reference reader ----------------------------------------------------

constexpr int32_t kLineCornerMark = INT32_MIN;

// Nothing checks the index here, so callers test file indices with valid() first. The address
// comes from the list's present buffer, so it must be taken again after an add that may move that
// buffer.
template <class T> T *at(const t_mem_buffer &list, int64_t index) { return static_cast<T *>(list.buffer) + index; }

// File indices count from 1, or back from the newest entry when negative. With 10 entries, 3 gives
// 2, -1 gives 9 and -12 gives -2. Zero, which also stands for an absent index, gives -1. Results
// outside the list are passed on as they are and left for valid() to reject.
int32_t reference_index(int32_t raw, uint64_t count)
{
    if (raw > 0)
        return raw - 1;
    // The count is made signed and the sum done in 64 bits, because adding a negative raw to an
    // unsigned count would wrap around.
    if (raw < 0)
        return static_cast<int32_t>(static_cast<int64_t>(count) + raw);
    return -1;
}

// Rejects the -1 of an absent index, indices past the end and also kLineCornerMark, which is
// negative.
bool valid(int32_t index, const t_mem_buffer &cache)
{
    return index >= 0 && static_cast<uint64_t>(index) < cache.items_count;
}

// Calls visit(first word, rest of the line) for every line that fgets reads
// into 2048 bytes and that has a first word, until visit returns false.
template <class Visit> void for_each_line(FILE *file, Visit visit)
{
    // fgets stores at most 2047 characters, so a longer line arrives in pieces, and each piece is
    // handled as a line with a first word of its own. A NUL byte inside a piece ends the text that
    // sscanf sees.
    char line[2048];
    while (fgets(line, sizeof line, file)) {
        // As large as the line buffer, so a %s without a width cannot run past it even when the
        // whole piece is one word.
        char token[2048];
        int n;
        // %n does not count in sscanf's result, so 1 means that a word was found. A blank line
        // gives EOF and is skipped. n includes any white space before the word, so line + n is the
        // first character after it.
        if (sscanf(line, "%s%n", token, &n) == 1 && !visit(token, line + n))
            break;
    }
}

int32_t reference_add_surface(t_object3d *o)
{
    // The surface is taken by its index after the add, as the add returns raw memory whose every
    // field must be set here.
    int32_t index = add_uninitialised_item_to_buffer(&o->surfaces);
    t_object3d_surface *surface = at<t_object3d_surface>(o->surfaces, index);
    memset(surface, 0, sizeof *surface);
    // The zeroing left both item sizes at 0. They are set even for a surface that never gets a
    // polygon or line, since the comparison checks them on empty lists too.
    surface->polygons.item_size = sizeof(t_object3d_polygon);
    surface->lines.item_size = sizeof(t_object3d_line);
    return index;
}

// Gives every property its default colour and scale, so a usemtl whose material is not found still
// has a complete material with a null name.
int32_t reference_add_material(t_object3d *o)
{
    // The rows follow the property order that reference_read_mtl uses: Kd, Ka, Ke, Ks, Ns, then
    // the one that has only a map. The 8 is the default Ns, held in the first component.
    static const float colors[OBJ_PROP_COUNT][4] = {{0.8f, 0.8f, 0.8f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0, 0, 0, 1},
                                                    {0, 0, 0, 1},          {8, 0, 0, 0},          {0, 0, 0, 0}};
    int32_t index = add_uninitialised_item_to_buffer(&o->materials);
    t_object3d_material *material = at<t_object3d_material>(o->materials, index);
    // The null pointers this leaves matter: reference_read_map frees the old texture_filename
    // before it stores a new one. The offsets also keep their default of 0 from here.
    memset(material, 0, sizeof *material);
    for (int p = 0; p < OBJ_PROP_COUNT; ++p) {
        memcpy(material->properties[p].color, colors[p], sizeof colors[p]);
        for (float &s : material->properties[p].scale)
            s = 1;
    }
    return index;
}

// Takes options in any order until it meets something else, which is the file name. "-clamp on -s
// 2 2 -o 0.5 0 0 red.png" gives clamp 1, scale 2 2 1, offset 0.5 0 0 and the name red.png.
// Everything is gathered in locals and stored at the end, so a later map line for the same
// property replaces all of the earlier one's settings.
void reference_read_map(t_object3d_property *property, const char *line, const char *directory)
{
    int clamp = 0;
    float offset[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
    char file_name[2048] = "";
    const char *p = line;
    while (*p && *p != '\r' && *p != '\n') {
        // The cast is needed because isspace is undefined for a negative char, which a byte above
        // 127 can be.
        while (*p && isspace(static_cast<unsigned char>(*p)))
            ++p;
        // The skipping also passes the line feed, so a line with options but no name ends here
        // with an empty file_name.
        if (!*p)
            break;
        char word[2048];
        int n = 0;
        // Each option is tried with its longest form first, three numbers, then two, then one. The
        // shorter forms also match the start of a longer list and would leave its last numbers to
        // be read as a file name.
        if (sscanf(p, "-clamp %s%n", word, &n) == 1) {
            // Any word other than "on" turns clamping off, and a repeated option overrides the
            // earlier one.
            clamp = strcmp(word, "on") == 0;
        } else if (sscanf(p, "-s %f %f %f%n", &scale[0], &scale[1], &scale[2], &n) == 3 ||
                   sscanf(p, "-s %f %f%n", &scale[0], &scale[1], &n) == 2 || sscanf(p, "-s %f%n", &scale[0], &n) == 1) {
        } else if (sscanf(p, "-o %f %f %f%n", &offset[0], &offset[1], &offset[2], &n) == 3 ||
                   sscanf(p, "-o %f %f%n", &offset[0], &offset[1], &n) == 2 ||
                   sscanf(p, "-o %f%n", &offset[0], &n) == 1) {
        } else {
            // The order of this list decides, not the place in the text: "a.png.tga" is kept whole
            // because .tga is looked for first, while "a.tga.png" is cut to "a.tga". The match is
            // case-sensitive, so "photo.PNG" leaves the name empty.
            for (const char *extension : {".tga", ".png", ".jpg", ".jpeg"}) {
                if (const char *found = strstr(p, extension)) {
                    // The name runs from p through the extension, so it may hold spaces ("shine
                    // map.tga") or an option not known here ("-bm 0.5 n.jpg"). Whatever follows
                    // the extension, such as the line feed, is dropped.
                    size_t length = static_cast<size_t>(found - p) + strlen(extension);
                    memcpy(file_name, p, length);
                    file_name[length] = '\0';
                    break;
                }
            }
            // Leaves the loop whether or not an extension was found, since n is 0 here and p would
            // not move on.
            break;
        }
        p += n;
    }
    // The images named by the test files do not exist: no texture is made.
    std::string path = std::string(directory) + "/" + file_name;
    property->opt = clamp;
    // The same map may be given twice within one material, so the earlier string is released
    // first.
    free(property->texture_filename);
    property->texture_filename = strdup(path.c_str());
    memcpy(property->offset, offset, sizeof offset);
    memcpy(property->scale, scale, sizeof scale);
}

// Fills the material from the first newmtl entry with the given name, up to the next newmtl. If
// the file cannot be opened or holds no such name, the material keeps its defaults and its null
// name.
void reference_read_mtl(const char *directory, const char *filename, const char *name, t_object3d *o,
                        int32_t material_index)
{
    std::string path = std::string(directory) + "/" + filename;
    FILE *file = fopen(path.c_str(), "r");
    if (!file)
        return;
    // Nothing below adds to the materials list, so this pointer holds for the whole read.
    t_object3d_material *material = at<t_object3d_material>(o->materials, material_index);
    bool found = false;
    for_each_line(file, [&](const char *token, const char *argument) {
        bool newmtl = strcmp(token, "newmtl") == 0;
        if (!found) {
            // Starts empty so that a "newmtl" without a name compares equal to a "usemtl" without
            // a name; sscanf stores nothing in either case.
            char word[2048] = "";
            if (newmtl && (sscanf(argument, "%s", word), strcmp(word, name) == 0)) {
                found = true;
                material->name = strdup(name);
            }
            // Goes on past every line before the wanted entry, including the contents of other
            // materials.
            return true;
        }
        // Any newmtl ends the entry, even one that repeats the same name, so only the first entry
        // of a name counts.
        if (newmtl)
            return false;
        static const char *colors[] = {"Kd", "Ka", "Ke", "Ks", "Ns"};
        static const char *maps[] = {"map_Kd", "map_Ka", "map_Ke", "map_Ks", "map_Ns", "map_Kn"};
        for (int p = 0; p < OBJ_PROP_COUNT; ++p) {
            float *color = material->properties[p].color;
            // There are five colour words but six map words, hence the limit on p. Numbers that
            // are missing keep their defaults: "Ka 0.1 0.1" gives 0.1 0.1 0.2. "Ns 96" sets only
            // the first component.
            if (p < 5 && strcmp(token, colors[p]) == 0)
                sscanf(argument, "%f %f %f", &color[0], &color[1], &color[2]);
            if (strcmp(token, maps[p]) == 0)
                reference_read_map(&material->properties[p], argument, directory);
        }
        float value;
        // d and Tr both set the fourth component of the Kd colour, Tr as its complement: "Tr 0.75"
        // stores 0.25. If both appear, the later line wins.
        if (strcmp(token, "d") == 0 && sscanf(argument, "%f", &value) == 1)
            material->properties[OBJ_KD].color[3] = value;
        if (strcmp(token, "Tr") == 0 && sscanf(argument, "%f", &value) == 1)
            material->properties[OBJ_KD].color[3] = 1 - value;
        return true;
    });
    fclose(file);
}

// Reads one file into an object it does not own. The current surface and smoothing group carry
// over from line to line, so lines must be handled in file order, and a reader serves for one
// file.
class ReferenceReader {
public:
    explicit ReferenceReader(t_object3d *object) : o_(object) {}

    void read(const char *filename)
    {
        // A file that cannot be opened leaves the object without even the default surface and
        // material.
        FILE *file = fopen(filename, "r");
        if (!file)
            return;
        // In an empty object these become surface 0 and material 0. surface_ starts at 0 and the
        // zeroed surface names material 0, so faces before the first usemtl need both in place.
        reference_add_surface(o_);
        reference_add_material(o_);
        std::vector<char> directory(strlen(filename) + 2, '\0'); // "." must fit an empty path
        memcpy(directory.data(), filename, strlen(filename));
        // Works in place, which is why a writable copy of the path is made.
        dirpath(directory.data());
        // Only the name is kept; the file is opened anew at each usemtl. A later mtllib therefore
        // affects only the usemtl lines after it.
        char material_file[2048] = "";
        // The first word must match exactly, so "vp", "V" and "#" lines fall through all the tests
        // and do nothing.
        for_each_line(file, [&](const char *token, const char *argument) {
            if (!strcmp(token, "f"))
                read_f(argument);
            else if (!strcmp(token, "l"))
                read_l(argument);
            else if (!strcmp(token, "vt"))
                read_cache(o_->cached_texture_indices, argument, "%f %f", 2);
            else if (!strcmp(token, "vn"))
                read_cache(o_->cached_normal_indices, argument, "%f %f %f", 3);
            else if (!strcmp(token, "v"))
                read_cache(o_->cached_vertex_indices, argument, "%f %f %f", 3);
            else if (!strcmp(token, "mtllib"))
                sscanf(argument, "%s", material_file);
            else if (!strcmp(token, "usemtl"))
                surface_ = read_usemtl(directory.data(), material_file, argument);
            else if (!strcmp(token, "s"))
                group_ = atoi(argument);
            return true;
        });
        fclose(file);
    }

private:
    // Appends one entry: count floats, then an int32_t. It serves both the two-float and
    // three-float lists, so the entry's address is worked out from item_size instead of from a
    // type.
    void read_cache(t_mem_buffer &cache, const char *argument, const char *format, int count)
    {
        int32_t index = add_uninitialised_item_to_buffer(&cache);
        // Numbers missing from the line stay 0, so "vn 1" is stored as 1 0 0. The entry is added
        // even when no number can be read, which keeps later indices in step with the lines.
        float v[3] = {0, 0, 0};
        // The two-number format leaves the third pointer unused, which sscanf allows.
        sscanf(argument, format, &v[0], &v[1], &v[2]);
        char *entry = static_cast<char *>(cache.buffer) + cache.item_size * static_cast<uint64_t>(index);
        memcpy(entry, v, sizeof(float) * static_cast<size_t>(count));
        // For a position this is the head of its chain of corner records, and -1 means that no
        // corner has used it yet. Texture and normal entries get it as well, since the lists are
        // compared byte for byte.
        int32_t none = -1;
        memcpy(entry + sizeof(float) * static_cast<size_t>(count), &none, sizeof none);
    }

    // Each usemtl makes a new material and a new surface, even for a name used before. The first
    // one in a file gives material 1 and surface 1, after the defaults. The result becomes the
    // surface for the faces and lines that follow.
    int32_t read_usemtl(const char *directory, const char *material_file, const char *argument)
    {
        char name[2048] = "";
        sscanf(argument, "%s", name);
        int32_t material = reference_add_material(o_);
        int32_t surface = reference_add_surface(o_);
        // Before any mtllib there is no file to look in, and the material keeps its defaults.
        if (material_file[0])
            reference_read_mtl(directory, material_file, name, o_, material);
        at<t_object3d_surface>(o_->surfaces, surface)->material_index = material;
        return surface;
    }

    // Returns the number of characters used by one corner, or 0 when no corner starts here, which
    // ends the face. An index that is absent is left at 0, which reference_index turns into -1.
    static int read_poly_indices(const char *text, int *v, int *t, int *n)
    {
        int consumed = 0;
        *v = *t = *n = 0;
        // The longest form goes first. If "%d" were tried first on "1/2/3", it would take the 1
        // and leave "/2/3", which no form can read, and the face would end there.
        if (sscanf(text, "%d/%d/%d%n", v, t, n, &consumed) == 3)
            return consumed;
        *v = *t = *n = 0;
        // The indices are cleared before each try because a failed one may already have stored
        // some: for "5//7" the first two tries store the 5 before they fail, and the third then
        // gives 5, 0, 7.
        if (sscanf(text, "%d/%d%n", v, t, &consumed) == 2)
            return consumed;
        *v = *t = *n = 0;
        if (sscanf(text, "%d//%d%n", v, n, &consumed) == 2)
            return consumed;
        *v = *t = *n = 0;
        if (sscanf(text, "%d%n", v, &consumed) == 1)
            return consumed;
        return 0;
    }

    // Lines have no normals, so after "3/4/5" is read as 3/4 the remaining "/5" matches neither
    // form and ends the polyline.
    static int read_line_indices(const char *text, int *v, int *t)
    {
        int consumed = 0;
        *v = *t = 0;
        if (sscanf(text, "%d/%d%n", v, t, &consumed) == 2)
            return consumed;
        *v = *t = 0;
        if (sscanf(text, "%d%n", v, &consumed) == 1)
            return consumed;
        return 0;
    }

    // The corner's record and vertex; a position outside the cache gets a
    // vertex of its own.
    void add_corner(int32_t p, int32_t t, int32_t n, int32_t g, bool line)
    {
        int32_t index = add_uninitialised_item_to_buffer(&o_->cached_iv);
        // Taken after the add, which may have moved the buffer. The new record is not yet linked
        // into a chain, so the search below cannot meet it.
        t_object3d_iset *record = at<t_object3d_iset>(o_->cached_iv, index);
        record->vertex_index = p;
        record->texture_index = t;
        record->normal_index = n;
        if (valid(p, o_->cached_vertex_indices)) {
            t_object3d_vec3 *position = at<t_object3d_vec3>(o_->cached_vertex_indices, p);
            for (int32_t j = position->_ii; j >= 0; j = at<t_object3d_iset>(o_->cached_iv, j)->_ii) {
                t_object3d_iset *earlier = at<t_object3d_iset>(o_->cached_iv, j);
                // A line corner matches on position and texture coordinate alone, so a polyline
                // can share a vertex that a face made.
                bool same = earlier->vertex_index == p && earlier->texture_index == t;
                // A face corner must also agree in normal and smoothing group. The last test keeps
                // faces off line records, which carry the mark in both fields, even when a face's
                // own numbers come out as INT32_MIN.
                if (!line)
                    same = same && earlier->normal_index == n && earlier->gi == g &&
                           !(n == kLineCornerMark && g == kLineCornerMark);
                if (same) {
                    // The new record becomes the head and links straight to the match, so records
                    // newer than the match leave the chain. With chain 9, 6, 2, where 9 is a line
                    // corner, a face corner stored as record 12 that matches 6 leaves 12, 6, 2.
                    position->_ii = index;
                    record->_ii = j;
                    record->vi = earlier->vi;
                    // A line record is marked even when it shares a face's vertex, so later faces
                    // pass over it and reach the face record behind it.
                    record->gi = line ? kLineCornerMark : earlier->gi;
                    return;
                }
            }
        }
        // Reached when no record matches, and always for a position outside the list, which has no
        // chain to search.
        int32_t vertex = object3d_add_vertex(o_);
        if (valid(p, o_->cached_vertex_indices)) {
            // The chain starts again with this record, whose _ii is set to -1 below, so older
            // records of the position are no longer found. In "f 1/1 1/2 1/1" the third corner
            // does not match the second and gets a third vertex.
            at<t_object3d_vec3>(o_->cached_vertex_indices, p)->_ii = index;
            object3d_set_vertex_coords(o_, vertex, at<t_object3d_vec3>(o_->cached_vertex_indices, p)->v);
        }
        // A texture or normal index outside its list is kept in the record but sets nothing on the
        // vertex.
        if (!line && valid(n, o_->cached_normal_indices))
            object3d_set_vertex_normal(o_, vertex, at<t_object3d_vec3>(o_->cached_normal_indices, n)->v);
        if (valid(t, o_->cached_texture_indices))
            object3d_set_vertex_texture_coords(o_, vertex, at<t_object3d_vec2>(o_->cached_texture_indices, t)->v);
        record->_ii = -1;
        record->vi = vertex;
        record->gi = g;
    }

    // Lets a face normal be computed even when one of its corners names a position that does not
    // exist.
    const float *position_or_origin(int32_t p)
    {
        static const float origin[3] = {0, 0, 0};
        return valid(p, o_->cached_vertex_indices) ? at<t_object3d_vec3>(o_->cached_vertex_indices, p)->v : origin;
    }

    // Adds the corners first, then smooths, then makes triangles. A face of fewer than three
    // corners makes no triangle, but its records and vertices stay.
    void read_f(const char *line)
    {
        // Taken before any corner is added. Each corner adds exactly one record, so corner i of
        // this face is record first + i.
        int64_t first = static_cast<int64_t>(o_->cached_iv.items_count);
        int k = 0, v, t, n;
        for (int used; (used = read_poly_indices(line, &v, &t, &n)) != 0; line += used, ++k)
            add_corner(reference_index(v, o_->cached_vertex_indices.items_count),
                       reference_index(t, o_->cached_texture_indices.items_count),
                       reference_index(n, o_->cached_normal_indices.items_count), group_, false);
        // Looks the record up by number at each call and so keeps no pointer into the list.
        auto corner = [&](int i) { return at<t_object3d_iset>(o_->cached_iv, first + i); };
        // Group 0 means no smoothing; any other value, including a negative one, smooths.
        if (group_ != 0 && k >= 3) {
            float face[3];
            // The first three corners give the normal for the whole face, however many corners it
            // has.
            get_normal_fv(position_or_origin(corner(0)->vertex_index), position_or_origin(corner(1)->vertex_index),
                          position_or_origin(corner(2)->vertex_index), face);
            // Only the first corner decides whether the face lacks normals. An index past the end
            // of the list is not negative, so it counts as given and nothing is added.
            if (corner(0)->normal_index < 0) {
                for (int i = 0; i < k; ++i) {
                    float normal[3];
                    // The face normal is added to what the vertex already holds, so a vertex
                    // shared by several faces of one group collects all their normals. The order
                    // of the faces can change the rounding of that sum.
                    object3d_get_vertex_normal(o_, corner(i)->vi, normal);
                    for (int a = 0; a < 3; ++a)
                        normal[a] += face[a];
                    object3d_set_vertex_normal(o_, corner(i)->vi, normal);
                }
            }
        }
        // Splits the face into a fan around its first corner: five corners give the triangles 0 1
        // 2, 0 2 3 and 0 3 4.
        for (int i = 0; i + 2 < k; ++i) {
            int32_t polygon = object3d_add_poly(o_, surface_);
            int32_t vi[3] = {corner(0)->vi, corner(i + 1)->vi, corner(i + 2)->vi};
            object3d_set_poly(o_, surface_, polygon, vi);
        }
    }

    // Both the normal and the group of each corner are kLineCornerMark, which is how add_corner
    // tells line records from face records later.
    void read_l(const char *line)
    {
        int64_t first = static_cast<int64_t>(o_->cached_iv.items_count);
        int k = 0, v, t;
        for (int used; (used = read_line_indices(line, &v, &t)) != 0; line += used, ++k)
            add_corner(reference_index(v, o_->cached_vertex_indices.items_count),
                       reference_index(t, o_->cached_texture_indices.items_count), kLineCornerMark, kLineCornerMark,
                       true);
        // k corners give k - 1 segments, each starting at the vertex where the last one ended. A
        // single corner gives none but still leaves its record and perhaps a vertex.
        for (int i = 0; i + 1 < k; ++i) {
            int32_t segment = object3d_add_line(o_, surface_);
            int32_t vi[2] = {at<t_object3d_iset>(o_->cached_iv, first + i)->vi,
                             at<t_object3d_iset>(o_->cached_iv, first + i + 1)->vi};
            object3d_set_line(o_, surface_, segment, vi);
        }
    }

    t_object3d *o_;
    // Surface 0 is the one that read() adds before the first line.
    int32_t surface_ = 0;
    // Set with atoi, so "s off" gives 0, the same as "s 0", and "s 1 2" gives 1.
    int32_t group_ = 0;
};

// Starts from the object that the loader returns for a null file name, fills it with the reference
// reader and then runs the finishing steps, which must come after the last line has been read. The
// caller frees the result.
t_object3d *reference_load(const char *filename)
{
    t_object3d *object = object3d_load_from_obj_file(nullptr, 0);
    ReferenceReader(object).read(filename);
    object3d_mini(object);
    object3d_proc(object);
    return object;
}

// ---- Field-by-field comparison -----------------------------------------------

void expect_same_list(const t_mem_buffer &a, const t_mem_buffer &b, const std::string &what)
{
    EXPECT_EQ(a.item_size, b.item_size) << what;
    EXPECT_EQ(a.items_count, b.items_count) << what;
    // The spare room is compared too, so a list that holds the right items but was grown or
    // trimmed differently fails.
    EXPECT_EQ(a.available_items_count, b.available_items_count) << what;
    // With differing counts or sizes memcmp could read past the shorter list, and an empty list
    // may have no buffer at all.
    if (a.items_count == b.items_count && a.item_size == b.item_size && a.items_count > 0) {
        EXPECT_EQ(memcmp(a.buffer, b.buffer, a.items_count * a.item_size), 0) << what << ": items differ";
    }
}

// The quotes keep a null pointer apart from an empty string and from a string that reads "null".
std::string text_or_null(const char *text) { return text ? "'" + std::string(text) + "'" : "null"; }

void expect_same_surface(const t_object3d_surface &sa, const t_object3d_surface &sb, const std::string &what)
{
    EXPECT_EQ(sa.material_index, sb.material_index) << what;
    EXPECT_EQ(sa.polygons_indices_buffer_object, sb.polygons_indices_buffer_object) << what;
    EXPECT_EQ(sa.lines_indices_buffer_object, sb.lines_indices_buffer_object) << what;
    expect_same_list(sa.polygons, sb.polygons, what + " polygons");
    expect_same_list(sa.lines, sb.lines, what + " lines");
}

void expect_same_material(const t_object3d_material &ma, const t_object3d_material &mb, const std::string &what)
{
    EXPECT_EQ(text_or_null(ma.name), text_or_null(mb.name)) << what;
    for (int p = 0; p < OBJ_PROP_COUNT; ++p) {
        const t_object3d_property &pa = ma.properties[p], &pb = mb.properties[p];
        std::string property = what + " property " + std::to_string(p);
        EXPECT_EQ(text_or_null(pa.texture_filename), text_or_null(pb.texture_filename)) << property;
        EXPECT_EQ(pa.opt, pb.opt) << property;
        EXPECT_EQ(pa.texture_map.texture, pb.texture_map.texture) << property;
        EXPECT_EQ(pa.texture_map.original_width, pb.texture_map.original_width) << property;
        EXPECT_EQ(pa.texture_map.original_height, pb.texture_map.original_height) << property;
        // Floats are compared by their bytes here, so equal NaNs pass and 0 differs from -0.
        EXPECT_EQ(memcmp(pa.color, pb.color, sizeof pa.color), 0) << property << " colour";
        EXPECT_EQ(memcmp(pa.offset, pb.offset, sizeof pa.offset), 0) << property << " offset";
        EXPECT_EQ(memcmp(pa.scale, pb.scale, sizeof pa.scale), 0) << property << " scale";
    }
}

// Lists whose items hold pointers or padding: bookkeeping, then item by item.
template <class T, class Compare>
void expect_same_records(const t_mem_buffer &a, const t_mem_buffer &b, const std::string &what, Compare compare)
{
    EXPECT_EQ(a.item_size, b.item_size) << what;
    EXPECT_EQ(a.available_items_count, b.available_items_count) << what;
    // An ASSERT leaves this function at once, so the loop below never runs past the end of the
    // shorter list.
    ASSERT_EQ(a.items_count, b.items_count) << what;
    for (uint64_t i = 0; i < a.items_count; ++i)
        compare(*at<T>(a, static_cast<int64_t>(i)), *at<T>(b, static_cast<int64_t>(i)), what + " " + std::to_string(i));
}

void expect_same_object(const t_object3d *a, const t_object3d *b)
{
    EXPECT_EQ(a->vertex_array, b->vertex_array);
    EXPECT_EQ(a->vertex_buffer, b->vertex_buffer);
    EXPECT_EQ(a->tangent_loc, b->tangent_loc);
    EXPECT_EQ(a->normal_loc, b->normal_loc);
    EXPECT_EQ(a->tex_coord_loc, b->tex_coord_loc);
    EXPECT_EQ(a->position_loc, b->position_loc);
    EXPECT_EQ(memcmp(a->c_loc, b->c_loc, sizeof a->c_loc), 0);
    EXPECT_EQ(memcmp(a->o_loc, b->o_loc, sizeof a->o_loc), 0);
    EXPECT_EQ(memcmp(a->M_loc, b->M_loc, sizeof a->M_loc), 0);
    // Gathered into arrays so that one byte comparison covers all nine values exactly.
    const float transforms_a[9] = {a->translate_x, a->translate_y, a->translate_z, a->scale_x, a->scale_y,
                                   a->scale_z,     a->rotate_x,    a->rotate_y,    a->rotate_z};
    const float transforms_b[9] = {b->translate_x, b->translate_y, b->translate_z, b->scale_x, b->scale_y,
                                   b->scale_z,     b->rotate_x,    b->rotate_y,    b->rotate_z};
    EXPECT_EQ(memcmp(transforms_a, transforms_b, sizeof transforms_a), 0);
    expect_same_list(a->vertices, b->vertices, "vertices");
    expect_same_list(a->cached_vertex_indices, b->cached_vertex_indices, "positions");
    expect_same_list(a->cached_texture_indices, b->cached_texture_indices, "texture coordinates");
    expect_same_list(a->cached_normal_indices, b->cached_normal_indices, "normals");
    expect_same_list(a->cached_iv, b->cached_iv, "corner records");

    // Surfaces hold lists and materials hold strings, whose addresses differ between the two
    // objects, so these are compared by content.
    expect_same_records<t_object3d_surface>(a->surfaces, b->surfaces, "surface", expect_same_surface);
    expect_same_records<t_object3d_material>(a->materials, b->materials, "material", expect_same_material);
}

// ---- Generated models and mutations ------------------------------------------

std::string number(std::mt19937 &rng)
{
    // "%.7f" of the larger values gives the longest plain decimals: three of
    // them fill a line's first 48 bytes or more.
    static const char *const formats[] = {"%.6f", "%g", "%.9e", "%.2f", "%.0f", "%.12f", "%a", "%.7f"};
    char text[64];
    // Gives -1000 to 1000 in steps of 0.001, before the scaling below.
    double value = (static_cast<double>(rng() % 2000001) - 1000000.0) / 1000.0;
    if (rng() % 16 == 0)
        value *= 1e30;
    else if (rng() % 4 == 0)
        value *= 1000.0;
    // The longest text is about 48 characters, a value near -1e33 in "%.12f", so the buffer holds
    // every format. "%a" writes hexadecimal floats, which sscanf's %f also reads.
    snprintf(text, sizeof text, formats[rng() % 8], value);
    return text;
}

// count is the number of entries written so far, which lets the text aim just inside or just
// outside the list.
std::string index_text(std::mt19937 &rng, int count)
{
    // Mostly valid, sometimes negative, zero or past the end.
    switch (rng() % 12) {
    case 0:
        // Reaches two entries before the first: with 3 entries it gives -1 to -5, of which -4 and
        // -5 name nothing.
        return std::to_string(-static_cast<int>(rng() % (count + 2)) - 1);
    case 1:
        return "0";
    case 2:
        return std::to_string(count + 1 + static_cast<int>(rng() % 3));
    default:
        // With no entries yet this gives "1", which is then past the end.
        return std::to_string(1 + static_cast<int>(rng() % (count > 0 ? count : 1)));
    }
}

std::string generated_model(std::mt19937 &rng)
{
    std::string text = "# generated\nmtllib materials.mtl\n";
    // Counts of the entries written so far, kept in step with the text so that index_text can
    // choose indices near the ends of the lists.
    int positions = 0, textures = 0, normals = 0;
    // "missing" is not in the material file, and the empty name makes a usemtl line without a
    // name.
    const char *names[] = {"red", "glass", "missing", "wood", ""};
    int lines = 40 + static_cast<int>(rng() % 200);
    for (int i = 0; i < lines; ++i) {
        switch (rng() % 14) {
        case 0:
        case 1:
        case 2:
            // One position in eight gets a fourth number, which the reader's three-number format
            // leaves unread.
            text += "v " + number(rng) + " " + number(rng) + " " + number(rng) + (rng() % 8 ? "" : " 1.0") + "\n";
            ++positions;
            break;
        case 3:
            text += "vt " + number(rng) + " " + number(rng) + "\n";
            ++textures;
            break;
        case 4:
            // One normal in ten has a single number, so its other two components must come out as
            // 0.
            text += "vn " + number(rng) + (rng() % 10 ? " " + number(rng) + " " + number(rng) : "") + "\n";
            ++normals;
            break;
        case 5:
        case 6:
        case 7:
        case 8: {
            int corners = 1 + static_cast<int>(rng() % 6);
            // One form for the whole face: 0 is v/t/n, 1 is v/t, 2 is v//n and 3 is the position
            // alone.
            int form = static_cast<int>(rng() % 4);
            text += "f";
            for (int c = 0; c < corners; ++c) {
                text += rng() % 5 ? " " : "\t ";
                text += index_text(rng, positions);
                if (form == 0 || form == 1)
                    text += "/" + index_text(rng, textures);
                if (form == 0)
                    text += "/" + index_text(rng, normals);
                if (form == 2)
                    text += "//" + index_text(rng, normals);
            }
            text += rng() % 6 ? "\n" : "\r\n";
            break;
        }
        case 9: {
            text += "l";
            for (int c = 0, corners = 1 + static_cast<int>(rng() % 5); c < corners; ++c)
                text += " " + index_text(rng, positions) + (rng() % 2 ? "/" + index_text(rng, textures) : "");
            text += "\n";
            break;
        }
        case 10: {
            static const char *groups[] = {"s 0", "s 1", "s 2", "s off", "s -7", "s 1 2"};
            text += std::string(groups[rng() % 6]) + "\n";
            break;
        }
        case 11:
            text += std::string("usemtl ") + names[rng() % 5] + "\n";
            break;
        case 12: {
            static const char *others[] = {
                "# comment", "o thing", "g part", "",       "   ", "vp 1 2", "mtllib materials.mtl",
                "f",         "usemtl",  "s",      "V 1 2 3"};
            text += std::string(others[rng() % 11]) + "\n";
            break;
        }
        default: // a line longer than one 2047-character piece, or close to that length
            if (rng() % 4 == 0) {
                text += "f";
                // Fills until the text's size modulo 4096 reaches 3000, so the line's length
                // depends on where it starts. If the size is already past that point, nothing is
                // added and the line is a bare "f".
                while (text.size() % 4096 < 3000)
                    text += " " + index_text(rng, positions);
                text += "\n";
            } else if (rng() % 3 == 0) {
                // Common forms padded to 2044..2051 characters with the line
                // feed, before or after their numbers.
                std::string line = rng() % 2 ? "v 1.5 -2.25 3" : "f 1/1/1 2/2/2 3/3/3";
                const size_t length = 2043 + rng() % 8;
                // Position 1 is just after the first letter, which puts the padding before the
                // numbers and pushes them towards the 2047-character cut.
                const size_t at = rng() % 2 ? line.size() : 1;
                line.insert(at, length - line.size(), ' ');
                text += line + "\n";
                // Counts one position even when the line is cut in two, since only its first piece
                // begins with "v".
                positions += line[0] == 'v';
            } else {
                text += "v 1 2 3\n";
                ++positions;
            }
        }
    }
    return text;
}

// Works on its own copy of the text and applies 1 to 12 random edits, stopping early if an edit
// has removed everything, as there would be no place left to pick.
std::string mutated(std::string text, std::mt19937 &rng)
{
    static const std::string alphabet = "0123456789/-+.eExp \t\n\r#vfltnsu";
    int edits = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < edits && !text.empty(); ++i) {
        size_t at = rng() % text.size();
        switch (rng() % 7) {
        case 0:
            text[at] = alphabet[rng() % alphabet.size()];
            break;
        case 1:
            text.insert(at, 1, alphabet[rng() % alphabet.size()]);
            break;
        case 2:
            text.erase(at, 1 + rng() % 8);
            break;
        case 3:
            // substr makes a separate string first, so copying a piece of the text into itself is
            // well defined.
            text.insert(at, text.substr(rng() % text.size(), rng() % 64));
            break;
        case 4:
            text[at] = '\0';
            break;
        case 5:
            // Up to 2999 spaces or digits can push a line over the 2047-character limit or make
            // one enormous number.
            text.insert(at, std::string(rng() % 3000, rng() % 2 ? ' ' : '1'));
            break;
        default:
            // Any byte value may result, including NUL and bytes above 127.
            text[at] = static_cast<char>(rng());
            break;
        }
    }
    return text;
}

// Besides complete entries this holds a Ka with two numbers, a map name with a space, an unknown
// map option, an extension in capitals and a newmtl without a name.
const char kMaterials[] = "# materials\n"
                          "newmtl red\nKd 1 0 0\nKa 0.1 0.1\nd 0.5\nNs 96\nmap_Kd -clamp on -s 2 2 -o 0.5 0 0 red.png\n"
                          "newmtl glass\nKd 0.5 0.5 0.5\nTr 0.75\nmap_Ks shine map.tga\nmap_Kn -bm 0.5 n.jpg\n"
                          "newmtl wood\nKe 0.1 0.2 0.3\nKs 1 1 1\nmap_Ns -s 1e -o 3 wood.jpeg\nmap_Ka photo.PNG\n"
                          "newmtl\nKd 0 1 0\nd 0.25\n";

class ObjReaderDifferential : public glint_test::GlContextTest {
protected:
    void expect_same_as_reference(const std::string &text, const std::string &description)
    {
        // Both readers get the same path, so the directory at the front of their texture file
        // names is the same too.
        std::string path = dir_.write("model.obj", text);
        t_object3d *ours = object3d_load_from_obj_file(path.c_str(), 0);
        t_object3d *reference = reference_load(path.c_str());
        {
            // The inner block limits the trace to the comparison.
            SCOPED_TRACE(description);
            expect_same_object(ours, reference);
        }
        object3d_free(ours);
        object3d_free(reference);
    }

    // The reference object of `text`, against the reader's object read on
    // 1 to 16 processors (as many of them as this process may use): the
    // reader sizes its scanning threads by the processors it may run on.
    void expect_same_on_every_thread_count(const std::string &text, const std::string &description)
    {
        std::string path = dir_.write("model.obj", text);
        // Built once, since it does not depend on the number of processors.
        t_object3d *reference = reference_load(path.c_str());
        cpu_set_t all;
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        for (int count = 1; count <= 16 && count <= CPU_COUNT(&all) && !HasFailure(); ++count) {
            const cpu_set_t some = glint_test::first_processors(all, count);
            // 0 means the calling thread. Threads started after this inherit its set of
            // processors, so the limit must be in place before the load.
            ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
            t_object3d *ours = object3d_load_from_obj_file(path.c_str(), 0);
            // The full set is restored before the comparison, so the limit covers only the load
            // and the next round starts from all the processors.
            ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
            SCOPED_TRACE(description + " on " + std::to_string(count) + " processors");
            expect_same_object(ours, reference);
            object3d_free(ours);
        }
        object3d_free(reference);
    }

    void SetUp() override
    {
        GlContextTest::SetUp();
        // Written after the base class is set up and before each test; a test may overwrite it.
        dir_.write("materials.mtl", kMaterials);
    }

    glint_test::TempDir dir_;
};

} // namespace

TEST_F(ObjReaderDifferential, GeneratedModelsBuildTheReferenceObject)
{
    // The fixed seed repeats the same random numbers on each run, so the model number in a
    // failure's trace can be found again. The loop stops at the first model that fails.
    std::mt19937 rng(1);
    for (int i = 0; i < 150 && !HasFailure(); ++i)
        expect_same_as_reference(generated_model(rng), "generated model " + std::to_string(i));
}

TEST_F(ObjReaderDifferential, MutatedModelsBuildTheReferenceObject)
{
    std::mt19937 rng(2);
    for (int i = 0; i < 400 && !HasFailure(); ++i) {
        std::string text = mutated(generated_model(rng), rng);
        expect_same_as_reference(text, "mutated model " + std::to_string(i));
    }
}

// The positions of a grid of `side` x `side`, each with its own texture
// coordinate and normal.
std::string grid_entries(int side)
{
    // Entry i gets number i + 1 in all three lists, so a corner can use one number for its
    // position, texture coordinate and normal. Columns run along x and rows along z, with a sine
    // wave for the height.
    std::string text;
    char line[160];
    for (int i = 0; i < side * side; ++i) {
        snprintf(line, sizeof line, "v %.6f %.6f %.6f\nvt %.6f %.6f\nvn %.6f %.6f %.6f\n", i % side * 0.1,
                 std::sin(i * 0.01), i / side * 0.1, (i % side) / double(side), (i / side) / double(side), 0.0, 1.0,
                 0.0);
        text += line;
    }
    return text;
}

// A model of several megabytes, large enough for the reader to reserve room
// for its lists up front (and trim them afterwards).
TEST_F(ObjReaderDifferential, LargeModelsBuildTheReferenceObject)
{
    std::mt19937 rng(5);
    const int side = 200;
    std::string text = "mtllib materials.mtl\n" + grid_entries(side);
    char line[160];
    for (int r = 0; r + 1 < side; ++r) {
        // Every 40 rows the material and the smoothing change: wood without smoothing at row 0,
        // red with group 1 at row 40, wood again at row 80.
        if (r % 40 == 0)
            text += r % 80 ? "usemtl red\ns 1\n" : "usemtl wood\ns off\n";
        for (int c = 0; c + 1 < side; ++c) {
            // The corners of one grid cell: b is to the right of a, d is in the next row and e is
            // diagonal to a. The first cell has 1, 2, 201 and 202.
            int a = r * side + c + 1, b = a + 1, d = a + side, e = d + 1;
            // The second triangle has no normals, so it cannot share the first one's vertices, and
            // it takes its face normal where smoothing is on.
            snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d %d/%d %d/%d\n", a, a, a, d, d, d, e, e,
                     e, a, a, e, e, b, b);
            text += line;
        }
    }
    // Fails the test if the text ever becomes too small to be read as a large file.
    ASSERT_GT(text.size(), size_t(4) << 20);
    expect_same_as_reference(text, "large model");
    expect_same_as_reference(mutated(text, rng), "mutated large model");
}

// What lies among a shuffled model's faces besides smoothing groups.
enum class AmongFaces {
    kMaterials,            // a material choice every 2000 faces or so
    kAsManyLines,          // those, and as many polylines as faces
    kFewMaterialsAndLines, // a few of each: most parts of the file hold neither
};

// The entries of a grid (grid_entries), then its faces in a random order, as files whose faces were reordered for
// a vertex cache or merged from parts hold them: the corners name positions
// all over the lists. Among the faces lie smoothing groups, materials and
// polylines (`among`; through the same positions, so lines and faces share
// chains), and corners of every form.
std::string shuffled_model(std::mt19937 &rng, AmongFaces among)
{
    const bool line_heavy = among == AmongFaces::kAsManyLines;
    // Drawn once for each of the 179 x 179 = 32041 cells, so 1 in 2000 gives about 16 material
    // choices and 1 in 20000 one or two on average.
    const unsigned material_every = among == AmongFaces::kFewMaterialsAndLines ? 20000 : 2000;
    const int side = 180;
    std::string text = "mtllib materials.mtl\n" + grid_entries(side);
    char line[192];
    std::vector<std::string> lines;
    for (int r = 0; r + 1 < side; ++r)
        for (int c = 0; c + 1 < side; ++c) {
            int a = r * side + c + 1, b = a + 1, d = a + side, e = d + 1;
            snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, d, d, d, e, e, e);
            lines.push_back(line);
            switch (rng() % 8) {
            case 0:
                // A face of four corners without normals, which is split into two triangles.
                snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d %d/%d\n", a, a, e, e, b, b, d, d);
                break;
            case 1:
                snprintf(line, sizeof line, "f %d//%d %d//%d %d//%d\n", a, a, e, e, b, b);
                break;
            case 2:
                // Mixes index signs. All the entries come before the faces, so -1 to -50 name the
                // last positions of the grid wherever the shuffle puts the line.
                snprintf(line, sizeof line, "f -%d -%d %d\n", 1 + a % 50, 1 + b % 50, e);
                break;
            default:
                snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, e, e, e, b, b, b);
                break;
            }
            lines.push_back(line);
            if (line_heavy) {
                // The first format uses only a, b and e and leaves the last argument unread; the
                // second uses all four.
                snprintf(line, sizeof line, rng() % 2 ? "l %d %d %d\n" : "l %d/%d %d/%d\n", a, b, e, e);
                lines.push_back(line);
                // The second corner is 1 to 3 past the last position, so it gets a vertex of its
                // own each time.
                snprintf(line, sizeof line, "l %d %d\n", d, side * side + 1 + static_cast<int>(rng() % 3));
                lines.push_back(line);
            }
            if (rng() % 500 == 0)
                lines.push_back(rng() % 2 ? "s 1\n" : "s off\n");
            if (rng() % material_every == 0)
                lines.push_back(rng() % 2 ? "usemtl red\n" : "usemtl glass\n");
            if (among == AmongFaces::kFewMaterialsAndLines && rng() % 20000 == 0) {
                snprintf(line, sizeof line, "l %d %d/%d\n", a, e, e);
                lines.push_back(line);
            }
        }
    // Only the faces and what lies among them are shuffled. The mtllib line and the grid stay in
    // front, so every usemtl has its file and every index counts against the full lists.
    std::shuffle(lines.begin(), lines.end(), rng);
    for (const std::string &face : lines)
        text += face;
    return text;
}

// Faces and polylines in random orders, large enough to be scanned on
// threads, build the reference object on every number of processors: where
// the parts of the file hold materials or lines, and where most hold
// neither (and are built on threads too), their corners reusing vertices of
// parts before them and adding to their smoothed normals.
TEST_F(ObjReaderDifferential, ShuffledFacesAndLinesBuildTheReferenceObjectOnEveryThreadCount)
{
    std::mt19937 rng(11);
    for (AmongFaces among : {AmongFaces::kMaterials, AmongFaces::kAsManyLines, AmongFaces::kFewMaterialsAndLines}) {
        const std::string text = shuffled_model(rng, among);
        ASSERT_GT(text.size(), size_t(4) << 20);
        expect_same_on_every_thread_count(text, among == AmongFaces::kMaterials     ? "shuffled faces"
                                                : among == AmongFaces::kAsManyLines ? "shuffled lines and faces"
                                                                                    : "shuffled faces, few materials");
    }
}

// A model of about 20 MB whose faces come with a polyline every hundred:
// read on a team of threads, its first parts (the entries) are built on the
// threads, and from the first round of parts of which none can be, the
// rest goes on in file order with threads scanning ahead.
TEST_F(ObjReaderDifferential, PolylinesThroughoutTheFacesBuildTheReferenceObjectOnEveryThreadCount)
{
    const int side = 420;
    std::string text = grid_entries(side);
    char line[160];
    for (int r = 0; r + 1 < side; ++r)
        for (int c = 0; c + 1 < side; ++c) {
            int a = r * side + c + 1, b = a + 1, d = a + side, e = d + 1;
            snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d %d/%d %d/%d\n", a, a, a, d, d, d, e, e,
                     e, a, a, e, e, b, b);
            text += line;
            // c is 0, 50 and so on to 400, which gives 9 polylines in each row of 419 cells. No
            // line chooses a material, so everything goes into surface 0.
            if (c % 50 == 0) {
                snprintf(line, sizeof line, "l %d %d/%d\n", a, e, e);
                text += line;
            }
        }
    ASSERT_GT(text.size(), size_t(18) << 20);
    expect_same_on_every_thread_count(text, "polylines throughout the faces");
}

// Appends a comment line so that the text ends at `offset` (at least two
// bytes on).
void pad_to(std::string &text, size_t offset) { text += "#" + std::string(offset - text.size() - 2, 'x') + "\n"; }

// A file of more than a few megabytes is scanned in parts of 1 MiB (the
// lines that start within each) on several threads. Each part's start gets
// one of the line ends that a part could cut wrongly: a line feed just before
// it or on it, a line of several 2047-character pieces across it, a piece
// that ends on it with the rest of its line (a position) starting there, a
// NUL byte on it; the file ends without a line feed.
TEST_F(ObjReaderDifferential, LinesAcrossTheScanningPartsBuildTheReferenceObject)
{
    // The offsets below meet the part boundaries only while this equals the size of the reader's
    // parts.
    constexpr size_t kPart = size_t(1) << 20;
    std::mt19937 rng(7);
    std::string text = "mtllib materials.mtl\n";
    // Ten boundaries take each of the five cases twice.
    for (size_t part = 1; part <= 10; ++part) {
        const size_t start = part * kPart;
        while (text.size() < start - 100000)
            text += generated_model(rng);
        // The earliest offset padded to is start - 3000. pad_to subtracts unsigned sizes, so a
        // text already past its offset would wrap to a huge length.
        ASSERT_LT(text.size(), start - 5000);
        switch (part % 5) {
        case 0:
            // The text now has exactly start bytes: its line feed is the last byte before the
            // boundary and the next line begins on it.
            pad_to(text, start);
            break;
        case 1:
            // One byte further, so the line feed itself is the first byte of the new part.
            pad_to(text, start + 1);
            break;
        case 2:
            pad_to(text, start - 3000);
            // At least 7000 characters, so fgets cuts the line into four or more pieces, and the
            // boundary falls inside the line.
            text += "f";
            while (text.size() < start + 4000)
                text += " " + std::to_string(1 + rng() % 9);
            text += "\n";
            break;
        case 3:
            pad_to(text, start - 2047);
            // The # and 2046 x fill one piece exactly. The next piece begins at start with "v 9 9
            // 9" and is read as a position, although no line feed comes before it.
            text += "#" + std::string(2046, 'x') + "v 9 9 9\n";
            break;
        case 4:
            pad_to(text, start - 4);
            // The NUL falls at start - 1. sscanf sees only "v 1", so the position is 1 0 0, while
            // the line goes on past the boundary to its line feed.
            text += std::string("v 1") + '\0' + " 2 3\n";
            break;
        }
        // An ordinary position and face after each case show whether reading picked up correctly;
        // -1 names the position just written.
        text += "v 1 2 3\nf 1 2 -1\n";
    }
    // The last line has no line feed, yet its position must still be read.
    text += "v 4 5 6";
    expect_same_as_reference(text, "lines across the parts");
    for (int i = 0; i < 3 && !HasFailure(); ++i)
        expect_same_as_reference(mutated(text, rng), "mutated parts " + std::to_string(i));
}

TEST_F(ObjReaderDifferential, MutatedMaterialFilesGiveTheReferenceMaterials)
{
    std::mt19937 rng(3);
    // The model stays fixed and asks for all four materials, including the one without a name, so
    // only the material file varies.
    const std::string model = "mtllib materials.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                              "usemtl red\nf 1 2 3\nusemtl glass\nf 1 2 3\nusemtl wood\nf 1 2 3\nusemtl\nf 1 2 3\n";
    for (int i = 0; i < 300 && !HasFailure(); ++i) {
        // Replaces the file from SetUp. Each round mutates the original text again, so edits do
        // not pile up.
        dir_.write("materials.mtl", mutated(kMaterials, rng));
        expect_same_as_reference(model, "mutated material file " + std::to_string(i));
    }
}

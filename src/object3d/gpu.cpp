// GPU copies of an object and drawing it with the host's program.
#include "object3d/object3d.hpp"

#include "core/gl_ready.hpp"

#include <GL/glew.h>

#include <cstddef>

namespace {

// One vertex attribute as glVertexAttribPointer needs it. The location is a pointer to a member of
// the object, not a value, so one constant table serves objects whose host programs use different
// locations.
struct AttributeLayout {
    int32_t t_object3d::*location;
    GLint components;
    size_t offset;
};

// The vertex record is the GPU vertex format.
constexpr AttributeLayout kAttributes[] = {
    {&t_object3d::tangent_loc, 3, offsetof(t_object3d_vertex, tangent_vector)},
    {&t_object3d::normal_loc, 3, offsetof(t_object3d_vertex, normal_vector)},
    {&t_object3d::tex_coord_loc, 2, offsetof(t_object3d_vertex, texture_coords)},
    {&t_object3d::position_loc, 3, offsetof(t_object3d_vertex, coords)},
};

// Uploads `list` into a new buffer bound at `target`; 0 for an empty list.
uint32_t upload_list(GLenum target, const t_mem_buffer &list)
{
    // The 0 returned here is what object3d_render_surface tests to decide that there is nothing to
    // draw for this list.
    if (list.items_count == 0)
        return 0;
    GLuint name = 0;
    glGenBuffers(1, &name);
    // An element array binding is recorded in the vertex array object bound at the time, so the
    // object's own must be bound before this runs, as object3d_init_buffers does.
    glBindBuffer(target, name);
    glBufferData(target, GLsizeiptr(list.item_size * list.items_count), list.buffer, GL_STATIC_DRAW);
    return name;
}

// Binds the property's texture on the active unit with its wrap mode, and
// feeds its texture matrix: scale, then offset (column-major).
void object3d_render_property(t_object3d *object, int32_t material_index, int32_t property)
{
    const t_object3d_property &p = object3d_materials(object)[material_index].properties[property];
    // Without a map the unit is emptied, or the map of the material drawn before would still be
    // sampled. The texture matrix uniform keeps its last value.
    if (p.texture_map.texture == 0) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, p.texture_map.texture);
    // Bit 0 of the option selects clamping. Wrap modes belong to the texture object, so this
    // replaces on every draw whatever modes the texture was loaded with.
    GLint wrap = (p.opt & 1) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (object->M_loc[property] >= 0) {
        // Worked example: with scale 2 and offset 0.5, a coordinate of 0.25 becomes 2 * 0.25 + 0.5
        // = 1. The offset fills the last four floats, which is the fourth column, so the upload
        // below asks for no transposing.
        const GLfloat matrix[16] = {
            p.scale[0],  0,           0,           0, //
            0,           p.scale[1],  0,           0, //
            0,           0,           p.scale[2],  0, //
            p.offset[0], p.offset[1], p.offset[2], 1,
        };
        glUniformMatrix4fv(object->M_loc[property], 1, GL_FALSE, matrix);
    }
}

} // namespace

// A negative location means that the host's program lacks the attribute, and object3d_init_buffers
// then leaves it out.
void object3d_set_vertex_locations(t_object3d *object, int32_t tangent_location, int32_t normal_location,
                                   int32_t tex_coord_location, int32_t position_location)
{
    OBJECT3D_CHECK_OBJECT();
    object->tangent_loc = tangent_location;
    object->normal_loc = normal_location;
    object->tex_coord_loc = tex_coord_location;
    object->position_loc = position_location;
    // The attribute set-up lives in the vertex array object.
    object3d_invalidate(object);
}

// Unlike the vertex locations, these are read at each draw, so the GPU copies can stay. A negative
// value switches off that one uniform.
void object3d_set_property_locations(t_object3d *object, int32_t property_index, int32_t c, int32_t o, int32_t M)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_PROPERTY_INDEX();
    object->c_loc[property_index] = c;
    object->o_loc[property_index] = o;
    object->M_loc[property_index] = M;
}

// Returns 1 only when this call made the copies. 0 means either that OpenGL is not ready or that
// copies exist already, so it is no sign of failure by itself. On success the vertex array is left
// bound.
uint8_t object3d_init_buffers(t_object3d *object)
{
    if (!glint::gl_ready(__func__))
        return 0;
    // Existing copies are kept even if the lists have changed since; object3d_invalidate must
    // clear both names before a new upload can happen.
    if (object->vertex_array || object->vertex_buffer)
        return 0;
    glGenVertexArrays(1, &object->vertex_array);
    glBindVertexArray(object->vertex_array);
    glGenBuffers(1, &object->vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, object->vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(object->vertices.item_size * object->vertices.items_count),
                 object->vertices.buffer, GL_STATIC_DRAW);
    t_object3d_surface *surfaces = object3d_surfaces(object);
    // The old index buffer names are overwritten without being deleted, which is right only
    // because object3d_invalidate deletes them along with the vertex copies.
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        surfaces[s].polygons_indices_buffer_object = upload_list(GL_ELEMENT_ARRAY_BUFFER, surfaces[s].polygons);
        surfaces[s].lines_indices_buffer_object = upload_list(GL_ELEMENT_ARRAY_BUFFER, surfaces[s].lines);
    }
    auto stride = GLsizei(object->vertices.item_size);
    for (const AttributeLayout &attribute : kAttributes) {
        int32_t location = object->*attribute.location;
        if (location < 0)
            continue;
        glEnableVertexAttribArray(GLuint(location));
        // The pointer argument is a byte offset into the buffer bound at GL_ARRAY_BUFFER, so the
        // vertex buffer must still be bound here.
        glVertexAttribPointer(GLuint(location), attribute.components, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void *>(attribute.offset));
    }
    return 1;
}

void object3d_render(t_object3d *object)
{
    OBJECT3D_CHECK_OBJECT();
    if (!glint::gl_ready(__func__))
        return;
    // The result is ignored on purpose: on every draw after the first it is 0 because the copies
    // are already there.
    object3d_init_buffers(object);
    glBindVertexArray(object->vertex_array);
    for (int32_t s = 0; s < int32_t(object->surfaces.items_count); s++)
        object3d_render_surface(object, s);
    glBindVertexArray(0);
}

// Relies on the object's vertex array being bound and its buffers uploaded, which object3d_render
// sees to before its loop.
void object3d_render_surface(t_object3d *object, int32_t surface_index)
{
    if (!glint::gl_ready(__func__))
        return;
    const t_object3d_surface &surface = object3d_surfaces(object)[surface_index];
    if (surface.polygons.items_count == 0 && surface.lines.items_count == 0)
        return;
    // A surface whose index names no material, such as -1, is still drawn, with the uniforms and
    // textures left by whatever was drawn before it.
    if (surface.material_index >= 0 && uint64_t(surface.material_index) < object->materials.items_count)
        object3d_render_material(object, surface.material_index);
    if (surface.polygons_indices_buffer_object) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, surface.polygons_indices_buffer_object);
        // The count is in indices, not triangles: 10 polygons give 30. It comes from the list in
        // memory, not from the uploaded buffer, so the two must agree in length.
        glDrawElements(GL_TRIANGLES, GLsizei(3 * surface.polygons.items_count), GL_UNSIGNED_INT, nullptr);
    }
    if (surface.lines_indices_buffer_object) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, surface.lines_indices_buffer_object);
        glDrawElements(GL_LINES, GLsizei(2 * surface.lines.items_count), GL_UNSIGNED_INT, nullptr);
    }
}

// The uniforms go to the program in use, so the host must have made its own current first. Each
// property has a texture unit of its own, numbered like the property, and the sampler uniform
// receives that same number.
void object3d_render_material(t_object3d *object, int32_t material_index)
{
    if (!glint::gl_ready(__func__))
        return;
    const t_object3d_material &material = object3d_materials(object)[material_index];
    for (int32_t p = 0; p < OBJ_PROP_COUNT; p++) {
        if (object->o_loc[p] >= 0) {
            glActiveTexture(GLenum(GL_TEXTURE0 + p));
            object3d_render_property(object, material_index, p);
            glUniform1i(object->o_loc[p], p);
        }
        if (object->c_loc[p] >= 0)
            glUniform4fv(object->c_loc[p], 1, material.properties[p].color);
    }
    // Leaves unit 0 active, so that texture calls made afterwards do not land on the last
    // property's unit.
    glActiveTexture(GL_TEXTURE0);
}

// Writes the minima to elements 0 to 2 and the maxima to 3 to 5. Vertices (1, 5, 0) and (-2, 3, 4)
// give {-2, 3, 0, 1, 5, 4}. An object without vertices leaves the array as the caller passed it.
void object3d_get_bound(const t_object3d *object, float bound_array[6])
{
    OBJECT3D_CHECK_OBJECT();
    const t_object3d_vertex *vertices = object3d_vertices(object);
    if (object->vertices.items_count == 0)
        return;
    // Starting from the first vertex rather than from zero keeps the origin out of the box when
    // the object lies away from it.
    for (int axis = 0; axis < 3; axis++)
        bound_array[axis] = bound_array[axis + 3] = vertices[0].coords[axis];
    for (uint64_t i = 0; i < object->vertices.items_count; i++) {
        for (int axis = 0; axis < 3; axis++) {
            float c = vertices[i].coords[axis];
            if (bound_array[axis] > c)
                bound_array[axis] = c;
            if (c > bound_array[axis + 3])
                bound_array[axis + 3] = c;
        }
    }
}

/* glTF 2.0 models (.gltf and .glb) read into the same t_object3d as OBJ models. */
#ifndef GLINT_GLTF_H
#define GLINT_GLTF_H

#include "glint_api.h"
#include "object3d.h"

GLINT_BEGIN_DECLS

/* Reads the glTF 2.0 model at `path`: a .gltf (JSON, its buffers and images
 * in files beside it or in base64 data: URIs) or a .glb (binary container),
 * told apart by the file's first bytes, not by its name.
 *
 * The default scene (the first when none is named; no scene at all gives an
 * empty object) is flattened into one object in world space: every node's
 * matrix, or its translation, rotation and scale, composed down the tree;
 * positions through the world matrix, normals through its inverse transpose,
 * tangents through the matrix itself; a mirroring world matrix (negative
 * determinant) reverses the triangles' winding so that they still face out.
 * A mesh used by several nodes gives one copy per node. Every primitive gets
 * vertices of its own: one per element of its accessors, also elements no
 * index names.
 *
 * Primitives: triangles, strips and fans become triangles (a strip's every
 * second triangle reversed so that all keep the strip's winding; degenerate
 * triangles are kept), lines, line strips and loops become line segments,
 * points are skipped, as is a primitive without POSITION. Attributes read:
 * POSITION, NORMAL, TEXCOORD_0, TANGENT, of any component type (integer
 * ones normalised when the accessor says so, taken as their value
 * otherwise), with sparse substitution. Texture coordinates are stored as
 * the library's other models hold them, v growing upwards: (u, 1 - v), and
 * images are uploaded bottom row first to match. Without NORMAL the normals
 * come from object3d_calculate_normals over the whole object (the sum of
 * the unit normals of the triangles around each vertex, so an indexed mesh
 * comes out smooth and a non-indexed one flat); NORMAL, where given, is
 * kept. Where the primitive has TANGENT, a vertex's tangent is its
 * direction times minus its handedness: oriented as object3d_proc orients
 * the tangents it computes (the normal crossed with the tangent runs the
 * way the stored v grows, which is against glTF's v); without TANGENT
 * object3d_proc computes them.
 *
 * Materials: one surface per material used (all primitives of a material
 * share it, in the order they are met); primitives without a material share
 * a material of glTF's defaults (white). Per material: OBJ_KD colour =
 * baseColorFactor, alpha 1 for alphaMode OPAQUE and MASK; OBJ_KD map =
 * baseColorTexture; OBJ_KE colour = emissiveFactor, map = emissiveTexture;
 * OBJ_KN map = normalTexture; OBJ_KN colour = (normal scale, alpha cut-off
 * (0 unless MASK), 1 when double-sided else 0, 0), for a host's program to
 * read through the property's colour uniform. A map's texture coordinate
 * transform (KHR_texture_transform) becomes its offset and scale when it has
 * no rotation; maps of texture coordinates other than TEXCOORD_0, and
 * transforms with a rotation, are not applied (the map is left out). Images
 * come from files (URI percent-decoded, relative to the model's directory),
 * data: URIs and buffer views; they are decoded by SDL2_image, of any size
 * OpenGL takes, with the sampler's filters and wrap modes (clamped, option
 * bit 0, only when both wrap modes clamp); an image that cannot be read
 * leaves its map out, with a message, and does not fail the model.
 *
 * Extensions: KHR_mesh_quantization, EXT_meshopt_compression and
 * KHR_texture_transform are understood; a file whose extensionsRequired
 * names any other is refused, naming it. Other extensions are ignored.
 *
 * Every index, count, offset and size is checked before it is used:
 * accessors inside their buffer views, views inside their buffers, strides
 * at least the element size, indices below the vertex count, node trees
 * without cycles or shared children, references to things that exist. The
 * flattened model may hold at most 2^30 vertices (the lists' limit) and at
 * most 64 times the bytes of its data plus 64 MiB, so a small file cannot
 * ask for unbounded memory.
 *
 * Where glTF leaves the reader a choice: a .glb's length field must equal
 * the file's size, chunks after the binary one are skipped, and its first
 * buffer without a URI is the binary chunk; a buffer's file or data may be
 * longer than its byteLength (the rest is not read), never shorter; only
 * base64 data: URIs and relative paths are taken as URIs; byte strides and
 * offsets need no alignment (values are read byte by byte), but a stride
 * must hold its element; an accessor of count 0 and a sparse index
 * accessor are refused; a rotation that is no unit quaternion is
 * normalised (one of length 0 is none); a node's matrix, when given, is
 * used and its translation, rotation and scale are not read.
 *
 * Returns the object (owned by the caller, released with object3d_free;
 * every location -1), or null with one line on standard error naming the
 * file and the reason. Loads textures, so it runs on the thread that holds
 * the OpenGL context when the model has images (without one, maps are left
 * out). A large model is read with threads of its own besides the calling
 * one: up to eight for a pass, no more than the processors the calling
 * thread may run on, and meanwhile up to as many decoding compressed views,
 * a view each; all have ended when it returns. A small model, or one read
 * on one processor, is read on the calling thread only. */
GLINT_API t_object3d *glint_load_gltf(const char *path);

GLINT_END_DECLS

#endif

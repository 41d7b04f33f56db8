// glint_load_gltf's maps: images from a file (percent-decoded name), a data:
// URI and a GLB buffer view, of a size that is no power of two, uploaded
// bottom row first with the sampler's filters and wraps; the texture
// coordinate transform; images that cannot be read leave the map out.

#include "gl_test.h"
#include "glint_gltf.h"
#include "gltf_files.h"
#include "image_files.h"
#include "object3d.h"
#include "object3d/object3d.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace glint_test;

namespace {

// Each test builds a one-triangle glTF model whose single material carries a base colour map,
// loads it with glint_load_gltf and inspects the material's diffuse property. textured_triangle
// writes the JSON and triangle_data the matching vertex bytes, and write_gltf joins the two into a
// file in a temporary directory that the test owns. Where a map is expected, the tests read back
// its GL texture, its size, its wraps or its transform. Where it must be dropped, they require a
// texture name of 0 on an object that still loads. The GL queries read the texture that is bound,
// so they need the fixture's context and a bind first.
class GltfImages : public GlContextTest {};

// Rows of the image flipped: what the texture holds for a (u, 1 - v) model.
Image flipped(const Image &image)
{
    // Starts as a copy to take over the size and format, then every row is overwritten from the
    // untouched source. With height 5, row 0 comes from row 4 and row 2 from itself.
    Image result = image;
    const size_t row = size_t(image.width * image.bytes_per_pixel);
    for (int y = 0; y < image.height; y++)
        std::copy_n(image.pixels.begin() + long(size_t(image.height - 1 - y) * row), row,
                    result.pixels.begin() + long(size_t(y) * row));
    return result;
}

// A triangle whose material maps `image` (a JSON image object) with
// `sampler` and `texture_info` (members added to the baseColorTexture).
std::string textured_triangle(const std::string &image, const std::string &sampler, const std::string &texture_info,
                              const std::string &more_views = "")
{
    // The fragments are pasted in as they are, so a non-empty texture_info or more_views must
    // begin with a comma. A view passed in more_views becomes bufferView 1. An empty sampler drops
    // both the texture's reference and the samplers array, which have to appear together.
    return std::string("{\"asset\":{\"version\":\"2.0\"},\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],") +
           "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"material\":0}]}]," +
           "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"}]," +
           "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}" + more_views + "]," +
           "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0" + texture_info + "}}}]," +
           "\"textures\":[{\"source\":0" + (sampler.empty() ? "" : ",\"sampler\":0") + "}],\"images\":[" + image + "]" +
           (sampler.empty() ? "" : ",\"samplers\":[" + sampler + "]") + "}";
}

GltfData triangle_data()
{
    // Three corners of three floats make the 36 bytes that bufferView 0 declares. That view has no
    // byteOffset, so these bytes must stay first and images are added after them.
    GltfData data;
    data.add<float>({0, 0, 0, 1, 0, 0, 0, 1, 0});
    return data;
}

const t_object3d_property &diffuse(const t_object3d *object)
{
    // The reference leads into the object's own materials, so callers check the object for null
    // first and finish reading before object3d_free.
    return object3d_materials(object)[0].properties[OBJ_KD];
}

TEST_F(GltfImages, MapsFromAFileADataUriAndABufferView)
{
    TempDir dir;
    // Width and height differ, so swapped dimensions would show, and the odd height leaves a
    // middle row that flipping must keep in place.
    const Image image = Image::pattern(3, 5, 4);
    // The PNG stays in the directory for the file case, whose URI spells the space as %20. The
    // same bytes are then reused for the data URI and the buffer view.
    const std::string png = read_whole_file(save_png(image, dir.file("wood grain.png")));
    GltfData with_image = triangle_data();
    const size_t image_offset = with_image.add_bytes(png.data(), png.size());
    // The leading comma lets this follow view 0 in the array, which makes it the bufferView 1 that
    // the image object names.
    const std::string view = ",{\"buffer\":0,\"byteOffset\":" + std::to_string(image_offset) +
                             ",\"byteLength\":" + std::to_string(png.size()) + "}";
    // A TGA map embedded without a mimeType, as gltfpack embeds one.
    const std::string tga = tga_picture(image, TgaRows::kTopFirst);
    // A separate buffer, so that the TGA's view is also number 1 and the file holds no PNG to fall
    // back on.
    GltfData with_tga = triangle_data();
    const size_t tga_offset = with_tga.add_bytes(tga.data(), tga.size());
    const std::string tga_view = ",{\"buffer\":0,\"byteOffset\":" + std::to_string(tga_offset) +
                                 ",\"byteLength\":" + std::to_string(tga.size()) + "}";
    // All the files are written while this array is initialised, before the first load, so each
    // case needs a file name of its own.
    const struct {
        const char *name;
        std::string path;
        bool from_file;
    } cases[] = {
        {"file",
         write_gltf(dir, "file.gltf", textured_triangle("{\"uri\":\"wood%20grain.png\"}", "", ""), triangle_data(),
                    GltfLayout::external_bin),
         true},
        {"data: URI",
         write_gltf(dir, "data.gltf",
                    textured_triangle("{\"uri\":\"data:image/png;base64," + base64(png) + "\"}", "", ""),
                    triangle_data(), GltfLayout::data_uri),
         false},
        {"buffer view",
         write_gltf(dir, "view.glb", textured_triangle("{\"bufferView\":1,\"mimeType\":\"image/png\"}", "", "", view),
                    with_image, GltfLayout::glb),
         false},
        {"TGA in a buffer view",
         write_gltf(dir, "tga.glb", textured_triangle("{\"bufferView\":1}", "", "", tga_view), with_tga,
                    GltfLayout::glb),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string messages;
        t_object3d *object = nullptr;
        messages = capture_stderr([&] { object = glint_load_gltf(c.path.c_str()); });
        ASSERT_NE(object, nullptr) << messages;
        // A load that keeps its map must also be silent; the TGA without a mimeType is no
        // exception.
        EXPECT_EQ(messages, "");
        const t_object3d_property &map = diffuse(object);
        ASSERT_NE(map.texture_map.texture, 0u);
        EXPECT_EQ(map.texture_map.original_width, 3u) << "no power of two is needed";
        EXPECT_EQ(map.texture_map.original_height, 5u);
        glBindTexture(GL_TEXTURE_2D, map.texture_map.texture);
        // One expectation serves all the sources: the same pixels, bottom row first, whichever
        // container or image format they came in.
        expect_texture_holds(GL_TEXTURE_2D, flipped(image));
        // Zero is none of the expected values, so a query that writes nothing fails the checks
        // below.
        GLint min_filter = 0, wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(min_filter, GL_LINEAR_MIPMAP_LINEAR) << "no sampler: the library's default filters";
        EXPECT_EQ(wrap, GL_REPEAT) << "no sampler: glTF's default wrap";
        // The counterpart of the clamped sampler in the next test, where opt is 1.
        EXPECT_EQ(map.opt, 0);
        // Only a map read from a file keeps a name: the decoded one, joined to the model's
        // directory. Embedded images have none.
        if (c.from_file)
            EXPECT_EQ(std::string(map.texture_filename), dir.path() + "/wood grain.png");
        else
            EXPECT_EQ(map.texture_filename, nullptr);
        // Freed last, because map refers into the object.
        object3d_free(object);
    }
}

TEST_F(GltfImages, SamplersAndTransformsReachTheMap)
{
    TempDir dir;
    save_png(Image::pattern(4, 4, 3), dir.file("t.png"));
    // glTF samplers use GL's own enum values: 9728 is GL_NEAREST and 33071 is GL_CLAMP_TO_EDGE, as
    // the checks below expect. Both differ from the defaults seen without a sampler.
    const std::string sampler = "{\"magFilter\":9728,\"minFilter\":9728,\"wrapS\":33071,\"wrapT\":33071}";
    const std::string transform = ",\"extensions\":{\"KHR_texture_transform\":{\"offset\":[0.5,0.25],"
                                  "\"scale\":[2,4]}}";
    t_object3d *object =
        glint_load_gltf(write_gltf(dir, "sampled.gltf", textured_triangle("{\"uri\":\"t.png\"}", sampler, transform),
                                   triangle_data(), GltfLayout::external_bin)
                            .c_str());
    ASSERT_NE(object, nullptr);
    const t_object3d_property &map = diffuse(object);
    ASSERT_NE(map.texture_map.texture, 0u);
    glBindTexture(GL_TEXTURE_2D, map.texture_map.texture);
    GLint filter = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(map.opt, 1) << "both wraps clamp";
    // glTF's v' = 4 v + 0.25 seen from the flipped (u, 1 - v): t' = 4 t - 3.25.
    EXPECT_EQ(map.scale[0], 2.0f);
    EXPECT_EQ(map.scale[1], 4.0f);
    // u is not flipped, so its scale and offset pass through unchanged.
    EXPECT_EQ(map.offset[0], 0.5f);
    // Putting v = 1 - t into 4 v + 0.25 gives 4.25 - 4 t, and flipping that back gives 4 t - 3.25,
    // so the offset is 1 - 0.25 - 4. For example t = 1 is v = 0, which maps to v' = 0.25 and t' =
    // 0.75.
    EXPECT_EQ(map.offset[1], -3.25f);
    object3d_free(object);
}

TEST_F(GltfImages, MapsOfOtherCoordinatesOrRotatedAreLeftOut)
{
    TempDir dir;
    // The image itself is readable, so a missing map can only come from the texture info under
    // test.
    save_png(Image::pattern(4, 4, 3), dir.file("t.png"));
    // The second coordinate set is asked for in both places glTF allows, on the texture info and
    // inside the transform extension.
    const std::string cases[] = {",\"texCoord\":1", ",\"extensions\":{\"KHR_texture_transform\":{\"rotation\":0.5}}",
                                 ",\"extensions\":{\"KHR_texture_transform\":{\"texCoord\":1}}"};
    for (const std::string &info : cases) {
        SCOPED_TRACE(info);
        t_object3d *object =
            glint_load_gltf(write_gltf(dir, "left_out.gltf", textured_triangle("{\"uri\":\"t.png\"}", "", info),
                                       triangle_data(), GltfLayout::external_bin)
                                .c_str());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(diffuse(object).texture_map.texture, 0u);
        object3d_free(object);
    }
}

TEST_F(GltfImages, AnImageThatCannotBeReadLeavesTheMapOut)
{
    TempDir dir;
    // The signature is a valid PNG one but no chunks follow, so recognising the format is not
    // enough to accept the file.
    dir.write("broken.png", "\x89PNG\r\n\x1a\n not really");
    // A PNG header declaring 100000 x 100000 pixels: refused by its size
    // before anything is decoded.
    const std::string huge_png =
        std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29) +
        std::string(4, '\0') + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    // reason is a part of the message that tells the causes apart: unreadable data, a declared
    // size that is too large, or a URI scheme that is not supported.
    const struct {
        std::string image;
        const char *reason;
    } cases[] = {
        {"{\"uri\":\"missing.png\"}", "cannot be read"},
        {"{\"uri\":\"broken.png\"}", "cannot be read"},
        {"{\"uri\":\"data:image/png;base64," + base64(huge_png) + "\"}", "larger than the largest texture"},
        {"{\"uri\":\"data:image/png;base64,AAAA\"}", "cannot be read"},
        // A TGA's size is read from its header too, before it is decoded.
        {"{\"uri\":\"data:application/octet-stream;base64," + base64(tga_bytes({0, 2, 65535, 65535, 32, 0}, "")) +
             "\"}",
         "larger than the largest texture"},
        {"{\"uri\":\"http://example.com/a.png\"}", "scheme"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.image);
        const std::string &image = c.image;
        std::string messages;
        t_object3d *object = nullptr;
        // Written before the capture starts, so messages holds only what the loader prints. The
        // file is overwritten on each turn.
        const std::string path =
            write_gltf(dir, "m.gltf", textured_triangle(image, "", ""), triangle_data(), GltfLayout::data_uri);
        messages = capture_stderr([&] { object = glint_load_gltf(path.c_str()); });
        ASSERT_NE(object, nullptr) << "the model loads without its map";
        EXPECT_EQ(diffuse(object).texture_map.texture, 0u);
        // The message must name the image by its index, state the outcome and give the cause; each
        // part is searched for separately, leaving the remaining wording free.
        EXPECT_NE(messages.find("images[0]"), std::string::npos) << messages;
        EXPECT_NE(messages.find("the map is left out"), std::string::npos) << messages;
        EXPECT_NE(messages.find(c.reason), std::string::npos) << messages;
        object3d_free(object);
    }
}

} // namespace

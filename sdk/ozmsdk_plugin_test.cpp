/*
 * Tests the plug-in base classes through small importer, exporter and mapper subclasses. These
 * answer the virtual calls with fixed values and re-export protected helpers through using
 * declarations. A recording trace keeps every printed line and progress start, so whole message
 * sequences can be compared. The cases cover file prefixes, starting state, the mapper's
 * configuration and scale, message text, icon loading from an in-memory TGA, the default camera,
 * alignment axes, and projecting a triangle through a matrix.
 */
#include "ozmsdk_plugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cmath>
#include <memory>

#include "ozmsdk_camera.h"
#include "ozmsdk_entity.h"
#include "ozmsdk_img.h"
#include "ozmsdk_scene.h"
#include "ozmsdk_trace.h"
#include "ozmsdk_uvwable.h"

namespace {

// A mapper with every protected helper in reach.
class mapper_c : public ozmsdk_ve_plugin_uvw_c {
public:
    // Keeps the pointer, not a copy, so the name must outlive the mapper, as string literals do.
    explicit mapper_c(const char* plugin_name = "Planar") : name(plugin_name) {}
    bool init() override { return true; }
    void shutdown() override {}
    int version() override { return 1; }
    const char* display_name() override { return name; }
    const char* description() override { return "test mapper"; }
    bool can_map(ozmsdk_uvwable_c*) override { return true; }
    bool map(ozmsdk_uvwable_c*, ozmsdk_trace_c*) override { return true; }

    using ozmsdk_ve_plugin_c::load_icon;
    using ozmsdk_ve_plugin_uvw_c::get_align_vectors;
    using ozmsdk_ve_plugin_uvw_c::get_scale;
    using ozmsdk_ve_plugin_uvw_c::init_default_pblock_cfg_0;
    using ozmsdk_ve_plugin_uvw_c::init_default_pblock_cfg_1;
    using ozmsdk_ve_plugin_uvw_c::msg_generating;
    using ozmsdk_ve_plugin_uvw_c::planar_proj;

    const char* name;
};

class exporter_c : public ozmsdk_ve_plugin_exp_c {
public:
    bool init() override { return true; }
    void shutdown() override {}
    int version() override { return 1; }
    const char* display_name() override { return ".OBJ"; }
    const char* description() override { return "test exporter"; }
    const char* extensions() override { return "obj"; }
    const char* file_description() override { return "OBJ files"; }
    bool can_write(const char*) override { return true; }
    bool write(const char*, ozmsdk_scene_c*, ozmsdk_trace_c*) override { return true; }
    bool options(HWND) override { return false; }

    using ozmsdk_ve_plugin_exp_c::msg_proc_defcam;
    using ozmsdk_ve_plugin_exp_c::msg_proc_geom;
    using ozmsdk_ve_plugin_exp_c::msg_saving;
};

class importer_c : public ozmsdk_ve_plugin_imp_c {
public:
    bool init() override { return true; }
    void shutdown() override {}
    int version() override { return 1; }
    const char* display_name() override { return ".3DS"; }
    const char* description() override { return "test importer"; }
    const char* extensions() override { return "3ds"; }
    const char* file_description() override { return "3DS files"; }
    bool can_read(const char*) override { return true; }
    bool read(const char*, ozmsdk_scene_c*, ozmsdk_trace_c*) override { return true; }
    bool options(HWND) override { return false; }

    using ozmsdk_ve_plugin_imp_c::add_def_cam;
};

class recording_trace_c : public ozmsdk_trace_c {
public:
    // Each printf is one line, and a start is recorded as start, the total and the text, such as
    // start 7 followed by the title.
    void printf(const char* text) override { lines.push_back(text); }
    void start(int total, const char* text) override { lines.push_back("start " + std::to_string(total) + " " + text); }

    std::vector<std::string> lines;
};

TEST(SdkPlugin, EachKindHasItsFilePrefix) {
    const char* expected[] = {"ve_imp", "ve_exp", "ve_uvw", "ve_edt", "ve_tol"};
    // Kinds 0 to 4 in order, then one past each end.
    for (int kind = 0; kind < 5; ++kind) EXPECT_STREQ(ozmsdk_ve_plugin_c::dll_prefix(kind), expected[kind]);
    EXPECT_EQ(ozmsdk_ve_plugin_c::dll_prefix(5), nullptr);
    EXPECT_EQ(ozmsdk_ve_plugin_c::dll_prefix(-1), nullptr);
}

TEST(SdkPlugin, AMapperStartsWithoutContextOrConfigurationAndServesEveryProduct) {
    mapper_c mapper;
    EXPECT_EQ(mapper.ctx(), nullptr);
    EXPECT_EQ(mapper.pblock_cfg().nv(), 0);
    EXPECT_EQ(mapper.products(), 0xFFFFu);
    // Any non-null address serves as a context here, since it is only stored and read back.
    auto* context = reinterpret_cast<ozmsdk_ve_ctx_t*>(&mapper);
    mapper.set_ctx(context);
    EXPECT_EQ(mapper.ctx(), context);
}

TEST(SdkPlugin, TheMappersConfigurationGivesTheScaleInSceneUnits) {
    mapper_c mapper;
    // The first layout builds only the Use scale and Scale pair, on one row.
    mapper.init_default_pblock_cfg_0("planar");
    EXPECT_EQ(mapper.pblock_cfg().nv(), 2);
    EXPECT_EQ(mapper.pblock_cfg().nr(), 1) << "the check and the scale share a row";
    // The second layout rebuilds from scratch rather than on top of the first, and adds the
    // alignment combo on a row of its own: 3 values, 2 rows.
    mapper.init_default_pblock_cfg_1("planar");
    ozmsdk_pblock_c& cfg = mapper.pblock_cfg();
    ASSERT_EQ(cfg.nv(), 3);
    EXPECT_EQ(cfg.nr(), 2);
    EXPECT_FALSE(mapper.get_cfg_use_scale());
    EXPECT_FLOAT_EQ(mapper.get_cfg_scale(), 100.0f);
    EXPECT_EQ(mapper.get_cfg_align(), 0);

    // With Use scale off the scale is 40.96 units, whatever the Scale value says.
    EXPECT_FLOAT_EQ(mapper.get_scale(), 40.96f);
    mapper.set_cfg_scale(50);
    EXPECT_FLOAT_EQ(mapper.get_scale(), 40.96f) << "a metre while Use scale is off";
    mapper.set_cfg_use_scale(true);
    // With Use scale on, 50 cm is half of 100 cm, so 40.96 halves to 20.48.
    EXPECT_FLOAT_EQ(mapper.get_scale(), 20.48f);
    mapper.set_cfg_scale(100);
    EXPECT_FLOAT_EQ(mapper.get_scale(), 40.96f);
    mapper.set_cfg_align(3);
    EXPECT_EQ(mapper.get_cfg_align(), 3);

    // 40.96 units right and 81.92 up of the origin: (1, 2) mapping units.
    ozmsdk_vec2_c uv;
    ozmsdk_vec3_c p(50.96f, 3, 81.92f), origin(10, 3, 0), u(1, 0, 0), v(0, 0, 1);
    mapper.planar_proj(&uv, &p, &origin, &u, &v);
    EXPECT_FLOAT_EQ(uv.x, 1.0f);
    EXPECT_FLOAT_EQ(uv.y, 2.0f);
}

TEST(SdkPlugin, MessagesCarryTheDisplayNameAsItStands) {
    exporter_c exporter;
    recording_trace_c trace;
    exporter.msg_saving(&trace);
    exporter.msg_proc_geom(&trace, 3);
    exporter.msg_proc_defcam(&trace);
    // A name holding % and %s checks that it is printed as data, not read as a format.
    mapper_c mapper("100% %s");
    mapper.msg_generating(&trace, 7);
    // In order: the saving line, a blank line, the geometry heading and its progress start of 3,
    // another blank, the default camera line, then the mapper's start of 7.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"Saving .OBJ scene...", " ", "Processing the geometry",
                                                     "start 3 - 3 .OBJ object(s)", " ", "Adding the default camera",
                                                     "start 7 Applying 100% %s UVW mapper..."}));
}

// An uncompressed 24-bit TGA, rows from the top, pixel (x, y) stored as
// blue x, green y, red 7.
std::vector<uint8_t> tga(int side) {
    // An 18-byte TGA header: image type 2 (uncompressed true colour), width and height in their
    // low bytes (so side must stay below 256), 24 bits per pixel, and descriptor 0x20 for rows
    // stored top first.
    std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(side), 0, uint8_t(side), 0, 24, 0x20};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) file.insert(file.end(), {uint8_t(x), uint8_t(y), 7});
    return file;
}

TEST(SdkPlugin, AnIconIsCopiedOnlyFromAndIntoA32By32ColourImage) {
    std::vector<uint8_t> data = tga(32);
    ozmsdk_img_c icon(32, 32, OZMSDK_IMG_FORMAT_RGB8);
    // load_icon is called on the class itself, without an object.
    ASSERT_TRUE(mapper_c::load_icon(&icon, data.data(), int(data.size())));
    // Red and blue exchanged after decoding: the bytes stand as in the file.
    const unsigned char* first = icon.buf();
    // Pixel (30, 31) lies (31 × 32 + 30) × 3 = 2982 bytes in.
    const unsigned char* last = icon.buf() + (31 * 32 + 30) * 3;
    EXPECT_EQ(std::vector<int>(first, first + 3), (std::vector<int>{0, 0, 7}));
    EXPECT_EQ(std::vector<int>(last, last + 3), (std::vector<int>{30, 31, 7}));

    std::vector<uint8_t> small = tga(16);
    EXPECT_FALSE(mapper_c::load_icon(&icon, small.data(), int(small.size())));
    // After the failed load, the first byte of pixel (30, 31) still holds 30 from the first load.
    EXPECT_EQ(icon.buf()[last - first], 30) << "unchanged";
    std::vector<uint8_t> garbage(100, 0xAB);
    // 100 bytes of 0xAB do not decode as an image.
    EXPECT_FALSE(mapper_c::load_icon(&icon, garbage.data(), int(garbage.size())));
    ozmsdk_img_c grey(32, 32, OZMSDK_IMG_FORMAT_R8);
    // A grey image and, next, a 64 by 32 image are refused as targets before decoding.
    EXPECT_FALSE(mapper_c::load_icon(&grey, data.data(), int(data.size())));
    ozmsdk_img_c wide(64, 32, OZMSDK_IMG_FORMAT_RGB8);
    EXPECT_FALSE(mapper_c::load_icon(&wide, data.data(), int(data.size())));
    EXPECT_FALSE(mapper_c::load_icon(nullptr, data.data(), int(data.size())));
}

TEST(SdkPlugin, TheDefaultCameraStandsOutsideTheBoxLookingAtItsCentre) {
    ozmsdk_scene_c scene;
    importer_c importer;
    ozmsdk_box3_c box{{0, 0, 0}, {10, 10, 10}};
    importer.add_def_cam(nullptr, &scene, &box);
    // The new camera is the only camera entity, so it has index 0.
    ASSERT_EQ(scene.ne(OZMSDK_ENTITY_CAMERA), 1);
    auto* camera = static_cast<ozmsdk_entity_camera_c*>(scene.create_entity_wrapper(OZMSDK_ENTITY_CAMERA, 0));
    ASSERT_NE(camera, nullptr);
    char name[32];
    EXPECT_TRUE(camera->get_name(name, sizeof name));
    EXPECT_STREQ(name, "Default camera");
    ozmsdk_vec3_c at, forward;
    camera->get_O(&at);
    EXPECT_FLOAT_EQ(at.x, 13.5f);
    EXPECT_FLOAT_EQ(at.y, 13.5f);
    // For the 0 to 10 box the camera stands 8.5 beyond the centre (5, 5, 5) in x and y and 6.375
    // beyond it in z.
    EXPECT_FLOAT_EQ(at.z, 11.375f);
    camera->compile(nullptr);
    camera->get_wfwd(&forward);
    // Forward is the centre minus the position, normalised by its length sqrt(2 × 8.5² + 6.375²) ≈
    // 13.61.
    const float n = std::sqrt(2 * 8.5f * 8.5f + 6.375f * 6.375f);
    EXPECT_NEAR(forward.x, -8.5f / n, 1e-5f);
    EXPECT_NEAR(forward.y, -8.5f / n, 1e-5f);
    EXPECT_NEAR(forward.z, -6.375f / n, 1e-5f);
    ozmsdk_scene_c::destroy_entity_wrapper(camera);
}

TEST(SdkPlugin, AlignmentZeroTakesTheCamerasAxes) {
    mapper_c mapper;
    // Alignment defaults to 0, camera alignment.
    mapper.init_default_pblock_cfg_1("planar");
    ozmsdk_camera_c camera;
    camera.set_pan(0.5f);
    camera.set_tilt(0.25f);
    camera.update();
    ozmsdk_vec3_c strafe, lift, u, v;
    camera.get_strf(strafe);
    camera.get_lift(lift);
    mapper.get_align_vectors(&camera, &u, &v);
    // Exact equality holds because the axes are copied from the camera.
    EXPECT_TRUE(u.x == strafe.x && u.y == strafe.y && u.z == strafe.z);
    EXPECT_TRUE(v.x == lift.x && v.y == lift.y && v.z == lift.z);
    mapper.set_cfg_align(2);
    mapper.get_align_vectors(&camera, &u, &v);
    // Alignment 2 is the Y axis, whose plane takes x for u and z for v.
    EXPECT_TRUE(u.x == 1 && u.y == 0 && u.z == 0 && v.x == 0 && v.y == 0 && v.z == 1);
}

TEST(SdkPlugin, ATrianglesCornersGetTheirProjectionThroughTheMatrix) {
    ozmsdk_scene_c scene;
    ozmsdk_vec3_c origin(0), up(0, 0, 1);
    scene.add_entity(OZMSDK_ENTITY_MODEL, "m", &origin);
    auto* model = static_cast<ozmsdk_entity_model_c*>(scene.create_entity_wrapper(OZMSDK_ENTITY_MODEL, 0));
    model->create(1);
    model->create_mesh(0, 3, 1, 0);
    ozmsdk_vec3_c p[3] = {{0, 0, 0}, {40.96f, 0, 0}, {0, 0, 81.92f}};
    for (int i = 0; i < 3; ++i) model->set_mesh_v(0, i, &p[i], &up);
    // Triangle 0 uses corners 0, 1 and 2.
    model->set_mesh_t(0, 0, 0, 1, 2);
    ozmsdk_scene_c::destroy_entity_wrapper(model);
    // The uvwable wrapper is owned by the unique_ptr, while the entity wrapper went back through
    // destroy_entity_wrapper.
    std::unique_ptr<ozmsdk_uvwable_c> mesh(scene.create_uvwable_wrapper(OZMSDK_ENTITY_MODEL, 0, 0));
    ASSERT_NE(mesh, nullptr);

    mapper_c mapper;
    mapper.init_default_pblock_cfg_1("planar");
    // Moved 40.96 along y, which the x-z projection does not see, and 40.96 along x.
    ozmsdk_mat4_c m;
    m.identity();
    m.translate(ozmsdk_vec3_c(40.96f, 40.96f, 0));
    ozmsdk_vec3_c o(0), u(1, 0, 0), v(0, 0, 1);
    mapper.planar_proj(mesh.get(), 0, &o, &u, &v, &m);
    mapper.planar_proj(mesh.get(), 1, &o, &u, &v, &m);  // no such triangle: nothing
    // A negative index is skipped too.
    mapper.planar_proj(mesh.get(), -1, &o, &u, &v, &m);
    // Corner 1 at (40.96, 0, 0) moves to (81.92, 40.96, 0), and x and z over 40.96 give (2, 0).
    // Corner 2 at (0, 0, 81.92) moves to (40.96, 40.96, 81.92) and gives (1, 2).
    const float expected[3][2] = {{1, 0}, {2, 0}, {1, 2}};
    for (int i = 0; i < 3; ++i) {
        ozmsdk_v_t vertex;
        mesh->uvw_v(i, &vertex);
        EXPECT_FLOAT_EQ(vertex.uv.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(vertex.uv.y, expected[i][1]) << i;
    }
}

}  // namespace
